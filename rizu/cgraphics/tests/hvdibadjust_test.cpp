#include "rizu/cgraphics/tests/dib_pixels.h"
#include "rizu/cgraphics/chvdib.h"
#include "rizu/cgraphics/hvdibadjust.h"

#include <gtest/gtest.h>

namespace {

tHVDIBADJUST Neutral() {
    tHVDIBADJUST a{};
    for (int i = 0; i < 4; ++i) a.dBrightness[i] = a.dContrast[i] = a.dGamma[i] = 0.5;
    return a;
}

// The record exactly as the skin's colourise effect fills it.
tHVDIBADJUST Colorize(BYTE r, BYTE g, BYTE b, BYTE a) {
    tHVDIBADJUST rec{};
    rec.bColorize = 1;
    rec.bSourcePremultiplied = 1;
    for (int i = 0; i < 4; ++i) rec.dBrightness[i] = rec.dContrast[i] = rec.dGamma[i] = 0.5;
    rec.rgbaColor = {b * 0.003921569f, g * 0.003921569f, r * 0.003921569f, a * 0.003921569f};
    rec.dColorizeAmount = 1.0;
    return rec;
}

HRESULT AdjustInPlace(CHvDib& d, const tHVDIBADJUST& a, const RECT* rect = nullptr) {
    return HvDibAdjust(d.GetHeader(), d.GetBits(), rect, d.GetStride(), d.GetHeader(), d.GetBits(), rect,
                       d.GetStride(), &a);
}

TEST(HvDibAdjust, RecordLayoutAsTheColorizeEffectFillsIt) {
    // Four bytes, twelve doubles, four floats, one double: filled by position.
    const tHVDIBADJUST rec = Colorize(255, 128, 0, 255);
    const BYTE* raw = reinterpret_cast<const BYTE*>(&rec);
    EXPECT_EQ(raw[0], 1);
    EXPECT_EQ(raw[1], 0);
    EXPECT_EQ(raw[2], 0);
    EXPECT_EQ(raw[3], 1);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(reinterpret_cast<const double*>(raw + 8)[i], 0.5);
    const float* colour = reinterpret_cast<const float*>(raw + 104);
    EXPECT_FLOAT_EQ(colour[0], 0.0f);         // blue
    EXPECT_FLOAT_EQ(colour[1], 128 / 255.0f); // green
    EXPECT_FLOAT_EQ(colour[2], 1.0f);         // red
    EXPECT_EQ(*reinterpret_cast<const double*>(raw + 120), 1.0);
}

TEST(HvDibAdjust, NeutralRecordCopiesPixels) {
    CHvDib src, dst;
    ASSERT_EQ(src.Create(HVPIXELTYPE_BGR24, 5, 3), S_OK);
    ASSERT_EQ(dst.Create(HVPIXELTYPE_BGRA32, 5, -3), S_OK);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) dibtest::Put(src, x, y, dibtest::Bgra(x * 50, y * 100, x + y, 0));
    const tHVDIBADJUST a = Neutral();
    ASSERT_EQ(HvDibAdjust(dst.GetHeader(), dst.GetBits(), nullptr, dst.GetStride(), src.GetHeader(),
                          src.GetBits(), nullptr, src.GetStride(), &a),
              S_OK);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(dst.GetPixel(x, y).dw, dibtest::Bgra(x * 50, y * 100, x + y, 255).dw);
}

TEST(HvDibAdjust, ColorizeKeepsLumaOnTheTintLine) {
    struct Case {
        tHVRGBA in, out;
    } cases[] = {
        {dibtest::Bgra(0, 0, 0, 255), dibtest::Bgra(0, 0, 0, 255)},
        {dibtest::Bgra(255, 255, 255, 255), dibtest::Bgra(255, 255, 255, 255)},
        {dibtest::Bgra(64, 64, 64, 255), dibtest::Bgra(0, 0, 128, 255)},        // luma 0.251: red x 0.502
        {dibtest::Bgra(191, 191, 191, 255), dibtest::Bgra(127, 127, 255, 255)}, // luma 0.749: toward white by 0.498
        {dibtest::Bgra(255, 0, 0, 255), dibtest::Bgra(0, 0, 58, 255)},          // pure blue, luma 0.114: red 0.228
    };
    tHVDIBADJUST red = Colorize(255, 0, 0, 255);
    red.bSourcePremultiplied = 0;
    CHvDib d;
    ASSERT_EQ(d.Create(HVPIXELTYPE_BGRA32, 5, 1), S_OK);
    for (int i = 0; i < 5; ++i) dibtest::Put(d, i, 0, cases[i].in);
    ASSERT_EQ(AdjustInPlace(d, red), S_OK);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d.GetPixel(i, 0).dw, cases[i].out.dw) << i;

    // Half the amount: halfway between the pixel and its tint; a half-transparent tint halves the alpha.
    red.dColorizeAmount = 0.5;
    dibtest::Put(d, 0, 0, dibtest::Bgra(64, 64, 64, 255));
    ASSERT_EQ(AdjustInPlace(d, red, nullptr), S_OK);
    EXPECT_EQ(d.GetPixel(0, 0).dw, dibtest::Bgra(32, 32, 96, 255).dw);
    red.dColorizeAmount = 1.0;
    red.rgbaColor.a = 0.5f;
    dibtest::Put(d, 0, 0, dibtest::Bgra(255, 255, 255, 255));
    ASSERT_EQ(AdjustInPlace(d, red), S_OK);
    EXPECT_EQ(d.GetPixel(0, 0).dw, dibtest::Bgra(255, 255, 255, 128).dw);
}

TEST(HvDibAdjust, SkinColorizeThenPremultiply) {
    // A premultiplied skin image: adjusted to straight colour, then premultiplied again by the caller.
    CHvDib d;
    ASSERT_EQ(d.Create(HVPIXELTYPE_BGRA32, 3, 1), S_OK);
    dibtest::Put(d, 0, 0, dibtest::Bgra(64, 64, 64, 128)); // straight grey 0.5 at half alpha
    dibtest::Put(d, 1, 0, dibtest::Bgra(0, 0, 0, 0));
    dibtest::Put(d, 2, 0, dibtest::Bgra(255, 255, 255, 255));
    ASSERT_EQ(AdjustInPlace(d, Colorize(255, 0, 0, 255)), S_OK);
    EXPECT_EQ(d.GetPixel(0, 0).dw, dibtest::Bgra(0, 0, 255, 128).dw);
    EXPECT_EQ(d.GetPixel(1, 0).dw, dibtest::Bgra(0, 0, 0, 0).dw);
    ASSERT_EQ(d.Premultiply(), S_OK);
    EXPECT_EQ(d.GetPixel(0, 0).dw, dibtest::Bgra(0, 0, 128, 128).dw);
    EXPECT_EQ(d.GetPixel(2, 0).dw, dibtest::Bgra(255, 255, 255, 255).dw);
}

TEST(HvDibAdjust, LevelsPerChannel) {
    tHVDIBADJUST a = Neutral();
    a.dBrightness[2] = 0.6; // red + 0.2
    a.dContrast[1] = 0.75;  // green: slope 3 around the middle
    a.dGamma[0] = 0.25;     // blue: cubed
    a.dBrightness[3] = 0.4; // alpha - 0.2
    CHvDib d;
    ASSERT_EQ(d.Create(HVPIXELTYPE_BGRA32_HV, 3, 1), S_OK);
    dibtest::Put(d, 0, 0, dibtest::Bgra(204, 153, 100, 255));
    dibtest::Put(d, 1, 0, dibtest::Bgra(0, 102, 255, 100));
    dibtest::Put(d, 2, 0, dibtest::Bgra(255, 51, 0, 0));
    ASSERT_EQ(AdjustInPlace(d, a), S_OK);
    EXPECT_EQ(d.GetPixel(0, 0).dw, dibtest::Bgra(131, 204, 151, 204).dw); // 0.8^3 = 0.512; 0.6 -> 0.8; 100 + 51
    EXPECT_EQ(d.GetPixel(1, 0).dw, dibtest::Bgra(0, 51, 255, 49).dw);     // 0.4 -> 0.2; red clamps; alpha 100 - 51
    EXPECT_EQ(d.GetPixel(2, 0).dw, dibtest::Bgra(255, 0, 51, 0).dw);      // 0.2 -> below 0
}

TEST(HvDibAdjust, RectanglesAndOverlap) {
    CHvDib d;
    ASSERT_EQ(d.Create(HVPIXELTYPE_BGRA32, 6, 4), S_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) dibtest::Put(d, x, y, dibtest::Bgra(x * 40, y * 60, 7, 255));
    // Within one DIB, from one rectangle into an overlapping one shifted by a pixel.
    const RECT src = {0, 0, 5, 3}, dst = {1, 1, 6, 4};
    const tHVDIBADJUST a = Neutral();
    ASSERT_EQ(HvDibAdjust(d.GetHeader(), d.GetBits(), &dst, d.GetStride(), d.GetHeader(), d.GetBits(), &src,
                          d.GetStride(), &a),
              S_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool moved = x >= 1 && y >= 1;
            EXPECT_EQ(d.GetPixel(x, y).dw,
                      moved ? dibtest::Bgra((x - 1) * 40, (y - 1) * 60, 7, 255).dw : dibtest::Bgra(x * 40, y * 60, 7, 255).dw)
                << x << "," << y;
        }
}

TEST(HvDibAdjust, Refusals) {
    CHvDib bgra, rgb, floats;
    ASSERT_EQ(bgra.Create(HVPIXELTYPE_BGRA32, 4, 4), S_OK);
    ASSERT_EQ(rgb.Create(HVPIXELTYPE_BGR24, 4, 4), S_OK);
    ASSERT_EQ(floats.Create(HVPIXELTYPE_BGRAF, 4, 4), S_OK);
    const tHVDIBADJUST a = Neutral();
    EXPECT_EQ(HvDibAdjust(bgra.GetHeader(), bgra.GetBits(), nullptr, 0, bgra.GetHeader(), bgra.GetBits(),
                          nullptr, 0, nullptr),
              E_POINTER);
    EXPECT_EQ(HvDibAdjust(rgb.GetHeader(), rgb.GetBits(), nullptr, 0, bgra.GetHeader(), bgra.GetBits(),
                          nullptr, 0, &a),
              E_NOTIMPL);
    EXPECT_EQ(HvDibAdjust(bgra.GetHeader(), bgra.GetBits(), nullptr, 0, floats.GetHeader(), floats.GetBits(),
                          nullptr, 0, &a),
              E_NOTIMPL);
    const RECT small = {0, 0, 2, 2}, outside = {3, 3, 5, 5};
    EXPECT_EQ(HvDibAdjust(bgra.GetHeader(), bgra.GetBits(), &small, 0, rgb.GetHeader(), rgb.GetBits(),
                          nullptr, 0, &a),
              E_INVALIDARG);
    EXPECT_EQ(HvDibAdjust(bgra.GetHeader(), bgra.GetBits(), &outside, 0, rgb.GetHeader(), rgb.GetBits(),
                          &small, 0, &a),
              E_INVALIDARG);
    EXPECT_EQ(HvDibAdjust(nullptr, nullptr, nullptr, 0, rgb.GetHeader(), rgb.GetBits(), nullptr, 0, &a),
              E_POINTER);
}

} // namespace
