// Temporal filter weights and the temporal accumulator: windows, sub-frame ranges, weights and the resolve.
#include "video2/render/temporalacc.h"
#include "video2/render/temporalweights.h"
#include "video2/render/videoservices.h"

#include "video2/render/imagepool/imagebufferpool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace temporal_test {

TEST(TemporalWeights, BoxTentAndGaussian) {
    EXPECT_DOUBLE_EQ(HvTemporalWeight_Box(2.0, 0.5, 1.5), 1.0);
    EXPECT_DOUBLE_EQ(HvTemporalWeight_Box(2.0, 3.0, 4.0), -1.0) << "only the clamps shape an outside interval";
    EXPECT_DOUBLE_EQ(HvTemporalWeight_Tent(2.0, 0.0, 2.0), 1.0) << "L / 2 over the whole window";
    EXPECT_DOUBLE_EQ(HvTemporalWeight_Tent(2.0, 0.0, 1.0), 0.5) << "L / 4 over the rising half";
    const double whole = HvTemporalWeight_Gaussian(1.0, 0.0, 1.0);
    EXPECT_NEAR(whole, 1.5, 0.1);
    EXPECT_NEAR(HvTemporalWeight_Gaussian(1.0, 0.0, 0.5), HvTemporalWeight_Gaussian(1.0, 0.5, 1.0), 1e-12);
}

class Accumulator : public testing::Test {
protected:
    void SetUp() override {
        if (!HvVideoServices_Get()) {
            ASSERT_EQ(VideoServices_Startup(), S_OK);
        }
        HvTemporalAcc_Clear(&acc);
    }
    void TearDown() override { HvTemporalAcc_Free(&acc); }
    std::vector<double> Weights() const {
        std::vector<double> w;
        for (const HvTemporalAccEntry& e : acc.entries)
            if (e.subFrame >= 0) w.push_back(e.weight);
        return w;
    }
    CImageBuffer* Frame(uint8_t value) {
        CImageBuffer* b = HvVideoServices_Get()->GetImageBufferPool()->Acquire(4, 2, 28, 0.0, false);
        std::memset(b->LockBits(false), value, size_t(b->GetStride(false)) * 2);
        return b;
    }
    HvTemporalAcc acc;
};

TEST_F(Accumulator, CentredAndTrailingBoxWindows) {
    HvTemporalAcc_Setup(&acc, 2, 1.0 / 30, 120);
    int64_t first = 0, last = 0;
    HvTemporalAcc_GetRange(&acc, 10000000, &first, &last);
    EXPECT_EQ(first, 118);
    EXPECT_EQ(last, 123);
    HvTemporalAcc_Prepare(&acc, SIZE{4, 2}, 10000000);
    const std::vector<double> centred = Weights();
    ASSERT_EQ(centred.size(), 5u);
    const double expected[5] = {0.125, 0.25, 0.25, 0.25, 0.125};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(centred[i], expected[i], 1e-9) << i;

    HvTemporalAcc_Setup(&acc, 5, 1.0 / 30, 120);
    HvTemporalAcc_GetRange(&acc, 10000000, &first, &last);
    EXPECT_EQ(first, 117);
    EXPECT_EQ(last, 121);
    HvTemporalAcc_Prepare(&acc, SIZE{4, 2}, 10000000);
    for (double w : Weights()) EXPECT_NEAR(w, 0.25, 1e-9);

    HvTemporalAcc_Setup(&acc, 3, 1.0 / 30, 120);
    HvTemporalAcc_Prepare(&acc, SIZE{4, 2}, 10000000);
    const std::vector<double> gaussian = Weights();
    for (size_t i = 1; i < gaussian.size(); ++i) EXPECT_GT(gaussian[i], gaussian[i - 1]) << "grows toward the target";
}

TEST_F(Accumulator, NegativeSubFramesAreClampedAway) {
    HvTemporalAcc_Setup(&acc, 2, 1.0 / 30, 120);
    int64_t first = 0, last = 0;
    HvTemporalAcc_GetRange(&acc, 0, &first, &last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 3);
    HvTemporalAcc_Prepare(&acc, SIZE{4, 2}, 0);
    const std::vector<double> w = Weights();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_NEAR(w[0], 0.4, 1e-9);
    EXPECT_NEAR(w[1], 0.4, 1e-9);
    EXPECT_NEAR(w[2], 0.2, 1e-9);
}

TEST_F(Accumulator, ResolveRenormalisesByWhatArrived) {
    CImageBufferPool* pool = HvVideoServices_Get()->GetImageBufferPool();
    HvTemporalAcc_Setup(&acc, 5, 1.0 / 30, 120);
    HvTemporalAcc_Prepare(&acc, SIZE{4, 2}, 10000000);
    CImageBuffer* a = Frame(200);
    CImageBuffer* b = Frame(100);
    CImageBuffer* other = pool->Acquire(8, 2, 28, 0.0, false);
    EXPECT_EQ(HvTemporalAcc_Add(&acc, other, 117), E_UNEXPECTED);
    EXPECT_EQ(acc.clearPending, 1) << "a refused add leaves the clear pending";
    EXPECT_EQ(HvTemporalAcc_Add(&acc, a, 117), S_OK);
    EXPECT_EQ(HvTemporalAcc_Add(&acc, b, 118), S_OK);
    EXPECT_EQ(HvTemporalAcc_Add(&acc, b, 500), 1) << "no entry for the number";
    CImageBuffer* out = Frame(0);
    ASSERT_EQ(HvTemporalAcc_Resolve(&acc, out), S_OK);
    const auto* p = static_cast<const uint8_t*>(out->LockBits(false));
    EXPECT_EQ(p[0], 150) << "half the sub-frames arrived: their mean at full brightness";
    HvTemporalAcc_Prepare(&acc, SIZE{4, 2}, 10000000);
    CImageBuffer* white = Frame(255);
    for (int64_t s = 117; s < 121; ++s) HvTemporalAcc_Add(&acc, white, s);
    ASSERT_EQ(HvTemporalAcc_Resolve(&acc, out), S_OK);
    EXPECT_EQ(static_cast<const uint8_t*>(out->LockBits(false))[0], 255) << "a sum near 1 is written unscaled";
    HvTemporalAcc_Prepare(&acc, SIZE{4, 2}, 10000000);
    EXPECT_EQ(HvTemporalAcc_Resolve(&acc, out), E_UNEXPECTED) << "nothing arrived";
    for (CImageBuffer* f : {a, b, other, out, white}) pool->Release(f);
}

TEST(TemporalAcc, SubFrameNumbersRoundDown) {
    EXPECT_EQ(HvTemporalAcc_SubFrameOf(10000000, 120), 120);
    EXPECT_EQ(HvTemporalAcc_SubFrameOf(10000000 - 1, 120), 119);
    EXPECT_EQ(HvTemporalAcc_SubFrameOf(0, 30), 0);
}

} // namespace temporal_test
