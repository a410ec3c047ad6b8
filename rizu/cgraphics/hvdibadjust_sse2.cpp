// The SSE2 build of HvDibAdjust's row kernel: four pixels a step.
#include "rizu/cgraphics/hvdibadjust_rows.h"

#include <emmintrin.h>

namespace hvdibadjust_sse2 {

typedef __m128i VI;
typedef __m128 VF;
constexpr int kLanes = 4;
inline VI LoadI(const BYTE* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void StoreI(BYTE* p, VI v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline VI AndI(VI a, VI b) {
    return _mm_and_si128(a, b);
}
inline VI OrI(VI a, VI b) {
    return _mm_or_si128(a, b);
}
inline VI SrlI(VI a, int n) {
    return _mm_srli_epi32(a, n);
}
inline VI SllI(VI a, int n) {
    return _mm_slli_epi32(a, n);
}
inline VI SplatI(int v) {
    return _mm_set1_epi32(v);
}
inline VF ToF(VI v) {
    return _mm_cvtepi32_ps(v);
}
inline VI TruncI(VF v) {
    return _mm_cvttps_epi32(v);
}
inline VF SplatF(float v) {
    return _mm_set1_ps(v);
}
inline VF Add(VF a, VF b) {
    return _mm_add_ps(a, b);
}
inline VF Sub(VF a, VF b) {
    return _mm_sub_ps(a, b);
}
inline VF Mul(VF a, VF b) {
    return _mm_mul_ps(a, b);
}
inline VF Div(VF a, VF b) {
    return _mm_div_ps(a, b);
}
inline VF Min(VF a, VF b) {
    return _mm_min_ps(a, b);
}
inline VF Max(VF a, VF b) {
    return _mm_max_ps(a, b);
}
inline VF LessEq(VF a, VF b) {
    return _mm_cmple_ps(a, b);
}
inline VF Equal(VF a, VF b) {
    return _mm_cmpeq_ps(a, b);
}
inline VF Select(VF mask, VF a, VF b) {
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}
inline VF Gather(const float* table, VI index) {
    alignas(16) int i[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), index);
    return _mm_setr_ps(table[i[0]], table[i[1]], table[i[2]], table[i[3]]);
}

#include "hvdibadjust_rows.inl"

} // namespace hvdibadjust_sse2

void cgraphics::AdjustRowSse2(BYTE* dst, const BYTE* src, int n, const AdjustPlan& plan) {
    hvdibadjust_sse2::AdjustRowVector(dst, src, n, plan);
}
