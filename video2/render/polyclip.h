// Polygon clipping: placement polygons whose vertices carry texture coordinates are clipped against the
// edge planes of a convex outline (Sutherland-Hodgman), every vertex attribute interpolated.
#pragma once
#include <stdint.h>

#define HVPOLY_MAXVERTICES 36

// Up to 36 vertices of seven floats: x, y, z, then four attributes.
struct HV3DPOLY {
    float v[HVPOLY_MAXVERTICES][7];
    int32_t count;
    int32_t reserved;
};
static_assert(sizeof(HV3DPOLY) == 1016, "polygons are 1,016 bytes");

// A point p is inside when dot(p, normal) >= d.
struct HvClipPlane {
    float d;
    float normal[3];
};

bool HvPoly_ClipToPlane(HV3DPOLY* out, const HV3DPOLY* poly, const HvClipPlane& plane);
bool HvPoly_Clip(HV3DPOLY* poly, const HvClipPlane* planes, int count);
// One plane per edge of a convex outline lying in a plane of constant z; returns the number of planes.
int HvPoly_EdgePlanes(HvClipPlane* out, const HV3DPOLY* outline);
