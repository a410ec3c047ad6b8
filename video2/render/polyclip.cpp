#include "video2/render/polyclip.h"

#include <cmath>
#include <cstring>

namespace {

float PolyDot(const float* v, const float* n) {
    return v[0] * n[0] + v[1] * n[1] + v[2] * n[2];
}

} // namespace

bool HvPoly_ClipToPlane(HV3DPOLY* out, const HV3DPOLY* poly, const HvClipPlane& plane) {
    int count = 0;
    const int n = poly->count;
    for (int i = 0; i < n; ++i) {
        const float* a = poly->v[i];
        const float* b = poly->v[(i + 1) % n];
        const float da = PolyDot(a, plane.normal), db = PolyDot(b, plane.normal);
        const bool ina = da >= plane.d, inb = db >= plane.d;
        if (ina && count < HVPOLY_MAXVERTICES) std::memcpy(out->v[count++], a, sizeof(float) * 7);
        if (ina != inb && count < HVPOLY_MAXVERTICES) {
            const float t = (plane.d - da) / (db - da);
            for (int k = 0; k < 7; ++k) out->v[count][k] = a[k] + t * (b[k] - a[k]);
            ++count;
        }
    }
    out->count = count;
    return count > 2;
}

bool HvPoly_Clip(HV3DPOLY* poly, const HvClipPlane* planes, int count) {
    HV3DPOLY work[2];
    work[0] = *poly;
    int current = 0;
    for (int i = 0; i < count; ++i) {
        HvPoly_ClipToPlane(&work[1 - current], &work[current], planes[i]);
        current = 1 - current;
        if (work[current].count <= 2) break;
    }
    *poly = work[current];
    return poly->count > 2;
}

int HvPoly_EdgePlanes(HvClipPlane* out, const HV3DPOLY* outline) {
    const int n = outline->count;
    for (int i = 0; i < n; ++i) {
        const float* a = outline->v[i];
        const float* b = outline->v[(i + 1) % n];
        const float e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        // The unit vector perpendicular to the edge and to (0, 0, -1).
        float nx = -e[1], ny = e[0], nz = 0;
        const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (len > 0) nx /= len, ny /= len;
        out[i].normal[0] = nx;
        out[i].normal[1] = ny;
        out[i].normal[2] = nz;
        out[i].d = PolyDot(a, out[i].normal);
    }
    return n;
}
