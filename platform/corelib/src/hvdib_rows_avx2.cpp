// The AVX2 build of the 8-bit row kernels: eight pixels a step. Only this file is compiled for AVX2 (the
// target pragma follows the includes and ends with the kernels), and only called after the processor has been
// asked.
#include "hvdib_rows.h"

#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2")

namespace hvdib_avx2 {

typedef __m256i V;
constexpr int kLanes = 8;
inline V Load(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void Store(uint8_t* p, V v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
inline V And(V a, V b) {
    return _mm256_and_si256(a, b);
}
inline V AndNot(V a, V b) {
    return _mm256_andnot_si256(a, b);
}
inline V Or(V a, V b) {
    return _mm256_or_si256(a, b);
}
inline V Add16(V a, V b) {
    return _mm256_add_epi16(a, b);
}
inline V Sub16(V a, V b) {
    return _mm256_sub_epi16(a, b);
}
inline V MulLo16(V a, V b) {
    return _mm256_mullo_epi16(a, b);
}
inline V MulHi16(V a, V b) {
    return _mm256_mulhi_epu16(a, b);
}
inline V Srl32(V a, int n) {
    return _mm256_srli_epi32(a, n);
}
inline V Sll32(V a, int n) {
    return _mm256_slli_epi32(a, n);
}
inline V Srl16(V a, int n) {
    return _mm256_srli_epi16(a, n);
}
inline V Min16(V a, V b) {
    return _mm256_min_epi16(a, b);
}
inline V SubsU8(V a, V b) {
    return _mm256_subs_epu8(a, b);
}
inline V Sll16(V a, int n) {
    return _mm256_slli_epi16(a, n);
}
inline V AddsU8(V a, V b) {
    return _mm256_adds_epu8(a, b);
}
inline V Splat32(int v) {
    return _mm256_set1_epi32(v);
}

#include "hvdib_rows.inl"

} // namespace hvdib_avx2

#pragma GCC pop_options

namespace hvdib {
const RowKernels kRowKernelsAvx2 = {hvdib_avx2::PremultiplyRow,
                                    {hvdib_avx2::OverRow<false, false>, hvdib_avx2::OverRow<false, true>,
                                     hvdib_avx2::OverRow<true, false>, hvdib_avx2::OverRow<true, true>},
                                    {hvdib_avx2::CompositeRow<0>, hvdib_avx2::CompositeRow<1>,
                                     hvdib_avx2::CompositeRow<2>, hvdib_avx2::CompositeRow<3>}};
} // namespace hvdib
