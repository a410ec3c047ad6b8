#include "rizu/hvdrawdib.h"

CHvDrawDibManager::CHvDrawDibManager() = default;

CHvDrawDibManager::~CHvDrawDibManager() {
    Clear();
}

HRESULT CHvDrawDibManager::Init() {
    Clear();
    CHvCriticalSectionLock lock(&m_lock);
    return HvList_CreateExZ(&m_list, sizeof(Entry), -1, -1, 0x4000000C, nullptr, 0, nullptr);
}

HRESULT CHvDrawDibManager::Acquire(HDRAWDIB* handle) {
    if (!handle) return E_POINTER;
    *handle = nullptr;
    CHvCriticalSectionLock lock(&m_lock);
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
    CHvCriticalSectionLock lock(&m_lock);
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
    CHvCriticalSectionLock lock(&m_lock);
    if (!HvList_IsListFast(&m_list)) return;
    auto* entries = reinterpret_cast<Entry*>(m_list.pItems);
    for (int i = 0; i < m_list.nItems; ++i)
        if (entries[i].handle) DrawDibClose(entries[i].handle);
    HvList_Destroy(&m_list);
    m_list = tHVLIST{};
}
