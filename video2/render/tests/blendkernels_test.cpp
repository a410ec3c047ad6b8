// The CPU blend kernels against their fixed-point formulas.
#include "video2/render/blendkernels.h"
#include "video2/render/frameops.h"

#include <gtest/gtest.h>

#include <cstring>

namespace blendkernels_test {

struct Pixels8 {
    uint8_t p[2][4][4]; // two rows of four pixels, bottom row first in memory
    RECT image{0, 0, 4, 2};
    void Set(uint8_t v) { std::memset(p, v, sizeof p); }
    uint8_t* Top() { return p[1][0]; }
};

TEST(BlendKernels, CrossFadeClampsOnlyWhenWeightsCanOverflow) {
    Pixels8 a, b;
    a.Set(255), b.Set(255);
    ASSERT_EQ(HvDibWeightedCrossFade_OMP(a.Top(), &a.image, -16, nullptr, 0.5, b.Top(), &b.image, -16, nullptr, 0.5, 4),
              S_OK);
    EXPECT_EQ(a.p[0][0][0], 255);
    a.Set(200), b.Set(200);
    HvDibWeightedCrossFade_OMP(a.Top(), &a.image, -16, nullptr, 0.75, b.Top(), &b.image, -16, nullptr, 0.75, 4);
    EXPECT_EQ(a.p[0][3][3], 255);
    a.Set(100), b.Set(200);
    HvDibWeightedCrossFade_OMP(a.Top(), &a.image, -16, nullptr, 0.25, b.Top(), &b.image, -16, nullptr, 0.5, 4);
    EXPECT_EQ(a.p[1][2][1], (8192 * 200 + 4096 * 100 + 8192) >> 14);
}

TEST(BlendKernels, MaskBlendEnds) {
    Pixels8 a, b;
    a.Set(10), b.Set(250);
    uint8_t mask[2][4] = {{255, 0, 128, 255}, {255, 0, 128, 255}};
    ASSERT_EQ(HvDibMaskBlend_OMP(a.Top(), &a.image, -16, nullptr, b.Top(), &b.image, -16, nullptr, mask[1], &a.image,
                                 -4, nullptr, 4),
              S_OK);
    EXPECT_EQ(a.p[1][0][0], 10) << "mask 255 keeps dst";
    EXPECT_EQ(a.p[1][1][0], 250) << "mask 0 gives src";
    const int t = (128 * 16384 + 127) / 255;
    EXPECT_EQ(t, 8224);
    EXPECT_EQ(a.p[1][2][0], (250 * (16384 - t) + 10 * t + 8192) >> 14);
}

TEST(BlendKernels, FadeToColourByAmountAndCoverage) {
    BITMAPINFOHEADER h{};
    HvVideo_InitBitmapInfo(&h, HVPIXELTYPE_BGRA32, 4, 1, nullptr);
    uint8_t px[4][4];
    std::memset(px, 0, sizeof px);
    for (auto& p : px) p[3] = 77;
    const tHVDIBPIXEL white = {1, 1, 1, 1};
    ASSERT_EQ(HvDibFadeToColor_OMP(&h, px, nullptr, 0, &white, 1.5f, 1, 0), S_OK);
    EXPECT_EQ(px[2][0], 255) << "an amount above 1 acts as 1";
    EXPECT_EQ(px[2][3], 77) << "alpha kept";
    std::memset(px, 0, sizeof px);
    const RECT halfToTwo = {8192, 0, 32768, 16384};
    ASSERT_EQ(HvDibFadeToColor_OMP(&h, px, &halfToTwo, 0, &white, 1.0f, 0, HVDIBCOPY_FIXED14), S_OK);
    EXPECT_EQ(px[0][0], 127) << "half covered: half the amount";
    EXPECT_EQ(px[1][0], 255);
    EXPECT_EQ(px[2][0], 0);
    std::memset(px, 9, sizeof px);
    EXPECT_EQ(HvDibFadeToColor_OMP(&h, px, nullptr, 0, &white, -0.2f, 0, 0), S_OK);
    EXPECT_EQ(px[1][1], 9) << "a negative amount acts as 0";
    BITMAPINFOHEADER rgb{};
    HvVideo_InitBitmapInfo(&rgb, HVPIXELTYPE_BGR24, 4, 1, nullptr);
    EXPECT_EQ(HvDibFadeToColor_OMP(&rgb, px, nullptr, 0, &white, 1, 0, 0), E_NOTIMPL);
    EXPECT_EQ(px[0][0], 9);
}

TEST(FrameRectangles, ConversionsAndReductionFactors) {
    BITMAPINFOHEADER h{};
    HvVideo_InitBitmapInfo(&h, HVPIXELTYPE_BGRA32, 100, 50, nullptr);
    bool covers = false;
    HvFloatRect r = HvRect_ToBottomUpFloat(&h, nullptr, 0, true, &covers);
    EXPECT_TRUE(covers);
    const RECT sub = {10, 5, 20, 15};
    r = HvRect_ToBottomUpFloat(&h, &sub, 0, false, &covers);
    EXPECT_FALSE(covers);
    EXPECT_FLOAT_EQ(r.top, 35);
    EXPECT_FLOAT_EQ(r.bottom, 45);
    const RECT thin = {0, 0, 8192, 16384 * 10}; // half a pixel wide, fixed point
    r = HvRect_ToBottomUpFloat(&h, &thin, HVDIBCOPY_FIXED14, true, nullptr);
    EXPECT_FLOAT_EQ(HvFloatRect_Width(r), 1.001f);
    EXPECT_EQ(HvDib_ReductionFactor(100), 3);
    EXPECT_EQ(HvDib_ReductionFactor(100.0 / 3), 5);
    EXPECT_EQ(HvDib_ReductionFactor(8), 8);
    EXPECT_EQ(HvDib_ReductionFactor(0.5), 1);
    EXPECT_EQ(HvDib_ClampToByte(300), 255);
    EXPECT_EQ(HvDib_ClampToByte(2.5), 3) << "the bias lifts halves";
    EXPECT_EQ(HvDib_ClampToByte(2.4), 2);
    EXPECT_EQ(HvDib_ClampToByte(-4), 0);
}

TEST(FrameOperations, GpuOnlyOperationsFailWithoutTheGpuAndTheResampleWeighsFields) {
    CImageBufferPool pool;
    const GPU_ACCELERATION& gpu = *HvGpu_ContextBlock();
    CImageBuffer* a = pool.Acquire(2, 4, HVPIXELTYPE_BGRA32, 0, false);
    CImageBuffer* b = pool.Acquire(2, 4, HVPIXELTYPE_BGRA32, 0, false);
    EXPECT_EQ(HvDibFrameIB(&pool, gpu, &a, nullptr, 1, tHVDIBPIXEL{}), E_FAIL);
    EXPECT_EQ(HvDibCopyInterlaceVerticalIB(&pool, gpu, &a, b, 0, 0), E_FAIL);
    // Rows from the top: 0, 100, 200, 40.
    auto* top = static_cast<uint8_t*>(b->LockBits(true));
    const int values[4] = {0, 100, 200, 40};
    for (int r = 0; r < 4; ++r) std::memset(top + ptrdiff_t(b->GetStride(true)) * r, values[r], 8);
    ASSERT_EQ(HvDibResampleInterlacedFrameIB(&pool, gpu, &a, b, 0, 0.75f, 0), S_OK);
    auto* out = static_cast<uint8_t*>(a->LockBits(true));
    const LONG s = a->GetStride(true);
    const int W = 12288;
    EXPECT_EQ(out[0], (W * 0 + ((16384 - W) * (100 + 100)) / 2) / 16384) << "row 0: its one neighbour twice";
    EXPECT_EQ(out[s], ((16384 - W) * 100 + (W * (0 + 200)) / 2) / 16384) << "odd rows weigh 1 - w";
    EXPECT_EQ(out[3 * s], ((16384 - W) * 40 + (W * (200 + 200)) / 2) / 16384);
    pool.Release(a);
    pool.Release(b);
}

} // namespace blendkernels_test
