// The background task queue: long jobs run one after the other on the task thread, in the order in which
// they were queued, and finish on the UI thread, where the frame runs their completions. The queue keeps the
// one shared progress state that the status bar, the title, the taskbar button and an outside notification
// window show.
#pragma once
#include <windows.h>

#include <stdint.h>

struct HvTask;
struct HvTaskQueue;
struct HvErrorDetails;

// Task flags.
enum : uint32_t {
    HVTASK_F_CANCEL = 0x1,         // the user (or a later task) asked the task to stop
    HVTASK_F_MODAL = 0x2,          // the frame is covered while the task runs
    HVTASK_F_CANCELONNEXT = 0x4,   // cancelled as soon as another task is queued
    HVTASK_F_COUNTED = 0x8,        // takes a new task number
    HVTASK_F_BLOCKING = 0x10,      // the task thread waits until the UI thread has finished the task
    HVTASK_F_FILENAME = 0x20,      // the record holds a file name at its data start
    HVTASK_F_NOHOLDONFAIL = 0x200, // a failure does not hold back later tasks
};

// Task states.
enum : int32_t {
    HVTASK_STATE_DROP = 0, // the task thread drops the task without running it
    HVTASK_STATE_NORMAL = 1,
    HVTASK_STATE_STOP = -1, // the marker that ends the task thread
};

// Codes of the modal callback.
enum : int {
    HVTASK_MODAL_BEGIN = 1,
    HVTASK_MODAL_END = 2,
    HVTASK_MODAL_TICK = 275, // every display update while the task runs
};

// The success code with which a work phase asks the UI thread to act; the work phase runs again afterwards.
#define HV_S_TASKINTERRUPT ((HRESULT)0x0004E002L)

// phase 0: the work, on the task thread; phase 1: the completion (or the UI step of an interruption), on the
// UI thread.
typedef HRESULT (*PFNHVTASKRUN)(HvTask* task, int phase);
typedef void (*PFNHVTASKMODAL)(HvTaskQueue* queue, HvTask* task, int code);
// Writes the task's progress text into buffer (size characters); returns its length.
typedef int (*PFNHVTASKDESCRIBE)(HvTask* task, wchar_t* buffer, int size);
typedef void (*PFNHVTASKDESTROY)(HvTask* task);

// The base record of every task; a job's record starts with it and its own data follow.
struct HvTask {
    HvTask* link[2]; // reserved for the queue
    uint32_t size;   // of the whole record
    int32_t state;
    uint32_t number; // the task counter when the task was queued
    HRESULT result;
    int32_t errorKind; // kind of the error box when the task fails: 0 default, 1 with details, 4 file opening
    uint32_t ownerId;  // with owner: the client that may cancel its tasks
    void* owner;
    uint32_t flags; // read by work phases while other threads set bits: see HvTask_IsCancelRequested
    PFNHVTASKRUN run;
    PFNHVTASKMODAL modal; // a task with this callback is always blocking
    PFNHVTASKDESCRIBE describe;
    PFNHVTASKDESTROY destroy;
    uint32_t textId; // string of the default description
    // The queue's own: the error detail lines that the task's phases left pending, carried from the thread of
    // one phase to the next, so that the task is failed by what it recorded and by nothing else.
    HvErrorDetails* errorDetails;
};

// Whether the task's cancel bit is set: what work phases poll.
inline bool HvTask_IsCancelRequested(const HvTask* task) {
    return task && (__atomic_load_n(&task->flags, __ATOMIC_ACQUIRE) & HVTASK_F_CANCEL);
}

// The file name of a task with HVTASK_F_FILENAME: the text at the record's data start, or "".
const wchar_t* HvTask_GetFileName(const HvTask* task);
// Sets that text (cut to what fits in the record) and the flag; the record must have room after the base.
void HvTask_SetFileName(HvTask* task, const wchar_t* path);

// A zero-filled record of max(sizeof(HvTask), size) bytes with state 1 and the default run and describe
// callbacks; null when out of memory.
HvTask* HvTask_Alloc(uint32_t size);
// Calls destroy when set and frees the record; a current task stops being current.
void HvTask_Free(HvTask* task);

// Creates the queues, the wake event and the task thread; 1 on success, 0 otherwise (nothing is left).
int HvTask_Startup();
// Cancels everything, stops the thread and frees every task still queued (destroy, no run).
void HvTask_Shutdown();
// At the start of shut-down: cancels every task, frees the queued ones (destroy, no run) and waits until no
// work phase runs any more; the thread stays until HvTask_Shutdown.
void HvTask_Quiesce();
bool HvTask_IsStarted();

// Queues a task (any thread); always 0.
HRESULT HvTask_Queue(HvTask* task);
// Puts a task at the head of the run queue and starts the display timer when needed.
void HvTask_Requeue(HvTask* task);
// Marks every task of the owner, and the current task when it is the owner's, cancelled (0x1 and 0x200).
void HvTask_CancelByOwner(uint32_t ownerId, void* owner);
// Resolves the tasks held back after a failure: resume moves them back to the run queue, else they finish as
// cancelled.
void HvTask_ResolveHeld(int resume);

// UI thread: pumps messages until the queue is idle (blockingOnly 0) or no blocking task remains (1). Returns
// the queue state, or null when the application must quit (the quit has been posted again with the queue's
// exit code).
HvTaskQueue* HvTask_WaitIdle(int blockingOnly);
// UI thread: when tasks run or wait, asks whether to cancel them (string 16877); 1 when nothing runs or they
// were cancelled and the queue is idle again, 0 when the user declined.
int HvTask_ConfirmShutdown();
// The same question for callers that stop background work before they change the project.
int HvApp_StopBackgroundTasks();

// The frame's window that receives the queue's messages (null detaches). The frame attaches itself when it is
// created and detaches when it goes away.
void HvTask_AttachFrame(HWND frame);
HWND HvTask_GetFrame();
// The frame's handling of the queue's private messages and of its display timer; true when the message was
// the queue's (its result in *result).
bool HvTask_HandleFrameMessage(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Frame private messages of the queue and its display timer.
enum : UINT {
    WM_HVTASK_FINISHED = 1839,     // posted; lParam the task
    WM_HVTASK_INTERRUPTED = 1840,  // sent without waiting; lParam the task; the task thread waits
    WM_HVTASK_BLOCKINGDONE = 1841, // sent without waiting; lParam the task; the task thread waits
    WM_HVTASK_IDLE = 1842,         // posted when the queue became empty
};
#define HVTASK_TIMER_ID 1
#define HVTASK_TIMER_MS 250

// Progress state.
// Stores the progress of the running task (0 to 100, negative: unknown) under the queue's lock; any thread.
void HvApp_SetProgressValue(HvTask* task, int value);
// Under the lock: while busy the batch fields, when idle the last batch's; returns whether the queue is busy.
// Every output may be null.
bool HvProgress_GetState(HvTask** current, int* progress, uint32_t* startTick, int* count, int* done,
                         int* milliseconds, HRESULT* lastResult);
bool HvProgress_IsBusy();
bool HvProgress_IsCancelled();
// Sets the queue's cancel-all word and the current task's cancel bit (the status bar's Cancel button).
void HvProgress_CancelAll();
// 0 when the last result was not a failure, 1 cancelled, 2 failed: the process exit code after a quit.
int HvProgress_GetResultKind();
// When the current task is a render with its own progress window, presses its Cancel button: 1; else 0.
int HvProgress_CancelRenderDialog();


// Counts and words of the queue, for the status display and tests.
struct HvTaskQueueCounts {
    int batchCount, batchDone, batchMs, blockingCount, modalCount, cancelAll, holding, heldCount, failedIndex;
    int lastDone, lastMs, taskCounter, queued, held;
    HRESULT lastResult;
};
void HvTask_GetCounts(HvTaskQueueCounts* counts);
