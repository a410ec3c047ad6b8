// Event threads: a CHvThread that sleeps on an event queue and hands the queued events, one at a time and in
// posting order, to HandleEvent. Any thread may post; the owner stops the thread with Stop.
#pragma once

#include "rizu/hveventqueue.h"
#include "rizu/hvthread.h"

class CHvEventThreadBase : public CHvThread {
public:
    explicit CHvEventThreadBase(DWORD flags = 0);
    // Releases the queue reference and closes the idle event. Stop the thread first.
    ~CHvEventThreadBase() override;

    HRESULT Init() override { return OnInit(); }
    DWORD Run() override;
    const char* GetName() override { return "Rizu EventThread"; }
    LONG ExceptionFilter(EXCEPTION_POINTERS* exception) override;

    // Waits on the queue's wake event for the current time-out; the wait result.
    virtual DWORD Wait();
    // Before (true) and after (false) each wait phase.
    virtual void OnWait(bool entering) { (void)entering; }
    virtual HRESULT OnInit() { return S_OK; }
    // The loop ends on a stop request.
    virtual void OnExit() {}
    // A wait ended by time-out.
    virtual void OnTimeout() {}
    // Handles the next queued event; fails when there is none.
    virtual HRESULT ProcessNextEvent() = 0;

    // Holds the queue, makes the idle event and starts the thread. E_POINTER for no queue.
    HRESULT Start(CHvThreadEventQueueBase* queue);
    // E_INVALIDARG for null; the queue's Post (the caller keeps the event when it fails).
    HRESULT PostEvent(CHvThdEvent* event);
    // HV_S_NOTHINGDONE without a queue.
    HRESULT RemoveEvents(DWORD code, void* data);
    bool HasEvents();
    // Stores the wait time-out and returns the old one; a waiting thread starts its wait again with it.
    DWORD SetTimeout(DWORD ms);
    DWORD GetTimeout() const;
    bool IsWaiting() const;
    LONG SetWaiting(LONG flag);
    bool IsStopping() const;
    void Wake();
    // Asks the thread to end and wakes it; does not wait.
    void RequestStop();
    // Asks the thread to end and waits for it; then deletes the events still queued, unhandled, and lets the
    // queue go. HV_E_TIMEOUT when the thread did not end within timeoutMs (everything is left in place, and a
    // later Stop may finish the job); E_UNEXPECTED on the event thread itself, where only the request is
    // made.
    HRESULT Stop(DWORD timeoutMs = INFINITE);
    bool IsIdle() const;
    // S_OK once the idle event is signalled, E_FAIL on time-out.
    HRESULT WaitForIdle(DWORD ms) const;

    CHvThreadEventQueueBase* GetQueue() const { return m_queue.Get(); }

private:
    HANDLE m_idle;
    volatile LONG m_timeout;
    volatile LONG m_waiting;
    volatile LONG m_stop;
    CHvPtr<CHvThreadEventQueueBase> m_queue;
};

// An event thread whose events go to HandleEvent and are deleted afterwards, unless the handler answers
// HVEVENT_KEEP (it then owns the event).
#define HVEVENT_KEEP ((HRESULT)2)

class CHvEventThreadImpl : public CHvEventThreadBase {
public:
    explicit CHvEventThreadImpl(DWORD flags = 0) : CHvEventThreadBase(flags) {}

    HRESULT ProcessNextEvent() override;
    virtual HRESULT HandleEvent(CHvThdEvent* event) {
        (void)event;
        return S_OK;
    }
};

// An event thread that makes its own queue.
template <class TQueue = CHvThreadEventQueue> class CHvEventThreadEx : public CHvEventThreadImpl {
public:
    explicit CHvEventThreadEx(DWORD flags = 0) : CHvEventThreadImpl(flags) {}

    HRESULT StartWithNewQueue() {
        TQueue* queue = new (std::nothrow) TQueue();
        if (!queue) return E_OUTOFMEMORY;
        queue->AddRef();
        HRESULT hr = queue->Init();
        if (SUCCEEDED(hr)) hr = Start(queue);
        queue->Release();
        return hr;
    }
};
