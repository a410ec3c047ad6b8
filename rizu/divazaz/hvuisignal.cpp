#include "rizu/divazaz/hvuisignal.h"
#include "rizu/divazaz/hvexec.h"

#include "rizu/hvthread.h"

#include "hvcore/hvresult.h"

#include <cstring>
#include <new>

namespace {

CHvUISignal* At(const tHVLIST& list, int i) {
    return reinterpret_cast<CHvUISignal* const*>(list.pItems)[i];
}

} // namespace

LRESULT CHvUISignalWnd::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_uMessage && message == m_uMessage) {
        m_pManager->OnSignalMessage(static_cast<uint32_t>(wParam), 0, lParam);
        return 0;
    }
    if (message == WM_TIMER) {
        m_pManager->OnSignalMessage(static_cast<uint32_t>(wParam), 1, lParam);
        return 0;
    }
    return CHvWnd::WindowProc(hwnd, message, wParam, lParam);
}

CHvUISignalManager::CHvUISignalManager() {
    std::memset(&m_list, 0, sizeof m_list);
}

CHvUISignalManager::~CHvUISignalManager() {
    Term();
}

HRESULT CHvUISignalManager::Init() {
    CHvApp* app = HvGetApp();
    m_pWnd = new (std::nothrow) CHvUISignalWnd(this);
    if (!m_pWnd) return E_OUTOFMEMORY;
    m_pWnd->m_uMessage = RegisterWindowMessageW(HVUISIGNAL_MESSAGE);
    if (!m_pWnd->m_uMessage) return HV_E_THREADCREATE;
    HRESULT hr = m_pWnd->Create(0, app ? app->GetStaticClassName() : L"Static", L"", 0, 0, 0, 0, 0, nullptr, nullptr);
    if (FAILED(hr)) return hr;
    return HvList_CreateExZ(&m_list, sizeof(CHvUISignal*), 10, 10, 0x4000000C, nullptr, 0, nullptr);
}

void CHvUISignalManager::Term() {
    if (HvList_IsListFast(&m_list)) HvList_Destroy(&m_list);
    std::memset(&m_list, 0, sizeof m_list);
    if (m_pWnd) {
        m_pWnd->Close();
        delete m_pWnd;
        m_pWnd = nullptr;
    }
}

int CHvUISignalManager::Find(uint32_t id) const {
    int lo = 0, hi = GetCount() - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const uint32_t at = At(m_list, mid)->m_nId;
        if (at == id) return mid;
        if (at < id)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

HRESULT CHvUISignalManager::Register(CHvUISignal* signal) {
    if (!signal || signal->m_nId != 0) return E_INVALIDARG;
    if (!HvList_IsListFast(&m_list)) return HV_E_NOTINITIALIZED;
    if (Find(m_nNextId) >= 0) return S_FALSE;
    signal->m_nId = m_nNextId;
    HRESULT hr = HvList_InsertList(&m_list, -1, &signal, 1);
    if (FAILED(hr)) {
        signal->m_nId = 0;
        return hr;
    }
    ++m_nNextId;
    return S_OK;
}

void CHvUISignalManager::Unregister(CHvUISignal* signal) {
    if (!signal || !signal->m_nId) return;
    const int at = Find(signal->m_nId);
    if (at < 0) return;
    HvList_DeleteList(&m_list, at, 1, 0);
    signal->m_nId = 0;
}

HRESULT CHvUISignalManager::Post(uint32_t id, LPARAM value) {
    HWND window = GetWindow();
    if (!window) return HV_S_NOTHINGDONE;
    const HRESULT hr = HvThread_PostMessageWait(window, m_pWnd->m_uMessage, id, value, INFINITE);
    if (FAILED(hr) && !IsWindow(window)) return HV_S_NOTHINGDONE;
    return hr;
}

HRESULT CHvUISignalManager::SetTimer(uint32_t id, UINT period) {
    if (GetCount() == 0 || Find(id) < 0) return HV_E_NOTFOUND;
    HWND window = GetWindow();
    if (!window) return S_OK;
    return ::SetTimer(window, id, period, nullptr) ? S_OK : HRESULT_FROM_WIN32(GetLastError());
}

void CHvUISignalManager::KillTimer(uint32_t id) {
    if (HWND window = GetWindow()) ::KillTimer(window, id);
}

void CHvUISignalManager::CloseWindow() {
    if (m_pWnd) m_pWnd->Close();
}

void CHvUISignalManager::OnSignalMessage(uint32_t id, int kind, LPARAM value) {
    if (GetCount() == 0) return;
    const int at = Find(id);
    if (at < 0) return; // an object unregistered since the signal was posted
    CHvUISignal* signal = At(m_list, at);
    if (kind == 0)
        signal->OnSignal(value);
    else
        signal->OnSignalTimer();
}
