// The fixed-point two-tap kernels. SSE2 is the x86-64 baseline, so there is no run-time choice: madd
// multiplies each channel pair by its two weights and adds them in one step.
#include "hvdib_linear8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

namespace {

constexpr int kOne = hvdib::kLinearOne;
// Horizontal sums keep 7 bits below the byte so that a row fits 16-bit lanes; the vertical pass drops them
// with its own 14.
constexpr int kRowShift = 7;
constexpr int kShift = 14 + kRowShift;
constexpr int kHalf = 1 << (kShift - 1);

inline __m128i LoadPixel(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

// The four channels of destination pixel i as 32-bit values x 128, rounded.
inline __m128i HorizontalPixel(const uint8_t* src, const hvdib::LinearAxis& x, int i) {
    const __m128i a = LoadPixel(src + size_t(x.first[size_t(i)]) * 4);
    const __m128i b = LoadPixel(src + size_t(x.second[size_t(i)]) * 4);
    const __m128i ab = _mm_unpacklo_epi8(_mm_unpacklo_epi8(a, b), _mm_setzero_si128());
    const __m128i sum = _mm_madd_epi16(ab, _mm_set1_epi32(x.packed[size_t(i)]));
    return _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << (14 - kRowShift - 1))), 14 - kRowShift);
}

} // namespace

namespace hvdib {

void MakeLinearAxis(const int* first, const float* weights, int taps, int count, int last, LinearAxis* axis) {
    axis->first.resize(size_t(count));
    axis->second.resize(size_t(count));
    axis->weight.resize(size_t(count));
    axis->packed.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int w = taps < 2 ? kOne : std::clamp(int(std::lround(weights[size_t(i) * taps] * kOne)), 0, kOne);
        axis->first[size_t(i)] = first[i];
        axis->second[size_t(i)] = std::min(first[i] + 1, last);
        axis->weight[size_t(i)] = w;
        axis->packed[size_t(i)] = int32_t(uint32_t(w) | uint32_t(kOne - w) << 16);
    }
}

void LinearHorizontal(const uint8_t* src, const LinearAxis& x, int n, int16_t* out) {
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m128i v = _mm_packs_epi32(HorizontalPixel(src, x, i), HorizontalPixel(src, x, i + 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(i) * 4), v);
    }
    if (i < n) {
        const __m128i p = HorizontalPixel(src, x, i);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size_t(i) * 4), _mm_packs_epi32(p, p));
    }
}

void LinearVertical(const int16_t* a, const int16_t* b, int w, int n, uint8_t* dst) {
    const __m128i weights = _mm_set1_epi32(int32_t(uint32_t(w) | uint32_t(kOne - w) << 16));
    const __m128i half = _mm_set1_epi32(kHalf);
    auto sum = [&](__m128i pairs) {
        return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, weights), half), kShift);
    };
    const int values = n * 4;
    int k = 0;
    for (; k + 16 <= values; k += 16) {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k + 8));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k + 8));
        const __m128i lo = _mm_packs_epi32(sum(_mm_unpacklo_epi16(a0, b0)), sum(_mm_unpackhi_epi16(a0, b0)));
        const __m128i hi = _mm_packs_epi32(sum(_mm_unpacklo_epi16(a1, b1)), sum(_mm_unpackhi_epi16(a1, b1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), _mm_packus_epi16(lo, hi));
    }
    for (; k < values; ++k) dst[k] = uint8_t((a[k] * w + b[k] * (kOne - w) + kHalf) >> kShift);
}

} // namespace hvdib
