#include "hvcore/hvqueue.h"
#include "hvcore/hvmem.h"

#include <deque>
#include <new>

struct HVQUEUE {
    CRITICAL_SECTION lock;
    HANDLE wake; // manual reset: set exactly while items are queued
    bool signaled = false; // the event's state, changed only on the empty/non-empty edge
    std::deque<void*> items;
};

namespace {

class QueueGuard {
public:
    explicit QueueGuard(HVQUEUE* q) : q_(q) { EnterCriticalSection(&q_->lock); }
    ~QueueGuard() { LeaveCriticalSection(&q_->lock); }
    QueueGuard(const QueueGuard&) = delete;
    QueueGuard& operator=(const QueueGuard&) = delete;

private:
    HVQUEUE* q_;
};

// Kernel calls only when the queue turns empty or non-empty: a queue in steady use would otherwise pay one per
// item, and those are expensive under some systems.
void UpdateWake(HVQUEUE* q) {
    const bool want = !q->items.empty();
    if (want == q->signaled) return;
    if (want)
        SetEvent(q->wake);
    else
        ResetEvent(q->wake);
    q->signaled = want;
}

HRESULT Insert(HHVQUEUE queue, void* item, bool head) {
    if (!queue) return E_INVALIDARG;
    QueueGuard guard(queue);
    try {
        if (head)
            queue->items.push_front(item);
        else
            queue->items.push_back(item);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    UpdateWake(queue);
    return S_OK;
}

} // namespace

HRESULT HvQueueInitialize(HHVQUEUE* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    void* block = HvMem_AllocZ(sizeof(HVQUEUE));
    if (!block) return E_OUTOFMEMORY;
    HVQUEUE* q = new (block) HVQUEUE();
    q->wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!q->wake) {
        q->~HVQUEUE();
        HvMem_Free(block);
        return HV_E_THREADCREATE;
    }
    InitializeCriticalSection(&q->lock);
    *out = q;
    return S_OK;
}

void HvQueueDelete(HHVQUEUE queue) {
    if (!queue) return;
    DeleteCriticalSection(&queue->lock);
    CloseHandle(queue->wake);
    queue->~HVQUEUE();
    HvMem_Free(queue);
}

HRESULT HvQueueInsert(HHVQUEUE queue, void* item) {
    return Insert(queue, item, false);
}

HRESULT HvQueueInsertHead(HHVQUEUE queue, void* item) {
    return Insert(queue, item, true);
}

void* HvQueueRemove(HHVQUEUE queue) {
    if (!queue) return nullptr;
    QueueGuard guard(queue);
    if (queue->items.empty()) return nullptr;
    void* item = queue->items.front();
    queue->items.pop_front();
    UpdateWake(queue);
    return item;
}

HRESULT HvQueueRemoveItem(HHVQUEUE queue, void* item) {
    if (!queue) return E_INVALIDARG;
    QueueGuard guard(queue);
    for (auto it = queue->items.begin(); it != queue->items.end(); ++it) {
        if (*it == item) {
            queue->items.erase(it);
            UpdateWake(queue);
            return S_OK;
        }
    }
    return HV_E_NOTFOUND;
}

DWORD HvQueueWait(HHVQUEUE queue, DWORD timeoutMs) {
    if (!queue) return WAIT_FAILED;
    return WaitForSingleObject(queue->wake, timeoutMs);
}

int HvQueueFind(HHVQUEUE queue, const void* item) {
    if (!queue) return -1;
    QueueGuard guard(queue);
    for (size_t i = 0; i < queue->items.size(); ++i)
        if (queue->items[i] == item) return static_cast<int>(i);
    return -1;
}

int HvQueueGetCount(HHVQUEUE queue) {
    if (!queue) return 0;
    QueueGuard guard(queue);
    return static_cast<int>(queue->items.size());
}

HANDLE HvQueueGetEvent(HHVQUEUE queue) {
    return queue ? queue->wake : nullptr;
}
