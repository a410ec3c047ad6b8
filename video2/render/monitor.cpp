#include "video2/render/monitor.h"

HvMonitor::HvMonitor()
    : semaphore_(CreateSemaphoreW(nullptr, 0, 0x7FFFFFFF, nullptr)), event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      mutex_(CreateMutexW(nullptr, FALSE, nullptr)) {
    InitializeCriticalSection(&waitersLock_);
}

HvMonitor::~HvMonitor() {
    if (semaphore_) CloseHandle(semaphore_);
    if (event_) CloseHandle(event_);
    if (mutex_) CloseHandle(mutex_);
    DeleteCriticalSection(&waitersLock_);
}

void HvMonitor::Lock() {
    WaitForSingleObject(mutex_, INFINITE);
    if (++depth_ > 1) ReleaseMutex(mutex_);
}

void HvMonitor::Unlock() {
    if (--depth_ == 0) ReleaseMutex(mutex_);
}

void HvMonitor::Wait() {
    EnterCriticalSection(&waitersLock_);
    ++waiters_;
    LeaveCriticalSection(&waitersLock_);
    const LONG depth = depth_;
    depth_ = 0;
    SignalObjectAndWait(mutex_, semaphore_, INFINITE, FALSE);
    EnterCriticalSection(&waitersLock_);
    --waiters_;
    const bool last = broadcasting_ && waiters_ == 0;
    LeaveCriticalSection(&waitersLock_);
    if (last)
        SignalObjectAndWait(event_, mutex_, INFINITE, FALSE);
    else
        WaitForSingleObject(mutex_, INFINITE);
    depth_ = depth;
}

void HvMonitor::Broadcast() {
    EnterCriticalSection(&waitersLock_);
    if (waiters_ > 0) {
        broadcasting_ = true;
        ReleaseSemaphore(semaphore_, waiters_, nullptr);
        LeaveCriticalSection(&waitersLock_);
        WaitForSingleObject(event_, INFINITE);
        broadcasting_ = false;
    } else {
        LeaveCriticalSection(&waitersLock_);
    }
}
