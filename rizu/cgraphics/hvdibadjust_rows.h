// Row kernels of HvDibAdjust in three builds: plain C++ (the reference, and the one for 24-bit sources), SSE2
// and AVX2, chosen once at run time. Each works a pixel's channels as separate single-precision values with
// the same operations in the same order, so all three give the same bytes.
#pragma once

#include <windows.h>

#include <algorithm>

namespace cgraphics {

constexpr int kAdjustSteps = 4096;

// What one adjustment needs per pixel, prepared once per call.
struct AdjustPlan {
    bool premultiplied;
    bool colorize;
    // Level curves of blue, green, red and alpha over kAdjustSteps + 1 points; null leaves the channel as it
    // is.
    const float* levels[4];
    float tint[3], tint2[3], tintRest[3]; // tint colour (B, G, R), twice it, and 1 - it
    float amount, alphaScale;
};

inline float AdjustLevel(const float* table, float v) {
    if (!table) return v;
    const float x = std::clamp(v, 0.0f, 1.0f) * float(kAdjustSteps);
    const int i = std::min(int(x), kAdjustSteps - 1);
    return table[i] + (table[i + 1] - table[i]) * (x - float(i));
}

inline BYTE AdjustToByte(float v) {
    v = v * 255.0f + 0.5f;
    return static_cast<BYTE>(v <= 0.0f ? 0 : v >= 255.0f ? 255 : int(v));
}

// One pixel: the reference the vector lanes follow.
inline void AdjustPixel(BYTE* dst, const BYTE* src, int srcBytes, const AdjustPlan& p) {
    const int alpha = srcBytes == 4 ? src[3] : 255;
    float c[4];
    for (int k = 0; k < 3; ++k) {
        if (p.premultiplied)
            c[k] = alpha ? std::min(1.0f, float(src[k]) / float(alpha)) : 0.0f;
        else
            c[k] = float(src[k]) / 255.0f;
    }
    c[3] = float(alpha) / 255.0f;
    for (int k = 0; k < 4; ++k) c[k] = AdjustLevel(p.levels[k], c[k]);
    if (p.colorize) {
        const float luma = 0.114f * c[0] + 0.587f * c[1] + 0.299f * c[2];
        for (int k = 0; k < 3; ++k) {
            const float target =
                luma <= 0.5f ? p.tint2[k] * luma : p.tint[k] + p.tintRest[k] * (2.0f * luma - 1.0f);
            c[k] += (target - c[k]) * p.amount;
        }
        c[3] *= p.alphaScale;
    }
    for (int k = 0; k < 4; ++k) dst[k] = AdjustToByte(c[k]);
}

// n pixels of 32-bit BGRA from src to dst (dst may be src).
typedef void (*AdjustRowFn)(BYTE* dst, const BYTE* src, int n, const AdjustPlan& plan);

void AdjustRowPlain(BYTE* dst, const BYTE* src, int n, const AdjustPlan& plan);
void AdjustRowSse2(BYTE* dst, const BYTE* src, int n, const AdjustPlan& plan);
void AdjustRowAvx2(BYTE* dst, const BYTE* src, int n, const AdjustPlan& plan);
// The fastest build the processor runs.
AdjustRowFn AdjustRow32();

} // namespace cgraphics
