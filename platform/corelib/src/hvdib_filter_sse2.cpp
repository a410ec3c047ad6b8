// The SSE2 build of the filtered-scaling row kernels: one pixel a register for the horizontal filter, four
// pixels a step for decoding and the vertical filter.
#include "hvdib_filter.h"

#include <emmintrin.h>

namespace hvdib_filter_sse2 {

void DecodeBgra8(const uint8_t* src, int n, float* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128 k255 = _mm_set1_ps(255.0f);
    int i = 0;
    for (; i + 4 <= n; i += 4, src += 16, out += 16) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i lo = _mm_unpacklo_epi8(px, zero), hi = _mm_unpackhi_epi8(px, zero);
        _mm_storeu_ps(out + 0, _mm_div_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)), k255));
        _mm_storeu_ps(out + 4, _mm_div_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)), k255));
        _mm_storeu_ps(out + 8, _mm_div_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)), k255));
        _mm_storeu_ps(out + 12, _mm_div_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero)), k255));
    }
    for (int k = 0; k < (n - i) * 4; ++k) out[k] = float(src[k]) / 255.0f;
}

void Horizontal(const float* src, const int* first, const float* weights, int taps, int n, float* out) {
    const size_t tapStride = size_t(n) * 4;
    for (int i = 0; i < n; ++i, out += 4) {
        const float* s = src + size_t(first[i]) * 4;
        const float* w = weights + size_t(i) * 4;
        __m128 acc = _mm_setzero_ps();
        for (int t = 0; t < taps; ++t, s += 4, w += tapStride)
            acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(w), _mm_loadu_ps(s)));
        _mm_storeu_ps(out, acc);
    }
}

inline __m128i ToInts(__m128 v) {
    v = _mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
    return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f)));
}

void VerticalBgra8(const float* const* rows, const float* weights, int taps, int n, uint8_t* dst) {
    int i = 0;
    for (; i + 4 <= n; i += 4, dst += 16) {
        __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
        for (int t = 0; t < taps; ++t) {
            const __m128 w = _mm_set1_ps(weights[t]);
            const float* r = rows[t] + size_t(i) * 4;
            a0 = _mm_add_ps(a0, _mm_mul_ps(w, _mm_loadu_ps(r + 0)));
            a1 = _mm_add_ps(a1, _mm_mul_ps(w, _mm_loadu_ps(r + 4)));
            a2 = _mm_add_ps(a2, _mm_mul_ps(w, _mm_loadu_ps(r + 8)));
            a3 = _mm_add_ps(a3, _mm_mul_ps(w, _mm_loadu_ps(r + 12)));
        }
        const __m128i lo = _mm_packs_epi32(ToInts(a0), ToInts(a1)),
                      hi = _mm_packs_epi32(ToInts(a2), ToInts(a3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(lo, hi));
    }
    hvdib::VerticalBgra8Values(rows, weights, taps, i * 4, n * 4, dst);
}

} // namespace hvdib_filter_sse2

namespace hvdib {
const FilterKernels kFilterKernelsSse2 = {hvdib_filter_sse2::DecodeBgra8, hvdib_filter_sse2::Horizontal,
                                          hvdib_filter_sse2::VerticalBgra8};
} // namespace hvdib
