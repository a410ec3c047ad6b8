// Effect lists run over frames: the depth switch for effects without float support, a failing effect that ends
// the list, and the outside fill around event frames.
#include "video2/render/effectlist.h"
#include "video2/render/videoplugin.h"

#include "video2/render/imagepool/imagebufferpool.h"

#include <gtest/gtest.h>

#include <vector>

namespace effectlist_test {

// Adds a value to the blue channel of every pixel; remembers the pixel type it saw.
class AddBlue final : public CVideoPluginCookedInfo {
public:
    AddBlue(int amount, bool fail, std::vector<int>* seen) : amount_(amount), fail_(fail), seen_(seen) {}
    int RendersView(int, int) override { return 1; }
    HRESULT RenderTransitionCPU(const HvPluginFrame&, const HvPluginFrame&, const HvPluginFrame&,
                                const HvPluginRenderArgs&) override {
        return E_NOTIMPL;
    }
    HRESULT RenderTransitionOpenCL(const HvPluginFrame&, const HvPluginFrame&, const HvPluginFrame&,
                                   const HvPluginRenderArgs&) override {
        return E_NOTIMPL;
    }
    HRESULT RenderTransitionOpenGL(const HvPluginFrame&, const HvPluginFrame&, const HvPluginFrame&,
                                   const HvPluginRenderArgs&) override {
        return E_NOTIMPL;
    }
    HRESULT RenderEffectCPU(const HvPluginFrame& out, const HvPluginFrame& in, const HvPluginRenderArgs&) override {
        seen_->push_back(out.info->biBitCount);
        if (fail_) return E_FAIL;
        const HvPluginFrame& src = in.bits ? in : out;
        const int n = out.info->biWidth * std::abs(out.info->biHeight);
        if (out.info->biBitCount == 32) {
            auto* d = static_cast<uint8_t*>(out.bits);
            const auto* s = static_cast<const uint8_t*>(src.bits);
            for (int i = 0; i < n * 4; ++i) d[i] = uint8_t(s[i] + (i % 4 == 0 ? amount_ : 0));
        } else {
            auto* d = static_cast<float*>(out.bits);
            const auto* s = static_cast<const float*>(src.bits);
            for (int i = 0; i < n * 4; ++i) d[i] = s[i] + (i % 4 == 0 ? amount_ / 255.0f : 0.0f);
        }
        return S_OK;
    }
    HRESULT RenderEffectOpenCL(const HvPluginFrame&, const HvPluginFrame&, const HvPluginRenderArgs&) override {
        return E_NOTIMPL;
    }
    HRESULT RenderEffectOpenGL(const HvPluginFrame&, const HvPluginFrame&, const HvPluginRenderArgs&) override {
        return E_NOTIMPL;
    }
    void FeedKey(IHash*) override {}

private:
    int amount_;
    bool fail_;
    std::vector<int>* seen_;
};

TEST(EffectList, EightBitEffectsInAFloatRenderAndAFailureThatEndsTheList) {
    CImageBufferPool pool;
    const GPU_ACCELERATION& gpu = *HvGpu_ContextBlock();
    const tHVDIBPIXEL grey{0.2f, 0.2f, 0.2f, 1};
    CImageBuffer* frame = pool.AcquireFilled(4, 2, 32, 0.0, &grey, false);
    std::vector<int> seen;
    AddBlue floatOne(51, false, &seen), byteOne(51, false, &seen), failing(0, true, &seen), last(51, false, &seen);
    HvEffectEntry entries[4] = {};
    entries[0].cooked = &floatOne;
    entries[0].caps = HVFX_CAP_FLOAT;
    entries[1].cooked = &byteOne;
    entries[2].cooked = &failing;
    entries[3].cooked = &last;
    const HvFrameDescription params{64, -1, 0, 0, 25.0, 1.0, 0, {}};
    const HvEffectRenderContext ctx{&params, 0, 1, 0, 3};
    frame = HvEffectList_Apply(frame, nullptr, &pool, 32, 0.0, ctx, 0, gpu, entries, 4, 0, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(seen, (std::vector<int>{128, 32, 32})) << "float, then 8-bit, then the failure ends the list";
    EXPECT_EQ(frame->GetPixelType(), 32) << "back to float at the end";
    const float* p = static_cast<const float*>(frame->LockBits(false));
    EXPECT_NEAR(p[0], 0.6f, 0.01f) << "both effects before the failure added their blue";
    EXPECT_NEAR(p[1], 0.2f, 0.01f);
    pool.Release(frame);
}

TEST(FillOutside, NothingWhenCoveredAndAHalfCoveredColumnFaded) {
    CImageBufferPool pool;
    const GPU_ACCELERATION& gpu = *HvGpu_ContextBlock();
    const tHVDIBPIXEL white{1, 1, 1, 1}, clear{0, 0, 0, 0};
    CImageBuffer* frame = pool.AcquireFilled(4, 2, 28, 0.0, &white, false);
    const RECT whole{0, 0, 4 * 16384, 2 * 16384};
    EXPECT_EQ(HvImageBuffer_FillOutsideRect(&pool, gpu, frame, whole, nullptr, clear, false), 0);
    const RECT inner{16384 + 8192, 0, 4 * 16384, 2 * 16384};
    EXPECT_EQ(HvImageBuffer_FillOutsideRect(&pool, gpu, frame, inner, nullptr, clear, true), 1);
    const uint8_t* top = static_cast<const uint8_t*>(frame->LockBits(true));
    EXPECT_EQ(top[0], 0) << "column 0 lies outside";
    EXPECT_NEAR(top[4], 128, 1) << "column 1 is half inside: faded by one half";
    EXPECT_EQ(top[8], 255);
    pool.Release(frame);
}

} // namespace effectlist_test
