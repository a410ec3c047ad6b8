// The time ruler: the interval rules for every format, the minor divisions, the label texts of the core
// library's formatter, the drawn scale (ticks placed by the ruler offset, the parenthesised label when zoomed in
// between ticks), the layout, the hit test and the format commands.
#include "timeline/view/tvruler.h"
#include "timeline/view/tvview.h"

#include "hvcore/hvtimetext.h"
#include "project/currentproject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ruler_test {

constexpr double kS = 1e7;

TrackViewRulerFormat Format(int code, double frameRate = 30.0) {
    TrackViewRulerFormat f = {};
    f.format = code;
    f.sampleRate = 48000;
    f.frameRate = frameRate;
    f.tempo = 120.0;
    f.noteValue = 4;
    f.beatsPerMeasure = 4;
    f.ticksPerQuarter = 960;
    return f;
}

struct NiceCase {
    double v, step;
    int minor;
};

TEST(RulerSteps, NiceStepPicksOneTwoOrFiveTimesAPowerOfTenAndNeverLessThanOne) {
    const NiceCase cases[] = {{0.05, 1, 10}, {1, 1, 10},   {1.2, 1, 10},   {1.3, 2, 20},  {3, 5, 5},
                              {7, 10, 10},   {15, 20, 20}, {250, 200, 20}, {400, 500, 5}, {6400, 10000, 10}};
    for (const NiceCase& c : cases) {
        int minor = 0;
        EXPECT_DOUBLE_EQ(Ruler_NiceStep(c.v, &minor), c.step) << c.v;
        EXPECT_EQ(minor, c.minor) << c.v;
    }
}

struct ClockCase {
    int h, m, s, f;
    double rate, seconds;
    int minor;
};

TEST(RulerSteps, ClockStepRoundsTheLargestFieldUpAndClearsTheSmallerOnes) {
    const ClockCase cases[] = {
        {2, 30, 0, 0, 30, 4 * 3600.0, 4},  // 2 h with more than 20 min: 3 h, shown as 4
        {8, 0, 0, 0, 30, 12 * 3600.0, 12}, {15, 0, 0, 0, 30, 24 * 3600.0, 24},
        {0, 25, 0, 0, 30, 15 * 60.0, 15},  {0, 45, 0, 0, 30, 3600.0, 1},  // above 40 minutes: an hour
        {0, 4, 30, 0, 30, 5 * 60.0, 5},    // 4 min with more than 20 s: 5 min
        {0, 0, 7, 0, 30, 10, 10},          {0, 0, 2, 8, 30, 5, 5},  // 2 s and a quarter second: 3 s, shown as 5
        {0, 0, 41, 0, 30, 60, 1},          {0, 0, 0, 20, 30, 1, 1}, // more than 0.6 s of frames: a second
        {0, 0, 0, 8, 30, 10 / 30.0, 10},   {0, 0, 0, 12, 30, 15 / 30.0, 15},
        {0, 0, 0, 4, 24, 4 / 24.0, 4},     {0, 0, 0, 4, 25, 5 / 25.0, 5},
        {0, 0, 0, 2, 25, 2 / 25.0, 2},     {0, 0, 0, 0, 25, 1 / 25.0, 1},
        {0, 0, 0, 300, 1000, 0.5, 20},     // milliseconds: 500 ms, 500 minor divided by five twice
        {0, 0, 0, 130, 1000, 0.2, 8},      {0, 0, 0, 3, 1000, 0.005, 5},
        {0, 0, 0, 2, 1000, 0.002, 2},
    };
    for (const ClockCase& c : cases) {
        int minor = 0;
        EXPECT_NEAR(Ruler_ClockStep(c.h, c.m, c.s, c.f, c.rate, &minor), c.seconds, 1e-9)
            << c.h << ":" << c.m << ":" << c.s << "." << c.f << " at " << c.rate;
        EXPECT_EQ(minor, c.minor) << c.h << ":" << c.m << ":" << c.s << "." << c.f << " at " << c.rate;
    }
}

struct IntervalCase {
    const char* what;
    int code;
    double frameRate, spacing, interval;
    int detail;
    double tickRate;
};

TEST(RulerSteps, EachFormatChoosesItsIntervalDetailAndTickFrameRate) {
    const IntervalCase cases[] = {
        {"Time and Frames at 24 fps, 3 frames", 3, 24, 3 * kS / 24, 4 * kS / 24, 0, 24},
        {"Time and Frames at 24 fps, 5 frames", 3, 24, 5 * kS / 24, 4 * kS / 24, 0, 24},
        {"Time and Frames at 25 fps, 4 frames", 3, 25, 4 * kS / 25, 5 * kS / 25, 0, 25},
        {"Time and Frames at 30 fps, 3 frames", 3, 30, 3 * kS / 30, 5 * kS / 30, 0, 30},
        {"Time and Frames, 7 s", 3, 30, 7 * kS, 10 * kS, 1, 30},
        {"Time, 300 ms", 1, 30, 0.3 * kS, 0.5 * kS, 0, 0},
        {"Time, 7 s", 1, 30, 7 * kS, 10 * kS, 1, 0},
        {"Seconds, 0.3 s", 2, 30, 0.3 * kS, 0.5 * kS, 0, 0},
        {"Seconds, 3 s", 2, 30, 3 * kS, 5 * kS, 1, 0},
        {"Samples, 300 samples", 0, 30, 300 * kS / 48000, 500 * kS / 48000, 0, 0},
        {"Samples, 1500 samples", 0, 30, 1500 * kS / 48000, 2000 * kS / 48000, 0, 0},
        {"Absolute Frames, 3 frames", 4, 25, 3 * kS / 25, 5 * kS / 25, 1, 25},
        {"Absolute Frames, 1 frame", 4, 25, 1 * kS / 25, 1 * kS / 25, 0, 25},
        {"SMPTE EBU, 4 frames", 9, 30, 4 * kS / 25, 5 * kS / 25, 0, 25},
        {"SMPTE Film Sync, 4 frames", 10, 30, 4 * kS / 24, 4 * kS / 24, 0, 24},
        {"SMPTE 30, 12 s", 7, 30, 12 * kS, 15 * kS, 0, 30},
        {"SMPTE Non-Drop, 12 s of time code", 6, 30, 12 * kS * 1.001, 15 * kS * 1.001, 0, 30000.0 / 1001},
        {"SMPTE Drop, 5 frames", 8, 30, 5 * kS * 1.001 / 30, 5 * kS * 1.001 / 30, 0, 30000.0 / 1001},
        {"Audio CD Time, 3 CD frames", 17, 30, 3 * kS / 75, 3 * kS / 75, 0, 0},
        {"Audio CD Time, 10.5 CD frames", 17, 30, 10.5 * kS / 75, 15 * kS / 75, 0, 0},
        {"Audio CD Time, 2 min", 17, 30, 120 * kS, 120 * kS, 1, 0},
        {"Measures, 3 measures", 5, 30, 3 * 2 * kS, 4 * 2 * kS, 1, 0},
        {"Measures, 1 measure", 5, 30, 1 * 2 * kS, 2 * 2 * kS, 1, 0},
        {"Measures, a beat and a half", 5, 30, 0.75 * kS, 2 * 0.5 * kS, 1, 0},
        {"Measures, 3 ticks", 5, 30, 3 * 0.5 * kS / 960 + 1, 3 * 0.5 * kS / 960, 0, 0},
        {"Time, two days", 1, 30, 2 * 8.64e11, 2 * 8.64e11, 1, 0},
    };
    for (const IntervalCase& c : cases) {
        const TrackViewRulerFormat f = Format(c.code, c.frameRate);
        const RulerInterval r = TimeRuler_ChooseInterval(&f, c.spacing);
        EXPECT_NEAR(r.interval, c.interval, 0.5) << c.what;
        EXPECT_EQ(r.detail, c.detail) << c.what;
        EXPECT_NEAR(r.frameRate, c.tickRate, 0.01) << c.what;
    }
}

TEST(RulerSteps, MinorTicksWiderThanSixtyPixelsAreSplitAndCloserThanNineAreMergedWhileEven) {
    struct Case {
        double pixels;
        int minor, divisions;
    } cases[] = {{1000, 4, 16}, {1000, 10, 20}, {100, 10, 10}, {50, 10, 5}, {40, 20, 5}, {30, 5, 5}, {5, 1, 1}};
    for (const auto& c : cases) {
        double width = 0;
        EXPECT_EQ(TimeRuler_MinorDivisions(1.0, c.minor, c.pixels, &width), c.divisions) << c.pixels << " " << c.minor;
        EXPECT_NEAR(width, c.pixels / c.divisions, 1e-9);
    }
    const TrackViewRulerFormat f = Format(2);
    const RulerInterval r = TimeRuler_GetTickSpacing(&f, 3 * kS, 50 / kS);
    EXPECT_DOUBLE_EQ(r.interval, 5 * kS);
    EXPECT_EQ(r.minor, 5) << "5 s at 50 pixels a second: five divisions of 50 pixels";
}

struct TextCase {
    const char* what;
    int code;
    double frameRate;
    int64_t time;
    DWORD flags;
    const wchar_t* text;
};

TEST(TimeText, EveryFormatWritesItsLabel) {
    const TextCase cases[] = {
        {"samples", 0, 30, 10000000, 0, L"48000"},
        {"time", 1, 30, 37234560000LL, 0, L"01:02:03.456"},
        {"time, coarse", 1, 30, 37234560000LL, HVTIMETEXT_COARSE, L"01:02:03"},
        {"seconds", 2, 30, 25000000, 0, L"2.500"},
        {"seconds, negative", 2, 30, -15000000, 0, L"-1.500"},
        {"seconds, coarse", 2, 30, 50000000, HVTIMETEXT_COARSE, L"5"},
        {"time and frames", 3, 30, 15000000, 0, L"00:00:01.15"},
        {"absolute frames", 4, 30, 20000000, 0, L"60"},
        {"measures", 5, 30, 25000000, 0, L"2.2.000"},
        {"measures, coarse", 5, 30, 25000000, HVTIMETEXT_COARSE, L"2.2"},
        {"measures, ticks", 5, 30, 5000000 + 5000000 / 960 * 3 + 1, 0, L"1.2.003"},
        {"SMPTE EBU", 9, 30, 36011200000LL, 0, L"01:00:01:03"},
        {"SMPTE drop frame, ten minutes", 8, 30, 6000000000LL, 0, L"00:10:00;00"},
        {"SMPTE non-drop 29.97", 6, 30, 10010000, 0, L"00:00:01:00"},
        {"SMPTE IVTC", 18, 30, 10010000, 0, L"00:00:01:00"},
        {"feet and frames 35 mm", 16, 24, 20000000, 0, L"3+00"},
        {"feet and frames 16 mm", 15, 24, 20000000, 0, L"1+08"},
        {"audio CD", 17, 30, 615000000, 0, L"01:01.37"},
    };
    for (const TextCase& c : cases) {
        const TrackViewRulerFormat f = Format(c.code, c.frameRate);
        wchar_t text[HVTIMETEXT_MAX];
        const int n = HvNanoTimeToText(text, reinterpret_cast<const HVTIMEDISPLAYSETTINGS*>(&f), c.time, c.flags);
        EXPECT_EQ(std::wstring(text), c.text) << c.what;
        EXPECT_EQ(n, static_cast<int>(wcslen(c.text))) << c.what;
    }
}

// A view 1000 pixels wide showing `length` from `start`, with its ruler laid out along the top.
struct RulerView {
    explicit RulerView(int64_t start, int64_t length, int code = 2)
        : v(std::make_unique<CHvTrackView>()) {
        TrackView_Init(v.get(), nullptr);
        v->ruler = Format(code);
        v->mappingWidth = kWidth;
        v->paneRecords[0].rect = {0, 40, kWidth, 200};
        v->paneRecords[0].width = kWidth;
        v->paneRecords[0].height = 160;
        v->timelineLength = 100 * 10000000LL;
        v->visibleStart = start;
        v->visibleLength = length;
        RECT room = {0, 0, kWidth, 200};
        pane()->ops->layout(v.get(), pane(), &room);
    }
    ~RulerView() { TrackView_Release(v.get()); }
    TrackViewPane* pane() { return v->panes[TVPANE_RULER]; }
    CHvTrackView* get() { return v.get(); }

    // Paints the ruler into a bitmap of the view's width: 0x00RRGGBB pixels, top-down.
    std::vector<uint32_t> Paint() {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        BITMAPINFO bi = {};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -200, 1, 32, BI_RGB};
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, bitmap);
        const RECT clip = {0, 0, kWidth, 200};
        pane()->ops->paint(v.get(), pane(), dc, &clip);
        GdiFlush();
        std::vector<uint32_t> pixels(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + kWidth * 200);
        for (uint32_t& p : pixels) p &= 0xFFFFFF;
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        return pixels;
    }
    // The x of every column drawn in the tick colour inside the major ticks, above the minor strip.
    std::vector<int> TickColumns() {
        const std::vector<uint32_t> pixels = Paint();
        std::vector<int> columns;
        const int row = pane()->rect.bottom - 5;
        for (int x = 0; x < kWidth; ++x)
            if (pixels[row * kWidth + x] == 0x0E0E10) columns.push_back(x);
        return columns;
    }
    // Pixels other than the ruler's fill in the label rows between two columns.
    int Inked(const std::vector<uint32_t>& pixels, int from, int to) {
        int n = 0;
        for (int y = pane()->rect.top + 2; y < pane()->rect.bottom - 7; ++y)
            for (int x = from; x < to; ++x) n += pixels[y * kWidth + x] != 0x323238;
        return n;
    }

    static constexpr int kWidth = 1000;
    std::unique_ptr<CHvTrackView> v;
};

TEST(RulerPaint, MajorTicksFallOnMultiplesOfTheIntervalAndTheRulerOffsetShiftsThem) {
    RulerView r(0, 10 * 10000000LL);  // 100 pixels a second
    const std::vector<int> plain = r.TickColumns();
    ASSERT_GE(plain.size(), 3u);
    const int step = plain[1] - plain[0];
    for (size_t i = 1; i < plain.size(); ++i) EXPECT_EQ(plain[i] - plain[i - 1], step) << "evenly spaced";
    EXPECT_EQ(plain[0] % step, 0) << "at offset 0 ticks fall on multiples of the interval";
    // The ruler offset moves the origin: an offset of a quarter second moves every tick by 25 pixels.
    r.v->ruler.offset = 2500000;
    const std::vector<int> shifted = r.TickColumns();
    ASSERT_FALSE(shifted.empty());
    EXPECT_EQ(((shifted[0] - 25) % step + step) % step, 0);
    EXPECT_NE(shifted[0] % step, 0);
}

TEST(RulerPaint, ZoomedInBetweenTwoTicksOnlyTheParenthesisedTimeOfTheTickBeforeIsShownAtTheLeft) {
    // Half a millisecond across the ruler in the Time format, whose finest ticks are a millisecond apart.
    RulerView r(31 * 10000000LL + 2000, 5000, 1);
    const std::vector<uint32_t> pixels = r.Paint();
    EXPECT_TRUE(r.TickColumns().empty()) << "no tick lies inside";
    EXPECT_GT(r.Inked(pixels, 2, 150), 0) << "the label at the left edge";
    EXPECT_EQ(r.Inked(pixels, 400, 990), 0) << "nothing else";
    RulerView wide(0, 10 * 10000000LL, 1);
    EXPECT_GT(wide.Inked(wide.Paint(), 400, 990), 0) << "zoomed out, labels stand at the ticks";
}

TEST(RulerLayout, TheRulerTakesTheTopOrWithFlag2TheBottomAndNothingWhenHidden) {
    RulerView r(0, 10000000);
    TrackViewPane* p = r.pane();
    EXPECT_EQ(p->rect.top, 0);
    EXPECT_GT(p->height, 6);
    RECT room = {0, 0, 500, 100};
    p->flags = RULERF_BOTTOM;
    p->ops->layout(r.get(), p, &room);
    EXPECT_EQ(p->rect.bottom, 100);
    EXPECT_EQ(room.bottom, 100 - p->height);
    room = {0, 0, 500, 4};
    p->flags = RULERF_SHRINKS;
    p->ops->layout(r.get(), p, &room);
    EXPECT_EQ(p->height, 0) << "too little room with 0x1000000: no height";
    room = {0, 0, 500, 100};
    p->flags = RULERF_HIDDEN;
    p->ops->layout(r.get(), p, &room);
    EXPECT_EQ(room.top, 0);
    EXPECT_EQ(room.bottom, 100);
}

TEST(RulerHitTest, TheCursorMarkerIsTheSelectionHandleReversedForANegativeSelection) {
    RulerView r(0, 10 * 10000000LL);
    r.v->cursor = 20000000; // x = 200
    TrackViewPane* p = r.pane();
    const int y = p->rect.top + 2;
    EXPECT_EQ(p->ops->hitTest(r.get(), p, POINT{200, y}, TVPANE_RULER), RULER_HIT_HANDLE);
    EXPECT_EQ(p->ops->hitTest(r.get(), p, POINT{200 - 5 - 7, y}, TVPANE_RULER), RULER_HIT_HANDLE) << "left limit";
    EXPECT_EQ(p->ops->hitTest(r.get(), p, POINT{200 - 5 - 8, y}, TVPANE_RULER), 0u);
    EXPECT_EQ(p->ops->hitTest(r.get(), p, POINT{200 + 5 + 7, y}, TVPANE_RULER), RULER_HIT_HANDLE) << "right limit";
    EXPECT_EQ(p->ops->hitTest(r.get(), p, POINT{200 + 5 + 8, y}, TVPANE_RULER), 0u);
    r.v->selectionLength = -5000000;
    EXPECT_EQ(p->ops->hitTest(r.get(), p, POINT{200, y}, TVPANE_RULER), RULER_HIT_HANDLE_REVERSED);
}

TEST(RulerMenu, TheFormatMenuChecksTheFormatGraysCdTimeWithoutCdTracksAndKeepsTheTrimmerItemsOut) {
    RulerView r(0, 10 * 10000000LL, 9);
    HMENU menu = TimeRuler_LoadFormatMenu(r.get());
    ASSERT_NE(menu, nullptr) << "menu 277 is in the test program's resources";
    EXPECT_TRUE(GetMenuState(menu, ID_RULER_FORMAT_FIRST + 9, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(menu, ID_RULER_FORMAT_FIRST + 2, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(GetMenuState(menu, ID_RULER_FORMAT_FIRST + 17, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(GetMenuState(menu, ID_RULER_MEDIARATE, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuState(menu, ID_RULER_PROJECTRATE, MF_BYCOMMAND), static_cast<UINT>(-1));
    const int last = GetMenuItemCount(menu) - 1;
    EXPECT_NE(GetMenuState(menu, last, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR))
        << "no separator is left at the end";
    DestroyMenu(menu);
}

TEST(RulerMenu, AFormatCommandSetsTheViewsFormatAndOnlyTheMainTimelinePublishesIt) {
    RulerView r(0, 10 * 10000000LL, 9);
    HVTIMEDISPLAYSETTINGS* shown = HvApp_GetTimeDisplaySettings();
    const HVTIMEDISPLAYSETTINGS before = *shown;
    EXPECT_EQ(TimeRuler_OnCommand(r.get(), r.pane(), ID_RULER_FORMAT_FIRST + 5), 1);
    EXPECT_EQ(r.v->ruler.format, 5);
    EXPECT_EQ(shown->format, before.format) << "not the main timeline";
    EXPECT_EQ(TimeRuler_OnCommand(r.get(), r.pane(), ID_RULER_MEDIARATE), 0);
    TrackView_SetMain(r.get());
    EXPECT_EQ(TimeRuler_OnCommand(r.get(), r.pane(), ID_RULER_FORMAT_FIRST + 1), 1);
    EXPECT_EQ(shown->format, 1);
    TrackView_SetMain(nullptr);
    *shown = before;
}

} // namespace ruler_test
