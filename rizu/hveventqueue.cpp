#include "rizu/hveventqueue.h"

#include "hvcore/hvresult.h"

#include <cstring>

namespace {

bool Matches(DWORD itemCode, void* itemData, DWORD code, void* data) {
    return (code == 0 || itemCode == code) && (data == nullptr || itemData == data);
}

} // namespace

// ---- CHvThreadEventQueueBase

CHvThreadEventQueueBase::CHvThreadEventQueueBase() : m_wake(nullptr) {}

CHvThreadEventQueueBase::~CHvThreadEventQueueBase() {
    if (m_wake) CloseHandle(m_wake);
    m_wake = nullptr;
}

HRESULT CHvThreadEventQueueBase::CreateEvent() {
    CHvCriticalSectionLock lock(&m_lock);
    if (m_wake) return S_OK;
    m_wake = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return m_wake ? S_OK : HV_E_THREADCREATE;
}

HRESULT CHvThreadEventQueueBase::Post(CHvThdEvent* event) {
    if (!event) return E_INVALIDARG;
    CHvCriticalSectionLock lock(&m_lock);
    if (!IsValid()) return HV_E_NOTINITIALIZED;
    HRESULT hr = InsertItem(-1, event);
    if (SUCCEEDED(hr) && m_wake) SetEvent(m_wake);
    return hr;
}

int CHvThreadEventQueueBase::FindEventLocked(DWORD code, void* data) {
    int count = GetCount();
    for (int i = 0; i < count; ++i) {
        DWORD itemCode = 0;
        void* itemData = nullptr;
        if (SUCCEEDED(GetItem(i, &itemCode, &itemData)) && Matches(itemCode, itemData, code, data)) return i;
    }
    return -1;
}

HRESULT CHvThreadEventQueueBase::Take(CHvThdEvent** out, DWORD code, void* data) {
    if (out) *out = nullptr;
    CHvCriticalSectionLock lock(&m_lock);
    if (!IsValid()) return HV_E_NOTINITIALIZED;
    int index = FindEventLocked(code, data);
    HRESULT hr = HV_E_NOTFOUND;
    if (index >= 0) {
        if (out) *out = DetachItem(index);
        hr = S_OK;
    }
    // The worker waits only after a take found nothing. Resetting while events remain would strand them
    // when a thread other than the worker takes, so the event stays set until the queue is empty.
    if (m_wake && GetCount() == 0) ResetEvent(m_wake);
    return hr;
}

int CHvThreadEventQueueBase::FindEvent(DWORD code, void* data) {
    CHvCriticalSectionLock lock(&m_lock);
    if (!IsValid()) return -1;
    return FindEventLocked(code, data);
}

bool CHvThreadEventQueueBase::Contains(DWORD code, void* data) {
    return FindEvent(code, data) >= 0;
}

HRESULT CHvThreadEventQueueBase::RemoveEvents(DWORD code, void* data) {
    CHvCriticalSectionLock lock(&m_lock);
    if (!IsValid()) return HV_E_NOTINITIALIZED;
    for (int i = 0; i < GetCount();) {
        DWORD itemCode = 0;
        void* itemData = nullptr;
        if (SUCCEEDED(GetItem(i, &itemCode, &itemData)) && Matches(itemCode, itemData, code, data))
            RemoveItem(i);
        else
            ++i;
    }
    Compact();
    return S_OK;
}

HRESULT CHvThreadEventQueueBase::RemoveEventsOfDeadWindows() {
    CHvCriticalSectionLock lock(&m_lock);
    if (!IsValid()) return HV_E_NOTINITIALIZED;
    for (int i = 0; i < GetCount();) {
        void* itemData = nullptr;
        if (SUCCEEDED(GetItem(i, nullptr, &itemData)) && itemData && !IsWindow(static_cast<HWND>(itemData)))
            RemoveItem(i);
        else
            ++i;
    }
    Compact();
    return S_OK;
}

void CHvThreadEventQueueBase::ClearAll() {
    CHvCriticalSectionLock lock(&m_lock);
    if (IsValid()) DestroyAll();
}

void CHvThreadEventQueueBase::Signal() {
    if (m_wake) SetEvent(m_wake);
}

// ---- CHvThreadEventQueue

CHvThreadEventQueue::CHvThreadEventQueue() {
    std::memset(&m_list, 0, sizeof(m_list));
}

CHvThreadEventQueue::~CHvThreadEventQueue() {
    CHvCriticalSectionLock lock(&m_lock);
    if (IsValid()) DestroyAll();
}

HRESULT CHvThreadEventQueue::Init() {
    {
        CHvCriticalSectionLock lock(&m_lock);
        if (!IsValid()) {
            std::memset(&m_list, 0, sizeof(m_list));
            HRESULT hr =
                HvList_CreateExZ(&m_list, sizeof(CHvThdEvent*), -1, -1, kListFlags, nullptr, 0, nullptr);
            if (FAILED(hr)) return hr;
        }
    }
    return CreateEvent();
}

bool CHvThreadEventQueue::IsValid() {
    return HvList_IsListFast(&m_list) != 0;
}

int CHvThreadEventQueue::GetCount() {
    return IsValid() ? m_list.nItems : 0;
}

HRESULT CHvThreadEventQueue::GetItem(int index, DWORD* code, void** data) {
    if (!IsValid() || index < 0 || index >= m_list.nItems) return E_INVALIDARG;
    CHvThdEvent* event = Items()[index];
    if (code) *code = event ? event->m_code : 1;
    if (data) *data = event ? event->m_data : nullptr;
    return S_OK;
}

HRESULT CHvThreadEventQueue::RemoveItem(int index) {
    if (!IsValid() || index < 0 || index >= m_list.nItems) return E_INVALIDARG;
    delete DetachItem(index);
    return S_OK;
}

HRESULT CHvThreadEventQueue::Compact() {
    if (!IsValid()) return HV_E_NOTINITIALIZED;
    return HvList_DeleteList(&m_list, 0, 0, HVLIST_DELETE_COMPACT);
}

void CHvThreadEventQueue::DestroyAll() {
    while (IsValid() && m_list.nItems > 0) delete DetachItem(0);
    HvList_Destroy(&m_list);
}

HRESULT CHvThreadEventQueue::InsertItem(int index, CHvThdEvent* event) {
    if (!IsValid()) return HV_E_NOTINITIALIZED;
    return HvList_InsertList(&m_list, index, &event, 1);
}

CHvThdEvent* CHvThreadEventQueue::DetachItem(int index) {
    if (!IsValid() || index < 0 || index >= m_list.nItems) return nullptr;
    CHvThdEvent* event = Items()[index];
    Items()[index] = nullptr;
    HvList_DeleteList(&m_list, index, 1, 0);
    return event;
}
