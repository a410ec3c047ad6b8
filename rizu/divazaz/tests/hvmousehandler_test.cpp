#include "rizu/divazaz/hvmousehandler.h"
#include "rizu/divazaz/hvwnd.h"

#include "realinput.h"
#include "testapp.h"

#include <cratest/window_capture.h>
#include <gtest/gtest.h>

#include <mmsystem.h>

#include <algorithm>
#include <string>
#include <vector>

namespace mousehandler_test {

using namespace realinput;

constexpr wchar_t kClass[] = L"MouseHandlerTest.Class";

std::string ButtonName(UINT message) {
    switch (message) {
        case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: return "L";
        case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: return "R";
        case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK: return "M";
        default: return "?";
    }
}

// A window that records the handler's calls.
class GestureWnd : public CHvWnd, public CHvMouseHandler {
public:
    explicit GestureWnd(uint32_t options) : CHvMouseHandler(options) {}

    std::vector<std::string> log;
    int kind = HVGESTURE_PRESS;
    int beginDrag = 1;
    int doubleClick = 1;
    bool clearContextOnDown = false;
    POINT lastMove = {0, 0};
    POINT contextPoint = {0, 0};
    int moves = 0;
    HVSCROLLSTATE scroll = {0, 0, 0, 0, 0, 0, 1.0, 1.0};
    std::vector<std::pair<int64_t, int64_t>> scrolls;

    void Add(const std::string& entry) {
        if (log.empty() || log.back() != entry) log.push_back(entry);
    }
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        LRESULT result;
        if (HandleMessage(hwnd, message, wParam, lParam, &result)) return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    int OnButtonDown(HWND, UINT message, POINT, DWORD) override {
        Add("down " + ButtonName(message));
        if (clearContextOnDown) SetContextPending(0);
        return kind;
    }
    void OnButtonUp(HWND, UINT message, POINT, DWORD, DWORD state) override {
        Add("up " + ButtonName(message) + " phase " + std::to_string(state & 0xFF));
    }
    void OnMouseMove(HWND, POINT pt, DWORD, DWORD state) override {
        lastMove = pt;
        ++moves;
        if (state) Add("move phase " + std::to_string(state & 0xFF));
    }
    int OnDoubleClick(HWND, UINT message, POINT, DWORD) override {
        Add("dblclk " + ButtonName(message) + " phase " + std::to_string(GetState() & 0xFF));
        return doubleClick;
    }
    int OnBeginDrag(HWND, POINT, DWORD, DWORD) override {
        Add("begin-drag");
        return beginDrag;
    }
    void OnCancelDrag(HWND) override { Add("cancel"); }
    void OnContextMenu(HWND, POINT screen, BOOL keyboard) override {
        contextPoint = screen;
        Add("context kb=" + std::to_string(keyboard) + " in=" + std::to_string(InContextMenu()));
    }
    int OnMouseWheel(HWND, POINT, DWORD, int delta) override {
        Add("wheel " + std::to_string(delta));
        return 1;
    }
    // A content of 1000 x 1000 pixels in a 300 x 200 view, for the auto-scroll cases.
    void GetScrollState(HWND, HVSCROLLSTATE* state) override { *state = scroll; }
    void ScrollTo(HWND, const HVSCROLLSTATE&, int64_t x, int64_t y) override {
        scroll.x = x;
        scroll.y = y;
        scrolls.push_back({x, y});
    }
};

// The gesture windows are children of the program's topmost test host, with an edit control beside them to
// take the focus or the capture away.
class MouseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSW wc = {};
        wc.style = CS_DBLCLKS;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClass;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        CHvWnd::RegisterClass(&wc);
        host = Host();
        other = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 300, 0, 100, 200, host, nullptr, nullptr,
                                nullptr);
    }
    static void TearDownTestSuite() {
        DestroyWindow(other);
        other = nullptr;
    }
    void SetUp() override {
        app = divtest::StartApp();
        Activate(host);
    }
    void TearDown() override {
        if (wnd && wnd->m_hWnd) DestroyWindow(wnd->m_hWnd);
        wnd.reset();
        app.reset();
    }
    // A 300 x 200 gesture window.
    GestureWnd& Open(uint32_t options) { return Adopt(std::make_unique<GestureWnd>(options)); }
    GestureWnd& Adopt(std::unique_ptr<GestureWnd> made) {
        if (wnd && wnd->m_hWnd) DestroyWindow(wnd->m_hWnd);
        wnd = std::move(made);
        EXPECT_EQ(wnd->Create(0, kClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, host, nullptr), S_OK);
        SetFocus(wnd->m_hWnd);
        Move(wnd->m_hWnd, 150, 150);
        EXPECT_TRUE(Reachable(wnd->m_hWnd, 150, 150));
        wnd->log.clear();
        return *wnd;
    }
    HWND H() const { return wnd->m_hWnd; }

    static HWND host;
    static HWND other;
    divtest::AppPtr app;
    std::unique_ptr<GestureWnd> wnd;
};

HWND MouseTest::host = nullptr;
HWND MouseTest::other = nullptr;

using Strings = std::vector<std::string>;

// One input action of a gesture: a move to a client point, a press, a release, a wheel turn or a key.
struct Action {
    enum Kind { kMove, kDown, kUp, kWheel, kKey } kind;
    int a = 0;
    int b = 0;
};

Action MoveTo(int x, int y) { return {Action::kMove, x, y}; }
Action Down(Button b) { return {Action::kDown, b}; }
Action Up(Button b) { return {Action::kUp, b}; }
Action WheelBy(int delta) { return {Action::kWheel, delta}; }
Action KeyTap(WORD vk) { return {Action::kKey, vk}; }

void Perform(HWND hwnd, const std::vector<Action>& actions) {
    for (const Action& act : actions) {
        switch (act.kind) {
            case Action::kMove: Move(hwnd, act.a, act.b); break;
            case Action::kDown: Press(static_cast<Button>(act.a)); break;
            case Action::kUp: Release(static_cast<Button>(act.a)); break;
            case Action::kWheel: Wheel(act.a); break;
            case Action::kKey: Tap(static_cast<WORD>(act.a)); break;
        }
    }
}

struct GestureCase {
    const char* name;
    uint32_t options;
    int kind;
    int beginDrag;
    int doubleClick;
    std::vector<Action> actions;
    Strings expected;
};

TEST_F(MouseTest, GesturesAsAUserMakesThemCallTheHandler) {
    const uint32_t cap = HVMOUSE_CAPTURE;
    const std::vector<GestureCase> cases = {
        {"click", cap, HVGESTURE_PRESS, 1, 1,
         {MoveTo(50, 50), Down(kLeft), Up(kLeft)},
         {"down L", "up L phase 1"}},
        {"a wiggle inside the two-pixel square is still a click", cap, HVGESTURE_PRESS, 1, 1,
         {MoveTo(50, 50), Down(kLeft), MoveTo(51, 51), MoveTo(48, 48), Up(kLeft)},
         {"down L", "up L phase 1"}},
        {"two pixels to the right start the drag", cap, HVGESTURE_PRESS, 1, 1,
         {MoveTo(50, 50), Down(kLeft), MoveTo(52, 50), Up(kLeft)},
         {"down L", "begin-drag", "move phase 2", "up L phase 2"}},
        {"three pixels to the left start the drag", cap, HVGESTURE_PRESS, 1, 1,
         {MoveTo(50, 50), Down(kLeft), MoveTo(47, 50), Up(kLeft)},
         {"down L", "begin-drag", "move phase 2", "up L phase 2"}},
        {"a refused drag is cancelled and its release ignored", cap, HVGESTURE_PRESS, 0, 1,
         {MoveTo(50, 50), Down(kLeft), MoveTo(80, 50), Up(kLeft)},
         {"down L", "begin-drag", "cancel"}},
        {"right drag", cap, HVGESTURE_PRESS, 1, 1,
         {MoveTo(50, 50), Down(kRight), MoveTo(90, 90), Up(kRight)},
         {"down R", "begin-drag", "move phase 2", "up R phase 2"}},
        {"middle drag", cap, HVGESTURE_PRESS, 1, 1,
         {MoveTo(50, 50), Down(kMiddle), MoveTo(90, 90), Up(kMiddle)},
         {"down M", "begin-drag", "move phase 2", "up M phase 2"}},
        {"a drag at once", cap, HVGESTURE_DRAG, 1, 1,
         {MoveTo(50, 50), Down(kLeft), Up(kLeft)},
         {"down L", "begin-drag", "up L phase 2"}},
        {"a captured press never becomes a drag", cap, HVGESTURE_CAPTURE, 1, 1,
         {MoveTo(50, 50), Down(kLeft), MoveTo(120, 120), Up(kLeft)},
         {"down L", "move phase 3", "up L phase 3"}},
        {"no gesture", cap, HVGESTURE_NONE, 1, 1,
         {MoveTo(50, 50), Down(kLeft), MoveTo(120, 120), Up(kLeft)},
         {"down L"}},
        {"a second button during a drag is swallowed", cap, HVGESTURE_PRESS, 1, 1,
         {MoveTo(50, 50), Down(kLeft), MoveTo(80, 50), Down(kRight), Up(kRight), MoveTo(90, 50), Up(kLeft)},
         {"down L", "begin-drag", "move phase 2", "up L phase 2"}},
        {"a captured drag goes on outside the window", cap, HVGESTURE_PRESS, 1, 1,
         {MoveTo(50, 50), Down(kLeft), MoveTo(-40, 50), Up(kLeft)},
         {"down L", "begin-drag", "move phase 2", "up L phase 2"}},
        {"right click sends the context menu after the release", cap | HVMOUSE_CONTEXTMENU, HVGESTURE_PRESS, 1, 1,
         {MoveTo(60, 70), Down(kRight), Up(kRight)},
         {"down R", "up R phase 1", "context kb=0 in=1"}},
        {"right click without the option sends none", cap, HVGESTURE_PRESS, 1, 1,
         {MoveTo(60, 70), Down(kRight), Up(kRight)},
         {"down R", "up R phase 1"}},
        {"double click", cap, HVGESTURE_PRESS, 1, 1,
         {MoveTo(50, 50), Down(kLeft), Up(kLeft), Down(kLeft), Up(kLeft)},
         {"down L", "up L phase 1", "dblclk L phase 4"}},
        {"a double click the handler declines is a press", cap, HVGESTURE_PRESS, 1, 0,
         {MoveTo(50, 50), Down(kLeft), Up(kLeft), Down(kLeft), Up(kLeft)},
         {"down L", "up L phase 1", "dblclk L phase 4", "down L", "up L phase 1"}},
        {"double clicks as presses", cap | HVMOUSE_DBLCLKASDOWN, HVGESTURE_PRESS, 1, 1,
         {MoveTo(50, 50), Down(kLeft), Up(kLeft), Down(kLeft), Up(kLeft)},
         {"down L", "up L phase 1", "down L", "up L phase 1"}},
        {"wheel", cap, HVGESTURE_PRESS, 1, 1,
         {MoveTo(50, 50), WheelBy(-120), WheelBy(240)},
         {"wheel -120", "wheel 240"}},
        {"the wheel is swallowed during a drag", cap, HVGESTURE_PRESS, 1, 1,
         {MoveTo(50, 50), Down(kLeft), MoveTo(80, 50), WheelBy(-120), Up(kLeft)},
         {"down L", "begin-drag", "move phase 2", "up L phase 2"}},
        {"Escape cancels a drag", HVMOUSE_ESCAPECANCELS | HVMOUSE_FOCUS, HVGESTURE_PRESS, 1, 1,
         {MoveTo(50, 50), Down(kLeft), MoveTo(80, 50), KeyTap(VK_ESCAPE), MoveTo(90, 50), Up(kLeft)},
         {"down L", "begin-drag", "move phase 2", "cancel"}},
        {"Escape cancels a captured drag", cap | HVMOUSE_ESCAPECANCELS | HVMOUSE_FOCUS, HVGESTURE_PRESS, 1, 1,
         {MoveTo(50, 50), Down(kLeft), MoveTo(80, 50), KeyTap(VK_ESCAPE), Up(kLeft)},
         {"down L", "begin-drag", "move phase 2", "cancel"}},
        {"Escape without the option does not cancel", HVMOUSE_FOCUS, HVGESTURE_PRESS, 1, 1,
         {MoveTo(50, 50), Down(kLeft), MoveTo(80, 50), KeyTap(VK_ESCAPE), Up(kLeft)},
         {"down L", "begin-drag", "move phase 2", "up L phase 2"}},
    };
    for (const GestureCase& c : cases) {
        SCOPED_TRACE(c.name);
        GestureWnd& w = Open(c.options);
        w.kind = c.kind;
        w.beginDrag = c.beginDrag;
        w.doubleClick = c.doubleClick;
        cratest::CaptureOnFailure capture(w.m_hWnd);
        Perform(w.m_hWnd, c.actions);
        WaitFor([&] { return w.log.size() >= c.expected.size(); }, 1000);
        EXPECT_EQ(w.log, c.expected);
        EXPECT_TRUE(w.IsIdle()) << "every gesture ends";
        EXPECT_NE(GetCapture(), w.m_hWnd) << "the capture is given back";
        EXPECT_EQ(app->GetMessageHook(), nullptr);
    }
}

TEST_F(MouseTest, PressesWithinTheThresholdAreClicksAndTheLimitIsExact) {
    // Moving exactly two pixels starts the drag, on both sides of the square's half-open bounds.
    struct Case {
        int dx, dy;
        bool drags;
    } cases[] = {{1, 1, false}, {-2, -2, false}, {2, 0, true}, {0, 2, true}, {-3, 0, true}, {0, -3, true}};
    GestureWnd& w = Open(HVMOUSE_CAPTURE);
    int x = 30;
    for (const Case& c : cases) {
        w.log.clear();
        x += 40; // each press far from the last, so that none makes a double click
        Move(H(), x, 100);
        Press(kLeft);
        Move(H(), x + c.dx, 100 + c.dy);
        Release(kLeft);
        const bool dragged = std::find(w.log.begin(), w.log.end(), "begin-drag") != w.log.end();
        EXPECT_EQ(dragged, c.drags) << c.dx << "," << c.dy;
        EXPECT_EQ(w.log.back(), dragged ? "up L phase 2" : "up L phase 1");
    }
}

TEST_F(MouseTest, LosingTheCaptureOrTheFocusCancelsTheGesture) {
    GestureWnd& w = Open(HVMOUSE_CAPTURE | HVMOUSE_FOCUS);
    // Another window takes the mouse mid-drag: the release will never come here.
    Move(H(), 50, 50);
    Press(kLeft);
    Move(H(), 90, 50);
    ASSERT_TRUE(w.IsDragging());
    SetCapture(other);
    Settle();
    Release(kLeft);
    ReleaseCapture();
    EXPECT_EQ(w.log, (Strings{"down L", "begin-drag", "move phase 2", "cancel"}));
    EXPECT_TRUE(w.IsIdle());

    // The focus goes elsewhere (a dialog, another program) mid-press.
    SetFocus(H());
    w.log.clear();
    Move(H(), 120, 120); // away from the last press: no double click
    Press(kLeft);
    ASSERT_EQ(w.GetPhase(), HVMSTATE_PRESSED);
    SetFocus(other);
    Settle();
    EXPECT_EQ(w.log, (Strings{"down L", "cancel"}));
    EXPECT_TRUE(w.IsIdle());
    EXPECT_NE(GetCapture(), H());
    Release(kLeft);

    // WM_CANCELMODE (a menu or a message box opening) cancels too; an idle cancel calls nothing.
    SetFocus(H());
    w.log.clear();
    Move(H(), 200, 60);
    Press(kLeft);
    SendMessageW(H(), WM_CANCELMODE, 0, 0);
    SendMessageW(H(), WM_CANCELMODE, 0, 0);
    EXPECT_EQ(w.log, (Strings{"down L", "cancel"}));
    Release(kLeft);
}

TEST_F(MouseTest, TheContextMenuComesFromTheKeyboardWithTheCursorPositionAndCanBeSuppressedOnce) {
    GestureWnd& w = Open(HVMOUSE_CAPTURE | HVMOUSE_CONTEXTMENU);
    Move(H(), 70, 80);
    SendMessageW(H(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(H()), MAKELPARAM(-1, -1));
    EXPECT_EQ(w.log, Strings{"context kb=1 in=1"});
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(w.contextPoint.x, cursor.x);
    EXPECT_EQ(w.contextPoint.y, cursor.y);
    EXPECT_EQ(w.InContextMenu(), 0);

    // A handler that clears the pending flag during the gesture suppresses the menu once.
    w.log.clear();
    w.clearContextOnDown = true;
    Press(kRight);
    Release(kRight);
    EXPECT_EQ(w.log, (Strings{"down R", "up R phase 1"}));
    EXPECT_EQ(w.GetContextPending(), 1) << "reset from the option after the release";
    w.clearContextOnDown = false;
    w.log.clear();
    Move(H(), 200, 150);
    Press(kRight);
    Release(kRight);
    EXPECT_EQ(w.log, (Strings{"down R", "up R phase 1", "context kb=0 in=1"}));
    POINT expected = {200, 150};
    ClientToScreen(H(), &expected);
    EXPECT_EQ(w.contextPoint.x, expected.x);
    EXPECT_EQ(w.contextPoint.y, expected.y);
}

TEST_F(MouseTest, ADragBeyondTheLeftEdgeScrollsLeftFasterTheFartherAndStopsOnReturn) {
    GestureWnd& w = Open(HVMOUSE_CAPTURE | HVMOUSE_AUTOSCROLL);
    w.scroll = {500, 500, 0, 700, 0, 800, 1.0, 1.0};
    Move(H(), 150, 100);
    Press(kLeft);
    Move(H(), 140, 100);
    ASSERT_TRUE(w.IsDragging());
    Move(H(), -20, 100);
    EXPECT_EQ(app->GetMessageHook(), &w) << "outside the window the handler drives the loop";
    EXPECT_EQ(w.GetScrollHwnd(), H());
    ASSERT_TRUE(WaitFor([&] { return w.scroll.x <= 420; }, 3000)) << w.scroll.x;
    EXPECT_EQ(w.scroll.y, 500) << "the vertical axis does not move inside its range";
    // Back inside: the scrolling stops at once.
    Move(H(), 100, 100);
    EXPECT_EQ(app->GetMessageHook(), nullptr);
    const int64_t stopped = w.scroll.x;
    WaitFor([] { return false; }, 60);
    EXPECT_EQ(w.scroll.x, stopped);
    EXPECT_EQ(w.lastMove.x, 100);
    Release(kLeft);
    EXPECT_EQ(w.log.back(), "up L phase 2");
}

TEST_F(MouseTest, AutoScrollStepsAccumulateFractionsAndGrowWithTheDistance) {
    GestureWnd& w = Open(HVMOUSE_AUTOSCROLL);
    RECT client;
    GetClientRect(H(), &client);
    // One step at a distance of d pixels to the left of the client area.
    auto stepAt = [&](int distance) {
        w.scroll = {500, 500, 0, 700, 0, 800, 1.0, 1.0};
        w.m_scroll.scroll = w.scroll;
        w.m_scroll.nMode = HVAUTOSCROLL_MODE_EDGE;
        w.m_scroll.pt = {client.left - distance, 50};
        w.m_scroll.dAccumX = w.m_scroll.dAccumY = 0;
        w.m_scroll.fStepped = 0;
        w.SetScrollHwnd(H());
        w.OnDragTimer(nullptr);
        return 500 - w.scroll.x;
    };
    EXPECT_EQ(stepAt(10), 3);   // 10 x 0.3
    EXPECT_EQ(stepAt(100), 30); // 100 x 0.3
    EXPECT_EQ(stepAt(1), 0) << "0.3 pixels wait for more";
    // Fractions add up: three steps of 0.4 move one pixel after the third.
    w.scroll = {500, 500, 0, 700, 0, 800, 1.0, 1.0};
    w.m_scroll.scroll = w.scroll;
    w.m_scroll.pt = {client.right, 50}; // one pixel past the right edge: 0.3 per step
    w.m_scroll.dAccumX = 0;
    int moved = 0;
    for (int i = 0; i < 4; ++i) {
        w.m_scroll.fStepped = 0;
        w.OnDragTimer(nullptr);
        moved = static_cast<int>(w.m_scroll.scroll.x - 500);
        if (i < 3) {
            EXPECT_EQ(moved, 0) << i;
        }
    }
    EXPECT_EQ(moved, 1) << "1.2 pixels after four steps";
    // The minimum interval holds back a step made too soon after the last.
    w.m_scroll.fStepped = 1;
    w.m_scroll.dwLastStep = timeGetTime();
    w.m_scroll.pt = {client.left - 100, 50};
    const int64_t before = w.m_scroll.scroll.x;
    w.OnDragTimer(nullptr);
    EXPECT_EQ(w.m_scroll.scroll.x, before);
    // The end of the range stops the scrolling.
    w.scroll = {0, 0, 0, 700, 0, 800, 1.0, 1.0};
    w.m_scroll.scroll = w.scroll;
    w.m_scroll.fStepped = 0;
    app->SetMessageHook(&w, reinterpret_cast<LONG_PTR>(H()));
    w.OnDragTimer(nullptr);
    EXPECT_EQ(app->GetMessageHook(), nullptr);
    // Speed by distance along the other axis (one axis only).
    w.m_autoScroll.dwAxes = HVAUTOSCROLL_HORZ | HVAUTOSCROLL_DISTANCE;
    w.m_ptDown = {0, 20};
    w.scroll = {500, 500, 0, 700, 0, 800, 1.0, 1.0};
    w.m_scroll.scroll = w.scroll;
    w.m_scroll.pt = {client.left - 10, 70};
    w.m_scroll.dAccumX = 0;
    w.m_scroll.fStepped = 0;
    w.OnDragTimer(nullptr);
    EXPECT_EQ(500 - w.m_scroll.scroll.x, 15) << "10 x 0.3 x (50 x 0.1)";
}

TEST_F(MouseTest, MiddleClickInTheOriginKeepsWheelAutoScrollRunningUntilTheNextClick) {
    GestureWnd& w = Open(HVMOUSE_WHEELAUTOSCROLL);
    w.scroll = {0, 100, 0, 0, 0, 800, 1.0, 1.0}; // only vertical scrolling
    Move(H(), 150, 60);
    Press(kMiddle);
    ASSERT_TRUE(w.IsWheelScrolling());
    EXPECT_EQ(GetCapture(), H());
    EXPECT_TRUE(w.m_wheel.hwndMark && IsWindowVisible(w.m_wheel.hwndMark)) << "the origin mark is shown";
    EXPECT_FALSE(w.m_wheel.fCanScrollH);
    EXPECT_TRUE(w.m_wheel.fCanScrollV);
    Release(kMiddle);
    EXPECT_TRUE(w.IsWheelScrolling()) << "released inside the origin: it stays on";
    // Below the origin the view scrolls down.
    Move(H(), 150, 160);
    ASSERT_TRUE(WaitFor([&] { return w.scroll.y >= 200; }, 3000)) << w.scroll.y;
    // Back in the origin area it pauses.
    Move(H(), 152, 61);
    const int64_t paused = w.scroll.y;
    WaitFor([] { return false; }, 50);
    EXPECT_EQ(w.scroll.y, paused);
    // The next click ends it.
    Press(kLeft);
    EXPECT_TRUE(w.IsIdle());
    EXPECT_EQ(w.m_wheel.hwndMark, nullptr);
    Release(kLeft);
    EXPECT_TRUE(std::find(w.log.begin(), w.log.end(), "down L") == w.log.end()) << "the click only ends it";

    // A window that cannot scroll starts no wheel auto-scroll: the middle button is a plain press.
    w.scroll = {0, 0, 0, 0, 0, 0, 1.0, 1.0};
    w.log.clear();
    Press(kMiddle);
    EXPECT_FALSE(w.IsWheelScrolling());
    Release(kMiddle);
    EXPECT_EQ(w.log, (Strings{"down M", "up M phase 1"}));

    // Released away from the origin, it ends with the release; any key ends it too.
    w.scroll = {0, 100, 0, 0, 0, 800, 1.0, 1.0};
    Press(kMiddle);
    Move(H(), 150, 150);
    Release(kMiddle);
    EXPECT_TRUE(w.IsIdle());
    Press(kMiddle);
    ASSERT_TRUE(w.IsWheelScrolling());
    SendMessageW(H(), WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(w.IsIdle());
    Release(kMiddle);
}

TEST_F(MouseTest, HitTestsDecideTheCursorAndANonClientDragKeepsTheMouse) {
    struct CursorWnd : GestureWnd {
        using GestureWnd::GestureWnd;
        int HitTest(HWND, POINT pt) override { return pt.x < 150 ? 1 : 2; }
        HCURSOR GetCursor(HWND, int hit) override {
            return LoadCursorW(nullptr, hit == 1 ? IDC_SIZEWE : IDC_HAND);
        }
    };
    Adopt(std::make_unique<CursorWnd>(HVMOUSE_CAPTURE));
    Move(H(), 50, 50);
    EXPECT_EQ(wnd->m_nHitCode, 1);
    EXPECT_EQ(::GetCursor(), LoadCursorW(nullptr, IDC_SIZEWE));
    Move(H(), 250, 50);
    EXPECT_EQ(wnd->m_nHitCode, 2);
    EXPECT_EQ(::GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    // While a drag runs the hit test over the frame still answers the client.
    Press(kLeft);
    Move(H(), 240, 50);
    POINT outside = {-5, 50};
    ClientToScreen(H(), &outside);
    EXPECT_EQ(SendMessageW(H(), WM_NCHITTEST, 0, MAKELPARAM(outside.x, outside.y)), HTCLIENT);
    Release(kLeft);
    EXPECT_EQ(SendMessageW(H(), WM_NCHITTEST, 0, MAKELPARAM(outside.x, outside.y)), HTNOWHERE);
}

TEST(MouseGestureTable, PressMessagesAndKindsGiveTheStatesOfTheTable) {
    struct Case {
        UINT message;
        int kind;
        WORD x;
        uint32_t state;
    } cases[] = {
        {WM_LBUTTONDOWN, 2, 0, 0x01000001},    {WM_MBUTTONDOWN, 3, 0, 0x02000002},
        {WM_RBUTTONDOWN, 4, 0, 0x04000003},    {WM_XBUTTONDOWN, 2, 1, 0x10000001},
        {WM_XBUTTONDOWN, 3, 2, 0x20000002},    {WM_XBUTTONDOWN, 2, 3, 0},
        {WM_NCLBUTTONDOWN, 2, 0, 0x01000101},  {WM_NCRBUTTONDOWN, 3, 0, 0x04000102},
        {WM_NCMBUTTONDOWN, 4, 0, 0x02000103},  {WM_NCXBUTTONDOWN, 2, 2, 0x20000101},
        {WM_LBUTTONDBLCLK, 5, 0, 0x01000004},  {WM_NCRBUTTONDBLCLK, 5, 0, 0x04000104},
        {WM_LBUTTONDBLCLK, 2, 0, 0},           {WM_LBUTTONDOWN, 5, 0, 0},
        {WM_LBUTTONDOWN, 1, 0, 0},             {WM_LBUTTONDOWN, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHvMouseHandler::LookupState(c.message, c.kind, c.x), c.state) << std::hex << c.message << " "
                                                                                 << c.kind;
    EXPECT_EQ(CHvMouseHandler::ReleaseButton(WM_NCMBUTTONUP, 0), 0x02000000u);
    EXPECT_EQ(CHvMouseHandler::ReleaseButton(WM_XBUTTONUP, 2), 0x20000000u);
    EXPECT_EQ(CHvMouseHandler::ReleaseButton(WM_MOUSEMOVE, 0), 0u);
}

TEST(MouseHandlerDefaults, ConstructionSetsTheDocumentedStartingValues) {
    CHvMouseHandler h(HVMOUSE_CONTEXTMENU | HVMOUSE_NOCURSORREFRESH);
    EXPECT_EQ(h.m_fRefreshCursor, 0);
    EXPECT_EQ(h.GetContextPending(), 1);
    EXPECT_EQ(h.GetAutoScroll(), 1);
    EXPECT_EQ(h.m_dwHoverTime, HOVER_DEFAULT);
    EXPECT_EQ(h.m_autoScroll.dwAxes, 3u);
    EXPECT_EQ(h.m_autoScroll.nMinInterval, 10);
    EXPECT_FLOAT_EQ(h.m_autoScroll.flSpeed, 0.3f);
    EXPECT_FLOAT_EQ(h.m_autoScroll.flDistanceFactor, 0.1f);
    EXPECT_EQ(h.m_autoScroll.rcMargin.left, -0x20000000);
    EXPECT_EQ(h.m_autoScroll.rcMargin.bottom, 0x1FFFFFFF);
    EXPECT_EQ(h.m_scroll.nMode, HVAUTOSCROLL_MODE_EDGE);
    EXPECT_EQ(h.m_ptTip.x, -1);
    CHvMouseHandler plain(0);
    EXPECT_EQ(plain.m_fRefreshCursor, 1);
    EXPECT_EQ(plain.GetContextPending(), 0);
}

} // namespace mousehandler_test

namespace mousehandler_test {

// A window whose left half (hit code 1) and right half (hit code 2) each have a tip bound to the hit code.
class TipWnd : public GestureWnd {
public:
    TipWnd() : GestureWnd(HVMOUSE_TOOLTIPS | HVMOUSE_TRACKLEAVE) { m_dwHoverTime = 50; }
    std::wstring text = L"Left half";
    int leaves = 0;
    int HitTest(HWND, POINT pt) override { return pt.x < 150 ? 1 : 2; }
    int GetToolTip(HWND hwnd, POINT pt, HVMOUSETOOLTIP* tip) override {
        tip->nBinding = HVTIP_BIND_HITCODE;
        tip->nHitCode = HitTest(hwnd, pt);
        GetClientRect(hwnd, &tip->rc);
        lstrcpynW(tip->szText, tip->nHitCode == 1 ? text.c_str() : L"Right half", 2048);
        return 1;
    }
    void OnMouseLeave(HWND) override { ++leaves; }
};

std::wstring TipText(HWND tip, HWND owner) {
    wchar_t text[256] = {};
    TOOLINFOW info = {};
    info.cbSize = sizeof info;
    info.uId = 1;
    info.hwnd = owner;
    info.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&info));
    return text;
}

TEST_F(MouseTest, HoverTipsFollowTheHitCodeAndAClickHidesThemUntilTheMouseMoves) {
    auto made = std::make_unique<TipWnd>();
    TipWnd* w = made.get();
    wnd = std::move(made);
    ASSERT_EQ(wnd->Create(0, kClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, host, nullptr),
              S_OK);
    ASSERT_TRUE(w->GetTipWindow()) << "the tooltip is made with the window";
    Move(H(), 40, 40);
    Move(H(), 42, 41);
    ASSERT_TRUE(WaitFor([&] { return w->IsTipShown(); }, 3000)) << "resting shows the tip";
    EXPECT_EQ(TipText(w->GetTipWindow(), H()), L"Left half");
    // Another hit code inside the same rectangle: the tip goes.
    Move(H(), 200, 41);
    EXPECT_FALSE(w->IsTipShown());
    ASSERT_TRUE(WaitFor([&] { return w->IsTipShown(); }, 3000));
    EXPECT_EQ(TipText(w->GetTipWindow(), H()), L"Right half");
    // A changed text shows within the tooltip's 200 ms refresh.
    Move(H(), 40, 40);
    ASSERT_TRUE(WaitFor([&] { return w->IsTipShown(); }, 3000));
    w->text = L"Left half, changed";
    EXPECT_TRUE(WaitFor([&] { return TipText(w->GetTipWindow(), H()) == L"Left half, changed"; }, 2000));
    // A click hides it and keeping still does not bring it back; moving does.
    Press(kLeft);
    Release(kLeft);
    EXPECT_FALSE(w->IsTipShown());
    WaitFor([] { return false; }, 300);
    EXPECT_FALSE(w->IsTipShown()) << "still at the point of the click";
    Move(H(), 45, 45);
    EXPECT_TRUE(WaitFor([&] { return w->IsTipShown(); }, 3000)) << "moving brings it back";
    // Leaving the window hides the tip and tells the handler.
    Move(other, 50, 50);
    EXPECT_TRUE(WaitFor([&] { return w->leaves > 0; }, 3000));
    EXPECT_FALSE(w->IsTipShown());
}

TEST_F(MouseTest, ATipNearTheScreenEdgeStaysOnTheMonitor) {
    auto made = std::make_unique<TipWnd>();
    TipWnd* w = made.get();
    w->text = L"A long tip text that would run past the right edge of the screen";
    wnd = std::move(made);
    ASSERT_EQ(wnd->Create(0, kClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, host, nullptr),
              S_OK);
    // The host stands near the bottom right: move it so that the window's corner is at the screen's edge.
    RECT host0;
    GetWindowRect(host, &host0);
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(host, nullptr, sw - 160, sh - 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Move(H(), 100, 40);
    Move(H(), 101, 41);
    const bool shown = WaitFor([&] { return w->IsTipShown() && IsWindowVisible(w->GetTipWindow()); }, 3000);
    RECT tip = {};
    GetWindowRect(w->GetTipWindow(), &tip);
    POINT cursor;
    GetCursorPos(&cursor);
    SetWindowPos(host, nullptr, host0.left, host0.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(shown);
    EXPECT_LE(tip.right, sw) << "moved left to end at the monitor's edge";
    EXPECT_LE(tip.bottom, cursor.y) << "shown above the cursor near the bottom edge";
}

} // namespace mousehandler_test
