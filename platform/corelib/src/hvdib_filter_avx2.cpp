// The AVX2 build of the filtered-scaling row kernels: two pixels a register. Only this file is compiled for
// AVX2 (without FMA, so that products and sums round as in the other builds), and only called after the
// processor has been asked.
#include "hvdib_filter.h"

#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2,no-fma")

namespace hvdib_filter_avx2 {

void DecodeBgra8(const uint8_t* src, int n, float* out) {
    const __m256 k255 = _mm256_set1_ps(255.0f);
    int k = 0;
    const int count = n * 4;
    for (; k + 8 <= count; k += 8) {
        const __m256i v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + k)));
        _mm256_storeu_ps(out + k, _mm256_div_ps(_mm256_cvtepi32_ps(v), k255));
    }
    for (; k < count; ++k) out[k] = float(src[k]) / 255.0f;
}

inline __m256 TwoPixels(const float* s0, const float* s1) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(s0)), _mm_loadu_ps(s1), 1);
}

void Horizontal(const float* src, const int* first, const float* weights, int taps, int n, float* out) {
    const size_t tapStride = size_t(n) * 4;
    int i = 0;
    // Eight pixels at once: each sum still adds its taps in order, but four independent sums keep the adder
    // busy where one would wait for its previous addition at every tap.
    for (; i + 8 <= n; i += 8, out += 32) {
        const float* s[8];
        for (int k = 0; k < 8; ++k) s[k] = src + size_t(first[i + k]) * 4;
        const float* w = weights + size_t(i) * 4;
        __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
        for (int t = 0; t < taps; ++t, w += tapStride) {
            const size_t o = size_t(t) * 4;
            a0 = _mm256_add_ps(a0, _mm256_mul_ps(_mm256_loadu_ps(w), TwoPixels(s[0] + o, s[1] + o)));
            a1 = _mm256_add_ps(a1, _mm256_mul_ps(_mm256_loadu_ps(w + 8), TwoPixels(s[2] + o, s[3] + o)));
            a2 = _mm256_add_ps(a2, _mm256_mul_ps(_mm256_loadu_ps(w + 16), TwoPixels(s[4] + o, s[5] + o)));
            a3 = _mm256_add_ps(a3, _mm256_mul_ps(_mm256_loadu_ps(w + 24), TwoPixels(s[6] + o, s[7] + o)));
        }
        _mm256_storeu_ps(out, a0);
        _mm256_storeu_ps(out + 8, a1);
        _mm256_storeu_ps(out + 16, a2);
        _mm256_storeu_ps(out + 24, a3);
    }
    for (; i + 2 <= n; i += 2, out += 8) {
        const float* s0 = src + size_t(first[i]) * 4;
        const float* s1 = src + size_t(first[i + 1]) * 4;
        const float* w = weights + size_t(i) * 4;
        __m256 acc = _mm256_setzero_ps();
        for (int t = 0; t < taps; ++t, s0 += 4, s1 += 4, w += tapStride) {
            const __m256 s =
                _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(s0)), _mm_loadu_ps(s1), 1);
            acc = _mm256_add_ps(acc, _mm256_mul_ps(_mm256_loadu_ps(w), s));
        }
        _mm256_storeu_ps(out, acc);
    }
    if (i < n) {
        const float* s = src + size_t(first[i]) * 4;
        const float* w = weights + size_t(i) * 4;
        __m128 acc = _mm_setzero_ps();
        for (int t = 0; t < taps; ++t, s += 4, w += tapStride)
            acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(w), _mm_loadu_ps(s)));
        _mm_storeu_ps(out, acc);
    }
}

inline __m256i ToInts(__m256 v) {
    v = _mm256_add_ps(_mm256_mul_ps(v, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f));
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f)));
}

void VerticalBgra8(const float* const* rows, const float* weights, int taps, int n, uint8_t* dst) {
    // The packs work within each 128-bit half: pixels come out as 0 2 4 6 1 3 5 7 and are put back in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int i = 0;
    for (; i + 8 <= n; i += 8, dst += 32) {
        __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
        for (int t = 0; t < taps; ++t) {
            const __m256 w = _mm256_set1_ps(weights[t]);
            const float* r = rows[t] + size_t(i) * 4;
            a0 = _mm256_add_ps(a0, _mm256_mul_ps(w, _mm256_loadu_ps(r + 0)));
            a1 = _mm256_add_ps(a1, _mm256_mul_ps(w, _mm256_loadu_ps(r + 8)));
            a2 = _mm256_add_ps(a2, _mm256_mul_ps(w, _mm256_loadu_ps(r + 16)));
            a3 = _mm256_add_ps(a3, _mm256_mul_ps(w, _mm256_loadu_ps(r + 24)));
        }
        const __m256i lo = _mm256_packs_epi32(ToInts(a0), ToInts(a1));
        const __m256i hi = _mm256_packs_epi32(ToInts(a2), ToInts(a3));
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(lo, hi), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), bytes);
    }
    hvdib::VerticalBgra8Values(rows, weights, taps, i * 4, n * 4, dst);
}

} // namespace hvdib_filter_avx2

#pragma GCC pop_options

namespace hvdib {
const FilterKernels kFilterKernelsAvx2 = {hvdib_filter_avx2::DecodeBgra8, hvdib_filter_avx2::Horizontal,
                                          hvdib_filter_avx2::VerticalBgra8};
} // namespace hvdib
