// The SSE2 and AVX2 builds of the filtered-scaling row kernels give the plain build's bits, on random rows,
// every row length up to a few vector steps and one to four taps. All three builds are compiled into this
// test from their sources, so the build the processor would not pick is tested too.
#include "../src/hvdib_filter.cpp"
#include "../src/hvdib_filter_avx2.cpp"
#include "../src/hvdib_filter_sse2.cpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace hvdib_filter_test {

void CheckAgainstPlain(const hvdib::FilterKernels& k) {
    const hvdib::FilterKernels& plain = hvdib::kFilterKernelsPlain;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> weight(-0.25f, 1.0f), level(-0.1f, 1.1f);
    for (int n = 0; n <= 37; ++n) {
        std::vector<uint8_t> bytes(size_t(n) * 4 + 1);
        for (auto& b : bytes) b = uint8_t(random());
        bytes[0] = 0, bytes[bytes.size() - 1] = 255;
        std::vector<float> a(size_t(n) * 4 + 4, -1.0f), b = a;
        plain.decodeBgra8(bytes.data(), n, a.data());
        k.decodeBgra8(bytes.data(), n, b.data());
        ASSERT_EQ(a, b) << "decode, n = " << n;

        for (int taps = 1; taps <= 4; ++taps) {
            const int span = n + taps;
            std::vector<float> src(size_t(span) * 4), wide(size_t(taps) * n * 4);
            for (auto& v : src) v = level(random);
            std::vector<int> first(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) first[size_t(i)] = int(random() % unsigned(n + 1));
            for (int t = 0; t < taps; ++t)
                for (int i = 0; i < n; ++i) std::fill_n(&wide[(size_t(t) * n + i) * 4], 4, weight(random));
            std::vector<float> ha(size_t(n) * 4 + 4, 7.0f), hb = ha;
            plain.horizontal(src.data(), first.data(), wide.data(), taps, n, ha.data());
            k.horizontal(src.data(), first.data(), wide.data(), taps, n, hb.data());
            ASSERT_EQ(ha, hb) << "horizontal, n = " << n << ", taps = " << taps;

            std::vector<std::vector<float>> rows(size_t(taps), std::vector<float>(size_t(n) * 4));
            std::vector<const float*> rowPtrs;
            std::vector<float> w;
            for (auto& r : rows) {
                for (auto& v : r) v = level(random);
                rowPtrs.push_back(r.data());
                w.push_back(weight(random));
            }
            std::vector<uint8_t> va(size_t(n) * 4 + 4, 0xAB), vb = va;
            plain.verticalBgra8(rowPtrs.data(), w.data(), taps, n, va.data());
            k.verticalBgra8(rowPtrs.data(), w.data(), taps, n, vb.data());
            ASSERT_EQ(va, vb) << "vertical, n = " << n << ", taps = " << taps;
        }
    }
}

TEST(DibFilterKernels, PlainRoundsAsTheCopyDoes) {
    // Hand-worked: 0.5 x 255 + 0.5 = 128 after truncation; out-of-range sums clamp; the weights sum in order.
    const float r0[8] = {0.5f, 0.0f, 1.0f, -0.2f, 2.0f, 0.25f, 0.75f, 1.0f};
    const float r1[8] = {0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.25f, 0.25f, 0.0f};
    const float* rows[2] = {r0, r1};
    const float w[2] = {0.5f, 0.5f};
    uint8_t out[8];
    hvdib::kFilterKernelsPlain.verticalBgra8(rows, w, 2, 2, out);
    const uint8_t expected[8] = {128, 128, 128, 0, 255, 64, 128, 128};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(DibFilterKernels, Sse2MatchesPlain) {
    CheckAgainstPlain(hvdib::kFilterKernelsSse2);
}

TEST(DibFilterKernels, Avx2MatchesPlain) {
    if (!HvCpuHasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    CheckAgainstPlain(hvdib::kFilterKernelsAvx2);
}

} // namespace hvdib_filter_test
