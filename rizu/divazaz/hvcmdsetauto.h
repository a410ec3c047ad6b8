// The command set's automation object (every command an IDispatch method: the name is the method name, the
// id the DISPID, the typed parameters the arguments) and its worker thread, which runs the long part of
// threaded commands with a progress object whose percentage and cancel state travel back to the UI thread
// through the main window's messages 0x611 and 0x612.
#pragma once

#include "rizu/divazaz/hvcmdset.h"
#include "rizu/hvcritsec.h"
#include "rizu/hveventthread.h"

#include <oaidl.h>

// The event kind of a threaded command's info.
#define HVCMD_EVENT_THREADED 2

// A threaded command on its way to the worker and back.
class CHvThreadedCommandInfo : public CHvThdEvent {
public:
    CHvThreadedCommandInfo();
    ~CHvThreadedCommandInfo() override;

    HWND m_hwnd;            // the window that hears of the completion
    HvCommandEntry m_entry; // the command's entry (row and command)
    HRESULT m_hr = S_OK;
    HvCommandResult m_result;
};

class CHvCmdSetWorkerThread : public CHvEventThreadEx<CHvThreadEventQueue> {
public:
    explicit CHvCmdSetWorkerThread(CHvThreadEventQueueBase* replyQueue);
    ~CHvCmdSetWorkerThread() override;

    const char* GetName() override { return "Rizu CmdSetWorkerThread"; }
    HRESULT HandleEvent(CHvThdEvent* event) override;

    // The done event: manual reset, made unsignalled by the command set's Init.
    HRESULT CreateDoneEvent();
    HANDLE GetDoneEvent() const { return m_done; }
    CHvThreadedCommandInfo* GetRunning();
    void SetRunning(CHvThreadedCommandInfo* info);
    void SetCancel(LONG value) { InterlockedExchange(&m_cancel, value); }
    volatile LONG* CancelWord() { return &m_cancel; }
    CHvCriticalSection& GetLock() { return m_lock; }

private:
    CHvCriticalSection m_lock;
    volatile LONG m_cancel = 0;
    CHvPtr<CHvThreadEventQueueBase> m_reply;
    CHvThreadedCommandInfo* m_running = nullptr;
    HANDLE m_done = nullptr;
};

class CHvCommandSetDispatch : public IDispatch {
public:
    explicit CHvCommandSetDispatch(CHvCommandSet* set);
    virtual ~CHvCommandSetDispatch() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** out) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

    // The command set's Term: no set any more; calls answer E_FAIL.
    void Unbind();

private:
    volatile LONG m_refs = 0;
    CHvCriticalSection m_lock;
    CHvCommandSet* m_set;
};
