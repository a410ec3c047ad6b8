#include "rizu/divazaz/hvsplash.h"
#include "testapp.h"

#include "hvcore/hvmetric.h"

#include <gtest/gtest.h>

#include <functional>

namespace hvsplash_test {

using divtest::AppPtr;
using divtest::StartApp;

constexpr UINT kTotalRecord = 7700;

// A splash that draws a plain picture of its own.
class PlainSplash : public CHvSplashWndEx {
public:
    SIZE GetPictureSize() override { return {120, 80}; }
    void DrawPicture(HDC dc, const RECT& rect) override {
        FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    }
};

bool WaitFor(DWORD milliseconds, const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > milliseconds) return false;
        Sleep(5);
    }
    return true;
}

class SplashTest : public testing::Test {
protected:
    void SetUp() override {
        app = StartApp();
        ASSERT_TRUE(app);
        HvDeleteMetric(app->GetSettings(), kTotalRecord, HVMETRIC_KIND_NUMBER);
    }
    void TearDown() override {
        if (app) HvDeleteMetric(app->GetSettings(), kTotalRecord, HVMETRIC_KIND_NUMBER);
    }
    HvSplashInfoEx Info() {
        HvSplashInfoEx info;
        HvSplashInfoEx_Init(&info);
        info.fShow = 1;
        info.hTotalStore = app->GetSettings();
        info.nTotalId = kTotalRecord;
        info.nDefaultTotal = 40;
        return info;
    }
    AppPtr app;
};

} // namespace hvsplash_test

namespace hvsplash_test {

TEST_F(SplashTest, AHiddenSplashHasNoThreadAndEveryCallSucceeds) {
    CHvSplashWnd splash;
    HvSplashInfo info;
    HvSplashInfo_Init(&info);
    info.fShow = 0;
    info.nTotalId = 0;
    ASSERT_EQ(splash.Start(&info), S_OK);
    EXPECT_EQ(splash.GetSplashWindow(), nullptr);
    EXPECT_EQ(splash.Step(L"Loading"), S_OK);
    EXPECT_EQ(splash.End(), S_OK);
    EXPECT_EQ(splash.Close(), S_OK);
    EXPECT_STREQ(splash.GetStatusText(), L"Loading");
}

TEST_F(SplashTest, ItsOwnThreadShowsItAndTheStepsBecomeTheNextTotal) {
    PlainSplash splash;
    const HvSplashInfoEx info = Info();
    ASSERT_EQ(splash.Start(&info), S_OK);
    HWND window = splash.GetSplashWindow();
    ASSERT_TRUE(IsWindow(window)) << "made before Start returns";
    EXPECT_NE(GetWindowThreadProcessId(window, nullptr), GetCurrentThreadId());
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_EQ(splash.GetTotal(), 40) << "nothing stored: the default total";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(splash.Step(nullptr), S_OK);
    EXPECT_EQ(splash.SetPos(5), S_OK);
    EXPECT_EQ(splash.End(), S_OK);
    DWORD stored = 0;
    ASSERT_EQ(HvGetMetric(app->GetSettings(), kTotalRecord, &stored), S_OK);
    EXPECT_EQ(stored, static_cast<DWORD>(splash.GetPosition()));

    // A left click does nothing until the splash is armed; WM_CLOSE closes this variant.
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    Sleep(50);
    EXPECT_TRUE(IsWindow(window));
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor(5000, [&] { return !IsWindow(window); }));
    EXPECT_EQ(splash.Close(), S_OK) << "after the thread ended: returns at once";
}

TEST_F(SplashTest, AnArmedSplashClosesAtAClickAndAStoredTotalOfZeroReadsAsOne) {
    ASSERT_EQ(HvSetMetric(app->GetSettings(), kTotalRecord, 0), S_OK);
    PlainSplash splash;
    const HvSplashInfoEx info = Info();
    ASSERT_EQ(splash.Start(&info), S_OK);
    HWND window = splash.GetSplashWindow();
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(splash.GetTotal(), 1);
    for (int i = 0; i < 4; ++i) splash.Step(L"Past the total");
    splash.StartCloseTimer();
    EXPECT_TRUE(splash.IsArmed());
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_TRUE(WaitFor(5000, [&] { return !IsWindow(window); }));
    EXPECT_EQ(splash.Close(), S_OK);
}

TEST_F(SplashTest, CloseEndsTheThreadFromTheUIThread) {
    PlainSplash splash;
    HvSplashInfoEx info = Info();
    info.nTotalId = 0;
    ASSERT_EQ(splash.Start(&info), S_OK);
    HWND window = splash.GetSplashWindow();
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(splash.Close(), S_OK);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(splash.End(), S_OK) << "nothing stored without a record";
    DWORD stored = 0;
    EXPECT_NE(HvGetMetric(app->GetSettings(), kTotalRecord, &stored), S_OK);
}

} // namespace hvsplash_test
