// The SSE2 and AVX2 row kernels of HvDibAdjust give the plain kernel's bytes: random pixels (with alpha 0 and
// 255 among them), every row length up to a few vector steps, straight and premultiplied sources, with and
// without colourising and level curves.
#include "rizu/cgraphics/hvdibadjust_rows.h"

#include "hvcore/hvdib.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace hvdibadjust_rows_test {

struct Case {
    bool premultiplied, colorize, levels;
};

void CheckAgainstPlain(cgraphics::AdjustRowFn row) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> tables(4 * (cgraphics::kAdjustSteps + 1));
    for (float& v : tables) v = unit(random);
    const Case cases[] = {{true, true, false}, {false, true, false}, {true, false, true},
                          {false, true, true}, {true, true, true},   {false, false, false}};
    for (const Case& c : cases) {
        cgraphics::AdjustPlan p{};
        p.premultiplied = c.premultiplied;
        p.colorize = c.colorize;
        for (int k = 0; k < 4; ++k)
            p.levels[k] = c.levels && k != 1 ? &tables[size_t(k) * (cgraphics::kAdjustSteps + 1)] : nullptr;
        for (int k = 0; k < 3; ++k) {
            p.tint[k] = unit(random);
            p.tint2[k] = p.tint[k] * 2.0f;
            p.tintRest[k] = 1.0f - p.tint[k];
        }
        p.amount = unit(random);
        p.alphaScale = 1.0f + (unit(random) - 1.0f) * p.amount;
        for (int n = 0; n <= 37; ++n) {
            std::vector<BYTE> src(size_t(n) * 4 + 4);
            for (auto& b : src) b = BYTE(random());
            for (int i = 0; i < n; i += 3) src[size_t(i) * 4 + 3] = i % 2 ? 255 : 0;
            std::vector<BYTE> expected(src.size(), 0xCD), got = expected;
            cgraphics::AdjustRowPlain(expected.data(), src.data(), n, p);
            row(got.data(), src.data(), n, p);
            ASSERT_EQ(expected, got) << "n = " << n << ", premultiplied " << c.premultiplied << ", colorize "
                                     << c.colorize << ", levels " << c.levels;
            // In place, as the skin colourises its own layers.
            std::vector<BYTE> inPlace = src;
            row(inPlace.data(), inPlace.data(), n, p);
            inPlace.resize(size_t(n) * 4), expected.resize(size_t(n) * 4);
            ASSERT_EQ(expected, inPlace) << "in place, n = " << n;
        }
    }
}

TEST(HvDibAdjustRows, Sse2MatchesPlain) {
    CheckAgainstPlain(cgraphics::AdjustRowSse2);
}

TEST(HvDibAdjustRows, Avx2MatchesPlain) {
    if (!HvCpuHasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    CheckAgainstPlain(cgraphics::AdjustRowAvx2);
}

} // namespace hvdibadjust_rows_test
