#include "project/persist/undo_parts.h"

namespace {

// Every tag of the project fits several times over.
constexpr int kCapacity = 128;
UndoPartHandler g_handlers[kCapacity];
int g_count = 0;
SRWLOCK g_lock = SRWLOCK_INIT;

} // namespace

HRESULT UndoParts_Register(const UndoPartHandler* handler) {
    if (!handler || !handler->tag || !handler->write || !handler->read) return E_INVALIDARG;
    AcquireSRWLockExclusive(&g_lock);
    HRESULT hr = S_OK;
    int i = 0;
    while (i < g_count && g_handlers[i].tag != handler->tag) ++i;
    if (i < g_count) {
        g_handlers[i] = *handler;
    } else if (g_count < kCapacity) {
        g_handlers[g_count++] = *handler;
    } else {
        hr = E_OUTOFMEMORY;
    }
    ReleaseSRWLockExclusive(&g_lock);
    return hr;
}

void UndoParts_Unregister(uint32_t tag) {
    AcquireSRWLockExclusive(&g_lock);
    for (int i = 0; i < g_count; ++i) {
        if (g_handlers[i].tag == tag) {
            g_handlers[i] = g_handlers[--g_count];
            break;
        }
    }
    ReleaseSRWLockExclusive(&g_lock);
}

const UndoPartHandler* UndoParts_Find(uint32_t tag) {
    AcquireSRWLockShared(&g_lock);
    const UndoPartHandler* found = nullptr;
    for (int i = 0; i < g_count && !found; ++i)
        if (g_handlers[i].tag == tag) found = &g_handlers[i];
    ReleaseSRWLockShared(&g_lock);
    return found;
}
