// The plain build of the filtered-scaling row kernels, the reference the vector builds are held to, and the
// choice of build.
#include "hvdib_filter.h"

#include "hvcore/hvdib.h"

namespace {

void DecodeBgra8Plain(const uint8_t* src, int n, float* out) {
    for (int i = 0; i < n * 4; ++i) out[i] = float(src[i]) / 255.0f;
}

void HorizontalPlain(const float* src, const int* first, const float* weights, int taps, int n, float* out) {
    for (int i = 0; i < n; ++i, out += 4) {
        const float* s = src + size_t(first[i]) * 4;
        float b = 0, g = 0, r = 0, a = 0;
        for (int t = 0; t < taps; ++t, s += 4) {
            const float w = weights[(size_t(t) * n + i) * 4];
            b += w * s[0], g += w * s[1], r += w * s[2], a += w * s[3];
        }
        out[0] = b, out[1] = g, out[2] = r, out[3] = a;
    }
}

void VerticalBgra8Plain(const float* const* rows, const float* weights, int taps, int n, uint8_t* dst) {
    hvdib::VerticalBgra8Values(rows, weights, taps, 0, n * 4, dst);
}

} // namespace

namespace hvdib {

const FilterKernels kFilterKernelsPlain = {DecodeBgra8Plain, HorizontalPlain, VerticalBgra8Plain};

const FilterKernels& Filters() {
    static const FilterKernels& kernels = HvCpuHasAvx2() ? kFilterKernelsAvx2 : kFilterKernelsSse2;
    return kernels;
}

} // namespace hvdib
