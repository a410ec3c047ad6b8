#include "rizu/divazaz/hvuiformat.h"
#include "rizu/divazaz/hvuilayout.h"
#include "testapp.h"

#include <gtest/gtest.h>

#include <string>

namespace hvuilayout_test {

std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST(UiPlaceAt, EachSideAndAlignment) {
    const RECT anchor = {100, 100, 140, 120}; // 40 x 20
    const SIZE size = {10, 6};
    const struct {
        uint32_t code;
        RECT expected;
    } cases[] = {
        {HVUIPLACE_LEFT, {90, 100, 100, 106}},
        {HVUIPLACE_LEFT | HVUIPLACE_INSIDE, {100, 100, 110, 106}},
        {HVUIPLACE_RIGHT | HVUIPLACE_V_CENTER, {140, 107, 150, 113}},
        {HVUIPLACE_RIGHT | HVUIPLACE_INSIDE | HVUIPLACE_V_BOTTOM, {130, 114, 140, 120}},
        {HVUIPLACE_ABOVE | HVUIPLACE_H_RIGHT, {130, 94, 140, 100}},
        {HVUIPLACE_ABOVE | HVUIPLACE_INSIDE, {100, 100, 110, 106}},
        {HVUIPLACE_BELOW | HVUIPLACE_H_CENTER, {115, 120, 125, 126}},
        {HVUIPLACE_BELOW | HVUIPLACE_INSIDE, {100, 114, 110, 120}},
    };
    for (const auto& c : cases) {
        RECT out = {};
        ASSERT_EQ(HvUI_PlaceAt(anchor, size, c.code, &out), S_OK) << c.code;
        EXPECT_EQ(Text(out), Text(c.expected)) << "code " << c.code;
    }
    RECT out;
    EXPECT_EQ(HvUI_PlaceAt(anchor, size, HVUIPLACE_BELOW | HVUIPLACE_H_MASK, &out), E_FAIL);
    EXPECT_EQ(HvUI_PlaceAt(anchor, size, HVUIPLACE_RIGHT | HVUIPLACE_V_MASK, &out), E_FAIL);
    EXPECT_EQ(HvUI_PlaceAt(anchor, size, HVUIPLACE_BELOW | HVUIPLACE_V_MASK, &out), S_OK)
        << "the vertical alignment does not matter above or below";
}

TEST(UiPlaceRect, TheFirstCodeThatFitsElseTheFirstShiftedInside) {
    const RECT bounds = {0, 0, 200, 100};
    const SIZE size = {50, 30};
    // Below the anchor does not fit at the bottom edge; above does.
    const RECT low = {20, 80, 60, 95};
    const uint32_t belowThenAbove[] = {HVUIPLACE_BELOW, HVUIPLACE_ABOVE};
    RECT out = {};
    ASSERT_EQ(HvUI_PlaceRect(bounds, low, size, &out, belowThenAbove, 2), S_OK);
    EXPECT_EQ(Text(out), Text({20, 50, 70, 80}));
    // Right of an anchor at the right edge fits nowhere: the first candidate is shifted left and up.
    const RECT corner = {180, 90, 200, 100};
    const uint32_t rightOnly[] = {HVUIPLACE_RIGHT, HVUIPLACE_BELOW};
    ASSERT_EQ(HvUI_PlaceRect(bounds, corner, size, &out, rightOnly, 2), S_OK);
    EXPECT_EQ(Text(out), Text({150, 70, 200, 100}));
    // A size larger than the bounds is cut to them first.
    ASSERT_EQ(HvUI_PlaceRect(bounds, low, {500, 300}, &out, belowThenAbove, 2), S_OK);
    EXPECT_EQ(Text(out), Text({0, 0, 200, 100}));
    EXPECT_EQ(HvUI_PlaceRect(bounds, low, size, &out, nullptr, 0), E_FAIL);
    const uint32_t invalid[] = {HVUIPLACE_BELOW | HVUIPLACE_H_MASK};
    EXPECT_EQ(HvUI_PlaceRect(bounds, {300, 300, 310, 310}, size, &out, invalid, 1), E_FAIL);
}

TEST(UiButtonState, PressedBeatsHotBeatsDisabled) {
    const struct {
        uint32_t flags;
        int state;
    } cases[] = {{0, HVUISTATE_NORMAL},
                 {HVUIBTN_PRESSED | HVUIBTN_HOT | HVUIBTN_DISABLED, HVUISTATE_PRESSED},
                 {HVUIBTN_HOT | HVUIBTN_DISABLED, HVUISTATE_HOT},
                 {HVUIBTN_DISABLED | HVUIBTN_CHECKED, HVUISTATE_DISABLED},
                 {HVUIBTN_CHECKED | HVUIBTN_FOCUS, HVUISTATE_NORMAL}};
    for (const auto& c : cases) {
        EXPECT_EQ(HvUI_StateFromButtonFlags(0, c.flags), c.state) << c.flags;
        EXPECT_EQ(HvUI_StateFromButtonFlags(1, c.flags), c.state) << c.flags;
    }
    HvUIImageListSet set = {{reinterpret_cast<HIMAGELIST>(1), reinterpret_cast<HIMAGELIST>(2), nullptr}, 2};
    EXPECT_EQ(HvUI_GetImageList(set, 1, FALSE), set.lists[1]);
    EXPECT_EQ(HvUI_GetImageList(set, 2, FALSE), nullptr);
    EXPECT_EQ(HvUI_GetImageList(set, 2, TRUE), set.lists[0]);
}

class UiLanguageTest : public testing::Test {
protected:
    void SetUp() override {
        app = divtest::StartApp();
        ASSERT_TRUE(app);
    }
    std::wstring Duration(int64_t time, int style) {
        wchar_t text[128];
        const int length = HvUI_FormatDuration(time, text, 128, style);
        EXPECT_EQ(length, static_cast<int>(std::wstring(text).size()));
        return text;
    }
    divtest::AppPtr app;
};

TEST_F(UiLanguageTest, DurationsTakeTheFormOfTheirLength) {
    const int64_t second = HVUI_TICKS_PER_SECOND, minute = HVUI_TICKS_PER_MINUTE, hour = HVUI_TICKS_PER_HOUR;
    const struct {
        int64_t time;
        int style;
        const wchar_t* expected;
    } cases[] = {
        {75 * second, HVUIDURATION_CLOCK, L"ms 1:15"},
        {90 * minute, HVUIDURATION_CLOCK, L"hms 1:30:00"},
        {90 * minute, HVUIDURATION_LONG, L"hms 1:30:00"},
        {23 * hour + 59 * minute, HVUIDURATION_LONG, L"hms 23:59:00"},
        {24 * hour, HVUIDURATION_LONG, L"hours 24"},
        {71 * hour, HVUIDURATION_LONG, L"hours 71"},
        {80 * hour, HVUIDURATION_LONG, L"days 3"},
        {80 * hour, HVUIDURATION_CLOCK, L"hms 80:00:00"},
        {hour + minute, HVUIDURATION_WORDS, L"[one hour + one minute]"},
        {2 * hour + 5 * minute + 9 * second, HVUIDURATION_WORDS, L"[2 hours + 5 minutes]"},
        {2 * hour + 5 * minute + 9 * second, HVUIDURATION_WORDS_SEC, L"[2 hours + 5 minutes + 9 seconds]"},
        {3 * minute + second, HVUIDURATION_WORDS_SEC, L"[3 minutes + one second]"},
        {hour, HVUIDURATION_WORDS, L"[one hour]"},
        {30 * second, HVUIDURATION_WORDS, L""},
        {hour + 2 * minute + 3 * second + 45670, HVUIDURATION_MILLI, L"1:02:03.004"},
        {-1, HVUIDURATION_CLOCK, L""},
        {minute, 9, L""},
    };
    for (const auto& c : cases) EXPECT_EQ(Duration(c.time, c.style), c.expected) << c.time << " style " << c.style;
    // The hours stop at 65,535.
    EXPECT_EQ(Duration(70000 * hour + 61 * second, HVUIDURATION_CLOCK), L"hms 65535:01:01");
}

TEST_F(UiLanguageTest, MegapixelsBelowATenthAreSmallAndNoSizeIsNoImage) {
    wchar_t text[64];
    const struct {
        int width, height;
        const wchar_t* expected;
    } cases[] = {{300, 300, L"small"},    {316, 316, L"small"},   {317, 316, L"0.10 MP"},
                 {1920, 1080, L"2.07 MP"}, {0, 1080, L"none"},     {1920, -1, L"none"}};
    for (const auto& c : cases) {
        HvUI_FormatMegapixels(c.width, c.height, text, 64);
        EXPECT_STREQ(text, c.expected) << c.width << " x " << c.height;
    }
}

TEST_F(UiLanguageTest, APopupMenuComesFromTheLanguageModuleAndIsTheCallers) {
    HMENU popup = HvUI_LoadPopupMenu(700, 1);
    ASSERT_TRUE(popup);
    EXPECT_EQ(GetMenuItemCount(popup), 2);
    EXPECT_EQ(GetMenuItemID(popup, 1), 703u);
    EXPECT_TRUE(DestroyMenu(popup)) << "still a menu of its own after the rest was destroyed";
    EXPECT_EQ(HvUI_LoadPopupMenu(799, 0), nullptr);
    EXPECT_EQ(HvUI_TrackPopupMenu(nullptr, nullptr, nullptr, 0), 0u);
    SIZE size = {1, 1};
    EXPECT_EQ(HvUI_LoadBitmapHeader(L"NO_SUCH_BITMAP", &size), nullptr);
    EXPECT_EQ(size.cx, 0);
}

TEST_F(UiLanguageTest, DialogItemsFollowTheirFlagsInEachMode) {
    HWND dialog = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(dialog);
    for (int id = 1; id <= 2; ++id)
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, dialog, reinterpret_cast<HMENU>(INT_PTR(id)),
                        nullptr, nullptr);
    const HvUIDlgItem table[] = {{1, 1}, {2, 0}, {3, 1}}; // 3 does not exist
    auto shown = [&](int id) { return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0; };
    auto enabled = [&](int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; };
    const struct {
        int mode;
        bool first, second;
    } modes[] = {{HVUIDLG_BY_FLAG, true, false}, {HVUIDLG_INVERT, false, true}, {HVUIDLG_ALL_ON, true, true},
                 {HVUIDLG_ALL_OFF, false, false}, {7, true, false}};
    for (const auto& m : modes) {
        HvUI_ShowDlgItems(dialog, table, 3, m.mode);
        EXPECT_EQ(shown(1), m.first) << "mode " << m.mode;
        EXPECT_EQ(shown(2), m.second) << "mode " << m.mode;
        HvUI_EnableDlgItems(dialog, table, 3, m.mode);
        EXPECT_EQ(enabled(1), m.first) << "mode " << m.mode;
        EXPECT_EQ(enabled(2), m.second) << "mode " << m.mode;
    }
    DestroyWindow(dialog);
}

TEST_F(UiLanguageTest, RectVisibilityByItsCentre) {
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 10, 10, 100, 80,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    const struct {
        RECT rect;
        int expected;
    } cases[] = {
        {{10, 10, 20, 20}, HVUIVIS_VISIBLE},  {{40, 100, 50, 120}, HVUIVIS_OUT_Y}, {{150, 10, 160, 20}, HVUIVIS_OUT_X},
        {{150, 90, 160, 100}, HVUIVIS_OUT_X}, {{110, 300, 120, 310}, HVUIVIS_OUT_Y},
    };
    for (const auto& c : cases) EXPECT_EQ(HvUI_GetRectVisibility(window, c.rect), c.expected) << Text(c.rect);
    DestroyWindow(window);
}

} // namespace hvuilayout_test
