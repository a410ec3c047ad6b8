// Stereoscopic 3D combine: the two eyes of a stereoscopic frame combined by the output's mode (packed side by
// side or top and bottom, interleaved by lines or a checkerboard, an anaglyph or other colour matrix, one eye),
// with crosstalk cancellation; and the mode functions the rest of the program asks.
#pragma once
#include <windows.h>
#include <stdint.h>

class CImageBuffer;
class CImageBufferPool;
struct GPU_ACCELERATION;

// The stereoscopic settings of an output.
struct HvStereoSettings {
    int32_t swap;    // the right view goes where the left would
    float crosstalk; // cancellation amount, 0 = off
};

// Three rows (output red, green, blue) of six weights (left R, G, B, right R, G, B), then an offset added to
// every output channel (x 255 for 8-bit pixels).
struct S3D_IMAGE_BLEND_COEFFICIENTS {
    double m[19];
    void Init(int mode, const HvStereoSettings& settings);
};

struct HvStereoModeKey {
    const char* key;
    int32_t mode;
    int32_t group;
};
// The key table in its order (15 entries).
const HvStereoModeKey* HvStereo3D_KeyTable(int* count);
// The string id of a mode's label; 0 for an unknown mode.
int HvStereo3D_LabelId(int mode);

HRESULT S3D_DibCombine_MatrixIB(CImageBufferPool& pool, const GPU_ACCELERATION& accel, CImageBuffer* destination,
                                CImageBuffer* left, CImageBuffer* right, const S3D_IMAGE_BLEND_COEFFICIENTS& c);
// The frame to show: one of the views itself, a new destination from the pool, or null (modes 0 and 14, or no
// memory). The caller's views are never released here.
CImageBuffer* HvStereo3D_Combine(int mode, const HvStereoSettings& settings, CImageBuffer* views[2],
                                 CImageBufferPool* pool, const GPU_ACCELERATION& accel, uint32_t qualityFlags);
HRESULT HvStereo3D_CancelCrosstalk(const BITMAPINFOHEADER* lh, void* lbits, LONG lstride, const BITMAPINFOHEADER* rh,
                                   void* rbits, LONG rstride, float amount);
HRESULT HvStereo3D_InterleaveLines(const BITMAPINFOHEADER* dh, void* dbits, LONG dstride, const BITMAPINFOHEADER* lh,
                                   const void* lbits, LONG lstride, const BITMAPINFOHEADER* rh, const void* rbits,
                                   LONG rstride, int swap);
HRESULT HvStereo3D_Checkerboard(const BITMAPINFOHEADER* dh, void* dbits, LONG dstride, const BITMAPINFOHEADER* lh,
                                const void* lbits, LONG lstride, const BITMAPINFOHEADER* rh, const void* rbits,
                                LONG rstride, int swap);

int HvStereo3D_GetViewCount(int mode);
int HvStereo3D_IsViewUsed(int mode, int view);
int HvStereo3D_IsCombined(int mode);
int HvStereo3D_FrameToViewSize(int mode, int32_t size[2]);
int HvStereo3D_ViewToFrameSize(int mode, int32_t size[2]);
int HvStereo3D_AdjustPixelAspect(int layout, double* aspect);
void HvStereo3D_GetViewRect(RECT* rect, int mode, int swap, int view, int viewCount);
bool HvStereo3D_SameSettings(int recordMode, const HvStereoSettings& a, int mode, const HvStereoSettings& b);
