#include "rizu/divazaz/hvscrollwnd.h"

#include <cratest/window_capture.h>
#include <gtest/gtest.h>

namespace {

// A scrolling window whose content size a test sets.
class Scrolling : public CHvScrollWnd {
public:
    SIZE content = {100, 100};
    bool fail = false;
    int layouts = 0;
    int scrolled = 0;
    HRESULT GetContentSize(SIZE* size) override {
        ++layouts;
        if (fail) return E_NOTIMPL;
        *size = content;
        return S_OK;
    }
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == HVSCROLL_MSG_SCROLLED) ++scrolled;
        return CHvScrollWnd::WindowProc(hwnd, message, wParam, lParam);
    }
};

struct Window {
    Scrolling wnd;
    explicit Window(SIZE content, DWORD style = WS_VSCROLL | WS_HSCROLL) {
        WNDCLASSW wc = {};
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ScrollTest.Class";
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        CHvWnd::RegisterClass(&wc);
        wnd.content = content;
        wnd.Create(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE | style, 10, 10, 300, 200,
                   nullptr, nullptr);
    }
    ~Window() { DestroyWindow(wnd.m_hWnd); }
    RECT Client() const {
        RECT r;
        GetClientRect(wnd.m_hWnd, &r);
        return r;
    }
};

} // namespace

TEST(Scroller, PositionsAreNormalised) {
    CHvScroller s;
    s.Construct(0, 99, 10, 1, 10, 5, 0);
    struct Case {
        int requested, expected;
    } cases[] = {{-5, 0}, {3, 0}, {7, 5}, {12, 10}, {88, 85}, {89, 85}, {90, 90}, {500, 90}};
    for (const Case& c : cases) {
        s.SetPos(c.requested, FALSE);
        EXPECT_EQ(s.m_nPos, c.expected) << c.requested;
    }
    // A page of 0 or 1 makes the last position the maximum.
    for (int page : {0, 1}) {
        s.Construct(0, 50, page, 1, 10, 1, 0);
        EXPECT_EQ(s.GetMaxPos(), 50);
    }
    s.Construct(10, 5, 20, 1, 10, 1, 0);
    EXPECT_EQ(s.GetMaxPos(), 10) << "never below the minimum";
    EXPECT_EQ(s.SnapDown(17), 17);
}

TEST(ScrollWnd, BarsFollowTheContent) {
    Window w({10, 10});
    RECT client = w.Client();
    EXPECT_FALSE(GetWindowLongW(w.wnd.m_hWnd, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL)) << "nothing to scroll";
    // Tall content: only the vertical bar.
    w.wnd.content = {client.right, 1000};
    w.wnd.UpdateScrollBars();
    int minimum, last, page, pos;
    w.wnd.GetVertScrollInfo(&minimum, &last, &page, &pos);
    client = w.Client();
    EXPECT_EQ(page, client.bottom);
    EXPECT_EQ(last, 999 - (client.bottom - 1));
    // Exactly as wide as the full client area with a vertical bar needed: the horizontal bar shows too.
    const int fullWidth = client.right + GetSystemMetrics(SM_CXVSCROLL);
    w.wnd.content = {fullWidth, 1000};
    w.wnd.UpdateScrollBars();
    EXPECT_TRUE(GetWindowLongW(w.wnd.m_hWnd, GWL_STYLE) & WS_HSCROLL);
    // A failing content size empties both bars.
    w.wnd.fail = true;
    w.wnd.UpdateScrollBars();
    w.wnd.GetVertScrollInfo(&minimum, &last, &page, &pos);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(pos, 0);
}

TEST(ScrollWnd, WheelBarAndScrollTo) {
    Window w({100, 2000});
    w.wnd.m_vert.m_nLine = 16;
    w.wnd.UpdateScrollBars();
    HVSCROLLSTEPS steps = {};
    w.wnd.GetScrollSteps(w.Client(), &steps);
    EXPECT_EQ(steps.nVertPage, w.Client().bottom / 2);
    // Fine wheel deltas of 40 add up: three make one line.
    for (int i = 0; i < 2; ++i)
        SendMessageW(w.wnd.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-40)), 0);
    EXPECT_EQ(w.wnd.GetVertPos(), 0);
    SendMessageW(w.wnd.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-40)), 0);
    EXPECT_EQ(w.wnd.GetVertPos(), 1) << "the line step of the bar's steps";
    EXPECT_GT(w.wnd.scrolled, 0);
    SendMessageW(w.wnd.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(w.wnd.GetVertPos(), 0) << "towards the user scrolls up";
    SendMessageW(w.wnd.m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(w.wnd.GetVertPos(), steps.nVertPage);
    SendMessageW(w.wnd.m_hWnd, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(w.wnd.GetVertPos(), w.wnd.GetVertMaxPos());
    SendMessageW(w.wnd.m_hWnd, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(w.wnd.GetVertPos(), 0);
    EXPECT_TRUE(w.wnd.ScrollTo(0, 300, SW_INVALIDATE));
    EXPECT_EQ(w.wnd.GetVertPos(), 300);
    // Re-entering the layout from its own WM_SIZE returns at once.
    w.wnd.m_fInLayout = 1;
    const int layouts = w.wnd.layouts;
    w.wnd.UpdateScrollBars();
    EXPECT_EQ(w.wnd.layouts, layouts);
    w.wnd.m_fInLayout = 0;
}
