// The AVX2 build of the fixed-point filter kernels: two destination pixels a register horizontally, 32
// values a step vertically. Only this file is compiled for AVX2, and only called after the processor has
// been asked.
#include "hvdib_fixed8.h"

#include <cstring>
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2")

namespace hvdib_fixed8_avx2 {

using hvdib::FixedAxis;
using hvdib::FixedPair;

// The packs work within each 128-bit half; this puts the four 64-bit quarters back in order.
constexpr int kQuarters = _MM_SHUFFLE(3, 1, 2, 0);

inline __m256i Rounded(__m256i sum, int shift) {
    return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(1 << (shift - 1))), shift);
}

inline __m256i Halves(__m128i low, __m128i high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

inline __m128i Load4(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

// The four channels of two destination pixels, summed over their taps (x 2^14): the first in the low half.
inline __m256i HorizontalPair(const uint8_t* s0, const int16_t* w0, const uint8_t* s1, const int16_t* w1,
                              int taps) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i sum = zero;
    int t = 0;
    for (; t + 2 <= taps; t += 2, s0 += 8, s1 += 8) {
        const __m256i px = Halves(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s0)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s1)));
        const __m256i both = _mm256_unpacklo_epi8(px, zero);
        const __m256i pairs = _mm256_unpacklo_epi16(both, _mm256_srli_si256(both, 8));
        const __m256i w =
            Halves(_mm_set1_epi32(FixedPair(w0[t], w0[t + 1])), _mm_set1_epi32(FixedPair(w1[t], w1[t + 1])));
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(pairs, w));
    }
    if (t < taps) {
        const __m256i one =
            _mm256_unpacklo_epi16(_mm256_unpacklo_epi8(Halves(Load4(s0), Load4(s1)), zero), zero);
        const __m256i w = Halves(_mm_set1_epi32(FixedPair(w0[t], 0)), _mm_set1_epi32(FixedPair(w1[t], 0)));
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(one, w));
    }
    return Rounded(sum, hvdib::kFixedRowShift);
}

void Horizontal(const uint8_t* src, const FixedAxis& x, int n, int16_t* out) {
    const int taps = x.taps;
    auto pair = [&](int a, int b) {
        return HorizontalPair(src + size_t(x.first[size_t(a)]) * 4, x.of(a),
                              src + size_t(x.first[size_t(b)]) * 4, x.of(b), taps);
    };
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256i v =
            _mm256_permute4x64_epi64(_mm256_packs_epi32(pair(i, i + 1), pair(i + 2, i + 3)), kQuarters);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + size_t(i) * 4), v);
    }
    for (; i < n; i += 2) {
        // The last one or two pixels; a lone pixel is computed twice and stored once.
        const int b = i + 1 < n ? i + 1 : i;
        const __m256i p = pair(i, b);
        const __m256i v = _mm256_packs_epi32(p, p);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size_t(i) * 4), _mm256_castsi256_si128(v));
        if (b != i)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size_t(b) * 4), _mm256_extracti128_si256(v, 1));
    }
}

void Vertical(const int16_t* const* rows, const int16_t* weights, int taps, int n, uint8_t* dst) {
    const int values = n * 4;
    int k = 0;
    for (; k + 32 <= values; k += 32) {
        __m256i s0 = _mm256_setzero_si256(), s1 = s0, s2 = s0, s3 = s0;
        for (int t = 0; t < taps; t += 2) {
            // An odd last row pairs with itself at weight zero.
            const bool paired = t + 1 < taps;
            const __m256i w = _mm256_set1_epi32(FixedPair(weights[t], paired ? weights[t + 1] : int16_t(0)));
            const int16_t* a = rows[t] + k;
            const int16_t* b = (paired ? rows[t + 1] : rows[t]) + k;
            const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
            const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 16));
            const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
            const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 16));
            s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a0, b0), w));
            s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a0, b0), w));
            s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(_mm256_unpacklo_epi16(a1, b1), w));
            s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(_mm256_unpackhi_epi16(a1, b1), w));
        }
        // Within each half the unpacks and packs undo each other, so the 16-bit values come out in order.
        const __m256i lo =
            _mm256_packs_epi32(Rounded(s0, hvdib::kFixedShift), Rounded(s1, hvdib::kFixedShift));
        const __m256i hi =
            _mm256_packs_epi32(Rounded(s2, hvdib::kFixedShift), Rounded(s3, hvdib::kFixedShift));
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), kQuarters);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k), bytes);
    }
    for (; k < values; ++k) {
        int32_t sum = 1 << (hvdib::kFixedShift - 1);
        for (int t = 0; t < taps; ++t) sum += int32_t(rows[t][k]) * weights[t];
        sum >>= hvdib::kFixedShift;
        dst[k] = uint8_t(sum < 0 ? 0 : sum > 255 ? 255 : sum);
    }
}

} // namespace hvdib_fixed8_avx2

#pragma GCC pop_options

namespace hvdib {
const FixedKernels kFixedKernelsAvx2 = {hvdib_fixed8_avx2::Horizontal, hvdib_fixed8_avx2::Vertical};
} // namespace hvdib
