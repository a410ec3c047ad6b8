// The SSE2 build of the 8-bit row kernels: four pixels a step.
#include "hvdib_rows.h"

#include <emmintrin.h>

namespace hvdib_sse2 {

typedef __m128i V;
constexpr int kLanes = 4;
inline V Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint8_t* p, V v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline V And(V a, V b) {
    return _mm_and_si128(a, b);
}
inline V AndNot(V a, V b) {
    return _mm_andnot_si128(a, b);
}
inline V Or(V a, V b) {
    return _mm_or_si128(a, b);
}
inline V Add16(V a, V b) {
    return _mm_add_epi16(a, b);
}
inline V Sub16(V a, V b) {
    return _mm_sub_epi16(a, b);
}
inline V MulLo16(V a, V b) {
    return _mm_mullo_epi16(a, b);
}
inline V MulHi16(V a, V b) {
    return _mm_mulhi_epu16(a, b);
}
inline V Srl32(V a, int n) {
    return _mm_srli_epi32(a, n);
}
inline V Sll32(V a, int n) {
    return _mm_slli_epi32(a, n);
}
inline V Srl16(V a, int n) {
    return _mm_srli_epi16(a, n);
}
inline V Min16(V a, V b) {
    return _mm_min_epi16(a, b);
}
inline V SubsU8(V a, V b) {
    return _mm_subs_epu8(a, b);
}
inline V Sll16(V a, int n) {
    return _mm_slli_epi16(a, n);
}
inline V AddsU8(V a, V b) {
    return _mm_adds_epu8(a, b);
}
inline V Splat32(int v) {
    return _mm_set1_epi32(v);
}

#include "hvdib_rows.inl"

} // namespace hvdib_sse2

namespace hvdib {
const RowKernels kRowKernelsSse2 = {hvdib_sse2::PremultiplyRow,
                                    {hvdib_sse2::OverRow<false, false>, hvdib_sse2::OverRow<false, true>,
                                     hvdib_sse2::OverRow<true, false>, hvdib_sse2::OverRow<true, true>},
                                    {hvdib_sse2::CompositeRow<0>, hvdib_sse2::CompositeRow<1>,
                                     hvdib_sse2::CompositeRow<2>, hvdib_sse2::CompositeRow<3>}};
} // namespace hvdib
