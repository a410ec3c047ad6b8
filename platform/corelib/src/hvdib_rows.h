// Row kernels of 8-bit BGRA pixels in two builds, SSE2 (every x64 processor) and AVX2, chosen once at run
// time. The kernels themselves are written once (hvdib_rows.inl) over a small set of vector operations.
#pragma once

#include <cstdint>

namespace hvdib {

typedef void (*PremultiplyRowFn)(uint8_t* pixels, int n);
// out = top over bottom; out may be top or bottom.
typedef void (*OverRowFn)(uint8_t* out, const uint8_t* top, const uint8_t* bottom, int n);

// dst = src composited onto dst (both premultiplied 8-bit BGRA), the source scaled by weight / 256 first
// (weight 0..256); the operation is the row kernel's index: 0 source alpha, 1 add, 2 subtract, 3 multiply.
typedef void (*CompositeRowFn)(uint8_t* dst, const uint8_t* src, int n, int weight);

struct RowKernels {
    PremultiplyRowFn premultiply;
    // Indexed by (straight top ? 2 : 0) + (keep the destination's alpha ? 1 : 0).
    OverRowFn over[4];
    CompositeRowFn composite[4];
};

extern const RowKernels kRowKernelsSse2;
extern const RowKernels kRowKernelsAvx2;
// The fastest set the processor runs.
const RowKernels& Rows8();

} // namespace hvdib
