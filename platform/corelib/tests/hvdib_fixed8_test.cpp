// The AVX2 build of the fixed-point scaling kernels gives the SSE2 build's values, on random rows, every
// row length up to a few vector steps and one to five taps (odd counts take the single-tap tails). Both
// builds are compiled into this test from their sources, so the one the processor would not pick is tested.
#include "../src/hvdib_fixed8.cpp"
#include "../src/hvdib_fixed8_avx2.cpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace hvdib_fixed8_test {

TEST(DibFixedKernels, Avx2GivesTheSse2Values) {
    if (!HvCpuHasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    const hvdib::FixedKernels& sse2 = hvdib::kFixedKernelsSse2;
    const hvdib::FixedKernels& avx2 = hvdib::kFixedKernelsAvx2;
    std::mt19937 random(5);
    std::uniform_int_distribution<int> weight(-3000, hvdib::kFixedOne), level(-2000, 20000);
    for (int n = 0; n <= 37; ++n) {
        for (int taps = 1; taps <= 5; ++taps) {
            const int span = n + taps;
            std::vector<uint8_t> src(size_t(span) * 4);
            for (auto& b : src) b = uint8_t(random());
            hvdib::FixedAxis axis;
            axis.taps = taps;
            for (int i = 0; i < n; ++i) axis.first.push_back(int(random() % unsigned(n + 1)));
            for (int i = 0; i < n * taps; ++i) axis.weights.push_back(int16_t(weight(random)));
            std::vector<int16_t> ha(size_t(n) * 4 + 4, 7), hb = ha;
            sse2.horizontal(src.data(), axis, n, ha.data());
            avx2.horizontal(src.data(), axis, n, hb.data());
            ASSERT_EQ(ha, hb) << "horizontal, n = " << n << ", taps = " << taps;

            std::vector<std::vector<int16_t>> rows(size_t(taps), std::vector<int16_t>(size_t(n) * 4));
            std::vector<const int16_t*> rowPtrs;
            std::vector<int16_t> w;
            for (auto& r : rows) {
                for (auto& v : r) v = int16_t(level(random));
                rowPtrs.push_back(r.data());
                w.push_back(int16_t(weight(random)));
            }
            std::vector<uint8_t> va(size_t(n) * 4 + 4, 0xAB), vb = va;
            sse2.vertical(rowPtrs.data(), w.data(), taps, n, va.data());
            avx2.vertical(rowPtrs.data(), w.data(), taps, n, vb.data());
            ASSERT_EQ(va, vb) << "vertical, n = " << n << ", taps = " << taps;
        }
    }
}

} // namespace hvdib_fixed8_test
