// The element count shared by every list and queue of the library, and the lock-and-event mix-in of its
// queues.
#pragma once
#include "media/qmcom.h"

namespace Quenmark {

class Counting {
public:
    virtual ~Counting() = default;
    LONG count = 0;
};

class Signaling : public virtual Counting, public Locking {
public:
    Signaling() { InitializeCriticalSection(&cs_); }
    ~Signaling() override;
    Signaling(const Signaling&) = delete;
    Signaling& operator=(const Signaling&) = delete;

    void Lock() override { EnterCriticalSection(&cs_); }
    void Unlock() override { LeaveCriticalSection(&cs_); }
    virtual void Reset();
    virtual HRESULT CreateEventIfNeeded();

    HANDLE Event() const { return event_; }
    // True only when the wait ended with the event signalled.
    bool WaitForEvent(DWORD milliseconds, bool alertable);
    // Returns with the lock held, telling whether the count is non-zero; waits once on the event while it is
    // 0.
    bool WaitUntilCounted(DWORD milliseconds, bool alertable);

protected:
    CRITICAL_SECTION cs_;
    HANDLE event_ = nullptr;
};

} // namespace Quenmark
