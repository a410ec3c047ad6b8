#include "hvcore/hvresult.h"
#include "rizu/hvcritsec.h"
#include "rizu/hvexceptionreport.h"
#include "rizu/hvlistex.h"
#include "rizu/hvthread.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

void WaitUntilStopped(const CHvThread& thread) {
    while (thread.IsRunning()) Sleep(1);
}

// A thread that records what ran where. Its exception handler returns instead of ending the process, so
// that the guard can be watched from the test.
class ProbeThread : public CHvThread {
public:
    explicit ProbeThread(DWORD flags, HRESULT initResult = S_OK)
        : CHvThread(flags), initResult_(initResult) {}

    HRESULT Init() override {
        initThread = GetCurrentThreadId();
        initFlags = HvThread_GetCurrentFlags();
        mtaProbe = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(mtaProbe)) CoUninitialize();
        if (faultInInit) Fault();
        return initResult_;
    }
    DWORD Run() override {
        ranDuringStart = !started.load();
        runThread = GetCurrentThreadId();
        runningInRun = IsRunning();
        if (faultInRun) Fault();
        WaitForSingleObject(release, INFINITE);
        return 42;
    }
    const char* GetName() override { return "Probe"; }
    LONG ExceptionFilter(EXCEPTION_POINTERS* exception) override {
        filterCode = exception->ExceptionRecord->ExceptionCode;
        return EXCEPTION_EXECUTE_HANDLER;
    }
    void OnUnhandledException() override { handled = true; }

    static void Fault() {
        volatile int* p = nullptr;
        *p = 0;
    }

    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> started{false};
    bool faultInInit = false, faultInRun = false;
    DWORD initThread = 0, runThread = 0, initFlags = 99, filterCode = 0;
    HRESULT mtaProbe = S_OK;
    bool runningInRun = false, ranDuringStart = false;
    std::atomic<bool> handled{false};

    ~ProbeThread() override { CloseHandle(release); }

private:
    HRESULT initResult_;
};

} // namespace

TEST(HvThread, InitRunsOnTheNewThreadBeforeStartReturns) {
    ProbeThread thread(0);
    ASSERT_EQ(thread.Start(), S_OK);
    thread.started = true;
    EXPECT_NE(thread.initThread, 0u);
    EXPECT_NE(thread.initThread, GetCurrentThreadId());
    EXPECT_EQ(thread.GetThreadId(), thread.initThread);
    EXPECT_TRUE(thread.IsRunning());
    SetEvent(thread.release);
    WaitUntilStopped(thread);
    EXPECT_EQ(thread.runThread, thread.initThread);
    EXPECT_TRUE(thread.runningInRun);
}

TEST(HvThread, FailedInitIsStartsResultAndRunNeverRuns) {
    ProbeThread thread(0, E_FAIL);
    EXPECT_EQ(thread.Start(), E_FAIL);
    // Start returns only once the thread is gone, so the object may go at once.
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.runThread, 0u);
}

TEST(HvThread, ComFlagsPickOneInitialisation) {
    struct Case {
        DWORD flags;
        DWORD recorded;
        bool mtaRefused; // an apartment (OLE or STA) refuses a later MTA initialisation
    };
    const Case cases[] = {{0, 0, false}, {1, 1, true}, {2, 2, false},
                          {4, 4, true},  {5, 4, true}, {3, 1, true}};
    for (const Case& c : cases) {
        ProbeThread thread(c.flags);
        ASSERT_EQ(thread.Start(), S_OK);
        SetEvent(thread.release);
        WaitUntilStopped(thread);
        EXPECT_EQ(thread.initFlags, c.recorded) << c.flags;
        EXPECT_EQ(thread.mtaProbe == RPC_E_CHANGED_MODE, c.mtaRefused) << c.flags;
    }
}

TEST(HvThread, MainThreadCountsAsOle) {
    EXPECT_EQ(HvThread_GetCurrentFlags(), 4u);
    EXPECT_EQ(HvThread_GetFlagsLookup().GetMainThreadId(), GetCurrentThreadId());
    DWORD other = 99;
    std::thread([&] { other = HvThread_GetCurrentFlags(); }).join();
    EXPECT_EQ(other, 0u);
}

TEST(HvThread, InitComRecordsAndUninitClears) {
    DWORD seen = 99, after = 99, done = 0;
    HRESULT hr = E_FAIL;
    std::thread([&] {
        hr = CHvThread::InitCom(2, &done);
        seen = HvThread_GetCurrentFlags();
        CHvThread::UninitCom(done);
        after = HvThread_GetCurrentFlags();
    }).join();
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(seen, 2u);
    EXPECT_EQ(after, 0u);
}

TEST(HvThread, ExceptionInRunGoesThroughTheFilterAndTheHandler) {
    ProbeThread thread(0);
    thread.faultInRun = true;
    ASSERT_EQ(thread.Start(), S_OK);
    WaitUntilStopped(thread);
    EXPECT_EQ(thread.filterCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_TRUE(thread.handled);
}

TEST(HvThread, ExceptionInInitReleasesTheStarter) {
    ProbeThread thread(0);
    thread.faultInInit = true;
    EXPECT_EQ(thread.Start(), HV_E_EXCEPTION);
    EXPECT_TRUE(thread.handled);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(HvThread, StartingTwiceWhileRunningIsRefused) {
    ProbeThread thread(0);
    ASSERT_EQ(thread.Start(), S_OK);
    EXPECT_EQ(thread.Start(), E_UNEXPECTED);
    SetEvent(thread.release);
    WaitUntilStopped(thread);
}

TEST(HvThreadDeathTest, UnhandledExceptionEndsTheProcessWithTheGuardCode) {
    class Crasher : public CHvThread {
    public:
        Crasher() : CHvThread(0) {}
        DWORD Run() override {
            ProbeThread::Fault();
            return 0;
        }
        const char* GetName() override { return "Crasher"; }
        LONG ExceptionFilter(EXCEPTION_POINTERS* e) override {
            return HvFramework_ReportException(e, GetName());
        }
    };
    EXPECT_EXIT(
        {
            Crasher crasher;
            crasher.Start();
            Sleep(INFINITE);
        },
        testing::ExitedWithCode(static_cast<int>(HV_E_EXCEPTION)), "");
}

TEST(HvThread, SetDebuggerNameIsSwallowed) {
    CHvThread::SetDebuggerName(GetCurrentThreadId(), "Named");
    SUCCEED();
}

TEST(HvCriticalSection, GuardCountsEntriesAndLeavesThemAll) {
    CHvCriticalSection section;
    {
        CHvCriticalSectionLock lock(&section);
        lock.Lock();
        EXPECT_EQ(lock.GetEntryCount(), 2);
        bool entered = true;
        std::thread([&] { entered = section.TryEnter(); }).join();
        EXPECT_FALSE(entered);
    }
    bool entered = false;
    std::thread([&] {
        entered = section.TryEnter();
        if (entered) section.Leave();
    }).join();
    EXPECT_TRUE(entered);
    CHvCriticalSectionLock none(nullptr);
    none.Lock();
    EXPECT_EQ(none.GetEntryCount(), 0);
}

TEST(HvCriticalSection, ExcludesOtherThreads) {
    CHvCriticalSection section;
    long counter = 0; // deliberately not atomic
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                CHvCriticalSectionLock lock(&section);
                long v = counter;
                counter = v + 1;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 80000);
}

namespace {

HWND MakeWindow() {
    return CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

int CountQueued(HWND window, UINT message) {
    int n = 0;
    MSG msg;
    while (PeekMessageW(&msg, window, message, message, PM_REMOVE)) ++n;
    return n;
}

} // namespace

TEST(HvThreadPost, PostsToALiveWindowAndReportsAGoneOne) {
    HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(HvThread_PostMessageWait(window, WM_APP + 1, 1, 2, 100), S_OK);
    EXPECT_EQ(CountQueued(window, WM_APP + 1), 1);
    DestroyWindow(window);
    DWORD start = GetTickCount();
    EXPECT_EQ(HvThread_PostMessageWait(window, WM_APP + 1, 1, 2, INFINITE), HV_S_NOTHINGDONE);
    EXPECT_LT(GetTickCount() - start, 1000u);
}

TEST(HvThreadPost, AnotherThreadPostsIntoTheWindowsQueue) {
    HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    HRESULT hr = E_FAIL;
    std::thread([&] { hr = HvThread_PostMessageWait(window, WM_APP + 2, 0, 0, 1000); }).join();
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(CountQueued(window, WM_APP + 2), 1);
    DestroyWindow(window);
}

TEST(HvMouse, MoveOnlyPendingPeeksWithoutRemoving) {
    HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    CountQueued(window, 0);
    EXPECT_FALSE(HvMouse_IsMoveOnlyPending(window));
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    EXPECT_TRUE(HvMouse_IsMoveOnlyPending(window));
    EXPECT_TRUE(HvMouse_IsMoveOnlyPending(window));
    PostMessageW(window, WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
    EXPECT_FALSE(HvMouse_IsMoveOnlyPending(window));
    EXPECT_EQ(CountQueued(window, WM_MOUSEMOVE), 1);
    EXPECT_EQ(CountQueued(window, WM_LBUTTONDOWN), 1);
    DestroyWindow(window);
}

TEST(HvThreadTimes, SumsKernelAndUserAndGrowsWithWork) {
    uint64_t kernel = 1, user = 1;
    uint64_t before = HvThread_GetTimes(&kernel, &user);
    EXPECT_EQ(before, kernel + user);
    EXPECT_GT(before, 0u);
    volatile double x = 0;
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 100) x = x + 1.0;
    EXPECT_GE(HvThread_GetTimes(nullptr, nullptr), before);
    uint64_t pk = 0, pu = 0;
    uint64_t process = HvProcess_GetTimes(&pk, &pu);
    EXPECT_EQ(process, pk + pu);
    EXPECT_GE(process, before);
}

TEST(HvProcess, WorkingSetThroughTheProcessStatusModule) {
    EXPECT_EQ(HvProcess_GetWorkingSet(nullptr), 0u);
    HMODULE psapi = LoadLibraryW(L"psapi.dll");
    ASSERT_NE(psapi, nullptr);
    EXPECT_GT(HvProcess_GetWorkingSet(psapi), 0u);
    EXPECT_EQ(HvProcess_GetWorkingSet(GetModuleHandleW(L"kernel32.dll")) > 0,
              GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetProcessMemoryInfo") != nullptr);
    FreeLibrary(psapi);
}

TEST(HvShell, SelectingFilesOfAnotherFolderIsRefused) {
    CHvListEx<CHvString> paths;
    EXPECT_EQ(HvShell_OpenFolderAndSelectList(paths), E_INVALIDARG);
    wchar_t windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    ASSERT_EQ(paths.Append(CHvString(windows) + L"\\notepad.exe"), S_OK);
    ASSERT_EQ(paths.Append(CHvString(windows) + L"\\system32\\kernel32.dll"), S_OK);
    EXPECT_EQ(HvShell_OpenFolderAndSelectList(paths), E_INVALIDARG);
    EXPECT_EQ(HvShell_OpenFolderAndSelect(L"no-folder-here"), E_INVALIDARG);
}
