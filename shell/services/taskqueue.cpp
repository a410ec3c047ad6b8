// The task queue and its thread: queueing, the work phases in queue order, holding after a failure, and the
// hand-over of finished and interrupted tasks to the frame.
#include "shell/services/appframe.h"
#include "shell/services/shelltext.h"
#include "shell/services/taskqueue_internal.h"

#include "rizu/divazaz/hvguard.h"

#include "hvcore/hverror.h"
#include "hvcore/hvlog.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"

#include <objbase.h>
#include <process.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

HvTaskQueue g_queue;
INIT_ONCE g_lockOnce = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK InitLock(PINIT_ONCE, PVOID, PVOID*) {
    InitializeCriticalSection(&g_queue.lock);
    return TRUE;
}

HRESULT DefaultRun(HvTask* task, int) {
    return task->result;
}

int DefaultDescribe(HvTask* task, wchar_t* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (!task->textId) return 0;
    const wchar_t* path = HvTask_GetFileName(task);
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/' || *p == L':') name = p + 1;
    return Shell_FormatString(buffer, size, task->textId, name);
}

size_t FileNameRoom(const HvTask* task) {
    if (task->size <= sizeof(HvTask)) return 0;
    return (task->size - sizeof(HvTask)) / sizeof(wchar_t);
}

bool OnUiThread() {
    HWND frame = g_queue.frame;
    return frame && GetWindowThreadProcessId(frame, nullptr) == GetCurrentThreadId();
}

// Takes every task out of a queue in order.
std::vector<HvTask*> Drain(HHVQUEUE queue) {
    std::vector<HvTask*> tasks;
    if (!queue) return tasks;
    while (void* item = HvQueueRemove(queue)) tasks.push_back(static_cast<HvTask*>(item));
    return tasks;
}

// After a failure the waiting tasks move to the held queue; a stop marker stays where it is.
int HoldWaiting(HvTaskQueue& q) {
    std::vector<HvTask*> rest = Drain(q.runQueue);
    int moved = 0;
    for (HvTask* t : rest) {
        if (t->state == HVTASK_STATE_STOP) {
            HvQueueInsert(q.runQueue, t);
            continue;
        }
        HvQueueInsert(q.heldQueue, t);
        ++moved;
    }
    return moved;
}

// A task that no UI thread will complete (no frame): it is counted as done and freed without its completion.
void FinishWithoutFrame(HvTask* task) {
    {
        HvTaskQueueLock lock;
        if (task->flags & HVTASK_F_MODAL) HvTaskQueue_EndModal(&g_queue, task, false);
        if ((task->flags & HVTASK_F_BLOCKING) && g_queue.blockingCount > 0) --g_queue.blockingCount;
    }
    HvLog_Write(L"task %u finished without a frame: 0x%08X", task->number,
                static_cast<unsigned>(task->result));
    HvTask_Free(task);
}

// The work phase of one task on the task thread, with the queue's cancellation rules.
HRESULT RunWork(HvTask* task) {
    bool cancelledBefore;
    {
        HvTaskQueueLock lock;
        g_queue.currentTask = task;
        cancelledBefore = g_queue.cancelAll != 0;
        if (!cancelledBefore) g_queue.taskStartTick = GetTickCount();
    }
    if (cancelledBefore) return HV_E_CANCELLED; // the cancel-all word stays until the held tasks are resolved
    const DWORD start = GetTickCount();
    HRESULT hr;
    {
        HvTaskErrorScope errors(task);
        hr = task->run ? task->run(task, 0) : task->result;
    }
    HvTaskQueueLock lock;
    g_queue.batchMs += static_cast<int>(GetTickCount() - start);
    if (g_queue.cancelAll) {
        if (SUCCEEDED(hr)) hr = HV_E_CANCELLED;
        g_queue.cancelAll = 0;
    }
    return hr;
}

// Hands the task to the UI thread with a message sent without waiting, then waits until the UI thread wakes
// the task thread. Called and returns under the lock.
void HandOver(HvTask* task, UINT message) {
    HvTaskQueue& q = g_queue;
    q.handoverTask = task;
    q.handoverState = HVTASK_HANDOVER_PENDING;
    HWND frame = q.frame;
    if (!frame || !SendNotifyMessageW(frame, message, 0, reinterpret_cast<LPARAM>(task)))
        q.handoverState = HVTASK_HANDOVER_ABANDONED;
    while (q.handoverState == HVTASK_HANDOVER_PENDING || q.handoverState == HVTASK_HANDOVER_TAKEN) {
        LeaveCriticalSection(&q.lock);
        WaitForSingleObject(q.wakeEvent, INFINITE);
        EnterCriticalSection(&q.lock);
        if (q.handoverState == HVTASK_HANDOVER_TAKEN) q.handoverState = HVTASK_HANDOVER_NONE;
    }
    const bool abandoned = q.handoverState == HVTASK_HANDOVER_ABANDONED;
    q.handoverState = HVTASK_HANDOVER_NONE;
    q.handoverTask = nullptr;
    q.currentTask = nullptr;
    if (abandoned) {
        // Nothing took it: the task is finished here, without its completion.
        ++q.batchDone;
        q.lastResult = task->result;
        LeaveCriticalSection(&q.lock);
        FinishWithoutFrame(task);
        EnterCriticalSection(&q.lock);
    }
}

DWORD TaskThreadBody() {
    HvTaskQueue& q = g_queue;
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (HHVLANG lang = Shell_GetLanguage()) SetThreadLocale(HvLang_GetLCID(lang));
    {
        HvTaskQueueLock lock;
        q.workerState = 1;
    }
    for (;;) {
        HvTask* task;
        HWND frame;
        {
            HvTaskQueueLock lock;
            task = static_cast<HvTask*>(HvQueueRemove(q.runQueue));
            if (!task) {
                q.progressValue = 0;
                q.currentTask = nullptr;
                q.batchCount = q.batchDone = q.batchMs = 0;
                q.workerState = 1;
            }
            frame = q.frame;
        }
        if (!task) {
            if (frame) PostMessageW(frame, WM_HVTASK_IDLE, 0, 0);
            HvQueueWait(q.runQueue, INFINITE);
            HvTaskQueueLock lock;
            q.workerState = 2;
            continue;
        }
        if (task->state == HVTASK_STATE_STOP) {
            HvTask_Free(task);
            break;
        }
        if (task->state == HVTASK_STATE_DROP) continue;

        HRESULT hr = RunWork(task);
        task->result = hr;

        HvTaskQueueLock lock;
        if (FAILED(hr) && !(task->flags & HVTASK_F_NOHOLDONFAIL)) {
            if (!q.holding) {
                q.holding = 1;
                q.heldCount = HoldWaiting(q);
                q.failedIndex = q.batchDone + 1;
            } else {
                // Already holding: whatever was requeued meanwhile waits as well.
                q.heldCount += HoldWaiting(q);
            }
        }
        if (hr == HV_S_TASKINTERRUPT) {
            HandOver(task, WM_HVTASK_INTERRUPTED);
        } else if (task->flags & HVTASK_F_BLOCKING) {
            HandOver(task, WM_HVTASK_BLOCKINGDONE);
        } else {
            q.currentTask = nullptr;
            q.lastResult = hr;
            ++q.batchDone;
            q.progressValue = 0;
            HWND frame = q.frame;
            if (frame && PostMessageW(frame, WM_HVTASK_FINISHED, 0, reinterpret_cast<LPARAM>(task))) {
                ++q.pendingCompletions;
            } else {
                LeaveCriticalSection(&q.lock);
                FinishWithoutFrame(task);
                EnterCriticalSection(&q.lock);
            }
        }
        q.lastDone = q.batchDone;
        q.lastMs = q.batchMs;
    }
    {
        HvTaskQueueLock lock;
        q.workerState = 4;
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

unsigned __stdcall TaskThreadProc(void*) {
    return static_cast<unsigned>(HvSeh_Guard("ProgMan", [] { return intptr_t(TaskThreadBody()); }));
}

} // namespace

HvTaskQueue* HvTask_GetQueue() {
    InitOnceExecuteOnce(&g_lockOnce, InitLock, nullptr, nullptr);
    return &g_queue;
}

const wchar_t* HvTask_GetFileName(const HvTask* task) {
    if (!task || !(task->flags & HVTASK_F_FILENAME) || FileNameRoom(task) == 0) return L"";
    const auto* text = reinterpret_cast<const wchar_t*>(task + 1);
    // The text is only trusted up to the record's end.
    size_t room = FileNameRoom(task);
    for (size_t i = 0; i < room; ++i)
        if (!text[i]) return text;
    return L"";
}

void HvTask_SetFileName(HvTask* task, const wchar_t* path) {
    size_t room = task ? FileNameRoom(task) : 0;
    if (!room) return;
    auto* text = reinterpret_cast<wchar_t*>(task + 1);
    lstrcpynW(text, path ? path : L"", static_cast<int>(room));
    task->flags |= HVTASK_F_FILENAME;
}

HvTask* HvTask_Alloc(uint32_t size) {
    if (size < sizeof(HvTask)) size = sizeof(HvTask);
    auto* task = static_cast<HvTask*>(std::calloc(1, size));
    if (!task) return nullptr;
    task->size = size;
    task->state = HVTASK_STATE_NORMAL;
    task->run = DefaultRun;
    task->describe = DefaultDescribe;
    return task;
}

void HvTask_Free(HvTask* task) {
    if (!task) return;
    {
        HvTaskQueueLock lock;
        if (g_queue.currentTask == task) g_queue.currentTask = nullptr;
    }
    if (task->destroy) task->destroy(task);
    HvErrorHandler_DetailsFree(task->errorDetails);
    std::free(task);
}

HvTaskErrorScope::HvTaskErrorScope(HvTask* task) : task_(task), outer_(HvErrorHandler_DetailsDetach()) {
    HvErrorHandler_DetailsAttach(task->errorDetails);
    task->errorDetails = nullptr;
}

HvTaskErrorScope::~HvTaskErrorScope() {
    HvErrorDetails* left = HvErrorHandler_DetailsDetach();
    HvErrorHandler_DetailsAttach(outer_);
    if (finished_)
        HvErrorHandler_DetailsAttach(left);
    else
        task_->errorDetails = left;
}

bool HvTask_IsStarted() {
    HvTaskQueueLock lock;
    return g_queue.started;
}

int HvTask_Startup() {
    HvTaskQueue& q = *HvTask_GetQueue();
    HvTaskQueueLock lock;
    if (q.started) return 1;
    HRESULT hr = HvQueueInitialize(&q.runQueue);
    if (SUCCEEDED(hr)) hr = HvQueueInitialize(&q.heldQueue);
    if (SUCCEEDED(hr)) {
        q.wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!q.wakeEvent) hr = HV_E_THREADCREATE;
    }
    if (SUCCEEDED(hr)) {
        unsigned id = 0;
        q.thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, TaskThreadProc, nullptr, 0, &id));
        q.threadId = id;
        if (!q.thread) hr = HV_E_THREADCREATE;
    }
    if (FAILED(hr)) {
        HvQueueDelete(q.runQueue);
        HvQueueDelete(q.heldQueue);
        if (q.wakeEvent) CloseHandle(q.wakeEvent);
        q.runQueue = q.heldQueue = nullptr;
        q.wakeEvent = nullptr;
        return 0;
    }
    q.started = true;
    q.batchCount = q.batchDone = q.batchMs = q.blockingCount = q.modalCount = 0;
    q.cancelAll = q.holding = q.heldCount = q.failedIndex = 0;
    q.lastDone = q.lastMs = 0;
    q.pendingCompletions = 0;
    q.lastResult = S_OK;
    return 1;
}

void HvTask_Shutdown() {
    HvTaskQueue& q = *HvTask_GetQueue();
    HANDLE thread;
    {
        HvTaskQueueLock lock;
        if (!q.started) return;
        q.cancelAll = 1;
        if (q.currentTask) q.currentTask->flags |= HVTASK_F_CANCEL;
        // A task waiting for a UI step that will never come is finished by its thread.
        if (q.handoverState == HVTASK_HANDOVER_PENDING) {
            q.handoverState = HVTASK_HANDOVER_ABANDONED;
            SetEvent(q.wakeEvent);
        }
        thread = q.thread;
    }
    // The marker goes first: the thread ends after its current task, and what waits is freed below.
    HvTask* stop = HvTask_Alloc(96);
    if (stop) {
        stop->state = HVTASK_STATE_STOP;
        HvQueueInsertHead(q.runQueue, stop);
    }
    if (stop)
        WaitForSingleObject(thread, INFINITE);
    else
        TerminateThread(thread, 1); // no room even for the marker: the process is going down anyway
    CloseHandle(thread);
    std::vector<HvTask*> left = Drain(q.runQueue);
    std::vector<HvTask*> held = Drain(q.heldQueue);
    left.insert(left.end(), held.begin(), held.end());
    for (HvTask* task : left) HvTask_Free(task);
    HvTaskQueueLock lock;
    HvQueueDelete(q.runQueue);
    HvQueueDelete(q.heldQueue);
    CloseHandle(q.wakeEvent);
    q.runQueue = q.heldQueue = nullptr;
    q.wakeEvent = nullptr;
    q.thread = nullptr;
    q.threadId = 0;
    q.started = false;
    q.currentTask = nullptr;
    q.batchCount = q.batchDone = q.batchMs = q.blockingCount = q.modalCount = 0;
    q.holding = q.heldCount = q.failedIndex = 0;
    q.cancelAll = 0;
    q.lastResult = S_OK;
}

void HvTask_Quiesce() {
    HvTaskQueue& q = *HvTask_GetQueue();
    std::vector<HvTask*> dropped;
    {
        HvTaskQueueLock lock;
        if (!q.started) return;
        q.cancelAll = 1;
        if (q.currentTask) q.currentTask->flags |= HVTASK_F_CANCEL;
        dropped = Drain(q.runQueue);
        std::vector<HvTask*> held = Drain(q.heldQueue);
        dropped.insert(dropped.end(), held.begin(), held.end());
        q.batchCount = q.batchDone;
        q.holding = q.heldCount = q.failedIndex = 0;
    }
    for (HvTask* task : dropped) HvTask_Free(task);
    // The work phase that runs now polls the cancel bit. The message loop has ended, so a task waiting for
    // its UI step waits in vain: its own thread finishes it.
    for (;;) {
        {
            HvTaskQueueLock lock;
            if (q.handoverState == HVTASK_HANDOVER_PENDING) {
                q.handoverState = HVTASK_HANDOVER_ABANDONED;
                SetEvent(q.wakeEvent);
            }
            if (!q.currentTask && q.handoverState == HVTASK_HANDOVER_NONE) return;
        }
        Sleep(10);
    }
}

HRESULT HvTask_Queue(HvTask* task) {
    if (!task) return 0;
    HvTaskQueue& q = *HvTask_GetQueue();
    std::vector<HvTask*> cancelled;
    {
        HvTaskQueueLock lock;
        if (!q.started) {
            // Nothing can run it: it is dropped as cancelled.
            task->result = HV_E_CANCELLED;
            LeaveCriticalSection(&q.lock);
            HvTask_Free(task);
            EnterCriticalSection(&q.lock);
            return 0;
        }
        if (task->modal) task->flags |= HVTASK_F_BLOCKING;
        if (task->flags & HVTASK_F_BLOCKING) ++q.blockingCount;
        if (task->flags & HVTASK_F_MODAL) {
            // The first modal task begins at once; later ones when the one before them ends.
            if (q.modalCount++ == 0) {
                HvApp_PushFrameCover();
                if (task->modal) task->modal(&q, task, HVTASK_MODAL_BEGIN);
            }
        }
        if (task->flags & HVTASK_F_COUNTED) {
            ++q.taskCounter;
            if (q.holding) HvTask_ResolveHeld(0);
        }
        task->number = static_cast<uint32_t>(q.taskCounter);
        if (q.currentTask && (q.currentTask->flags & HVTASK_F_CANCELONNEXT))
            q.currentTask->flags |= HVTASK_F_CANCEL;
        HRESULT hr;
        if (q.holding) {
            hr = HvQueueInsert(q.heldQueue, task);
            if (SUCCEEDED(hr)) ++q.heldCount;
        } else {
            hr = HvQueueInsert(q.runQueue, task);
            if (SUCCEEDED(hr)) ++q.batchCount;
        }
        if (FAILED(hr)) {
            // No room in the queue: the task ends here as failed, without running.
            task->result = hr;
            if (task->flags & HVTASK_F_MODAL) HvTaskQueue_EndModal(&q, task, false);
            if ((task->flags & HVTASK_F_BLOCKING) && q.blockingCount > 0) --q.blockingCount;
            cancelled.push_back(task);
        }
    }
    for (HvTask* t : cancelled) {
        HvLog_Write(L"task %u could not be queued: 0x%08X", t->number, static_cast<unsigned>(t->result));
        HvTask_Free(t);
    }
    HvTaskQueue_StartTimer(&q);
    return 0;
}

void HvTask_Requeue(HvTask* task) {
    if (!task) return;
    HvTaskQueue& q = *HvTask_GetQueue();
    {
        HvTaskQueueLock lock;
        if (!q.started) return;
        HvQueueInsertHead(q.runQueue, task);
    }
    HvTaskQueue_StartTimer(&q);
}

void HvTask_CancelByOwner(uint32_t ownerId, void* owner) {
    HvTaskQueue& q = *HvTask_GetQueue();
    HvTaskQueueLock lock;
    auto mark = [&](HvTask* t) {
        if (t && t->ownerId == ownerId && t->owner == owner)
            t->flags |= HVTASK_F_CANCEL | HVTASK_F_NOHOLDONFAIL;
    };
    for (HHVQUEUE queue : {q.runQueue, q.heldQueue}) {
        std::vector<HvTask*> tasks = Drain(queue);
        for (HvTask* t : tasks) {
            mark(t);
            HvQueueInsert(queue, t);
        }
    }
    mark(q.currentTask);
}

void HvTask_ResolveHeld(int resume) {
    HvTaskQueue& q = *HvTask_GetQueue();
    std::vector<HvTask*> cancelled;
    {
        HvTaskQueueLock lock;
        std::vector<HvTask*> held = Drain(q.heldQueue);
        if (resume) {
            q.batchCount = q.batchDone = q.failedIndex;
            for (HvTask* t : held) {
                if (SUCCEEDED(HvQueueInsert(q.runQueue, t))) {
                    ++q.batchCount;
                } else {
                    t->result = E_OUTOFMEMORY;
                    cancelled.push_back(t);
                }
            }
        } else {
            for (HvTask* t : held) {
                t->flags |= HVTASK_F_CANCEL;
                t->result = HV_E_CANCELLED;
                cancelled.push_back(t);
            }
        }
        q.cancelAll = q.holding = q.heldCount = q.failedIndex = 0;
    }
    if (cancelled.empty()) return;
    if (OnUiThread()) {
        for (HvTask* t : cancelled) HvTaskQueue_FinishCancelled(t);
        return;
    }
    // Off the UI thread the completions are handed to the frame.
    for (HvTask* t : cancelled) {
        HWND frame;
        {
            HvTaskQueueLock lock;
            frame = q.frame;
            if (frame && PostMessageW(frame, WM_HVTASK_CANCELHELD, 0, reinterpret_cast<LPARAM>(t))) {
                ++q.pendingCompletions;
                continue;
            }
        }
        FinishWithoutFrame(t);
    }
}

void HvTaskQueue_EndModal(HvTaskQueue* q, HvTask* task, bool handBegin) {
    if (!(task->flags & HVTASK_F_MODAL)) return;
    if (q->modalCount > 0) {
        if (task->modal) task->modal(q, task, HVTASK_MODAL_END);
        if (--q->modalCount == 0) {
            HvApp_PopFrameCover();
        } else if (handBegin) {
            if (auto* next = static_cast<HvTask*>(HvQueueRemove(q->runQueue))) {
                if (next->modal) next->modal(q, next, HVTASK_MODAL_BEGIN);
                HvQueueInsertHead(q->runQueue, next);
            }
        }
    }
}

void HvTaskQueue_FinishCancelled(HvTask* task) {
    HvTaskQueue& q = *HvTask_GetQueue();
    task->flags |= HVTASK_F_CANCEL;
    task->result = HV_E_CANCELLED;
    if (task->run) task->run(task, 1);
    {
        HvTaskQueueLock lock;
        HvTaskQueue_EndModal(&q, task, true);
        if ((task->flags & HVTASK_F_BLOCKING) && q.blockingCount > 0) --q.blockingCount;
        if (q.currentTask == task) q.currentTask = nullptr;
    }
    HvTask_Free(task);
}

// ---- Progress state ----

void HvApp_SetProgressValue(HvTask*, int value) {
    HvTaskQueueLock lock;
    g_queue.progressValue = value;
}

bool HvProgress_GetState(HvTask** current, int* progress, uint32_t* startTick, int* count, int* done,
                         int* milliseconds, HRESULT* lastResult) {
    HvTaskQueueLock lock;
    const HvTaskQueue& q = g_queue;
    const bool busy = q.currentTask || q.batchCount != 0 || q.holding;
    if (current) *current = q.currentTask;
    if (progress) *progress = q.progressValue;
    if (startTick) *startTick = q.taskStartTick;
    if (count) *count = busy ? q.batchCount : q.lastDone;
    if (done) *done = busy ? q.batchDone : q.lastDone;
    if (milliseconds) *milliseconds = busy ? q.batchMs : q.lastMs;
    if (lastResult) *lastResult = q.lastResult;
    return busy;
}

bool HvProgress_IsBusy() {
    HvTaskQueueLock lock;
    return g_queue.currentTask || g_queue.batchCount != 0 || g_queue.holding;
}

bool HvProgress_IsCancelled() {
    HvTaskQueueLock lock;
    return g_queue.cancelAll || (g_queue.currentTask && (g_queue.currentTask->flags & HVTASK_F_CANCEL));
}

void HvProgress_CancelAll() {
    HvTaskQueueLock lock;
    g_queue.cancelAll = 1;
    if (g_queue.currentTask) g_queue.currentTask->flags |= HVTASK_F_CANCEL;
}

int HvProgress_GetResultKind() {
    HvTaskQueueLock lock;
    HRESULT hr = g_queue.lastResult;
    if (SUCCEEDED(hr)) return 0;
    return hr == HV_E_CANCELLED ? 1 : 2;
}

void HvTask_GetCounts(HvTaskQueueCounts* c) {
    if (!c) return;
    HvTaskQueueLock lock;
    const HvTaskQueue& q = g_queue;
    c->batchCount = q.batchCount;
    c->batchDone = q.batchDone;
    c->batchMs = q.batchMs;
    c->blockingCount = q.blockingCount;
    c->modalCount = q.modalCount;
    c->cancelAll = q.cancelAll;
    c->holding = q.holding;
    c->heldCount = q.heldCount;
    c->failedIndex = q.failedIndex;
    c->lastDone = q.lastDone;
    c->lastMs = q.lastMs;
    c->taskCounter = q.taskCounter;
    c->queued = q.runQueue ? HvQueueGetCount(q.runQueue) : 0;
    c->held = q.heldQueue ? HvQueueGetCount(q.heldQueue) : 0;
    c->lastResult = q.lastResult;
}
