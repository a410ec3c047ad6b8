// Row kernels of filtered scaling (hvdib_copy.cpp) in three builds: plain C++ (the reference), SSE2 and
// AVX2, chosen once at run time. Every build does the same single-precision operations in the same order, so
// all three give the same bits; the vector builds only do several pixels at once.
#pragma once

#include <cstdint>

namespace hvdib {

// n 8-bit BGRA pixels to floats (0..1, one float a channel), each byte divided by 255.
typedef void (*DecodeBgra8Fn)(const uint8_t* src, int n, float* out);

// Horizontal filter of one decoded row: destination pixel i is the sum over taps t of weight x pixel
// first[i] + t of src, accumulated from zero in tap order. Weights are stored four times over (one per
// channel), tap-major: the weight of tap t for pixel i is at weights[(t x n + i) x 4].
typedef void (*HorizontalFn)(const float* src, const int* first, const float* weights, int taps, int n,
                             float* out);

// Vertical filter into 8-bit BGRA: channel value k of pixel i is the sum over taps t of weights[t] x
// rows[t][i x 4 + k], accumulated from zero in tap order, then x 255 + 0.5, clamped and truncated.
typedef void (*VerticalBgra8Fn)(const float* const* rows, const float* weights, int taps, int n,
                                uint8_t* dst);

struct FilterKernels {
    DecodeBgra8Fn decodeBgra8;
    HorizontalFn horizontal;
    VerticalBgra8Fn verticalBgra8;
};

extern const FilterKernels kFilterKernelsPlain;
extern const FilterKernels kFilterKernelsSse2;
extern const FilterKernels kFilterKernelsAvx2;
// The fastest set the processor runs.
const FilterKernels& Filters();

// One float to a byte the way every build rounds: x 255 + 0.5, clamped to 0..255, truncated.
inline uint8_t FilterFloatToByte(float v) {
    v = v * 255.0f + 0.5f;
    return static_cast<uint8_t>(v <= 0.0f ? 0 : v >= 255.0f ? 255 : int(v));
}

// Channel values from..to of VerticalBgra8: the plain build, and the vector builds' tails.
inline void VerticalBgra8Values(const float* const* rows, const float* weights, int taps, int from, int to,
                                uint8_t* dst) {
    for (int k = from; k < to; ++k, ++dst) {
        float v = 0;
        for (int t = 0; t < taps; ++t) v += weights[t] * rows[t][k];
        *dst = FilterFloatToByte(v);
    }
}

} // namespace hvdib
