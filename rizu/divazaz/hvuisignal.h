// UI signals: any thread makes code run on the UI thread. Objects register with the manager and get an id;
// a worker posts a signal with that id and a 64-bit value, and the UI thread's message loop later calls the
// object with the value. The same ids are timer ids, so a registered object can also receive window timers.
#pragma once

#include "rizu/divazaz/hvwnd.h"

#include "hvcore/hvlist.h"

#include <cstdint>

// The registered message of a signal: wParam the id, lParam the value.
#define HVUISIGNAL_MESSAGE L"WM_HVFW_SIGNALUI_{50AC6F78-6EDA-4595-A39C-8B1621ABD313}"

// An object called on the UI thread.
class CHvUISignal {
public:
    virtual ~CHvUISignal() = default;
    virtual void OnSignal(LPARAM value) {}
    virtual void OnSignalTimer() {}
    uint32_t m_nId = 0; // 0 while not registered
};

class IHvUISignalManager {
public:
    // kind 0: a signal with its value; kind 1: a timer.
    virtual void OnSignalMessage(uint32_t id, int kind, LPARAM value) = 0;

protected:
    ~IHvUISignalManager() = default;
};

class CHvUISignalManager;

class CHvUISignalWnd : public CHvWnd {
public:
    explicit CHvUISignalWnd(IHvUISignalManager* manager) : m_pManager(manager) {}
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    UINT m_uMessage = 0;

private:
    IHvUISignalManager* m_pManager;
};

class CHvUISignalManager : public IHvUISignalManager {
public:
    CHvUISignalManager();
    virtual ~CHvUISignalManager();
    CHvUISignalManager(const CHvUISignalManager&) = delete;
    CHvUISignalManager& operator=(const CHvUISignalManager&) = delete;

    void OnSignalMessage(uint32_t id, int kind, LPARAM value) override;

    // Creates the signal window (UI thread) and the registration array.
    HRESULT Init();
    void Term();
    // E_INVALIDARG for an object that has an id; 1 when an entry with the next id exists (nothing changes).
    HRESULT Register(CHvUISignal* signal);
    void Unregister(CHvUISignal* signal);
    // Any thread: posts the signal, retrying while the queue is full; S_OK, or 0x0004E001 when the window is
    // gone.
    HRESULT Post(uint32_t id, LPARAM value);
    HRESULT SetTimer(uint32_t id, UINT period);
    void KillTimer(uint32_t id);
    void CloseWindow();
    HWND GetWindow() const { return m_pWnd ? m_pWnd->m_hWnd : nullptr; }
    int GetCount() const { return HvList_IsListFast(&m_list) ? m_list.nItems : 0; }

private:
    int Find(uint32_t id) const;

    CHvUISignalWnd* m_pWnd = nullptr;
    tHVLIST m_list; // CHvUISignal pointers sorted by id
    uint32_t m_nNextId = 1;
};
