// The monitor of video services and the reader service: a re-entrant lock with a wait and a broadcast. The
// mutex is held exactly once however deep the owning thread has locked; a wait gives it up whole and takes
// it back at the same depth.
#pragma once
#include <windows.h>

class HvMonitor {
public:
    HvMonitor();
    ~HvMonitor();
    HvMonitor(const HvMonitor&) = delete;
    HvMonitor& operator=(const HvMonitor&) = delete;
    bool IsValid() const { return semaphore_ && event_ && mutex_; }

    void Lock();
    void Unlock();
    // The caller holds the lock at any depth.
    void Wait();
    // Wakes every waiter; the caller holds the lock.
    void Broadcast();

private:
    CRITICAL_SECTION waitersLock_;
    LONG waiters_ = 0;
    HANDLE semaphore_;
    HANDLE event_; // auto-reset: the last woken waiter has left the semaphore
    LONG depth_ = 0;
    HANDLE mutex_;
    bool broadcasting_ = false;
};

// Holds the monitor for a scope.
class HvMonitorHold {
public:
    explicit HvMonitorHold(HvMonitor* monitor) : monitor_(monitor) { monitor_->Lock(); }
    ~HvMonitorHold() { monitor_->Unlock(); }
    HvMonitorHold(const HvMonitorHold&) = delete;
    HvMonitorHold& operator=(const HvMonitorHold&) = delete;

private:
    HvMonitor* monitor_;
};
