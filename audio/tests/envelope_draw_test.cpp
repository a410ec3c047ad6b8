// Envelopes over a view rectangle: values and times to pixels and back, point and line hits, and what the
// drawing puts on a bitmap.
#include "audio/envelope_draw.h"

#include "envelope_points.h"

#include <gtest/gtest.h>

#include <vector>

namespace envelope_draw_test {

using envelopetest::Pt;

// A view 100 pixels wide showing timeline times 0..1000 over rows 0..102 (100 usable pixel steps).
class EnvelopeDraw : public ::testing::Test {
protected:
    void SetUp() override {
        HvEnvelopeSet_Init(&set_, &ownerKind_);
        set_.viewRect[0] = 0, set_.viewRect[1] = 0, set_.viewRect[2] = 100, set_.viewRect[3] = 102;
        set_.viewStart = 0;
        set_.viewSpan = 1000;
    }
    void TearDown() override { HvEnvelopeSet_RemoveAll(&set_); }

    tHVENVELOPE* Make(int type, float lo, float hi, float neutral, std::vector<tHVENVELOPE_PT> points) {
        EXPECT_EQ(
            HvEnvelopeSet_AddNew(&set_, 0, 100000, lo, hi, neutral, type, int(points.size()), points.data()),
            S_OK);
        return HvEnvelopeSet_FindByType(&set_, type);
    }

    int32_t ownerKind_ = 32;
    tHVENVELOPESET set_{};
};

TEST_F(EnvelopeDraw, ValuesAndTimesMapToPixelsAndBack) {
    tHVENVELOPE* e = Make(HVENV_VOLUME, 0, 2, 1, {Pt(0, 1.0f)});
    struct {
        double value;
        int y;
    } const cases[] = {{0.0, 101}, {1.0, 51}, {2.0, 1}, {0.5, 76}, {0.01, 100}};
    for (const auto& c : cases) EXPECT_EQ(HvEnvelopeSet_ValueToPixel(&set_, e, c.value), c.y) << c.value;

    tHVENVELOPE_PT p;
    HvEnvelopeSet_PixelToPoint(&set_, e, POINT{50, 51}, &p);
    EXPECT_EQ(p.time, 500);
    EXPECT_FLOAT_EQ(p.value, 1.0f);
    HvEnvelopeSet_PixelToPoint(&set_, e, POINT{3, -40}, &p);
    EXPECT_EQ(p.time, 30);
    EXPECT_FLOAT_EQ(p.value, 2.0f) << "clamped to the maximum";
    EXPECT_EQ(HvEnvelopeSet_PixelsToTime(&set_, 7), 70);

    // A flat rectangle or an empty range maps everything to the top.
    set_.viewRect[3] = 2;
    EXPECT_EQ(HvEnvelopeSet_ValueToPixel(&set_, e, 1.0), 0);
}

TEST_F(EnvelopeDraw, BooleanParametersSnapToTheirLimits) {
    tHVENVELOPE* e = Make(301, 0, 1, 0, {Pt(0, 0.0f)});
    e->paramDataType = 2;
    tHVENVELOPE_PT p;
    HvEnvelopeSet_PixelToPoint(&set_, e, POINT{10, 40}, &p); // 0.61 of the height
    EXPECT_FLOAT_EQ(p.value, 1.0f);
    HvEnvelopeSet_PixelToPoint(&set_, e, POINT{10, 70}, &p);
    EXPECT_FLOAT_EQ(p.value, 0.0f);
}

TEST_F(EnvelopeDraw, APointFarOutsideStandsAtTheGdiLimitWithTheValueThere) {
    // A ramp from 0 at time 0 to 2 at 10,000,000: with 10 time units a pixel its end lies a million pixels
    // to the right, so it is drawn at pixel 8191 with the ramp's value at that pixel's time.
    tHVENVELOPE* e = Make(HVENV_VOLUME, 0, 2, 1, {Pt(0, 0.0f), Pt(10000000, 2.0f)});
    POINT at;
    HvEnvelopeSet_PointToPixel(&set_, e, 1, &at, 0);
    EXPECT_EQ(at.x, 8191);
    EXPECT_EQ(at.y, HvEnvelopeSet_ValueToPixel(&set_, e, 2.0 * 81910 / 10000000));
}

TEST_F(EnvelopeDraw, HitsPreferPointsThenTheSelectedEnvelope) {
    tHVENVELOPE* volume =
        Make(HVENV_VOLUME, 0, 2, 1, {Pt(0, 1.0f), Pt(500, 1.0f, kHvCurveHold), Pt(800, 0.0f)});
    POINT offset{};
    EXPECT_EQ(HvEnvelopeSet_HitPoint(&set_, volume, POINT{53, 52}, &offset), 1)
        << "3 pixels right of point 1";
    EXPECT_EQ(offset.x, -3);
    EXPECT_EQ(offset.y, -1);
    EXPECT_EQ(HvEnvelopeSet_HitEnvelope(&set_, volume, POINT{53, 52}), HVENVHIT_POINT);
    EXPECT_EQ(HvEnvelopeSet_HitPoint(&set_, volume, POINT{56, 51}, nullptr), -1) << "6 pixels off";

    int segment = -1, dy = 0;
    ASSERT_EQ(HvEnvelopeSet_HitLine(&set_, volume, POINT{30, 54}, &segment, &dy), 1);
    EXPECT_EQ(segment, 0);
    EXPECT_EQ(dy, -3);
    // The hold segment stays at its value until the next point, then steps.
    EXPECT_EQ(HvEnvelopeSet_HitLine(&set_, volume, POINT{70, 51}, &segment, &dy), 1);
    EXPECT_EQ(segment, 1);
    EXPECT_EQ(HvEnvelopeSet_HitLine(&set_, volume, POINT{70, 90}, nullptr, nullptr), 0);
    // Right of the last point, the horizontal tail.
    EXPECT_EQ(HvEnvelopeSet_HitLine(&set_, volume, POINT{95, 99}, &segment, nullptr), 1);
    EXPECT_EQ(segment, 2);

    // A pan envelope lying on the same line: the selected envelope is tested first and becomes hot.
    Make(HVENV_PAN, -1, 1, 0, {Pt(0, 0.0f)});
    set_.selectedEnvelope = 1;
    EXPECT_EQ(HvEnvelopeSet_HitTest(&set_, POINT{30, 51}, -1), HVENVHIT_LINE);
    EXPECT_EQ(set_.hotEnvelope, 1);
    set_.selectedEnvelope = 0;
    set_.selectionStart = 1, set_.selectionCount = 1;
    EXPECT_EQ(HvEnvelopeSet_HitTest(&set_, POINT{50, 51}, -1), HVENVHIT_SELECTED);
    EXPECT_EQ(set_.hotEnvelope, 0);
    EXPECT_EQ(HvEnvelopeSet_HitTest(&set_, POINT{30, 20}, -1), HVENVHIT_NONE);
    EXPECT_EQ(set_.hotEnvelope, 0) << "no hit: the selected envelope is hot";
    volume->flags |= HVENVELOPE_F_HIDDEN;
    EXPECT_EQ(HvEnvelopeSet_HitEnvelope(&set_, volume, POINT{50, 51}), HVENVHIT_NONE);
}

TEST_F(EnvelopeDraw, DrawsTheLineAHoldStepAndHandles) {
    tHVENVELOPE* e = Make(HVENV_VOLUME, 0, 2, 1, {Pt(0, 1.0f, kHvCurveHold), Pt(500, 2.0f)});
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 100, -102, 1, 32, BI_RGB};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 100, 102};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    set_.selectedEnvelope = -1;
    HvEnvelopeSet_Draw(&set_, dc, nullptr, &all, 0, 1000, nullptr, 0);
    GdiFlush();
    auto at = [&](int x, int y) {
        const uint32_t v = static_cast<const uint32_t*>(bits)[y * 100 + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    };
    const COLORREF colour = HvEnvelope_Color(HvEnvelope_ColorIndex(HVENV_VOLUME), false);
    EXPECT_EQ(at(25, 51), colour) << "the held value";
    EXPECT_EQ(at(50, 30), colour) << "the step at the next point";
    EXPECT_EQ(at(80, 1), colour) << "the tail at the last value";
    EXPECT_EQ(at(25, 20), RGB(255, 255, 255));
    EXPECT_EQ(at(47, 3), colour) << "the edge of point 1's handle, a 6-pixel square around it";
    EXPECT_EQ(set_.viewSpan, 1000);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

} // namespace envelope_draw_test
