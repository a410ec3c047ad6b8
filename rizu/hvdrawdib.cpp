#include "rizu/hvdrawdib.h"

namespace {

class Lock {
public:
    explicit Lock(CRITICAL_SECTION* cs) : m_cs(cs) { EnterCriticalSection(m_cs); }
    ~Lock() { LeaveCriticalSection(m_cs); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    CRITICAL_SECTION* m_cs;
};

} // namespace

CHvDrawDibManager::CHvDrawDibManager() {
    InitializeCriticalSection(&m_lock);
}

CHvDrawDibManager::~CHvDrawDibManager() {
    Clear();
    DeleteCriticalSection(&m_lock);
}

HRESULT CHvDrawDibManager::Init() {
    Clear();
    Lock lock(&m_lock);
    return HvList_CreateExZ(&m_list, sizeof(Entry), -1, -1, 0x4000000C, nullptr, 0, nullptr);
}

HRESULT CHvDrawDibManager::Acquire(HDRAWDIB* handle) {
    if (!handle) return E_POINTER;
    *handle = nullptr;
    Lock lock(&m_lock);
    if (!HvList_IsListFast(&m_list)) return HV_E_NOIMAGEFACTORY;
    auto* entries = reinterpret_cast<Entry*>(m_list.pItems);
    for (int i = 0; i < m_list.nItems; ++i) {
        if (!entries[i].inUse) {
            entries[i].inUse = 1;
            *handle = entries[i].handle;
            return S_OK;
        }
    }
    HDRAWDIB opened = DrawDibOpen();
    if (!opened) return HV_E_THREADCREATE;
    Entry entry{opened, 1};
    HRESULT hr = HvList_InsertList(&m_list, -1, &entry, 1);
    if (FAILED(hr)) {
        DrawDibClose(opened);
        return hr;
    }
    *handle = opened;
    return S_OK;
}

HRESULT CHvDrawDibManager::Release(HDRAWDIB* handle) {
    if (!handle || !*handle) return HV_S_NOTHINGDONE;
    Lock lock(&m_lock);
    if (!HvList_IsListFast(&m_list)) return HV_E_NOTFOUND;
    auto* entries = reinterpret_cast<Entry*>(m_list.pItems);
    for (int i = 0; i < m_list.nItems; ++i) {
        if (entries[i].handle == *handle) {
            entries[i].inUse = 0;
            return S_OK;
        }
    }
    return HV_E_NOTFOUND;
}

void CHvDrawDibManager::Clear() {
    Lock lock(&m_lock);
    if (!HvList_IsListFast(&m_list)) return;
    auto* entries = reinterpret_cast<Entry*>(m_list.pItems);
    for (int i = 0; i < m_list.nItems; ++i)
        if (entries[i].handle) DrawDibClose(entries[i].handle);
    HvList_Destroy(&m_list);
    m_list = tHVLIST{};
}
