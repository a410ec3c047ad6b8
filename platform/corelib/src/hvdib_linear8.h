// Two-tap scaling of 8-bit BGRA in 7-bit fixed point. Enlarging, and reducing by less than two without
// widening, read at most two source pixels a destination pixel on each axis; there the float pipeline spends
// nearly all its time converting to floats and back, so these copies stay in integers throughout. Weights are
// quantised to 1/128 pixel and the result rounds to nearest.
#pragma once

#include <cstdint>
#include <vector>

namespace hvdib {

// The weight of a whole pixel.
constexpr int kLinearOne = 1 << 14;

// One axis of a two-tap filter: for each destination pixel two source pixel indexes and the weight of the
// first, in 1/kLinearOne (the second takes the rest). Packed holds both weights as 16-bit halves, first in the low
// half, the way the kernels multiply them.
struct LinearAxis {
    std::vector<int> first, second;
    std::vector<int> weight;
    std::vector<int32_t> packed;
};

// An axis from per-pixel float weights of one or two taps starting at first[i]; pixel indexes stay at or
// below last.
void MakeLinearAxis(const int* first, const float* weights, int taps, int count, int last, LinearAxis* axis);

// n destination pixels of one source row (first/second index pixels of src), as 16-bit values x 128 (at most 32640).
void LinearHorizontal(const uint8_t* src, const LinearAxis& x, int n, int16_t* out);

// n pixels of 8-bit BGRA from two horizontally filtered rows, the first weighted w (in 1/kLinearOne).
void LinearVertical(const int16_t* a, const int16_t* b, int w, int n, uint8_t* dst);

} // namespace hvdib
