#include "shell/frame.h"
#include "shell/mainframe.h"
#include "shell/statusbar.h"
#include "shell/progressdisplay.h"
#include "shell/services/task.h"

#include "hvcore/hverror.h"
#include "hvcore/hvlog.h"
#include "hvcore/hvresult.h"

#include <gtest/gtest.h>

#include <thread>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

// What the tasks of one test did, from any thread.
struct Journal {
    std::mutex lock;
    std::vector<std::string> events;
    void Add(const std::string& e) {
        std::lock_guard<std::mutex> g(lock);
        events.push_back(e);
    }
    std::vector<std::string> Get() {
        std::lock_guard<std::mutex> g(lock);
        return events;
    }
};

using Events = std::vector<std::string>;

struct TestTask {
    HvTask base;
    wchar_t fileName[64]; // a task's file name lies at its data start
    const char* name;
    Journal* journal;
    HRESULT workResult;
    HRESULT completeResult;
    HANDLE gate; // the work phase waits for it when set
    int interruptions;
    bool waitForCancel;
    DWORD uiThread;
    std::atomic<int>* destroyed;
    std::atomic<bool>* completed;
    HRESULT workDetail;     // a detail line with this failure code is added during the work phase when set
    HRESULT completeDetail; // the completion adds a line with this code and shows it in a box of its own
};

HRESULT RunTestTask(HvTask* t, int phase) {
    auto* task = reinterpret_cast<TestTask*>(t);
    const bool onUi = GetCurrentThreadId() == task->uiThread;
    if (phase == 0) {
        task->journal->Add(std::string(task->name) + (onUi ? ":work-on-ui" : ":work"));
        if (task->workDetail) HvErrorHandler_DetailsAddString(task->workDetail, L"skipped item");
        task->workDetail = 0; // once, also when the work runs again after a UI step
        if (task->gate) WaitForSingleObject(task->gate, 10000);
        if (task->waitForCancel)
            while (!HvTask_IsCancelRequested(t)) Sleep(1);
        if (task->interruptions > 0) {
            --task->interruptions;
            return HV_S_TASKINTERRUPT;
        }
        return task->workResult;
    }
    task->journal->Add(std::string(task->name) + (onUi ? ":done" : ":done-off-ui"));
    if (task->completed) *task->completed = true;
    if (task->completeDetail && t->result != HV_S_TASKINTERRUPT) {
        // As a project that opens with missing media names them: the box reports the line, the work goes on.
        HvErrorHandler_DetailsAddString(task->completeDetail, L"missing file");
        HvErrorHandler_MsgBox(nullptr, MB_ICONWARNING, 0, S_OK, nullptr, 0);
    }
    return t->result == HV_S_TASKINTERRUPT ? S_OK : (FAILED(t->result) ? t->result : task->completeResult);
}

void Destroy(HvTask* t) {
    auto* task = reinterpret_cast<TestTask*>(t);
    if (task->destroyed) ++*task->destroyed;
}

class TaskQueue : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = shell::MainFrame_Create(GetModuleHandleW(nullptr));
        ASSERT_NE(frame_, nullptr);
        ASSERT_EQ(HvTask_Startup(), 1);
    }
    void TearDown() override {
        HvTask_Shutdown();
        if (IsWindow(frame_)) DestroyWindow(frame_);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    TestTask* Make(const char* name, HRESULT work = S_OK, uint32_t flags = 0) {
        auto* task = reinterpret_cast<TestTask*>(HvTask_Alloc(sizeof(TestTask)));
        task->base.run = RunTestTask;
        task->base.destroy = Destroy;
        task->base.flags = flags;
        task->name = name;
        task->journal = &journal_;
        task->workResult = work;
        task->completeResult = S_OK;
        task->uiThread = GetCurrentThreadId();
        task->destroyed = &destroyed_;
        return task;
    }
    Events Only(const std::string& suffix) {
        Events out;
        for (const std::string& e : journal_.Get())
            if (e.size() > suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(e);
        return out;
    }
    HWND frame_ = nullptr;
    Journal journal_;
    std::atomic<int> destroyed_{0};
};

TEST_F(TaskQueue, RunsTasksInQueueOrderOnItsThreadAndCompletesThemOnTheUiThread) {
    for (const char* name : {"a", "b", "c", "d"}) HvTask_Queue(&Make(name)->base);
    ASSERT_NE(HvTask_WaitIdle(0), nullptr);
    // Work phases do not wait for the completions of tasks that do not block: each kind keeps queue order.
    EXPECT_EQ(Only(":work"), (Events{"a:work", "b:work", "c:work", "d:work"}));
    EXPECT_EQ(Only(":done"), (Events{"a:done", "b:done", "c:done", "d:done"}));
    EXPECT_EQ(destroyed_, 4);
    EXPECT_FALSE(HvProgress_IsBusy());
    EXPECT_EQ(HvProgress_GetResultKind(), 0);
}

TEST_F(TaskQueue, ProgressOfTwoTasksCountsThemAndEndsWithTheCompletedText) {
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    TestTask* first = Make("first");
    first->gate = gate;
    HvTask_Queue(&first->base);
    HvTask_Queue(&Make("second")->base);
    // Wait until the first work phase runs, then report its progress.
    for (int i = 0; i < 1000 && journal_.Get().empty(); ++i) Sleep(5);
    HvApp_SetProgressValue(nullptr, 40);
    wchar_t prefix[40];
    HvProgress_FormatTitlePrefix(prefix, 40);
    EXPECT_STREQ(prefix, L"40% (1 of 2)");
    HvProgress_UpdateDisplay();
    EXPECT_TRUE(HvStatusBar_IsProgressShown());
    wchar_t title[128];
    GetWindowTextW(frame_, title, 128);
    EXPECT_EQ(std::wstring(title).rfind(L"40% (1 of 2) - ", 0), 0u) << "the title starts with the prefix";
    SetEvent(gate);
    ASSERT_NE(HvTask_WaitIdle(0), nullptr);
    HvProgress_UpdateDisplay();
    EXPECT_FALSE(HvStatusBar_IsProgressShown());
    EXPECT_EQ(std::wstring(HvStatusBar_GetText()).rfind(L"Completed.", 0), 0u) << HvStatusBar_GetText();
    GetWindowTextW(frame_, title, 128);
    EXPECT_EQ(std::wstring(title).find(L"%"), std::wstring::npos) << "the idle title has no prefix";
    CloseHandle(gate);
}

TEST_F(TaskQueue, EscapeWhileWaitingCancelsTheRunningTaskAndTheWorkQueuedAfterIt) {
    TestTask* running = Make("running");
    running->waitForCancel = true;
    HvTask_Queue(&running->base);
    HvTask_Queue(&Make("later")->base);
    for (int i = 0; i < 1000 && journal_.Get().empty(); ++i) Sleep(5);
    PostMessageW(frame_, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_NE(HvTask_WaitIdle(0), nullptr);
    Events events = journal_.Get();
    EXPECT_EQ(events.front(), "running:work");
    for (const std::string& e : events) EXPECT_NE(e, "later:work") << "no later work phase runs";
    EXPECT_EQ(destroyed_, 2);
    EXPECT_EQ(HvProgress_GetResultKind(), 1) << "the last result is the cancellation";
}

struct HoldCase {
    HRESULT completion;
    Events expected;
};

class TaskQueueHold : public TaskQueue, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(TaskQueueHold, AFailedTaskHoldsTheNextUntilItsCompletionDecides) {
    TestTask* failing = Make("fail", E_FAIL);
    failing->completeResult = GetParam().completion;
    // The failing completion's own result decides: a success resumes, a failure cancels what waits.
    failing->base.run = [](HvTask* t, int phase) -> HRESULT {
        auto* task = reinterpret_cast<TestTask*>(t);
        if (phase == 0) {
            task->journal->Add("fail:work");
            return E_FAIL;
        }
        task->journal->Add("fail:done");
        return task->completeResult;
    };
    HvTask_Queue(&failing->base);
    HvTask_Queue(&Make("next")->base);
    ASSERT_NE(HvTask_WaitIdle(0), nullptr);
    EXPECT_EQ(journal_.Get(), GetParam().expected);
    EXPECT_EQ(destroyed_, 2);
    HvTaskQueueCounts counts;
    HvTask_GetCounts(&counts);
    EXPECT_EQ(counts.holding, 0);
    EXPECT_EQ(counts.held, 0);
}

INSTANTIATE_TEST_SUITE_P(Completion, TaskQueueHold,
                         ::testing::Values(HoldCase{S_OK,
                                                    {"fail:work", "fail:done", "next:work", "next:done"}},
                                           // Finished as cancelled: its completion runs, its work never.
                                           HoldCase{E_FAIL, {"fail:work", "fail:done", "next:done"}}));

TEST_F(TaskQueue, ABlockingTaskKeepsTheWaitForBlockingTasksUntilItsCompletionRan) {
    std::atomic<bool> completed{false};
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    TestTask* blocking = Make("blocking", S_OK, HVTASK_F_BLOCKING);
    blocking->gate = gate;
    blocking->completed = &completed;
    HvTask_Queue(&blocking->base);
    HvTaskQueueCounts counts;
    HvTask_GetCounts(&counts);
    EXPECT_EQ(counts.blockingCount, 1);
    SetEvent(gate);
    ASSERT_NE(HvTask_WaitIdle(1), nullptr);
    EXPECT_TRUE(completed);
    HvTask_GetCounts(&counts);
    EXPECT_EQ(counts.blockingCount, 0);
    CloseHandle(gate);
}

std::vector<int>* g_modalCodes;

TEST_F(TaskQueue, AModalTaskCoversTheFrameUntilTheLastModalTaskEnds) {
    std::vector<int> codes;
    g_modalCodes = &codes;
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    TestTask* modal = Make("modal", S_OK, HVTASK_F_MODAL);
    modal->gate = gate;
    modal->base.modal = [](HvTaskQueue*, HvTask*, int code) { g_modalCodes->push_back(code); };
    TestTask* second = Make("second", S_OK, HVTASK_F_MODAL);
    HvTask_Queue(&modal->base);
    HvTask_Queue(&second->base);
    EXPECT_EQ(HvFrame_GetPlexiglassCount(), 1) << "covered at queueing";
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    ASSERT_NE(HvFrame_Get()->cover, nullptr);
    EXPECT_NE(GetWindowLongPtrW(HvFrame_Get()->cover, GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_NE(modal->base.flags & HVTASK_F_BLOCKING, 0u) << "a task with a modal callback blocks";
    SetEvent(gate);
    ASSERT_NE(HvTask_WaitIdle(0), nullptr);
    EXPECT_EQ(HvFrame_GetPlexiglassCount(), 0);
    EXPECT_EQ(HvFrame_Get()->cover, nullptr);
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes.front(), HVTASK_MODAL_BEGIN);
    EXPECT_EQ(codes.back(), HVTASK_MODAL_END);
    CloseHandle(gate);
}

TEST_F(TaskQueue, AnInterruptedTaskRunsItsUiStepAndItsWorkAgainBeforeAnyOtherTask) {
    TestTask* interrupted = Make("a");
    interrupted->interruptions = 1;
    HvTask_Queue(&interrupted->base);
    HvTask_Queue(&Make("b")->base);
    ASSERT_NE(HvTask_WaitIdle(0), nullptr);
    Events events = journal_.Get();
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ((Events{events[0], events[1], events[2]}), (Events{"a:work", "a:done", "a:work"}))
        << "the UI step comes between the two work phases, before any other task's";
    EXPECT_EQ(Only(":work"), (Events{"a:work", "a:work", "b:work"}));
    EXPECT_EQ(Only(":done"), (Events{"a:done", "a:done", "b:done"}));
}

TEST_F(TaskQueue, CancelledOnNextAndByOwner) {
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    TestTask* first = Make("first", S_OK, HVTASK_F_CANCELONNEXT);
    first->gate = gate;
    first->base.ownerId = 7;
    HvTask_Queue(&first->base);
    for (int i = 0; i < 1000 && journal_.Get().empty(); ++i) Sleep(5);
    TestTask* owned = Make("owned");
    owned->base.ownerId = 9;
    HvTask_Queue(&owned->base);
    EXPECT_TRUE(HvTask_IsCancelRequested(&first->base)) << "queueing another task cancels it";
    HvTask_CancelByOwner(9, nullptr);
    EXPECT_TRUE(HvTask_IsCancelRequested(&owned->base));
    EXPECT_NE(owned->base.flags & HVTASK_F_NOHOLDONFAIL, 0u);
    SetEvent(gate);
    ASSERT_NE(HvTask_WaitIdle(0), nullptr);
    CloseHandle(gate);
}

TEST_F(TaskQueue, ShutDownFreesWaitingTasksWithoutRunningThem) {
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    TestTask* first = Make("first");
    first->gate = gate;
    HvTask_Queue(&first->base);
    for (int i = 0; i < 1000 && journal_.Get().empty(); ++i) Sleep(5);
    HvTask_Queue(&Make("waiting")->base);
    // Shut down while the first task still runs, so that the stop is queued before the worker could take
    // the waiting task; then let the first task finish.
    std::thread stopper([] { HvTask_Shutdown(); });
    Sleep(200);
    SetEvent(gate);
    stopper.join();
    for (const std::string& e : journal_.Get()) EXPECT_NE(e, "waiting:work");
    // The first task's completion was posted before the thread ended; the frame's queue still holds it.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(destroyed_, 2);
    CloseHandle(gate);
}

TEST_F(TaskQueue, QuitWithTheFrameGoneEndsWithTheFailedTasksExitCode) {
    HvTask_Queue(&Make("fails", E_FAIL)->base);
    ASSERT_NE(HvTask_WaitIdle(0), nullptr);
    EXPECT_EQ(HvProgress_GetResultKind(), 2);
    DestroyWindow(frame_);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    } // the frame's own quit
    EXPECT_EQ(HvTask_WaitIdle(0), nullptr);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
}

// What the error boxes of a task said: headless boxes go to the process log, here one of the test's own.
struct TaskBoxCase {
    const char* name;
    uint32_t flags;
    HRESULT outsideDetail; // a line of other work, pending on the UI thread when the task is queued
    HRESULT workDetail;    // recorded during the (first) work phase, 0 for none
    int interruptions;     // UI steps the work asks for before it ends
    HRESULT workResult;
    HRESULT completeDetail; // recorded by the completion and shown in its own box
    HRESULT completeResult; // of a completion that succeeds
    int32_t errorKind;
    const char* boxCode; // the code the task's box shows, null when the task shows none
    int resultKind;      // HvProgress_GetResultKind afterwards
};

class TaskQueueBox : public TaskQueue, public ::testing::WithParamInterface<TaskBoxCase> {
protected:
    void SetUp() override {
        TaskQueue::SetUp();
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        logPath_ = std::wstring(temp) + L"crale_taskbox_" + std::to_wstring(GetCurrentProcessId()) + L".log";
        ASSERT_EQ(HvLog_Open(logPath_.c_str(), TRUE), S_OK);
        HvErrorHandler_MsgBox(nullptr, 0, 0, E_ABORT, nullptr, 0); // nothing recorded before the case
    }
    void TearDown() override {
        HvErrorHandler_DetailsInit();
        HvLog_Close();
        DeleteFileW(logPath_.c_str());
        TaskQueue::TearDown();
    }
    std::string LogText() {
        HvLog_Close();
        std::string all;
        if (FILE* f = _wfopen(logPath_.c_str(), L"rb")) {
            char chunk[4096];
            size_t n;
            while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) all.append(chunk, n);
            fclose(f);
        }
        // Only what the case's own boxes wrote, after the clearing box of the set-up.
        const std::string marker = "0x80004004: 0x80004004.";
        size_t at = all.find(marker);
        return at == std::string::npos ? all : all.substr(at + marker.size());
    }
    static int Count(const std::string& text, const std::string& word) {
        int n = 0;
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
        return n;
    }
    // The box that names the task's file (one line of the log each).
    static std::string TaskBoxLine(const std::string& log) {
        size_t at = log.find("clip.wav");
        if (at == std::string::npos) return {};
        size_t begin = log.rfind('\n', at);
        size_t end = log.find('\n', at);
        return log.substr(begin == std::string::npos ? 0 : begin + 1,
                          end == std::string::npos ? std::string::npos : end - begin);
    }
    std::wstring logPath_;
};

TEST_P(TaskQueueBox, ASuccessEndsWithTheFailureItsOwnWorkRecordedInABoxOfItsKind) {
    const TaskBoxCase& c = GetParam();
    if (c.outsideDetail) HvErrorHandler_DetailsAddString(c.outsideDetail, L"other work");
    TestTask* task = Make("task", c.workResult, c.flags);
    task->workDetail = c.workDetail;
    task->interruptions = c.interruptions;
    task->completeDetail = c.completeDetail;
    task->completeResult = c.completeResult;
    task->base.errorKind = c.errorKind;
    HvTask_SetFileName(&task->base, L"C:\\media\\clip.wav");
    HvTask_Queue(&task->base);
    ASSERT_NE(HvTask_WaitIdle(0), nullptr);
    std::string log = LogText();
    const std::string box = TaskBoxLine(log);
    if (c.boxCode) {
        EXPECT_NE(box.find(c.boxCode), std::string::npos) << "the box names the task's file and its code: " << log;
    } else {
        EXPECT_EQ(box, "") << "the task shows no box: " << log;
    }
    // Each line of the task's own is reported once and never lost; another piece of work's line is not the
    // task's to report, and it stays pending for that work.
    if (c.workDetail) {
        EXPECT_EQ(Count(log, "skipped item"), 1) << log;
        EXPECT_NE(box.find("skipped item"), std::string::npos) << "the work's line is in the task's box: " << log;
    }
    if (c.completeDetail) EXPECT_EQ(Count(log, "missing file"), 1) << log;
    EXPECT_EQ(Count(log, "other work"), 0) << log;
    EXPECT_EQ(HvProgress_GetResultKind(), c.resultKind);
    EXPECT_EQ(HvErrorHandler_GetLastError(), c.outsideDetail ? c.outsideDetail : S_OK);
    EXPECT_EQ(HvErrorHandler_DetailsGetCount(), c.outsideDetail ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Results, TaskQueueBox,
    ::testing::Values(
        // Opening a file goes on past a missing item: its box says which operation failed and why.
        TaskBoxCase{"recorded", 0, 0, HV_E_NOTFOUND, 0, S_OK, 0, S_OK, 4, "0x8004E00A", 0},
        // A blocking task's replaced result is also the queue's last result (the exit code of a run).
        TaskBoxCase{"recordedBlocking", HVTASK_F_BLOCKING, 0, HV_E_NOTFOUND, 0, S_OK, 0, S_OK, 5, "0x8004E00A", 2},
        // The line recorded before a UI step is still the task's when its work ends after it.
        TaskBoxCase{"recordedBeforeAStep", 0, 0, HV_E_NOTFOUND, 1, S_OK, 0, S_OK, 4, "0x8004E00A", 0},
        // The task's own failure is the one shown.
        TaskBoxCase{"ownFailure", 0, 0, HV_E_NOTFOUND, 0, E_ACCESSDENIED, 0, S_OK, 4, "0x80070005", 2},
        // A notice is not a failure: it is kept and shown as it is.
        TaskBoxCase{"notice", 0, 0, 0, 0, S_OK, 0, 0x0004E00D, 4, "0x0004E00D", 0},
        // Nothing recorded, nothing to tell.
        TaskBoxCase{"clean", 0, 0, 0, 0, S_OK, 0, S_OK, 4, nullptr, 0},
        // A failure recorded by other work before the task ran does not fail it.
        TaskBoxCase{"otherWork", HVTASK_F_BLOCKING, HV_E_NOTFOUND, 0, 0, S_OK, 0, S_OK, 4, nullptr, 0},
        // The completion reported its warning in a box of its own (missing media of an open that went on): the
        // task stays the success it was.
        TaskBoxCase{"shownByTheCompletion", HVTASK_F_BLOCKING, 0, 0, 0, S_OK, HV_E_NOTFOUND, S_OK, 4, nullptr, 0}),
    [](const testing::TestParamInfo<TaskBoxCase>& info) { return std::string(info.param.name); });

TEST(TaskRecord, DefaultDescriptionFormatsTheFileName) {
    HvTask* task = HvTask_Alloc(sizeof(HvTask) + 64 * sizeof(wchar_t));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->state, HVTASK_STATE_NORMAL);
    HvTask_SetFileName(task, L"C:\\media\\clip.crp");
    task->textId = 16621; // "Completed. Elapsed time: %s"
    wchar_t text[128];
    task->describe(task, text, 128);
    EXPECT_STREQ(text, L"Completed. Elapsed time: clip.crp");
    // A name longer than the record is cut to what fits.
    std::wstring longName(200, L'x');
    HvTask_SetFileName(task, longName.c_str());
    EXPECT_EQ(std::wstring(HvTask_GetFileName(task)).size(), 63u);
    HvTask_Free(task);
}

} // namespace
