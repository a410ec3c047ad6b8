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
    EXPECT_EQ(w.wnd.GetVertPos(), 0) << "a turn away from the user scrolls up";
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

#include "rizu/divazaz/hvautoscroll.h"
#include "rizu/divazaz/hvmousehandler.h"

#include "realinput.h"
#include "testapp.h"

namespace hvscrollwnd_test {

using namespace realinput;

// An edge scroller whose delays a test chooses and whose steps it counts.
class CountingAutoScroll : public CHvAutoScroll {
public:
    UINT first = 30;
    UINT repeat = 10;
    int steps = 0;
    void GetRepeatDelays(UINT* f, UINT* r) override {
        *f = first;
        *r = repeat;
    }
    void Step(HWND hwnd) override {
        ++steps;
        CHvAutoScroll::Step(hwnd);
    }
};

TEST(AutoScrollZones, StripsAlongTheEdgesAndBeyondThemGiveTheirBits) {
    HWND w = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    CountingAutoScroll a;
    const RECT inner = {10, 10, 10, 10};
    const RECT outer = {20, 20, 20, 20};
    a.SetZones(&inner, &outer);
    struct Case {
        POINT pt;
        uint32_t zones;
    } cases[] = {
        {{100, 50}, 0},
        {{10, 50}, HVAUTOSCROLL_ZONE_LEFT},  {{11, 50}, 0},
        {{-19, 50}, HVAUTOSCROLL_ZONE_LEFT}, {{-20, 50}, 0}, // at the outer limit: beyond it
        {{191, 50}, HVAUTOSCROLL_ZONE_RIGHT}, {{190, 50}, 0},
        {{220, 50}, HVAUTOSCROLL_ZONE_RIGHT}, {{221, 50}, 0},
        {{100, 10}, HVAUTOSCROLL_ZONE_TOP},  {{100, -19}, HVAUTOSCROLL_ZONE_TOP}, {{100, -20}, 0},
        {{100, 91}, HVAUTOSCROLL_ZONE_BOTTOM}, {{100, 120}, HVAUTOSCROLL_ZONE_BOTTOM}, {{100, 121}, 0},
        {{5, 5}, HVAUTOSCROLL_ZONE_LEFT | HVAUTOSCROLL_ZONE_TOP},
        {{195, 95}, HVAUTOSCROLL_ZONE_RIGHT | HVAUTOSCROLL_ZONE_BOTTOM},
        {{-25, 5}, 0}, // beyond the left limit: not the top strip either
    };
    for (const Case& c : cases)
        EXPECT_EQ(a.GetZones(w, c.pt), c.zones) << c.pt.x << "," << c.pt.y;
    // The default widths are the scroll-bar metrics.
    CountingAutoScroll d;
    EXPECT_EQ(d.m_rcInner.left, GetSystemMetrics(SM_CXHSCROLL));
    EXPECT_EQ(d.m_rcOuter.bottom, GetSystemMetrics(SM_CYVSCROLL));
    EXPECT_EQ(d.m_nTimerId, 0u);
    DestroyWindow(w);
}

// A scrolling child of the test host.
struct HostedView {
    explicit HostedView(CHvScrollWnd& view, DWORD style = WS_VSCROLL | WS_HSCROLL) : wnd(view) {
        WNDCLASSW wc = {};
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ScrollTest.Hosted";
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        CHvWnd::RegisterClass(&wc);
        EXPECT_EQ(wnd.Create(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 320, 200, Host(),
                             nullptr),
                  S_OK);
        wnd.UpdateScrollBars();
    }
    ~HostedView() {
        if (wnd.m_hWnd) DestroyWindow(wnd.m_hWnd);
    }
    CHvScrollWnd& wnd;
};

TEST(AutoScrollTimer, RestingInAZonePostsLineScrollsAfterTheFirstDelayUntilThePointerLeaves) {
    Scrolling view;
    view.content = {2000, 2000};
    HostedView hosted(view);
    Activate(Host());
    CountingAutoScroll a;
    HWND h = view.m_hWnd;
    a.SetEnabled(h, 1);
    RECT c;
    GetClientRect(h, &c);
    // Any message of the window is offered to the scroller first, as a user's window procedure would.
    int vscrolls = 0;
    auto pump = [&](DWORD ms, const std::function<bool()>& done) {
        const DWORD start = GetTickCount();
        MSG msg;
        while (GetTickCount() - start < ms && !done()) {
            if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
                continue;
            }
            if (msg.hwnd == h && msg.message == WM_VSCROLL && LOWORD(msg.wParam) == SB_LINEDOWN) ++vscrolls;
            if (msg.hwnd == h && a.HandleMessage(h, msg.message, msg.wParam, msg.lParam)) continue;
            DispatchMessageW(&msg);
        }
        return done();
    };
    // The pointer rests at the bottom edge (the step reads the position of the current message).
    Move(h, c.right / 2, c.bottom - 2);
    a.OnMouseMove(h, {c.right / 2, c.bottom - 2});
    EXPECT_EQ(a.m_nTimerId, CHvAutoScroll::FirstDelayTimerId());
    ASSERT_TRUE(pump(3000, [&] { return vscrolls >= 3; })) << a.steps;
    EXPECT_EQ(a.m_nTimerId, CHvAutoScroll::RepeatTimerId());
    EXPECT_GT(view.GetVertPos(), 0) << "the posted line scrolls moved the content";
    // Out of every zone the timer stops.
    a.OnMouseMove(h, {c.right / 2, c.bottom / 2});
    EXPECT_EQ(a.m_nTimerId, 0u);
    const int steps = a.steps;
    pump(60, [] { return false; });
    EXPECT_EQ(a.steps, steps);
    // Disabled, it does not start; WM_CANCELMODE stops a running one.
    a.SetEnabled(h, 0);
    a.OnMouseMove(h, {2, 2});
    EXPECT_EQ(a.m_nTimerId, 0u);
    a.SetEnabled(h, 1);
    a.OnMouseMove(h, {2, 2});
    EXPECT_NE(a.m_nTimerId, 0u);
    a.HandleMessage(h, WM_CANCELMODE, 0, 0);
    EXPECT_EQ(a.m_nTimerId, 0u);
    EXPECT_EQ(a.OnTimer(h, 12345), 0) << "other timers are not its own";
}

TEST(AutoScrollTimer, DefaultDelaysFollowTheKeyboardSettings) {
    struct Plain : CHvAutoScroll {};
    Plain a;
    UINT first = 0, repeat = 0;
    a.GetRepeatDelays(&first, &repeat);
    int delay = 0;
    DWORD speed = 0;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay, 0));
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed, 0));
    EXPECT_EQ(first, 250u * (delay + 1));
    EXPECT_EQ(repeat, 1000u / (speed + 2));
}

// A scrolling view with a mouse handler, as the timeline and the property grids build them.
class DragView : public CHvScrollWnd, public CHvMouseHandler {
public:
    DragView() : CHvMouseHandler(HVMOUSE_CAPTURE | HVMOUSE_AUTOSCROLL) {}
    int OnButtonDown(HWND, UINT, POINT, DWORD) override { return HVGESTURE_PRESS; }
    SIZE content = {300, 3000};
    HRESULT GetContentSize(SIZE* size) override {
        *size = content;
        return S_OK;
    }
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        LRESULT result;
        if (HandleMessage(hwnd, message, wParam, lParam, &result)) return result;
        return CHvScrollWnd::WindowProc(hwnd, message, wParam, lParam);
    }
};

TEST(ScrollWndDrag, ADragBelowAScrollingViewScrollsItThroughTheFrameworkLoopAndTheBars) {
    auto app = divtest::StartApp();
    DragView view;
    HostedView hosted(view, WS_VSCROLL);
    HWND h = view.m_hWnd;
    Activate(Host());
    ASSERT_GT(view.GetVertMaxPos(), 0);
    Move(h, 100, 100);
    Press(kLeft);
    Move(h, 100, 110);
    ASSERT_TRUE(view.IsDragging());
    Move(h, 100, 230); // 30 pixels below the client area
    EXPECT_EQ(app->GetMessageHook(), &view);
    // The framework's own loop drives the steps; a timer keeps its filter asked while the hook runs, and the
    // filter ends the loop once the view has scrolled far enough.
    SetTimer(h, 1, 15, nullptr);
    const DWORD start = GetTickCount();
    struct Ctx {
        DragView* view;
        DWORD start;
    } ctx = {&view, start};
    app->RunMessageLoop(1, [](MSG*, int, void* user) -> int {
        auto* c = static_cast<Ctx*>(user);
        if (c->view->GetVertPos() >= 100 || GetTickCount() - c->start > 3000) PostQuitMessage(0);
        return 1;
    }, &ctx, 0);
    KillTimer(h, 1);
    EXPECT_GE(view.GetVertPos(), 100) << "the scroller follows the bar";
    SCROLLINFO bar = {sizeof bar, SIF_POS};
    GetScrollInfo(h, SB_VERT, &bar);
    EXPECT_EQ(bar.nPos, view.GetVertPos());
    Move(h, 100, 100);
    EXPECT_EQ(app->GetMessageHook(), nullptr);
    Release(kLeft);
    EXPECT_TRUE(view.IsIdle());
}

} // namespace hvscrollwnd_test
