// The AVX2 build of HvDibAdjust's row kernel: eight pixels a step, level curves read with gathers. Only this
// file is compiled for AVX2 (without FMA, so that products and sums round as in the other builds), and only
// called after the processor has been asked.
#include "rizu/cgraphics/hvdibadjust_rows.h"

#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2,no-fma")

namespace hvdibadjust_avx2 {

typedef __m256i VI;
typedef __m256 VF;
constexpr int kLanes = 8;
inline VI LoadI(const BYTE* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void StoreI(BYTE* p, VI v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
inline VI AndI(VI a, VI b) {
    return _mm256_and_si256(a, b);
}
inline VI OrI(VI a, VI b) {
    return _mm256_or_si256(a, b);
}
inline VI SrlI(VI a, int n) {
    return _mm256_srli_epi32(a, n);
}
inline VI SllI(VI a, int n) {
    return _mm256_slli_epi32(a, n);
}
inline VI SplatI(int v) {
    return _mm256_set1_epi32(v);
}
inline VF ToF(VI v) {
    return _mm256_cvtepi32_ps(v);
}
inline VI TruncI(VF v) {
    return _mm256_cvttps_epi32(v);
}
inline VF SplatF(float v) {
    return _mm256_set1_ps(v);
}
inline VF Add(VF a, VF b) {
    return _mm256_add_ps(a, b);
}
inline VF Sub(VF a, VF b) {
    return _mm256_sub_ps(a, b);
}
inline VF Mul(VF a, VF b) {
    return _mm256_mul_ps(a, b);
}
inline VF Div(VF a, VF b) {
    return _mm256_div_ps(a, b);
}
inline VF Min(VF a, VF b) {
    return _mm256_min_ps(a, b);
}
inline VF Max(VF a, VF b) {
    return _mm256_max_ps(a, b);
}
inline VF LessEq(VF a, VF b) {
    return _mm256_cmp_ps(a, b, _CMP_LE_OQ);
}
inline VF Equal(VF a, VF b) {
    return _mm256_cmp_ps(a, b, _CMP_EQ_OQ);
}
inline VF Select(VF mask, VF a, VF b) {
    return _mm256_blendv_ps(b, a, mask);
}
inline VF Gather(const float* table, VI index) {
    return _mm256_i32gather_ps(table, index, 4);
}

#include "hvdibadjust_rows.inl"

} // namespace hvdibadjust_avx2

#pragma GCC pop_options

void cgraphics::AdjustRowAvx2(BYTE* dst, const BYTE* src, int n, const AdjustPlan& plan) {
    hvdibadjust_avx2::AdjustRowVector(dst, src, n, plan);
}
