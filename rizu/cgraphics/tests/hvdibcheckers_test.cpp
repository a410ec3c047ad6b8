#include "rizu/cgraphics/tests/dib_pixels.h"
#include "rizu/cgraphics/chvdib.h"
#include "rizu/cgraphics/hvdibcheckers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void FillAll(CHvDib& d, tHVRGBA p) {
    for (int y = 0; y < d.GetHeight(); ++y)
        for (int x = 0; x < d.GetWidth(); ++x) dibtest::Put(d, x, y, p);
}

const tHVRGBAFLOAT kGrey6 = {0.6f, 0.6f, 0.6f, 1.0f}; // 153
const tHVRGBAFLOAT kGrey8 = {0.8f, 0.8f, 0.8f, 1.0f}; // 204

HRESULT InPlace(CHvDib& d, const RECT* rect, int cw, int ch, BOOL premultiplied = TRUE, int ox = 0,
                int oy = 0, BOOL opaque = TRUE) {
    return HvDibAlphaToCheckers(d.GetHeader(), d.GetBits(), rect, d.GetStride(), nullptr, nullptr, 0, cw, ch,
                                &kGrey6, &kGrey8, premultiplied, ox, oy, opaque);
}

// The grey of the checkerboard cell holding (x, y) relative to the pattern's corner.
int Grey(int x, int y, int cw, int ch) {
    const int cell = (x >= 0 ? x / cw : -((-x + cw - 1) / cw)) + (y >= 0 ? y / ch : -((-y + ch - 1) / ch));
    return (cell & 1) ? 204 : 153;
}

TEST(HvDibAlphaToCheckers, TransparentPictureShowsTheCheckerboard) {
    for (LONG height : {16, -16}) {
        CHvDib d;
        ASSERT_EQ(d.Create(HVPIXELTYPE_BGRA32, 20, height), S_OK);
        ASSERT_EQ(InPlace(d, nullptr, 8, 8), S_OK);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x) {
                const int g = Grey(x, y, 8, 8);
                ASSERT_EQ(d.GetPixel(x, y).dw, dibtest::Bgra(g, g, g, 255).dw)
                    << x << "," << y << " height " << height;
            }
    }
}

TEST(HvDibAlphaToCheckers, HalfTransparentPixelsBlend) {
    // Premultiplied half red over grey 153: 128 + 153 x 127 / 255 = 204.2; over 204: 128 + 101.6.
    CHvDib d;
    ASSERT_EQ(d.Create(HVPIXELTYPE_BGRA32, 16, 8), S_OK);
    FillAll(d, dibtest::Bgra(0, 0, 128, 128));
    ASSERT_EQ(InPlace(d, nullptr, 8, 8), S_OK);
    EXPECT_EQ(d.GetPixel(3, 3).dw, dibtest::Bgra(76, 76, 204, 255).dw);
    EXPECT_EQ(d.GetPixel(12, 3).dw, dibtest::Bgra(102, 102, 230, 255).dw);

    // The same colour given straight (alpha-type switch off).
    FillAll(d, dibtest::Bgra(0, 0, 255, 128));
    ASSERT_EQ(InPlace(d, nullptr, 8, 8, FALSE), S_OK);
    EXPECT_EQ(d.GetPixel(3, 3).dw, dibtest::Bgra(76, 76, 204, 255).dw);
    EXPECT_EQ(d.GetPixel(12, 3).dw, dibtest::Bgra(102, 102, 230, 255).dw);

    // Keeping the picture's alpha instead of the checkerboard's.
    FillAll(d, dibtest::Bgra(0, 0, 128, 128));
    ASSERT_EQ(InPlace(d, nullptr, 8, 8, TRUE, 0, 0, FALSE), S_OK);
    EXPECT_EQ(d.GetPixel(3, 3).dw, dibtest::Bgra(76, 76, 204, 128).dw);

    // Opaque pixels stay as they are.
    FillAll(d, dibtest::Bgra(1, 2, 3, 255));
    ASSERT_EQ(InPlace(d, nullptr, 8, 8), S_OK);
    EXPECT_EQ(d.GetPixel(9, 7).dw, dibtest::Bgra(1, 2, 3, 255).dw);
}

TEST(HvDibAlphaToCheckers, RectangleCellSizeAndOrigin) {
    CHvDib d;
    ASSERT_EQ(d.Create(HVPIXELTYPE_BGRA32_HV, 12, 9), S_OK);
    FillAll(d, dibtest::Bgra(0, 0, 0, 0));
    const RECT r = {2, 1, 10, 8};
    ASSERT_EQ(InPlace(d, &r, 4, 2, TRUE, 3, -1), S_OK);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            if (x < 2 || x >= 10 || y < 1 || y >= 8) {
                ASSERT_EQ(d.GetPixel(x, y).dw, 0u) << x << "," << y;
                continue;
            }
            const int g = Grey(x - 2 + 3, y - 1 - 1, 4, 2);
            ASSERT_EQ(d.GetPixel(x, y).dw, dibtest::Bgra(g, g, g, 255).dw) << x << "," << y;
        }
}

TEST(HvDibAlphaToCheckers, IntoADestination) {
    CHvDib picture, out;
    ASSERT_EQ(picture.Create(HVPIXELTYPE_BGRA32, 10, 6), S_OK);
    ASSERT_EQ(out.Create(HVPIXELTYPE_BGRA32, 10, -6), S_OK);
    FillAll(picture, dibtest::Bgra(0, 0, 128, 128));
    FillAll(out, dibtest::Bgra(9, 9, 9, 9));
    const RECT r = {0, 0, 10, 4};
    for (BOOL opaque : {TRUE, FALSE}) {
        ASSERT_EQ(HvDibAlphaToCheckers(picture.GetHeader(), picture.GetBits(), &r, 0, out.GetHeader(),
                                       out.GetBits(), 0, 5, 5, &kGrey6, &kGrey8, TRUE, 0, 0, opaque),
                  S_OK);
        EXPECT_EQ(out.GetPixel(0, 0).dw, dibtest::Bgra(76, 76, 204, opaque ? 255 : 128).dw);
        EXPECT_EQ(out.GetPixel(7, 3).dw, dibtest::Bgra(102, 102, 230, opaque ? 255 : 128).dw);
        EXPECT_EQ(out.GetPixel(7, 4).dw, dibtest::Bgra(9, 9, 9, 9).dw); // outside the rectangle
        EXPECT_EQ(picture.GetPixel(0, 0).dw, dibtest::Bgra(0, 0, 128, 128).dw);
    }
}

TEST(HvDibAlphaToCheckers, TranslucentCheckerColours) {
    CHvDib d;
    ASSERT_EQ(d.Create(HVPIXELTYPE_BGRA32, 2, 1), S_OK);
    const tHVRGBAFLOAT half = {0.5f, 0.5f, 0.5f, 0.4f}; // premultiplied 0.2 = 51, alpha 102
    ASSERT_EQ(HvDibAlphaToCheckers(d.GetHeader(), d.GetBits(), nullptr, 0, nullptr, nullptr, 0, 1, 1, &half,
                                   &kGrey8, TRUE, 0, 0, TRUE),
              S_OK);
    EXPECT_EQ(d.GetPixel(0, 0).dw, dibtest::Bgra(51, 51, 51, 102).dw);
    EXPECT_EQ(d.GetPixel(1, 0).dw, dibtest::Bgra(204, 204, 204, 255).dw);
}

TEST(HvDibAlphaToCheckers, FloatPictures) {
    CHvDib d;
    ASSERT_EQ(d.Create(HVPIXELTYPE_BGRAF, 4, 2), S_OK);
    float* p = static_cast<float*>(d.GetBits());
    for (int i = 0; i < 8; ++i) {
        p[i * 4 + 0] = 0.25f, p[i * 4 + 1] = 0.0f, p[i * 4 + 2] = 0.0f, p[i * 4 + 3] = 0.5f;
    }
    ASSERT_EQ(InPlace(d, nullptr, 2, 2), S_OK);
    // Bottom-up rows: memory row 0 is image row 1; cells 2 wide, one cell row.
    EXPECT_FLOAT_EQ(p[0], 0.25f + 0.6f * 0.5f);
    EXPECT_FLOAT_EQ(p[1], 0.6f * 0.5f);
    EXPECT_FLOAT_EQ(p[3], 1.0f);
    EXPECT_FLOAT_EQ(p[8], 0.25f + 0.8f * 0.5f);
}

TEST(HvDibAlphaToCheckers, Refusals) {
    CHvDib d, rgb, other;
    ASSERT_EQ(d.Create(HVPIXELTYPE_BGRA32, 8, 8), S_OK);
    ASSERT_EQ(rgb.Create(HVPIXELTYPE_BGR24, 8, 8), S_OK);
    ASSERT_EQ(other.Create(HVPIXELTYPE_BGRA32, 8, 7), S_OK);
    EXPECT_EQ(InPlace(rgb, nullptr, 8, 8), E_NOTIMPL);
    EXPECT_EQ(InPlace(d, nullptr, 0, 8), E_INVALIDARG);
    EXPECT_EQ(InPlace(d, nullptr, 8, -1), E_INVALIDARG);
    const RECT outside = {4, 4, 9, 8};
    EXPECT_EQ(InPlace(d, &outside, 8, 8), E_INVALIDARG);
    EXPECT_EQ(HvDibAlphaToCheckers(d.GetHeader(), d.GetBits(), nullptr, 0, other.GetHeader(), other.GetBits(),
                                   0, 8, 8, &kGrey6, &kGrey8, TRUE, 0, 0, TRUE),
              E_NOTIMPL);
    EXPECT_EQ(HvDibAlphaToCheckers(d.GetHeader(), d.GetBits(), nullptr, 0, rgb.GetHeader(), rgb.GetBits(), 0,
                                   8, 8, &kGrey6, &kGrey8, TRUE, 0, 0, TRUE),
              E_NOTIMPL);
    EXPECT_EQ(HvDibAlphaToCheckers(d.GetHeader(), d.GetBits(), nullptr, 0, nullptr, nullptr, 0, 8, 8, nullptr,
                                   &kGrey8, TRUE, 0, 0, TRUE),
              E_POINTER);
}

} // namespace
