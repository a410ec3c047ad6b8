#include "rizu/divazaz/hvdraghandler.h"
#include "rizu/divazaz/hvidle.h"
#include "rizu/divazaz/hvwnd.h"
#include "testapp.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace divtest;

namespace {

// An idle handler that records its calls and answers what the test sets.
class Handler : public IHvIdleHandler {
public:
    std::vector<uint64_t> calls;
    int answer = 0;
    std::function<void(uint64_t)> onCall;
    int OnIdle(uint32_t, uint64_t user) override {
        calls.push_back(user);
        if (onCall) onCall(user);
        return answer;
    }
};

tHVIDLEOPTIONS Options(int level, int period = 0, uint32_t flags = 0) {
    return {flags, level, period};
}

} // namespace

TEST(IdleManager, RegistrationKeysAreUniqueAndSorted) {
    CHvIdleManager idle;
    Handler a, b;
    EXPECT_EQ(idle.Add(&a, nullptr, 1), E_UNEXPECTED) << "before Init";
    ASSERT_EQ(idle.Init(), S_OK);
    tHVIDLEOPTIONS o;
    HvIdleOptions_Init(&o);
    EXPECT_EQ(o.dwFlags, 0u);
    EXPECT_EQ(o.nLevel, 0);
    EXPECT_EQ(o.nPeriod, 1000);
    auto level2 = Options(2);
    EXPECT_EQ(idle.Add(&a, &o, 5), S_OK);
    EXPECT_EQ(idle.Add(&a, &o, 5), E_INVALIDARG);
    EXPECT_EQ(idle.Add(&a, &level2, 6), S_OK);
    EXPECT_EQ(idle.Add(&b, &o, 5), S_OK);
    EXPECT_EQ(idle.GetHighestLevel(), 2);
    EXPECT_TRUE(idle.IsRegistered(&a, 6));
    EXPECT_FALSE(idle.IsRegistered(&b, 6));
    EXPECT_EQ(idle.Remove(&a, 6), S_OK);
    EXPECT_EQ(idle.GetHighestLevel(), 0) << "recomputed";
    EXPECT_EQ(idle.Remove(&a, 6), E_INVALIDARG);
    idle.RemoveHandler(&a);
    EXPECT_FALSE(idle.IsRegistered(&a, 5));
    EXPECT_TRUE(idle.IsRegistered(&b, 5));
    idle.Clear();
    EXPECT_EQ(idle.GetCount(), 0);
}

TEST(IdleManager, RunCallsDueEntriesOfTheLevelAndRemovesThoseAnsweringOne) {
    CHvIdleManager idle;
    ASSERT_EQ(idle.Init(), S_OK);
    Handler quits, stays, other;
    quits.answer = 1;
    auto o = Options(0, 0);
    auto level1 = Options(1, 0);
    ASSERT_EQ(idle.Add(&quits, &o, 1), S_OK);
    ASSERT_EQ(idle.Add(&stays, &o, 2), S_OK);
    ASSERT_EQ(idle.Add(&other, &level1, 3), S_OK);
    EXPECT_TRUE(idle.Run(0, 0));
    EXPECT_EQ(quits.calls.size(), 1u);
    EXPECT_EQ(stays.calls.size(), 1u) << "the entry after a removed one still runs in the same pass";
    EXPECT_EQ(other.calls.size(), 0u) << "another level";
    EXPECT_FALSE(idle.IsRegistered(&quits, 1));
    EXPECT_TRUE(idle.Run(0, 0));
    EXPECT_EQ(quits.calls.size(), 1u) << "removed: never again";
    EXPECT_EQ(stays.calls.size(), 2u) << "period 0 runs on every pass";
    EXPECT_FALSE(idle.Run(2, 0)) << "above the highest level";
    EXPECT_TRUE(idle.Run(1, 0));
    EXPECT_EQ(other.calls.size(), 1u);
}

TEST(IdleManager, PeriodsFlagsAndRegistrationsFromInsideHandlers) {
    CHvIdleManager idle;
    ASSERT_EQ(idle.Init(), S_OK);
    Handler slow, modal, adder, late;
    auto slowOptions = Options(0, 60000);
    auto modalOptions = Options(0, 0, HVIDLE_F_MODAL);
    auto o = Options(0, 0);
    ASSERT_EQ(idle.Add(&slow, &slowOptions, 1), S_OK);
    ASSERT_EQ(idle.Add(&modal, &modalOptions, 2), S_OK);
    adder.onCall = [&](uint64_t) {
        EXPECT_EQ(idle.Add(&late, &o, 9), S_OK) << "pending until the run ends";
        EXPECT_EQ(idle.Add(&late, &o, 9), E_INVALIDARG) << "already pending";
        EXPECT_EQ(idle.Add(&adder, &o, 3), E_INVALIDARG) << "already registered";
        adder.onCall = nullptr;
    };
    ASSERT_EQ(idle.Add(&adder, &o, 3), S_OK);
    EXPECT_TRUE(idle.Run(0, HVIDLE_F_MODAL));
    EXPECT_EQ(modal.calls.size(), 1u);
    EXPECT_EQ(slow.calls.size(), 0u) << "a modal loop runs only entries that allow it";
    EXPECT_EQ(adder.calls.size(), 0u);
    EXPECT_TRUE(idle.Run(0, 0));
    EXPECT_EQ(slow.calls.size(), 1u);
    EXPECT_EQ(adder.calls.size(), 1u);
    EXPECT_EQ(late.calls.size(), 0u) << "registered after the run";
    EXPECT_TRUE(idle.IsRegistered(&late, 9));
    EXPECT_TRUE(idle.Run(0, 0));
    EXPECT_EQ(slow.calls.size(), 1u) << "not due again before its period";
    EXPECT_EQ(late.calls.size(), 1u);
    EXPECT_TRUE(idle.Run(0, HVIDLE_F_ANIMATING)) << "entries of the level exist even when none may run";
}

namespace {

constexpr UINT kTick = WM_APP + 3;
const wchar_t kLoopClass[] = L"LoopTest.Window";

class LoopWnd : public CHvWnd {
public:
    std::vector<UINT> seen;
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_APP || message == WM_MOUSEWHEEL || message == WM_CANCELMODE)
            seen.push_back(message);
        return CHvWnd::WindowProc(hwnd, message, wParam, lParam);
    }
    int Count(UINT m) const {
        int n = 0;
        for (UINT s : seen) n += s == m;
        return n;
    }
};

class LoopTest : public testing::Test {
protected:
    void SetUp() override {
        app = StartApp(HVEXEC_F_DEFAULT | HVEXEC_F_IDLEMANAGER);
        ASSERT_TRUE(app);
        WNDCLASSW wc = {};
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kLoopClass;
        ASSERT_EQ(CHvWnd::RegisterClass(&wc), S_OK);
        ASSERT_EQ(wnd.Create(0, kLoopClass, L"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr, nullptr),
                  S_OK);
    }
    void TearDown() override {
        wnd.Close();
        CHvWnd::UnregisterClass(kLoopClass);
        app.reset();
    }
    AppPtr app;
    LoopWnd wnd;
};

struct FilterLog {
    std::vector<int> codes;
    std::function<BOOL(MSG*, int)> answer;
};

BOOL LogFilter(MSG* msg, int code, void* user) {
    auto* log = static_cast<FilterLog*>(user);
    log->codes.push_back(code);
    return log->answer ? log->answer(msg, code) : TRUE;
}

} // namespace

TEST_F(LoopTest, AFilterAnsweringZeroBeforeDispatchEndsTheLoopWithoutDispatching) {
    PostMessageW(wnd.m_hWnd, kTick, 0, 0);
    FilterLog log;
    log.answer = [](MSG* msg, int code) { return !(code == HVLOOP_DISPATCH && msg->message == kTick); };
    EXPECT_EQ(app->RunMessageLoop(1, LogFilter, &log, 0), 0);
    EXPECT_EQ(wnd.Count(kTick), 0);
    ASSERT_GE(log.codes.size(), 3u);
    // A message was seen waiting, then taken, then offered for dispatch.
    auto at = [&](int code) {
        for (size_t i = 0; i < log.codes.size(); ++i)
            if (log.codes[i] == code) return static_cast<int>(i);
        return -1;
    };
    EXPECT_LT(at(HVLOOP_WAITING), at(HVLOOP_TAKEN));
    EXPECT_LT(at(HVLOOP_TAKEN), at(HVLOOP_DISPATCH));
}

TEST_F(LoopTest, DroppedMessagesAreNotDispatchedAndQuitEndsTheLoop) {
    PostMessageW(wnd.m_hWnd, kTick, 1, 0);
    PostMessageW(wnd.m_hWnd, kTick, 2, 0);
    PostQuitMessage(0);
    FilterLog log;
    log.answer = [](MSG* msg, int code) { return !(code == HVLOOP_TAKEN && msg->wParam == 1); };
    EXPECT_EQ(app->RunMessageLoop(1, LogFilter, &log, 0), 0);
    EXPECT_EQ(wnd.Count(kTick), 1) << "the first was dropped, the second dispatched";
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit message is consumed";
}

TEST_F(LoopTest, IdlePassesRunTheIdleManagerLevelByLevelAndTheIdleFilterCanEndTheLoop) {
    Handler level0, level1;
    auto o0 = Options(0), o1 = Options(1);
    ASSERT_EQ(app->GetIdleManager()->Add(&level0, &o0, 1), S_OK);
    ASSERT_EQ(app->GetIdleManager()->Add(&level1, &o1, 2), S_OK);
    FilterLog log;
    int idles = 0;
    log.answer = [&](MSG*, int code) { return !(code == HVLOOP_IDLE && ++idles == 3); };
    EXPECT_EQ(app->RunMessageLoop(1, LogFilter, &log, 0), 0);
    EXPECT_EQ(level0.calls.size(), 1u);
    EXPECT_EQ(level1.calls.size(), 1u) << "the pass moved on to level 1";
    // In a modal loop, only entries that allow it run.
    idles = 0;
    EXPECT_EQ(app->RunMessageLoop(0, LogFilter, &log, 0), 0);
    EXPECT_EQ(level0.calls.size(), 1u);
    // Pass by pass: levels 0 and 1 have entries, level 2 none.
    int pass = 0;
    EXPECT_EQ(app->IdlePass(&pass, 0), 1);
    EXPECT_EQ(pass, 1);
    EXPECT_EQ(app->IdlePass(&pass, 0), 1);
    EXPECT_EQ(pass, 2);
    EXPECT_EQ(app->IdlePass(&pass, 0), 0);
    EXPECT_EQ(pass, 2);
    EXPECT_EQ(app->RunIdle(0, 0, 0), 1);
}

namespace {

class Hook : public CHvDragHandler {
public:
    int idleCalls = 0;
    int messageCalls = 0;
    int OnDragTimer(MSG* msg) override {
        if (!msg) {
            if (++idleCalls == 3) PostQuitMessage(0);
            return 1;
        }
        ++messageCalls;
        return 0;
    }
};

} // namespace

TEST_F(LoopTest, TheMessageHookSeesIdleTurnsAndMessagesAtMostEvery100Milliseconds) {
    Hook hook;
    app->SetMessageHook(&hook, 77);
    EXPECT_EQ(app->GetMessageHook(), &hook);
    EXPECT_EQ(hook.m_hookValue, 77);
    for (int i = 0; i < 20; ++i) PostMessageW(wnd.m_hWnd, kTick, i, 0);
    EXPECT_EQ(app->RunMessageLoop(1, nullptr, nullptr, 0), 0);
    EXPECT_EQ(wnd.Count(kTick), 20) << "a hook that declines leaves the messages to the loop";
    EXPECT_LE(hook.messageCalls, 1) << "twenty quick messages consult the hook once at most";
    EXPECT_EQ(hook.idleCalls, 3);
    app->ClearMessageHook();
    EXPECT_EQ(app->GetMessageHook(), nullptr);
}

TEST_F(LoopTest, WheelMessagesGoToTheWindowUnderThePointerAndEscapeCancelsACapture) {
    LoopWnd other;
    ASSERT_EQ(other.Create(0, kLoopClass, L"", WS_POPUP | WS_VISIBLE, 400, 100, 100, 100, nullptr, nullptr),
              S_OK);
    UpdateWindow(other.m_hWnd);
    auto wheelAt = [&](int x, int y) {
        PostMessageW(wnd.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(x, y));
    };
    wheelAt(150, 150); // over the window itself
    wheelAt(450, 150); // over the other window of this thread
    wheelAt(5, 1000);  // over no window of this process
    SetCapture(wnd.m_hWnd);
    PostMessageW(wnd.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    PostQuitMessage(0);
    app->RunMessageLoop(1, nullptr, nullptr, 0);
    EXPECT_EQ(wnd.Count(WM_MOUSEWHEEL), 1);
    EXPECT_EQ(other.Count(WM_MOUSEWHEEL), 1) << "readdressed to the window under the pointer";
    EXPECT_EQ(wnd.Count(WM_CANCELMODE), 1) << "Escape cancels the capture";
    ReleaseCapture();
    other.Close();
}
