#include "project/persist/undo_parts.h"

namespace {

// Every tag of the project fits several times over.
constexpr int kUndoPartCapacity = 128;
UndoPartHandler g_handlers[kUndoPartCapacity];
int g_undoPartCount = 0;
SRWLOCK g_undoPartLock = SRWLOCK_INIT;

} // namespace

HRESULT UndoParts_Register(const UndoPartHandler* handler) {
    if (!handler || !handler->tag || !handler->write || !handler->read) return E_INVALIDARG;
    AcquireSRWLockExclusive(&g_undoPartLock);
    HRESULT hr = S_OK;
    int i = 0;
    while (i < g_undoPartCount && g_handlers[i].tag != handler->tag) ++i;
    if (i < g_undoPartCount) {
        g_handlers[i] = *handler;
    } else if (g_undoPartCount < kUndoPartCapacity) {
        g_handlers[g_undoPartCount++] = *handler;
    } else {
        hr = E_OUTOFMEMORY;
    }
    ReleaseSRWLockExclusive(&g_undoPartLock);
    return hr;
}

void UndoParts_Unregister(uint32_t tag) {
    AcquireSRWLockExclusive(&g_undoPartLock);
    for (int i = 0; i < g_undoPartCount; ++i) {
        if (g_handlers[i].tag == tag) {
            g_handlers[i] = g_handlers[--g_undoPartCount];
            break;
        }
    }
    ReleaseSRWLockExclusive(&g_undoPartLock);
}

const UndoPartHandler* UndoParts_Find(uint32_t tag) {
    AcquireSRWLockShared(&g_undoPartLock);
    const UndoPartHandler* found = nullptr;
    for (int i = 0; i < g_undoPartCount && !found; ++i)
        if (g_handlers[i].tag == tag) found = &g_handlers[i];
    ReleaseSRWLockShared(&g_undoPartLock);
    return found;
}
