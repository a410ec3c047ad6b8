#include "rizu/divazaz/hvsplitter.h"

#include "realinput.h"
#include "testapp.h"

#include "hvcore/hvcursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace hvsplitter_test {

using namespace realinput;

// An owner window of the test host whose messages go to its splitter first; it counts the drag notifications.
struct Owner {
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<Owner*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self) {
            if (message == WM_HVSPLIT_DRAGBEGIN) ++self->begins;
            if (message == WM_HVSPLIT_DRAGEND) ++self->ends;
            LRESULT result = 0;
            if (self->splitter.HandleMessage(hwnd, message, wParam, lParam, &result)) return result;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    Owner(int position, uint32_t flags, int width = 400, int height = 200) : splitter(position, flags) {
        WNDCLASSW wc = {};
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"SplitterTest.Owner";
        wc.lpfnWndProc = Proc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height,
                               Host(), nullptr, nullptr, nullptr);
        for (HWND* pane : {&first, &second})
            *pane = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_WHITERECT, 0, 0, 10, 10, hwnd,
                                    nullptr, nullptr, nullptr);
        splitter.SetPanes(first, second);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        RECT c;
        GetClientRect(hwnd, &c);
        SendMessageW(hwnd, WM_SIZE, 0, MAKELPARAM(c.right, c.bottom));
    }
    ~Owner() { DestroyWindow(hwnd); }
    RECT Pane(HWND pane) const {
        RECT r;
        GetWindowRect(pane, &r);
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    void Resize(int width, int height) { SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER); }

    CHvSplitter splitter;
    HWND hwnd = nullptr, first = nullptr, second = nullptr;
    int begins = 0, ends = 0;
};

class SplitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = divtest::StartApp();
        Activate(Host());
    }
    divtest::AppPtr app;
};

TEST_F(SplitterTest, DraggingTheBarMovesItAndThePanesAndTellsTheOwner) {
    struct Case {
        const char* name;
        uint32_t flags;
        POINT from, to;
        int expected;
    } cases[] = {
        {"side by side", HVSPLIT_SIDEBYSIDE, {150, 100}, {230, 60}, 230},
        {"stacked", 0, {200, 100}, {120, 140}, 140},
        {"from the far edge", HVSPLIT_SIDEBYSIDE | HVSPLIT_FROMFAR, {250, 100}, {300, 100}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owner o(c.flags & HVSPLIT_FROMFAR ? 150 : (c.flags & HVSPLIT_SIDEBYSIDE ? 150 : 100), c.flags);
        const int start = o.splitter.GetBarPos(o.hwnd);
        Move(o.hwnd, c.from.x, c.from.y);
        EXPECT_EQ(GetCursor(), HvGetUICursor(MAKEINTRESOURCEW((c.flags & HVSPLIT_SIDEBYSIDE) ? 11 : 12)))
            << "the resize cursor over the bar";
        Press(kLeft);
        EXPECT_TRUE(o.splitter.IsDragging(o.hwnd)) << start;
        Move(o.hwnd, c.to.x, c.to.y);
        EXPECT_EQ(o.splitter.m_nPos, c.expected);
        Release(kLeft);
        EXPECT_FALSE(o.splitter.IsDragging(o.hwnd));
        EXPECT_EQ(o.ends, 1);
        const int bar = o.splitter.GetBarPos(o.hwnd);
        const RECT first = o.Pane(o.first), second = o.Pane(o.second);
        if (c.flags & HVSPLIT_SIDEBYSIDE) {
            EXPECT_EQ(first.right, bar - 2);
            EXPECT_EQ(second.left, bar + 2);
        } else {
            EXPECT_EQ(first.bottom, bar - 2);
            EXPECT_EQ(second.top, bar + 2);
        }
    }
}

TEST_F(SplitterTest, ASmallMoveUnderTheThresholdMovesNothingAndEscapeRestoresTheBar) {
    Owner o(150, HVSPLIT_SIDEBYSIDE | HVSPLIT_DRAGTHRESHOLD);
    Move(o.hwnd, 150, 50);
    Press(kLeft);
    Move(o.hwnd, 151, 50);
    Release(kLeft);
    EXPECT_EQ(o.splitter.m_nPos, 150);
    EXPECT_EQ(o.begins, 0);
    EXPECT_EQ(o.ends, 0) << "no drag, no drag-ended notification";
    Move(o.hwnd, 150, 120);
    Press(kLeft);
    Move(o.hwnd, 200, 120);
    EXPECT_EQ(o.begins, 1);
    EXPECT_EQ(o.splitter.m_nPos, 200);
    Tap(VK_ESCAPE);
    EXPECT_EQ(o.splitter.m_nPos, 150) << "Escape puts the bar back";
    EXPECT_FALSE(o.splitter.IsDragging(o.hwnd));
    Release(kLeft);
    EXPECT_EQ(o.ends, 0);
}

TEST_F(SplitterTest, ResizingKeepsTheRatioOrTheFarPaneAndADragKeepsItsPosition) {
    Owner ratio(0, HVSPLIT_SIDEBYSIDE | HVSPLIT_RATIO);
    EXPECT_EQ(ratio.splitter.GetBarPos(ratio.hwnd), 200) << "0.5 of 400";
    ratio.Resize(300, 200);
    EXPECT_EQ(ratio.splitter.GetBarPos(ratio.hwnd), 150);
    Owner fromFar(100, HVSPLIT_SIDEBYSIDE | HVSPLIT_FROMFAR);
    const int secondWidth = fromFar.Pane(fromFar.second).right - fromFar.Pane(fromFar.second).left;
    fromFar.Resize(300, 200);
    EXPECT_EQ(fromFar.Pane(fromFar.second).right - fromFar.Pane(fromFar.second).left, secondWidth) << "the far pane keeps its size";
    // A resize while the mouse is captured does not change the stored position.
    Owner held(150, HVSPLIT_SIDEBYSIDE);
    SetCapture(held.first);
    held.Resize(100, 200);
    ReleaseCapture();
    EXPECT_EQ(held.splitter.m_nPos, 150);
}

TEST_F(SplitterTest, PaneMinimumsAndLockingLimitTheBar) {
    Owner o(150, HVSPLIT_SIDEBYSIDE);
    o.splitter.SetPaneMinimums(50, 100);
    int lo = 0, hi = 0;
    o.splitter.GetLimits(o.hwnd, &lo, &hi);
    EXPECT_EQ(lo, 50);
    EXPECT_EQ(hi, 300);
    Move(o.hwnd, 150, 50);
    Press(kLeft);
    Move(o.hwnd, 390, 50);
    Release(kLeft);
    EXPECT_EQ(o.splitter.m_nPos, 300) << "the bar stops where the second pane keeps its minimum";
    // Minimums larger than the window: below the first minimum gives it, anything else the upper limit.
    o.splitter.SetPaneMinimums(300, 300);
    EXPECT_EQ(o.splitter.ClampToLimits(o.hwnd, 10), 300);
    EXPECT_EQ(o.splitter.ClampToLimits(o.hwnd, 350), 100);
    // Locked: no cursor, presses ignored.
    Owner locked(150, HVSPLIT_SIDEBYSIDE | HVSPLIT_LOCKED);
    Move(locked.hwnd, 150, 50);
    EXPECT_NE(GetCursor(), HvGetUICursor(MAKEINTRESOURCEW(11)));
    Press(kLeft);
    EXPECT_FALSE(locked.splitter.IsDragging(locked.hwnd));
    Release(kLeft);
    // Unlocked positions are kept within the window; raw ones as given.
    locked.splitter.m_dwSplitFlags = HVSPLIT_SIDEBYSIDE;
    locked.splitter.SetPosition(locked.hwnd, 900, FALSE);
    EXPECT_EQ(locked.splitter.m_nPos, 400);
    locked.splitter.SetPosition(locked.hwnd, 900, TRUE);
    EXPECT_EQ(locked.splitter.m_nPos, 900);
}

} // namespace hvsplitter_test
