// The GPU retention list of the image buffer pool: released frames keep their GPU copies, most recently
// released first, within a byte budget; older ones give theirs up.
#pragma once
#include <windows.h>

#include <stdint.h>
#include <vector>

class CImageBuffer;

template <class T, uint64_t Budget, int Unused> class ReleasePool {
public:
    ReleasePool() { InitializeCriticalSection(&lock_); }
    virtual ~ReleasePool() { DeleteCriticalSection(&lock_); }
    ReleasePool(const ReleasePool&) = delete;
    ReleasePool& operator=(const ReleasePool&) = delete;

    void AddRef() { InterlockedIncrement(&refs_); }
    void Release() {
        if (InterlockedDecrement(&refs_) == 0) delete this;
    }
    // Puts the buffer first (once), trims when asked; the list's length.
    int Add(T* buffer, bool trim);
    void Remove(T* buffer);
    bool Contains(T* buffer);
    void Trim();
    uint64_t GetBudget() const { return budget_; }
    uint64_t SetBudget(uint64_t budget) {
        const uint64_t old = budget_;
        budget_ = budget;
        return old;
    }
    // A copy of the list, most recent first.
    std::vector<T*> Snapshot();

private:
    std::vector<T*> list_;
    volatile LONG refs_ = 1;
    CRITICAL_SECTION lock_;
    uint64_t budget_ = Budget;
};

class ReleasePoolEngine : public ReleasePool<CImageBuffer, 268435456, 1> {};
