// The queued opening of an open-list entry: a task that waits behind the tasks queued before it and then
// opens its copy of the entry on the UI thread.
#include "shell/openservices.h"

#include "dialogs/open/openlist.h"
#include "shell/services/task.h"

#include "hvcore/hvresult.h"

namespace {

enum : unsigned {
    IDS_OPENING_FILE = 16155,
};

constexpr int32_t kErrorKindFileOpening = 4;

struct QueuedOpen {
    HvTask base;
    wchar_t fileName[260];
    tHVOPENLISTITEM entry;
    int32_t toMediaPool;
};

HRESULT QueuedOpenRun(HvTask* task, int phase) {
    if (phase == 0) return S_OK;
    auto* q = reinterpret_cast<QueuedOpen*>(task);
    HRESULT result = task->result;
    if (HvTask_IsCancelRequested(task)) {
        // Only its undo bracket closes.
        q->entry.classifyResult = HV_E_CANCELLED;
        result = HV_E_CANCELLED;
    }
    HRESULT opened = OpenList_OpenItem(&q->entry, 0, q->toMediaPool, 0, 0, 0, 1);
    return FAILED(result) ? result : opened;
}

} // namespace

HRESULT HvOpen_QueueOpenEntry(const tHVOPENLISTITEM* entry, int toMediaPool) {
    if (!entry) return E_POINTER;
    auto* q = reinterpret_cast<QueuedOpen*>(HvTask_Alloc(sizeof(QueuedOpen)));
    if (!q) return E_OUTOFMEMORY;
    q->base.flags |= HVTASK_F_BLOCKING;
    q->base.textId = IDS_OPENING_FILE;
    q->base.errorKind = kErrorKindFileOpening;
    q->base.run = QueuedOpenRun;
    HvTask_SetFileName(&q->base, entry->path);
    q->entry = *entry;
    q->toMediaPool = toMediaPool;
    return HvTask_Queue(&q->base);
}
