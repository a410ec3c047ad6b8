#include "rizu/divazaz/hvanimator.h"
#include "rizu/divazaz/hvfilelock.h"
#include "rizu/divazaz/hvtaskbar.h"
#include "rizu/divazaz/hvuisignal.h"
#include "testapp.h"

#include "rizu/hvprogress.h"

#include "hvcore/hvresult.h"

#include <gtest/gtest.h>
#include <shobjidl.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace managers_test {

using divtest::AppPtr;
using divtest::StartApp;

void PumpUntil(DWORD milliseconds, const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    while (!done() && GetTickCount() - start < milliseconds) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

class Signal : public CHvUISignal {
public:
    void OnSignal(LPARAM value) override {
        values.push_back(value);
        threads.push_back(GetCurrentThreadId());
    }
    void OnSignalTimer() override { ++timers; }
    std::vector<LPARAM> values;
    std::vector<DWORD> threads;
    int timers = 0;
};

// A progress object whose cancel state the test sets.
class CancelProgress : public IHvProgress {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Begin(const wchar_t*, uint64_t) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetText(const wchar_t*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetRange(uint64_t) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetPos(uint64_t) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsCancelled() override { return cancelled ? HV_E_CANCELLED : S_OK; }
    HRESULT STDMETHODCALLTYPE End() override { return S_OK; }
    std::atomic<bool> cancelled{false};
};

// An animated object whose answers and side effects the test chooses.
class Animated : public CHvUIAnimated {
public:
    int OnAnimate(int64_t elapsed) override {
        ++calls;
        lastElapsed = elapsed;
        if (during) during(this);
        return answer;
    }
    int answer = 1;
    int calls = 0;
    int64_t lastElapsed = -1;
    std::function<void(Animated*)> during;
};

// A taskbar list that notes the progress calls.
class FakeTaskbarList : public ITaskbarList3 {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE HrInit() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetProgressValue(HWND, ULONGLONG done, ULONGLONG total) override {
        calls.push_back("value " + std::to_string(done) + "/" + std::to_string(total));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetProgressState(HWND, TBPFLAG state) override {
        calls.push_back("state " + std::to_string(static_cast<int>(state)));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return S_OK; }
    std::vector<std::string> calls;
};

// A taskbar manager whose list the test provides and that takes clicks of button 42.
class RecordingTaskbar : public CHvTaskbarManager {
public:
    void UseList(ITaskbarList3* list) { m_pList = list; }
    int OnThumbButtonCommand(int code, int command) override {
        clicks.push_back(command);
        return code == THBN_CLICKED && command == 42 ? 1 : 0;
    }
    std::vector<int> clicks;
};

} // namespace managers_test

namespace managers_test {

TEST(UISignals, IdsSignalsAndTimersReachTheRightObjectOnTheUIThread) {
    AppPtr app = StartApp(HVEXEC_F_DEFAULT | HVEXEC_F_UISIGNALS);
    ASSERT_TRUE(app);
    CHvUISignalManager* manager = app->GetSignalManager();
    ASSERT_TRUE(manager && manager->GetWindow());
    Signal a, b, c;
    ASSERT_EQ(manager->Register(&a), S_OK);
    ASSERT_EQ(manager->Register(&b), S_OK);
    EXPECT_EQ(a.m_nId, 1u);
    EXPECT_EQ(b.m_nId, 2u);
    EXPECT_EQ(manager->Register(&a), E_INVALIDARG) << "registered twice";
    manager->Unregister(&a);
    EXPECT_EQ(a.m_nId, 0u);
    ASSERT_EQ(manager->Register(&c), S_OK);
    EXPECT_EQ(c.m_nId, 3u) << "ids are not reused";

    // A worker posts; the UI thread calls.
    std::thread worker([&] {
        manager->Post(b.m_nId, 11);
        manager->Post(c.m_nId, 22);
        manager->Post(b.m_nId, 33);
    });
    worker.join();
    const uint32_t gone = c.m_nId;
    manager->Unregister(&c); // before the UI thread got to its signal
    PumpUntil(2000, [&] { return b.values.size() == 2; });
    EXPECT_EQ(b.values, (std::vector<LPARAM>{11, 33}));
    EXPECT_TRUE(c.values.empty()) << "an object unregistered in between is not called";
    for (DWORD t : b.threads) EXPECT_EQ(t, GetCurrentThreadId());
    EXPECT_EQ(manager->Post(gone, 1), S_OK);

    ASSERT_EQ(manager->SetTimer(b.m_nId, 1), S_OK);
    PumpUntil(2000, [&] { return b.timers > 0; });
    manager->KillTimer(b.m_nId);
    EXPECT_GT(b.timers, 0);
    EXPECT_EQ(b.values.size(), 2u) << "a timer is not a signal";
    manager->Unregister(&b);
    manager->CloseWindow();
    EXPECT_EQ(manager->Post(1, 1), HV_S_NOTHINGDONE) << "no window any more";
}

TEST(FileLocks, SharedExclusiveAndCaseSensitiveNames) {
    CHvFileLockManager locks;
    ASSERT_EQ(locks.Init(), S_OK);
    EXPECT_EQ(locks.Acquire(L"C:\\a.veg", false, 0, nullptr), S_OK);
    EXPECT_EQ(locks.Acquire(L"C:\\a.veg", false, 0, nullptr), S_OK) << "two readers";
    EXPECT_EQ(locks.Acquire(L"C:\\a.veg", true, 0, nullptr), HV_E_TIMEOUT) << "time-out 0 does not wait";
    EXPECT_EQ(locks.Acquire(L"C:\\A.veg", true, 0, nullptr), S_OK) << "case makes another name";
    EXPECT_TRUE(locks.IsLockedExclusively(L"C:\\A.veg"));
    EXPECT_FALSE(locks.IsLockedExclusively(L"C:\\a.veg"));

    // A writer waits until both readers are gone.
    std::atomic<bool> written{false};
    std::thread writer([&] {
        EXPECT_EQ(locks.Acquire(L"C:\\a.veg", true, 10000, nullptr), S_OK);
        written = true;
        locks.Release(L"C:\\a.veg", true);
    });
    Sleep(30);
    EXPECT_FALSE(written);
    locks.Release(L"C:\\a.veg", false);
    Sleep(30);
    EXPECT_FALSE(written) << "one reader is still there";
    locks.Release(L"C:\\a.veg", false);
    writer.join();
    EXPECT_TRUE(written);
    locks.Release(L"C:\\A.veg", true);
    locks.RemoveIfUnused(L"C:\\a.veg");
    locks.RemoveIfUnused(L"C:\\A.veg");
    EXPECT_EQ(locks.GetUsedEntries(), 0);
}

TEST(FileLocks, CopyPairsAndCancelling) {
    CHvFileLockManager locks;
    ASSERT_EQ(locks.Init(), S_OK);
    // Someone reads the source: a copy may still start.
    ASSERT_EQ(locks.Acquire(L"src", false, 0, nullptr), S_OK);
    ASSERT_EQ(locks.AcquirePair(L"src", L"dst", false, 0, nullptr), S_OK);
    locks.Release(L"src", false);
    locks.Release(L"src", false);
    locks.Release(L"dst", true);
    // Someone holds the destination: the copy waits, the source is not taken meanwhile.
    ASSERT_EQ(locks.Acquire(L"dst", false, 0, nullptr), S_OK);
    EXPECT_EQ(locks.AcquirePair(L"src", L"dst", false, 0, nullptr), HV_E_TIMEOUT);
    EXPECT_EQ(locks.Acquire(L"src", true, 0, nullptr), S_OK) << "a failed pair holds nothing";
    locks.Release(L"src", true);
    // A move takes the source exclusively.
    locks.Release(L"dst", false);
    ASSERT_EQ(locks.AcquirePair(L"src", L"dst", true, 0, nullptr), S_OK);
    EXPECT_EQ(locks.Acquire(L"src", false, 0, nullptr), HV_E_TIMEOUT);
    locks.Release(L"src", true);
    locks.Release(L"dst", true);

    // A cancel ends the wait soon after it is made.
    ASSERT_EQ(locks.Acquire(L"busy", true, 0, nullptr), S_OK);
    CancelProgress progress;
    DWORD cancelledAt = 0;
    std::thread canceller([&] {
        Sleep(50);
        cancelledAt = GetTickCount();
        progress.cancelled = true;
    });
    EXPECT_EQ(locks.Acquire(L"busy", false, INFINITE, &progress), HV_E_CANCELLED);
    const DWORD ended = GetTickCount();
    canceller.join();
    EXPECT_LT(ended - cancelledAt, 200u);
    locks.Release(L"busy", true);
}

TEST(FileLocks, ManyNamesKeepTheTableLessThanHalfFull) {
    CHvFileLockManager locks;
    ASSERT_EQ(locks.Init(), S_OK);
    for (int i = 0; i < 300; ++i) {
        const std::wstring name = L"file" + std::to_wstring(i);
        ASSERT_EQ(locks.Acquire(name.c_str(), true, 0, nullptr), S_OK) << i;
        locks.Release(name.c_str(), true);
        locks.RemoveIfUnused(name.c_str());
        EXPECT_LT(locks.GetUsedEntries() + locks.GetDeletedEntries(), locks.GetTableSize() / 2 + 1);
    }
    EXPECT_EQ(locks.Acquire(L"file7", false, 0, nullptr), S_OK) << "lookups still end";
    locks.Release(L"file7", false);
}

TEST(FileLocks, HeldLocksNeedTheApplicationsManager) {
    {
        CHvFileLock lock;
        EXPECT_EQ(lock.Acquire(L"x", true, 0, nullptr), HV_E_NOTINITIALIZED);
        EXPECT_FALSE(lock.IsHeld());
    }
    AppPtr app = StartApp(HVEXEC_F_DEFAULT | HVEXEC_F_FILELOCKS);
    ASSERT_TRUE(app);
    CHvFileLockManager* manager = app->GetFileLockManager();
    ASSERT_TRUE(manager);
    {
        CHvFileLock lock;
        ASSERT_EQ(lock.Acquire(L"x", true, 0, nullptr), S_OK);
        EXPECT_TRUE(lock.IsHeld());
        EXPECT_TRUE(manager->IsLockedExclusively(L"x"));
        CHvFilePairLock pair;
        EXPECT_EQ(pair.AcquireForCopy(L"x", L"y", 0, nullptr), HV_E_TIMEOUT);
        EXPECT_FALSE(pair.IsHeld());
    }
    EXPECT_FALSE(manager->IsLockedExclusively(L"x")) << "released when the lock object goes";
    CHvFilePairLock move;
    ASSERT_EQ(move.AcquireForMove(L"x", L"y", 0, nullptr), S_OK);
    EXPECT_TRUE(manager->IsLockedExclusively(L"x"));
    EXPECT_TRUE(manager->IsLockedExclusively(L"y"));
    move.Release();
    EXPECT_FALSE(manager->IsLockedExclusively(L"y"));
}

TEST(Animator, RegistrationRulesAndDisabledClocks) {
    Animated loose;
    EXPECT_EQ(loose.Start(nullptr), HV_E_NOTINITIALIZED) << "no animator";
    AppPtr app = StartApp(HVEXEC_F_DEFAULT | HVEXEC_F_UIANIMATOR);
    ASSERT_TRUE(app);
    CHvUIAnimatorManager* animator = app->GetAnimator();
    ASSERT_EQ(animator, CHvUIAnimatorManager::Get());
    Animated a, never;
    const HvAnimRates fast = {1000.0, 1000.0}, off = {0.0, -1.0};
    ASSERT_EQ(animator->Add(&a, &fast), S_OK);
    EXPECT_EQ(animator->Add(&a, &fast), E_INVALIDARG);
    ASSERT_EQ(animator->Add(&never, &off), S_OK);
    Sleep(5);
    HvAnim_TickNow(animator);
    EXPECT_GE(a.calls, 1);
    EXPECT_GT(a.lastElapsed, 0) << "100 ns units since the start";
    EXPECT_EQ(never.calls, 0) << "both clocks off: never called";

    a.answer = 0;
    Sleep(5);
    HvAnim_TickNow(animator);
    EXPECT_FALSE(animator->IsRegistered(&a)) << "answer 0 ends it";
    EXPECT_EQ(a.m_fRunning, 0);
    EXPECT_EQ(animator->Remove(&a), E_INVALIDARG);
    EXPECT_EQ(animator->Remove(&never), S_OK);
}

TEST(Animator, ChangesInsideACallbackWaitForTheEndOfTheStep) {
    AppPtr app = StartApp(HVEXEC_F_DEFAULT | HVEXEC_F_UIANIMATOR);
    ASSERT_TRUE(app);
    CHvUIAnimatorManager* animator = app->GetAnimator();
    const HvAnimRates fast = {1000.0, 1000.0};
    Animated self, added;
    bool pendingDuringStep = false;
    bool once = false;
    self.during = [&](Animated* me) {
        if (once) return;
        once = true;
        EXPECT_EQ(animator->Remove(me), S_OK);
        EXPECT_EQ(animator->Add(me, &fast), S_OK);
        EXPECT_EQ(animator->Add(&added, &fast), S_OK);
        pendingDuringStep = animator->IsPending(&added) && !animator->IsRegistered(&added);
        EXPECT_EQ(animator->Add(&added, &fast), E_INVALIDARG) << "already waiting";
    };
    ASSERT_EQ(animator->Add(&self, &fast), S_OK);
    const int64_t before = self.Elapsed();
    Sleep(5);
    HvAnim_TickNow(animator);
    EXPECT_TRUE(pendingDuringStep);
    EXPECT_TRUE(animator->IsRegistered(&self)) << "removed and added again: the entry stays";
    EXPECT_GE(self.Elapsed(), before);
    EXPECT_TRUE(animator->IsRegistered(&added)) << "added after the step";
    EXPECT_FALSE(animator->IsPending(&added));
    EXPECT_EQ(animator->GetCount(), 2);
    HvAnim_ClearAll(animator);
    EXPECT_EQ(animator->GetCount(), 0);
}

TEST(TaskbarManager, ProgressAndButtonClicksWithATaskbar) {
    FakeTaskbarList list;
    RecordingTaskbar taskbar;
    EXPECT_EQ(taskbar.SetProgress(nullptr, 1, 2), HV_S_NOTHINGDONE) << "before Init nothing is shown";
    ASSERT_EQ(taskbar.Init(), S_OK);
    if (!taskbar.IsEnabled()) GTEST_SKIP() << "no taskbar buttons on this system";
    EXPECT_NE(CHvTaskbarManager::GetButtonCreatedMessage(), 0u);
    taskbar.UseList(&list);
    const HWND window = reinterpret_cast<HWND>(0x1234);
    EXPECT_EQ(taskbar.SetProgress(window, 5, 10), S_OK);
    EXPECT_EQ(taskbar.SetProgress(window, 10, 10), S_OK);
    EXPECT_EQ(taskbar.SetIndeterminate(window), S_OK);
    EXPECT_EQ(list.calls, (std::vector<std::string>{"value 5/10", "state 0", "state 1"}))
        << "done equal to total removes the progress";

    LRESULT result = 7;
    EXPECT_EQ(taskbar.HandleMessage(window, WM_COMMAND, MAKEWPARAM(42, THBN_CLICKED), 0, &result), 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(taskbar.HandleMessage(window, WM_COMMAND, MAKEWPARAM(43, THBN_CLICKED), 0, &result), 0);
    EXPECT_EQ(taskbar.clicks, (std::vector<int>{42, 43}));
    EXPECT_EQ(taskbar.HandleMessage(window, WM_PAINT, 0, 0, &result), 0);
    taskbar.UseList(nullptr);
    taskbar.Term();
}

} // namespace managers_test
