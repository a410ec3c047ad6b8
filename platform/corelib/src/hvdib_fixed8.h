// Filtered scaling between 8-bit BGRA pictures in fixed point. The float pipeline spends most of its time
// turning bytes into floats and back; between 8-bit pictures without a gamma change these copies stay in
// integers throughout. Weights have 14 bits, horizontally filtered rows keep 6 bits below the byte (room for
// a cubic kernel's overshoot in 16-bit lanes), and the result rounds to nearest.
#pragma once

#include <cstdint>
#include <vector>

namespace hvdib {

// The weight of a whole pixel.
constexpr int kFixedOne = 1 << 14;

// One axis of the filter: for each destination pixel taps consecutive source pixels from first[i], with
// weights that add up to exactly kFixedOne so that a uniform picture stays uniform.
struct FixedAxis {
    std::vector<int> first;
    std::vector<int16_t> weights; // count x taps
    int taps = 0;

    const int16_t* of(int i) const { return &weights[size_t(i) * taps]; }
};

// An axis from per-pixel float weights (count x taps, each pixel's summing to one).
void MakeFixedAxis(const int* first, const float* weights, int taps, int count, FixedAxis* axis);

// The kernels in two builds, SSE2 and AVX2, chosen once at run time. Both do the same integer arithmetic, so
// they give the same values; AVX2 only does twice as many at once.
struct FixedKernels {
    // n destination pixels of one source row (first indexes pixels of src), as 16-bit values x 64.
    void (*horizontal)(const uint8_t* src, const FixedAxis& x, int n, int16_t* out);
    // n pixels of 8-bit BGRA from taps horizontally filtered rows and their weights.
    void (*vertical)(const int16_t* const* rows, const int16_t* weights, int taps, int n, uint8_t* dst);
};

extern const FixedKernels kFixedKernelsSse2;
extern const FixedKernels kFixedKernelsAvx2;
// The fastest set the processor runs.
const FixedKernels& FixedFilters();

// What both builds share.
constexpr int kFixedRowBits = 6;                   // below the byte in filtered rows
constexpr int kFixedRowShift = 14 - kFixedRowBits; // horizontal sums to filtered rows
constexpr int kFixedShift = 14 + kFixedRowBits;    // vertical sums to bytes

// Two 16-bit weights side by side, the first in the low half, as madd multiplies them.
inline int32_t FixedPair(int16_t a, int16_t b) {
    return int32_t(uint32_t(uint16_t(a)) | uint32_t(uint16_t(b)) << 16);
}

} // namespace hvdib
