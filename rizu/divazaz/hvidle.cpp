#include "rizu/divazaz/hvidle.h"

#include "hvcore/hvmem.h"

#include <cstring>
#include <mmsystem.h>
#include <new>

namespace {

constexpr uint32_t kIdleListFlags = 0x4000000C;

int Sign64(int64_t d) {
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// Entries are ordered by handler, then by user value, each as a signed 64-bit difference.
int CompareKey(IHvIdleHandler* h1, uint64_t u1, IHvIdleHandler* h2, uint64_t u2) {
    int c = Sign64(static_cast<int64_t>(reinterpret_cast<uintptr_t>(h1) - reinterpret_cast<uintptr_t>(h2)));
    if (c) return c;
    return Sign64(static_cast<int64_t>(u1 - u2));
}

tHVIDLEENTRY* Entries(const tHVLIST& list) {
    return reinterpret_cast<tHVIDLEENTRY*>(list.pItems);
}

} // namespace

void HvIdleOptions_Init(tHVIDLEOPTIONS* options) {
    options->dwFlags = 0;
    options->nLevel = 0;
    options->nPeriod = 1000;
}

CHvIdleManager::CHvIdleManager() : m_list{}, m_pending{}, m_fRunning(false), m_nHighestLevel(0) {}

CHvIdleManager::~CHvIdleManager() {
    Clear();
}

HRESULT CHvIdleManager::Init() {
    Clear();
    return HvList_CreateExZ(&m_list, sizeof(tHVIDLEENTRY), 10, 10, kIdleListFlags, nullptr, 0, nullptr);
}

void CHvIdleManager::Clear() {
    HvList_Destroy(&m_list);
    HvList_Destroy(&m_pending);
    m_nHighestLevel = 0;
}

// Binary search: the index of the key, or where it belongs.
int CHvIdleManager::Find(IHvIdleHandler* handler, uint64_t userValue, bool* found) const {
    *found = false;
    int lo = 0, hi = HvList_IsListFast(&m_list) ? m_list.nItems : 0;
    const tHVIDLEENTRY* e = Entries(m_list);
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        int c = CompareKey(handler, userValue, e[mid].pHandler, e[mid].qwUser);
        if (c == 0) {
            *found = true;
            return mid;
        }
        if (c < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

bool CHvIdleManager::IsPending(IHvIdleHandler* handler, uint64_t userValue) const {
    if (!HvList_IsListFast(&m_pending)) return false;
    const tHVIDLEENTRY* e = Entries(m_pending);
    for (int i = 0; i < m_pending.nItems; ++i)
        if (e[i].pHandler == handler && e[i].qwUser == userValue) return true;
    return false;
}

bool CHvIdleManager::IsRegistered(IHvIdleHandler* handler, uint64_t userValue) const {
    bool found;
    Find(handler, userValue, &found);
    return found;
}

void CHvIdleManager::RecomputeHighestLevel() {
    int highest = 0;
    const tHVIDLEENTRY* e = Entries(m_list);
    for (int i = 0; i < (HvList_IsListFast(&m_list) ? m_list.nItems : 0); ++i)
        if (e[i].nLevel > highest) highest = e[i].nLevel;
    m_nHighestLevel = highest;
}

HRESULT CHvIdleManager::Add(IHvIdleHandler* handler, const tHVIDLEOPTIONS* options, uint64_t userValue) {
    if (!handler) return E_POINTER;
    tHVIDLEOPTIONS defaults;
    HvIdleOptions_Init(&defaults);
    if (!options) options = &defaults;
    if (!HvList_IsListFast(&m_list)) return E_UNEXPECTED;
    bool found;
    int at = Find(handler, userValue, &found);
    if (found) return E_INVALIDARG;
    tHVIDLEENTRY entry = {handler,         userValue,        options->dwFlags,
                          options->nLevel, options->nPeriod, timeGetTime()};
    if (m_fRunning) {
        // Handlers that register from inside OnIdle take effect after the current run.
        if (IsPending(handler, userValue)) return E_INVALIDARG;
        if (!HvList_IsListFast(&m_pending)) {
            HRESULT hr =
                HvList_CreateExZ(&m_pending, sizeof(tHVIDLEENTRY), 10, 10, kIdleListFlags, nullptr, 0, nullptr);
            if (FAILED(hr)) return hr;
        }
        return HvList_InsertList(&m_pending, -1, &entry, 1);
    }
    HRESULT hr = HvList_InsertList(&m_list, at, &entry, 1);
    if (FAILED(hr)) return hr;
    if (entry.nLevel > m_nHighestLevel) m_nHighestLevel = entry.nLevel;
    return S_OK;
}

HRESULT CHvIdleManager::Remove(IHvIdleHandler* handler, uint64_t userValue) {
    bool found;
    int at = Find(handler, userValue, &found);
    if (!found) return E_INVALIDARG;
    HRESULT hr = HvList_DeleteList(&m_list, at, 1, 0);
    RecomputeHighestLevel();
    return hr;
}

void CHvIdleManager::RemoveHandler(IHvIdleHandler* handler) {
    bool found;
    int at = Find(handler, 0, &found);
    // Entries of one handler are adjacent; the search lands inside or just before them.
    while (at > 0 && Entries(m_list)[at - 1].pHandler == handler) --at;
    int end = at;
    while (end < m_list.nItems && Entries(m_list)[end].pHandler == handler) ++end;
    if (end > at) HvList_DeleteList(&m_list, at, end - at, 0);
    RecomputeHighestLevel();
}

bool CHvIdleManager::Run(int level, uint32_t flags) {
    if (m_nHighestLevel < level || !HvList_IsListFast(&m_list)) return false;
    m_fRunning = true;
    const DWORD now = timeGetTime();
    bool any = false;
    for (int i = 0; i < m_list.nItems;) {
        tHVIDLEENTRY entry = Entries(m_list)[i];
        if (entry.nLevel != level) {
            ++i;
            continue;
        }
        any = true;
        const bool allowed = (!(flags & HVIDLE_F_ANIMATING) || (entry.dwFlags & HVIDLE_F_ANIMATING)) &&
                             (!(flags & HVIDLE_F_MODAL) || (entry.dwFlags & HVIDLE_F_MODAL));
        if (!allowed || static_cast<int32_t>(entry.dwNextDue - now) >= 1) {
            ++i;
            continue;
        }
        int answer = entry.pHandler->OnIdle(flags, entry.qwUser);
        // The handler may have removed entries: find its own again.
        bool found;
        int at = Find(entry.pHandler, entry.qwUser, &found);
        if (!found) {
            i = at;
            continue;
        }
        Entries(m_list)[at].dwNextDue = now + static_cast<DWORD>(entry.nPeriod);
        if (answer == 1) {
            HvList_DeleteList(&m_list, at, 1, 0);
            RecomputeHighestLevel();
            i = at;
            continue;
        }
        i = at + 1;
    }
    m_fRunning = false;
    if (HvList_IsListFast(&m_pending)) {
        for (int k = 0; k < m_pending.nItems; ++k) {
            tHVIDLEENTRY p = Entries(m_pending)[k];
            tHVIDLEOPTIONS options = {p.dwFlags, p.nLevel, p.nPeriod};
            if (FAILED(Add(p.pHandler, &options, p.qwUser))) break;
        }
        HvList_DeleteList(&m_pending, 0, -1, 0);
    }
    return any;
}
