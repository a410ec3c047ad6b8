#include "rizu/hveventthread.h"

#include "hvcore/hvresult.h"
#include "rizu/hvexceptionreport.h"

CHvEventThreadBase::CHvEventThreadBase(DWORD flags)
    : CHvThread(flags), m_idle(nullptr), m_timeout(static_cast<LONG>(INFINITE)), m_waiting(0), m_stop(0) {}

CHvEventThreadBase::~CHvEventThreadBase() {
    if (m_idle) CloseHandle(m_idle);
    m_idle = nullptr;
}

LONG CHvEventThreadBase::ExceptionFilter(EXCEPTION_POINTERS* exception) {
    return HvFramework_ReportException(exception, GetName());
}

DWORD CHvEventThreadBase::Wait() {
    CHvThreadEventQueueBase* queue = m_queue.Get();
    HANDLE wake = queue ? queue->GetWakeEvent() : nullptr;
    if (!wake) {
        // Nothing can wake the thread: sleep out the time-out so that the loop does not spin.
        Sleep(GetTimeout() == INFINITE ? 10 : GetTimeout());
        return WAIT_TIMEOUT;
    }
    return WaitForSingleObject(wake, GetTimeout());
}

DWORD CHvEventThreadBase::Run() {
    for (;;) {
        // Checked before every event, so that a stop leaves the rest of the queue unhandled.
        if (IsStopping()) {
            OnExit();
            SetEvent(m_idle);
            return 0;
        }
        if (SUCCEEDED(ProcessNextEvent())) continue;
        SetEvent(m_idle);
        OnWait(true);
        SetWaiting(1);
        // A stop that came after the check above may have had its wake-up consumed by the queue's
        // reset when it ran empty: look at the stop word again before sleeping.
        DWORD result = IsStopping() ? WAIT_OBJECT_0 : Wait();
        SetWaiting(0);
        while (result == WAIT_TIMEOUT && !IsStopping()) {
            OnTimeout();
            SetWaiting(1);
            result = Wait();
            SetWaiting(0);
        }
        OnWait(false);
        ResetEvent(m_idle);
    }
}

HRESULT CHvEventThreadBase::Start(CHvThreadEventQueueBase* queue) {
    if (!queue) return E_POINTER;
    // A queue without a wake event could never wake the thread.
    if (!queue->GetWakeEvent()) return E_INVALIDARG;
    m_queue = queue;
    if (!m_idle) m_idle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!m_idle) return HV_E_THREADCREATE;
    ResetEvent(m_idle);
    InterlockedExchange(&m_stop, 0);
    return CHvThread::Start();
}

HRESULT CHvEventThreadBase::PostEvent(CHvThdEvent* event) {
    if (!event) return E_INVALIDARG;
    CHvThreadEventQueueBase* queue = m_queue.Get();
    return queue ? queue->Post(event) : HV_E_NOTINITIALIZED;
}

HRESULT CHvEventThreadBase::RemoveEvents(DWORD code, void* data) {
    CHvThreadEventQueueBase* queue = m_queue.Get();
    return queue ? queue->RemoveEvents(code, data) : HV_S_NOTHINGDONE;
}

bool CHvEventThreadBase::HasEvents() {
    CHvThreadEventQueueBase* queue = m_queue.Get();
    if (!queue) return false;
    CHvCriticalSectionLock lock(&queue->GetLock());
    return queue->IsValid() && queue->GetCount() > 0;
}

DWORD CHvEventThreadBase::SetTimeout(DWORD ms) {
    DWORD old = static_cast<DWORD>(InterlockedExchange(&m_timeout, static_cast<LONG>(ms)));
    if (IsWaiting() && IsRunning()) Wake();
    return old;
}

DWORD CHvEventThreadBase::GetTimeout() const {
    return static_cast<DWORD>(InterlockedCompareExchange(const_cast<volatile LONG*>(&m_timeout), 0, 0));
}

bool CHvEventThreadBase::IsWaiting() const {
    return InterlockedCompareExchange(const_cast<volatile LONG*>(&m_waiting), 0, 0) != 0;
}

LONG CHvEventThreadBase::SetWaiting(LONG flag) {
    return InterlockedExchange(&m_waiting, flag);
}

bool CHvEventThreadBase::IsStopping() const {
    return InterlockedCompareExchange(const_cast<volatile LONG*>(&m_stop), 0, 0) != 0;
}

void CHvEventThreadBase::Wake() {
    CHvThreadEventQueueBase* queue = m_queue.Get();
    if (IsRunning() && queue) queue->Signal();
}

void CHvEventThreadBase::RequestStop() {
    InterlockedExchange(&m_stop, 1);
    Wake();
}

HRESULT CHvEventThreadBase::Stop(DWORD timeoutMs) {
    InterlockedExchange(&m_stop, 1);
    if (IsRunning() && m_queue.Get()) m_queue.Get()->Signal();
    if (IsRunning() && GetThreadId() == GetCurrentThreadId()) return E_UNEXPECTED;
    DWORD start = GetTickCount();
    while (IsRunning()) {
        if (timeoutMs != INFINITE && GetTickCount() - start >= timeoutMs) return HV_E_TIMEOUT;
        Sleep(1);
    }
    if (m_idle) CloseHandle(m_idle);
    m_idle = nullptr;
    if (CHvThreadEventQueueBase* queue = m_queue.Get()) {
        queue->ClearAll();
        m_queue.Reset();
    }
    return S_OK;
}

bool CHvEventThreadBase::IsIdle() const {
    return m_idle && WaitForSingleObject(m_idle, 0) == WAIT_OBJECT_0;
}

HRESULT CHvEventThreadBase::WaitForIdle(DWORD ms) const {
    return m_idle && WaitForSingleObject(m_idle, ms) == WAIT_OBJECT_0 ? S_OK : E_FAIL;
}

HRESULT CHvEventThreadImpl::ProcessNextEvent() {
    CHvThreadEventQueueBase* queue = GetQueue();
    if (!queue) return HV_E_NOTINITIALIZED;
    CHvThdEvent* event = nullptr;
    HRESULT hr = queue->Take(&event, 0, nullptr);
    if (FAILED(hr)) return hr;
    if (event && HandleEvent(event) != HVEVENT_KEEP) delete event;
    return hr;
}
