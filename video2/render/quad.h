// Quads: the 2D quadrilateral with which track motion, pan/crop and the compositor say where a frame lands:
// four corners (0 top left, 1 top right, 2 bottom right, 3 bottom left of an unrotated quad; y grows
// downwards), a centre and the accumulated rotation. Operations that return a quad write a whole record to
// the output, which may be the input itself.
#pragma once
#include <stdint.h>

struct tHVPOINT4 {
    float x, y, z, w;
};

struct tHVQUAD {
    tHVPOINT4 corners[4];
    tHVPOINT4 centre;
    double rotation; // radians
    int32_t value;   // copied unchanged by every operation
};

struct tHVPOINT2F {
    float x, y;
};

void HvPoint_Rotate(tHVPOINT2F* point, float sine, float cosine);
void HvQuad_Translate(tHVQUAD* quad, float dx, float dy);
void HvQuad_FlipVertical(tHVQUAD* quad);
void HvQuad_FlipHorizontal(tHVQUAD* quad);
void HvQuad_Rotate(tHVQUAD* out, const tHVQUAD* quad, double angle, const tHVPOINT2F* pivot);
void HvQuad_GetBounds(tHVQUAD* out, const tHVQUAD* quad);
void HvQuad_UnionBounds(tHVQUAD* out, const tHVQUAD* a, const tHVQUAD* b);
void HvQuad_Scale(tHVQUAD* out, const tHVQUAD* quad, const tHVPOINT2F* pivot, float sx, float sy);
void HvQuad_MoveCentreTo(tHVQUAD* quad, const tHVQUAD* other);
void HvQuad_GetCenter(float out[3], const tHVQUAD* quad);
float HvQuad_GetWidth(const tHVQUAD* quad);
float HvQuad_GetHeight(const tHVQUAD* quad);
void HvQuad_FitAspect(tHVQUAD* quad, double aspect);
void HvQuad_Interpolate(tHVQUAD* out, const tHVQUAD* first, const tHVQUAD* last, double t);

// Keyframed quads: the corners interpolate linearly between the keyframes around the time, the centre
// follows a smooth spline through the keyframe centres.
struct HvQuadKeyframeSource {
    int (*count)(void* context);
    void (*keyframe)(void* context, int index, tHVQUAD* quad, int64_t* time);
    double (*shape)(void* context, int index, double u); // may be null
    void* context;
};
void HvQuad_EvaluateKeyframes(tHVQUAD* out, float* velocityX, float* velocityY, float* velocityZ,
                              const HvQuadKeyframeSource& source, int64_t time);
