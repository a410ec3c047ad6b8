// The UI-thread halves of the task queue: the frame's handlers of the queue's messages, waiting for the queue
// while pumping messages, and the question before quitting while tasks run.
#include "shell/services/appflags.h"
#include "shell/services/appupdate.h"
#include "shell/services/appframe.h"
#include "shell/services/shelltext.h"
#include "shell/services/taskqueue_internal.h"

#include "rizu/divazaz/hvexec.h"

#include "hvcore/hverror.h"
#include "hvcore/hvresult.h"

namespace {

// Internal frame message: start the display timer on the frame's thread.
constexpr UINT WM_HVTASK_STARTTIMER = WM_APP + 0x184;

enum : unsigned {
    IDS_TASK_CONFIRMSTOP = 16877,
};

// Work that went on past a failure it recorded (a skipped item of a file, say) ends with that failure, so the
// user hears of it once the work is done. A success with nothing recorded, or a notice, stays as it is. Called
// inside the task's error scope: what the task's phases recorded and no box has shown yet.
HRESULT WithRecordedError(HRESULT hr) {
    if (FAILED(hr)) return hr;
    HRESULT recorded = HvErrorHandler_GetLastError();
    return FAILED(recorded) ? recorded : hr;
}

void ShowTaskError(HvTask* task, HRESULT hr) {
    if (hr == S_OK || hr == S_FALSE) return;
    HvApp_CloseSplash();
    const wchar_t* name = HvTask_GetFileName(task);
    // The kind names the operation for the box's text; kind 1 instead keeps the error details that the task
    // added for its box.
    const UINT operation = task->errorKind == 1 ? 0 : static_cast<UINT>(task->errorKind);
    HvErrorHandler_MsgBox(HvTask_GetFrame(), MB_ICONWARNING, operation, hr, *name ? name : nullptr,
                          task->errorKind == 1 ? 1 : 0);
}

// The UI thread takes a handed-over task: from here on the task thread waits for the wake event.
bool TakeHandover(HvTask* task) {
    HvTaskQueue* q = HvTask_GetQueue();
    HvTaskQueueLock lock;
    if (q->handoverTask != task || q->handoverState != HVTASK_HANDOVER_PENDING) return false;
    q->handoverState = HVTASK_HANDOVER_TAKEN;
    return true;
}

void Wake() {
    HvTaskQueue* q = HvTask_GetQueue();
    HvTaskQueueLock lock;
    if (q->wakeEvent) SetEvent(q->wakeEvent);
}

void ResolveAfter(HRESULT hr) {
    bool holding;
    {
        HvTaskQueueLock lock;
        holding = HvTask_GetQueue()->holding != 0;
    }
    if (holding) HvTask_ResolveHeld(SUCCEEDED(hr) ? 1 : 0);
}

// 1839: a non-blocking task finished.
void OnFinished(HvTask* task) {
    HvTaskQueue* q = HvTask_GetQueue();
    HRESULT hr;
    {
        HvTaskErrorScope errors(task);
        errors.Finish();
        hr = WithRecordedError(task->run ? task->run(task, 1) : task->result);
        task->result = hr;
        {
            HvTaskQueueLock lock;
            HvTaskQueue_EndModal(q, task, false);
        }
        ShowTaskError(task, hr);
    }
    ResolveAfter(hr);
    HvTask_Free(task);
}

// 1841 (and the failure path of 1840): a blocking task finished; the task thread waits for the wake event.
void OnBlockingDone(HvTask* task, bool runCompletion) {
    HvTaskQueue* q = HvTask_GetQueue();
    HRESULT hr;
    HWND focus;
    {
        HvTaskErrorScope errors(task);
        errors.Finish();
        hr = WithRecordedError(runCompletion && task->run ? task->run(task, 1) : task->result);
        task->result = hr;
        focus = GetFocus();
        {
            HvTaskQueueLock lock;
            ++q->batchDone;
            q->lastResult = hr;
            q->progressValue = 0;
            q->lastDone = q->batchDone;
            HvTaskQueue_EndModal(q, task, true);
        }
        HvApp_FlushFrameUpdates();
        if (HWND frame = HvTask_GetFrame())
            RedrawWindow(frame, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        ShowTaskError(task, hr);
    }
    ResolveAfter(hr);
    {
        HvTaskQueueLock lock;
        if ((task->flags & HVTASK_F_BLOCKING) && q->blockingCount > 0) --q->blockingCount;
        if (q->currentTask == task) q->currentTask = nullptr;
    }
    HvTask_Free(task);
    if (focus && IsWindow(focus)) SetFocus(focus);
    Wake();
}

// 1840: the task asked for a UI step; its work phase runs again unless the step failed.
void OnInterrupted(HvTask* task) {
    HvApp_CloseSplash();
    HRESULT hr;
    {
        HvTaskErrorScope errors(task);
        hr = task->run ? task->run(task, 1) : task->result;
    }
    task->result = hr;
    if (SUCCEEDED(hr)) {
        HvTask_Requeue(task);
        Wake();
        return;
    }
    OnBlockingDone(task, false);
}

void DonePending() {
    HvTaskQueue* q = HvTask_GetQueue();
    HvTaskQueueLock lock;
    if (q->pendingCompletions > 0) --q->pendingCompletions;
}

void PostQuitWithResult() {
    PostQuitMessage(HvProgress_GetResultKind());
}

bool QueueIsIdleFor(int blockingOnly) {
    HvTaskQueue* q = HvTask_GetQueue();
    HvTaskQueueLock lock;
    // Idle also means that every finished task has had its completion on this thread.
    const bool busy = q->currentTask || q->batchCount != 0 || q->holding || q->pendingCompletions != 0;
    return (blockingOnly == 1 || !busy) && q->blockingCount == 0;
}

void CancelEverything() {
    HvProgress_CancelAll();
}

} // namespace

void HvTask_AttachFrame(HWND frame) {
    HvTaskQueue* q = HvTask_GetQueue();
    HvTaskQueueLock lock;
    if (!frame && q->frame && q->timerId) {
        KillTimer(q->frame, HVTASK_TIMER_ID);
        q->timerId = 0;
    }
    q->frame = frame;
    // Completions posted to a frame that has gone are lost with its messages.
    if (!frame) q->pendingCompletions = 0;
    // A hand-over that waited for a frame that has gone will never be taken.
    if (!frame && q->handoverState == HVTASK_HANDOVER_PENDING) {
        q->handoverState = HVTASK_HANDOVER_ABANDONED;
        if (q->wakeEvent) SetEvent(q->wakeEvent);
    }
}

HWND HvTask_GetFrame() {
    HvTaskQueue* q = HvTask_GetQueue();
    HvTaskQueueLock lock;
    return q->frame;
}

void HvTaskQueue_StartTimer(HvTaskQueue* q) {
    HWND frame;
    {
        HvTaskQueueLock lock;
        frame = q->frame;
        if (!frame || q->timerId) return;
    }
    if (GetWindowThreadProcessId(frame, nullptr) != GetCurrentThreadId()) {
        PostMessageW(frame, WM_HVTASK_STARTTIMER, 0, 0);
        return;
    }
    UINT_PTR id = SetTimer(frame, HVTASK_TIMER_ID, HVTASK_TIMER_MS, nullptr);
    HvTaskQueueLock lock;
    q->timerId = id;
}

void HvTaskQueue_StopTimer(HvTaskQueue* q) {
    HWND frame;
    {
        HvTaskQueueLock lock;
        frame = q->frame;
        if (!q->timerId) return;
        q->timerId = 0;
    }
    if (frame) KillTimer(frame, HVTASK_TIMER_ID);
}

bool HvTask_HandleFrameMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* task = reinterpret_cast<HvTask*>(lParam);
    switch (message) {
        case WM_HVTASK_FINISHED:
            DonePending();
            if (task) OnFinished(task);
            break;
        case WM_HVTASK_INTERRUPTED:
            if (task && TakeHandover(task)) OnInterrupted(task);
            break;
        case WM_HVTASK_BLOCKINGDONE:
            if (task && TakeHandover(task)) OnBlockingDone(task, true);
            break;
        case WM_HVTASK_CANCELHELD:
            DonePending();
            if (task) HvTaskQueue_FinishCancelled(task);
            break;
        case WM_HVTASK_IDLE:
            HvApp_UpdateProgressDisplay();
            break;
        case WM_HVTASK_STARTTIMER:
            HvTaskQueue_StartTimer(HvTask_GetQueue());
            break;
        case WM_TIMER:
            if (wParam != HVTASK_TIMER_ID) return false;
            HvApp_UpdateProgressDisplay();
            break;
        default:
            return false;
    }
    if (result) *result = 0;
    return true;
}

HvTaskQueue* HvTask_WaitIdle(int blockingOnly) {
    HvTaskQueue* q = HvTask_GetQueue();
    for (;;) {
        if (!HvApp_FrameExists()) {
            PostQuitWithResult();
            return nullptr;
        }
        if (QueueIsIdleFor(blockingOnly)) {
            if (HvApp_GetFrameWindow()) return q;
            PostQuitWithResult();
            return nullptr;
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                CancelEverything();
                if (HvApp_GetFrameWindow()) return q;
                PostQuitWithResult();
                return nullptr;
            }
            if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_CANCELMODE) {
                CancelEverything();
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (QueueIsIdleFor(blockingOnly)) continue;
        if (!HvApp_FrameExists()) continue;
        // The task thread posts or sends to the frame at every step, so a message always ends the wait.
        MsgWaitForMultipleObjectsEx(0, nullptr, HVTASK_TIMER_MS, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

namespace {

// A task runs or waits to run (a batch whose last task has finished is not work any more).
bool HasWork() {
    HvTaskQueue* q = HvTask_GetQueue();
    HvTaskQueueLock lock;
    return q->currentTask || q->holding || (q->runQueue && HvQueueGetCount(q->runQueue) > 0) ||
           (q->heldQueue && HvQueueGetCount(q->heldQueue) > 0);
}

} // namespace

int HvTask_ConfirmShutdown() {
    if (!HasWork()) return 1;
    // Without windows nobody can answer: the work is cancelled, as a user would be asked to.
    if (HvApp_GetFlags() & HVAPPF_NOWINDOWS) {
        CancelEverything();
        HvTask_WaitIdle(0);
        return 1;
    }
    wchar_t text[1024];
    if (!Shell_LoadString(IDS_TASK_CONFIRMSTOP, text, 1024)) return 1;
    CHvApp* app = HvGetApp();
    int answer =
        app ? app->MsgBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
            : MessageBoxW(HvApp_GetFrameWindow(), text, L"", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != IDYES) return 0;
    CancelEverything();
    HvTask_WaitIdle(0);
    return 1;
}

int HvApp_StopBackgroundTasks() {
    return HvTask_ConfirmShutdown();
}

int HvProgress_CancelRenderDialog() {
    HWND progress = HvApp_GetProgressWindow();
    if (!progress || !IsWindow(progress) || !IsWindowVisible(progress)) return 0;
    HWND cancel = GetDlgItem(progress, IDCANCEL);
    if (cancel && IsWindowEnabled(cancel)) {
        SendMessageW(progress, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(cancel));
        return 1;
    }
    return 0;
}
