// The SSE2 build of the fixed-point filter kernels, and the choice of build: madd multiplies a pair of taps
// of every channel by their two weights and adds them in one step.
#include "hvdib_fixed8.h"

#include "hvcore/hvdib.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <emmintrin.h>

namespace {

using hvdib::FixedPair;
constexpr int kRowShift = hvdib::kFixedRowShift;
constexpr int kShift = hvdib::kFixedShift;

inline __m128i Rounded(__m128i sum, int shift) {
    return _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << (shift - 1))), shift);
}

// The four channels of one destination pixel, summed over its taps (x 2^14).
inline __m128i HorizontalPixel(const uint8_t* s, const int16_t* w, int taps) {
    const __m128i zero = _mm_setzero_si128();
    __m128i sum = zero;
    int t = 0;
    for (; t + 2 <= taps; t += 2, s += 8) {
        // Two neighbouring pixels as b0 b1 g0 g1 r0 r1 a0 a1, each channel's pair beside its two weights.
        const __m128i both = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)), zero);
        const __m128i pairs = _mm_unpacklo_epi16(both, _mm_srli_si128(both, 8));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(pairs, _mm_set1_epi32(FixedPair(w[t], w[t + 1]))));
    }
    if (t < taps) {
        int32_t v;
        std::memcpy(&v, s, 4);
        const __m128i one = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero), zero);
        sum = _mm_add_epi32(sum, _mm_madd_epi16(one, _mm_set1_epi32(FixedPair(w[t], 0))));
    }
    return sum;
}

} // namespace

namespace hvdib {

void MakeFixedAxis(const int* first, const float* weights, int taps, int count, FixedAxis* axis) {
    axis->taps = taps;
    axis->first.assign(first, first + count);
    axis->weights.resize(size_t(count) * taps);
    for (int i = 0; i < count; ++i) {
        int16_t* w = &axis->weights[size_t(i) * taps];
        int sum = 0, largest = 0;
        for (int t = 0; t < taps; ++t) {
            w[t] = int16_t(std::lround(weights[size_t(i) * taps + t] * kFixedOne));
            sum += w[t];
            if (std::abs(w[t]) > std::abs(w[largest])) largest = t;
        }
        // Rounding each weight may miss the whole by a little; the largest weight takes the difference.
        w[largest] = int16_t(w[largest] + kFixedOne - sum);
    }
}

static void Sse2Horizontal(const uint8_t* src, const FixedAxis& x, int n, int16_t* out) {
    const int taps = x.taps;
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m128i a = HorizontalPixel(src + size_t(x.first[size_t(i)]) * 4, x.of(i), taps);
        const __m128i b = HorizontalPixel(src + size_t(x.first[size_t(i) + 1]) * 4, x.of(i + 1), taps);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(i) * 4),
                         _mm_packs_epi32(Rounded(a, kRowShift), Rounded(b, kRowShift)));
    }
    if (i < n) {
        const __m128i a =
            Rounded(HorizontalPixel(src + size_t(x.first[size_t(i)]) * 4, x.of(i), taps), kRowShift);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size_t(i) * 4), _mm_packs_epi32(a, a));
    }
}

static void Sse2Vertical(const int16_t* const* rows, const int16_t* weights, int taps, int n, uint8_t* dst) {
    const int values = n * 4;
    int k = 0;
    for (; k + 16 <= values; k += 16) {
        __m128i s0 = _mm_setzero_si128(), s1 = s0, s2 = s0, s3 = s0;
        for (int t = 0; t < taps; t += 2) {
            // An odd last row pairs with itself at weight zero.
            const bool pair = t + 1 < taps;
            const __m128i w = _mm_set1_epi32(FixedPair(weights[t], pair ? weights[t + 1] : int16_t(0)));
            const int16_t* a = rows[t] + k;
            const int16_t* b = (pair ? rows[t + 1] : rows[t]) + k;
            const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
            const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 8));
            const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
            const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 8));
            s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi16(a0, b0), w));
            s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi16(a0, b0), w));
            s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi16(a1, b1), w));
            s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi16(a1, b1), w));
        }
        const __m128i lo = _mm_packs_epi32(Rounded(s0, kShift), Rounded(s1, kShift));
        const __m128i hi = _mm_packs_epi32(Rounded(s2, kShift), Rounded(s3, kShift));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), _mm_packus_epi16(lo, hi));
    }
    for (; k < values; ++k) {
        int32_t sum = 1 << (kShift - 1);
        for (int t = 0; t < taps; ++t) sum += int32_t(rows[t][k]) * weights[t];
        dst[k] = uint8_t(std::clamp(sum >> kShift, 0, 255));
    }
}

const FixedKernels kFixedKernelsSse2 = {Sse2Horizontal, Sse2Vertical};

const FixedKernels& FixedFilters() {
    static const FixedKernels& kernels = HvCpuHasAvx2() ? kFixedKernelsAvx2 : kFixedKernelsSse2;
    return kernels;
}

} // namespace hvdib
