// The queue state shared by the task thread, the frame's handlers and the progress display. Every field is
// read and written under `lock`.
#pragma once
#include "shell/services/task.h"

#include "hvcore/hvqueue.h"

// Hand-over of a task to the UI thread (messages 1840 and 1841).
enum : int {
    HVTASK_HANDOVER_NONE = 0,
    HVTASK_HANDOVER_PENDING = 1,   // sent; the task thread waits
    HVTASK_HANDOVER_TAKEN = 2,     // the UI thread works on it
    HVTASK_HANDOVER_ABANDONED = 3, // no UI thread will take it (no frame, or shut-down): the thread frees it
};

// Internal frame message: a held task that was cancelled off the UI thread finishes there.
#define WM_HVTASK_CANCELHELD (WM_APP + 0x183)

struct HvTaskQueue {
    CRITICAL_SECTION lock;
    HHVQUEUE runQueue;
    HHVQUEUE heldQueue;
    int batchCount;
    int batchDone;
    int batchMs;
    int blockingCount;
    int modalCount;
    int cancelAll;
    int holding;
    int heldCount;
    int failedIndex;
    uint32_t taskStartTick;
    int progressValue;
    HvTask* currentTask;
    int lastDone;
    int lastMs;
    HRESULT lastResult;
    HANDLE thread;
    DWORD threadId;
    int workerState; // 1 idle or starting, 2 woken, 4 ended
    UINT_PTR timerId;
    int taskCounter;
    HANDLE wakeEvent;

    int pendingCompletions; // finished tasks posted to the frame and not yet completed there
    HvTask* handoverTask;
    int handoverState;
    bool started;
    HWND frame;
};

HvTaskQueue* HvTask_GetQueue();

// Holds the queue's lock for a scope.
class HvTaskQueueLock {
public:
    HvTaskQueueLock() : q_(HvTask_GetQueue()) { EnterCriticalSection(&q_->lock); }
    ~HvTaskQueueLock() { LeaveCriticalSection(&q_->lock); }
    HvTaskQueueLock(const HvTaskQueueLock&) = delete;
    HvTaskQueueLock& operator=(const HvTaskQueueLock&) = delete;

private:
    HvTaskQueue* q_;
};

// Under the lock: ends a modal task's modal state (callback code 2, the frame's cover removed at 0). When
// handBegin is set and other modal tasks remain, the task now at the head of the run queue gets its begin.
void HvTaskQueue_EndModal(HvTaskQueue* q, HvTask* task, bool handBegin);
// Starts the frame's display timer unless it runs (the frame's thread does it when called elsewhere).
void HvTaskQueue_StartTimer(HvTaskQueue* q);
void HvTaskQueue_StopTimer(HvTaskQueue* q);
// Finishes a held task as cancelled (UI thread, outside the lock): completion, modal end, counters, free.
void HvTaskQueue_FinishCancelled(HvTask* task);

// While it lives, the calling thread's pending error details are the task's own: only what the task's phases
// record can replace its result, and the thread's earlier lines wait aside. At its end the task takes back
// what is still pending (its next phase runs elsewhere), or, after Finish, it stays pending on the thread
// behind the earlier lines, as lines of work done on that thread do.
class HvTaskErrorScope {
public:
    explicit HvTaskErrorScope(HvTask* task);
    ~HvTaskErrorScope();
    void Finish() { finished_ = true; }
    HvTaskErrorScope(const HvTaskErrorScope&) = delete;
    HvTaskErrorScope& operator=(const HvTaskErrorScope&) = delete;

private:
    HvTask* task_;
    HvErrorDetails* outer_;
    bool finished_ = false;
};
