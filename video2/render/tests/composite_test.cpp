// The composite of layers in the four modes (the vector kernels against the per-pixel reference of the row
// kernels' contract), field merges, the stereoscopic combine and frame keys.
#include "video2/render/frameops.h"
#include "video2/render/stereo3d.h"

#include "video2/render/imagepool/framekey.h"
#include "video2/render/imagepool/imagebufferpool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace composite_test {

class Frames : public testing::Test {
protected:
    CImageBuffer* Make(int w, int h, int type = 28) { return pool.Acquire(w, h, type, 0.0, false); }
    static uint8_t* Px(CImageBuffer* b, int x, int y) {
        return static_cast<uint8_t*>(b->LockBits(true)) + ptrdiff_t(b->GetStride(true)) * y + x * 4;
    }
    // Premultiplied pixels with every alpha.
    static void Fill(CImageBuffer* b, int seed) {
        for (int y = 0; y < b->GetHeight(); ++y)
            for (int x = 0; x < b->GetWidth(); ++x) {
                uint8_t* p = Px(b, x, y);
                const int a = (x * 7 + y * 13 + seed * 31) % 256;
                for (int c = 0; c < 3; ++c) p[c] = uint8_t(((x * 5 + y * 3 + c * 50 + seed) % 256) * a / 255);
                p[3] = uint8_t(a);
            }
    }
    CImageBufferPool pool;
    const GPU_ACCELERATION& gpu = *HvGpu_ContextBlock();
};

uint32_t RefDiv(uint32_t x) {
    return uint32_t(std::lround(x / 255.0));
}

TEST_F(Frames, CompositeModesMatchTheirFormulas) {
    for (int mode : {0, 1, 2, 3, 4}) {
        for (float level : {1.0f, 0.6f}) {
            // 130 rows: banded over threads; 37 columns: vector lanes and the scalar tail.
            CImageBuffer* dst = Make(37, 130);
            CImageBuffer* src = Make(37, 130);
            Fill(dst, 1);
            Fill(src, 2);
            std::vector<uint8_t> before(size_t(37) * 130 * 4);
            for (int y = 0; y < 130; ++y) std::memcpy(&before[size_t(y) * 37 * 4], Px(dst, 0, y), 37 * 4);
            tCOMPOSITEPROPS props{};
            props.cbSize = sizeof(props);
            props.mode = mode;
            props.level = level;
            ASSERT_EQ(HvDibCompositeIB(&pool, gpu, &dst, nullptr, src, nullptr, &props, 0, 3), S_OK);
            const int w = int(std::lround(level * 256));
            for (int y = 0; y < 130; ++y)
                for (int x = 0; x < 37; ++x) {
                    const uint8_t* s = Px(src, x, y);
                    const uint8_t* d0 = &before[(size_t(y) * 37 + x) * 4];
                    const uint8_t* d = Px(dst, x, y);
                    uint32_t t[4];
                    for (int c = 0; c < 4; ++c) t[c] = w == 256 ? s[c] : (s[c] * w + 128) >> 8;
                    const uint32_t ia = 255 - t[3];
                    for (int c = 0; c < 4; ++c) {
                        uint32_t e;
                        if (c == 3)
                            e = mode == 3 ? d0[3] : t[3] + RefDiv(d0[3] * ia);
                        else if (mode == 1)
                            e = d0[c] + t[c];
                        else if (mode == 2)
                            e = d0[c] > t[c] ? d0[c] - t[c] : 0;
                        else if (mode == 3)
                            e = RefDiv(d0[c] * std::min<uint32_t>(255, t[c] + ia));
                        else
                            e = t[c] + RefDiv(d0[c] * ia);
                        ASSERT_EQ(d[c], std::min<uint32_t>(255, e))
                            << "mode " << mode << " level " << level << " at " << x << "," << y << " channel " << c;
                    }
                }
            pool.Release(dst);
            pool.Release(src);
        }
    }
}

TEST_F(Frames, CompositeIntoARectangleScalesAndClips) {
    CImageBuffer* dst = Make(8, 8);
    CImageBuffer* src = Make(4, 4);
    const tHVDIBPIXEL clear{0, 0, 0, 0}, opaqueRed{0, 0, 1, 1};
    HvDibFillRectIB(&pool, gpu, dst, nullptr, &clear);
    HvDibFillRectIB(&pool, gpu, src, nullptr, &opaqueRed);
    tCOMPOSITEPROPS props{24, 4, 1.0f, 0, nullptr};
    const RECT into{6 * 16384, 2 * 16384, 10 * 16384, 6 * 16384}; // past the right edge
    ASSERT_EQ(HvDibCompositeIB(&pool, gpu, &dst, &into, src, nullptr, &props, 0, 0x1000003), S_OK);
    EXPECT_EQ(Px(dst, 7, 3)[2], 255) << "inside";
    EXPECT_EQ(Px(dst, 5, 3)[2], 0) << "left of the rectangle";
    EXPECT_EQ(Px(dst, 7, 1)[3], 0) << "above it";
    pool.Release(dst);
    pool.Release(src);
}

TEST_F(Frames, MergeFieldsTakesEveryOtherRowFromTheTop) {
    CImageBuffer* a = Make(2, 4);
    CImageBuffer* b = Make(2, 4);
    const tHVDIBPIXEL black{0, 0, 0, 1}, white{1, 1, 1, 1};
    HvDibFillRectIB(&pool, gpu, a, nullptr, &black);
    HvDibFillRectIB(&pool, gpu, b, nullptr, &white);
    HvDibMergeFieldsIB(&pool, gpu, a, b, 1, 3);
    EXPECT_EQ(Px(a, 0, 0)[0], 0);
    EXPECT_EQ(Px(a, 0, 1)[0], 255);
    EXPECT_EQ(Px(a, 0, 2)[0], 0);
    EXPECT_EQ(Px(a, 0, 3)[0], 255);
    pool.Release(a);
    pool.Release(b);
}

TEST_F(Frames, StereoMatricesAndPacking) {
    CImageBuffer* left = Make(4, 3);
    CImageBuffer* right = Make(4, 3);
    const tHVDIBPIXEL red{0, 0, 1, 1}, black{0, 0, 0, 0};
    HvDibFillRectIB(&pool, gpu, left, nullptr, &red);
    HvDibFillRectIB(&pool, gpu, right, nullptr, &black);
    CImageBuffer* views[2] = {left, right};
    CImageBuffer* anaglyph = HvStereo3D_Combine(5, HvStereoSettings{0, 0}, views, &pool, gpu, 3);
    ASSERT_NE(anaglyph, nullptr);
    EXPECT_EQ(Px(anaglyph, 0, 0)[2], 166) << "0.65 x 255 = 165.75";
    EXPECT_EQ(Px(anaglyph, 0, 0)[1], 0);
    EXPECT_EQ(Px(anaglyph, 0, 0)[3], 128) << "alpha (255 + 0) / 2, ties to even";
    CImageBuffer* same[2] = {left, left};
    CImageBuffer* difference = HvStereo3D_Combine(13, HvStereoSettings{0, 0}, same, &pool, gpu, 3);
    EXPECT_EQ(Px(difference, 1, 1)[0], 128) << "identical views give mid-grey";
    CImageBuffer* sideBySide = HvStereo3D_Combine(2, HvStereoSettings{1, 0}, views, &pool, gpu, 3);
    ASSERT_EQ(sideBySide->GetWidth(), 8);
    EXPECT_EQ(Px(sideBySide, 1, 1)[2], 0) << "swapped: the right view on the left";
    EXPECT_EQ(Px(sideBySide, 6, 1)[2], 255);
    EXPECT_EQ(HvStereo3D_Combine(10, HvStereoSettings{}, views, &pool, gpu, 3), left);
    EXPECT_EQ(HvStereo3D_Combine(14, HvStereoSettings{}, views, &pool, gpu, 3), nullptr);
    S3D_IMAGE_BLEND_COEFFICIENTS k;
    k.Init(5, HvStereoSettings{0, 0.1f});
    EXPECT_NEAR(k.m[3], -0.065, 1e-6);
    EXPECT_NEAR(k.m[4], -0.0295, 1e-6);
    EXPECT_EQ(HvStereo3D_GetViewCount(0), 1);
    EXPECT_EQ(HvStereo3D_GetViewCount(14), 2);
    EXPECT_EQ(HvStereo3D_GetViewCount(15), 1);
    EXPECT_EQ(HvStereo3D_LabelId(12), 18433);
    for (CImageBuffer* b : {anaglyph, difference, sideBySide, left, right}) pool.Release(b);
}

TEST(FrameKeys, ReopenedAndMergedDigests) {
    IHash* a = HvHash_CreateSHA1();
    IHash* b = HvHash_CreateSHA1();
    a->Update("slice", 5);
    b->Update("slice", 5);
    a->GetDigest(nullptr);
    EXPECT_EQ(a->IsOpen(), 0);
    EXPECT_EQ(a->Compare(b), 0) << "Compare finishes the other key";
    a->Reopen();
    a->Update("more", 4);
    a->GetDigest(nullptr);
    EXPECT_EQ(a->Compare(b), 1);
    IHash* c = HvHash_CreateSHA1();
    c->CopyFrom(b);
    c->Reopen();
    c->Update("more", 4);
    c->GetDigest(nullptr);
    EXPECT_EQ(a->Compare(c), 0) << "the same data on the same finished state";
    IHash* merged = HvHash_CreateSHA1();
    merged->UpdateFromHash(a);
    merged->GetDigest(nullptr);
    EXPECT_EQ(merged->Compare(a), 1);
    a->Update("late", 4);
    EXPECT_EQ(a->Compare(c), 0) << "data after finishing without a reopen is ignored";
    wchar_t text[64];
    a->Format(text);
    EXPECT_EQ(std::wcslen(text), size_t(5 * 10 + 10));
    for (IHash* h : {a, b, c, merged}) h->Release();
}

} // namespace composite_test
