#include "rizu/divazaz/hvuidraw.h"

#include <gtest/gtest.h>

#include <cstring>

namespace hvuidraw_test {

// A 32-bit memory canvas filled with one colour.
struct Canvas {
    Canvas(int w, int h, COLORREF fill) : width(w), height(h) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
        RECT r = {0, 0, w, h};
        HBRUSH b = CreateSolidBrush(fill);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const {
        GdiFlush();
        const uint32_t p = bits[y * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int width, height;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    uint32_t* bits = nullptr;
};

TEST(UiDraw, BlendsWeighTheTwoColours) {
    EXPECT_EQ(HvUI_BlendColor(RGB(0, 100, 255), RGB(255, 200, 0), 0), RGB(0, 100, 255));
    EXPECT_EQ(HvUI_BlendColor(RGB(0, 100, 255), RGB(255, 200, 0), 255), RGB(255, 200, 0));
    EXPECT_EQ(HvUI_BlendColor(RGB(0, 100, 255), RGB(255, 200, 0), 128), RGB(128, 150, 127));
    EXPECT_EQ(HvUI_BlendColor(RGB(10, 10, 10), RGB(10, 10, 10), 77) >> 24, 0u) << "the top byte is 0";
}

TEST(UiDraw, RoundedRectanglesFillTheirInsideAndBlendTheirEdges) {
    Canvas c(40, 40, RGB(255, 255, 255));
    HvUI_FillRoundRect(c.dc, {0, 0, 40, 40}, 0, RGB(0, 0, 255), RGB(255, 255, 255), HVUI_CORNERS_ALL, TRUE);
    EXPECT_EQ(c.At(20, 20), RGB(255, 255, 255)) << "radius 0 draws nothing";
    HvUI_FillRoundRect(c.dc, {0, 0, 40, 40}, 8, RGB(0, 0, 255), RGB(255, 0, 0), HVUI_CORNERS_ALL, TRUE);
    EXPECT_EQ(c.At(20, 20), RGB(0, 0, 255)) << "the centre";
    EXPECT_EQ(c.At(0, 0), RGB(255, 0, 0)) << "outside the rounded corner";
    EXPECT_EQ(c.At(20, 0), RGB(0, 0, 255)) << "the top band";
    Canvas square(20, 20, RGB(255, 255, 255));
    HvUI_FillRoundRect(square.dc, {0, 0, 20, 20}, 5, RGB(0, 128, 0), RGB(255, 0, 0), 0, TRUE);
    EXPECT_EQ(square.At(0, 0), RGB(0, 128, 0)) << "no corner flags: a plain rectangle";
    EXPECT_EQ(square.At(19, 19), RGB(0, 128, 0));
}

TEST(UiDraw, TheDottedFrameInvertsAndASecondDrawingRestores) {
    Canvas c(8, 8, RGB(0, 0, 0));
    RECT small = {2, 2, 4, 4};
    EXPECT_EQ(HvUI_DrawDottedFrame(c.dc, &small), S_OK);
    int inverted = 0;
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x) inverted += c.At(x, y) != RGB(0, 0, 0);
    EXPECT_GE(inverted, 2) << "the checkerboard inverts every other pixel of a 2 x 2 frame";
    EXPECT_EQ(HvUI_DrawDottedFrame(c.dc, &small), S_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(c.At(x, y), RGB(0, 0, 0));
    RECT empty = {3, 3, 3, 5};
    EXPECT_EQ(HvUI_DrawDottedFrame(c.dc, &empty), static_cast<HRESULT>(0x0004E001));
    EXPECT_EQ(HvUI_DrawDottedFrame(nullptr, &small), E_INVALIDARG);
}

TEST(UiDraw, LongRectanglesConvertOnlyWithinThirtyTwoBits) {
    RECT r;
    EXPECT_TRUE(HvUI_LongRectToRect({-5, 0, 100, 20}, &r));
    EXPECT_EQ(r.left, -5);
    EXPECT_FALSE(HvUI_LongRectToRect({0, 0, int64_t{1} << 31, 20}, &r));
    HVLONGRECT l = {0, 0, 10, 10};
    HvUI_InflateLongRect(&l, 2, 3);
    EXPECT_EQ(l.left, -2);
    EXPECT_EQ(l.bottom, 13);
    EXPECT_EQ(HvUI_LongRectWidth(l), 14);
    HvUI_IntersectLongRect(&r, {int64_t{-1} << 40, 0, int64_t{1} << 40, 50}, {10, 10, 20, 20});
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 20);
    HvUI_IntersectLongRect(&r, {100, 100, 200, 200}, {10, 10, 20, 20});
    EXPECT_TRUE(IsRectEmpty(&r));
    EXPECT_EQ(HvUI_StateToFrameControlFlags(7), static_cast<UINT>(DFCS_PUSHED | DFCS_HOT | DFCS_INACTIVE));
    const POINT centre = HvUI_RectCenter({0, 0, 11, 21});
    EXPECT_EQ(centre.x, 5);
    EXPECT_EQ(centre.y, 10);
}

TEST(UiDraw, ALabelAlongABandNarrowerThanItStillShowsOnce) {
    Canvas c(200, 30, RGB(255, 255, 255));
    HGDIOBJ font = SelectObject(c.dc, GetStockObject(DEFAULT_GUI_FONT));
    HvUI_DrawTextAlongBand(c.dc, {0, 0, 200, 30}, {0, 0, 40, 30}, L"A long event name", RGB(0, 0, 0),
                           RGB(255, 255, 255), FALSE, TRUE);
    int dark = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x) dark += c.At(x, y) == RGB(0, 0, 0);
    EXPECT_GT(dark, 0) << "one copy at the left";
    SelectObject(c.dc, font);
}

} // namespace hvuidraw_test
