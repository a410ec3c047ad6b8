#include "video2/render/imagepool/releasepool.h"
#include "video2/render/imagepool/imagebuffer.h"

#include <algorithm>

namespace {

class Guard {
public:
    explicit Guard(CRITICAL_SECTION* lock) : lock_(lock) { EnterCriticalSection(lock_); }
    ~Guard() { LeaveCriticalSection(lock_); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    CRITICAL_SECTION* lock_;
};

} // namespace

template <class T, uint64_t Budget, int Unused> int ReleasePool<T, Budget, Unused>::Add(T* buffer, bool trim) {
    std::vector<T*> evicted;
    int size;
    {
        Guard guard(&lock_);
        list_.erase(std::remove(list_.begin(), list_.end(), buffer), list_.end());
        list_.insert(list_.begin(), buffer);
        size = int(list_.size());
    }
    if (trim) Trim();
    return size;
}

template <class T, uint64_t Budget, int Unused> void ReleasePool<T, Budget, Unused>::Remove(T* buffer) {
    Guard guard(&lock_);
    list_.erase(std::remove(list_.begin(), list_.end(), buffer), list_.end());
}

template <class T, uint64_t Budget, int Unused> bool ReleasePool<T, Budget, Unused>::Contains(T* buffer) {
    Guard guard(&lock_);
    return std::find(list_.begin(), list_.end(), buffer) != list_.end();
}

template <class T, uint64_t Budget, int Unused> std::vector<T*> ReleasePool<T, Budget, Unused>::Snapshot() {
    Guard guard(&lock_);
    return list_;
}

// Keeps the most recent frames whose GPU copies fit the budget; later smaller ones may still fit.
template <class T, uint64_t Budget, int Unused> void ReleasePool<T, Budget, Unused>::Trim() {
    std::vector<T*> evicted;
    {
        Guard guard(&lock_);
        uint64_t sum = 0;
        std::vector<T*> kept;
        for (T* buffer : list_) {
            if (!buffer) continue;
            const uint64_t bytes = uint64_t(buffer->GetAllocatedBytes());
            if (sum + bytes > budget_) {
                evicted.push_back(buffer);
            } else {
                sum += bytes;
                kept.push_back(buffer);
            }
        }
        list_.swap(kept);
    }
    // GPU copies are freed outside the lock: a buffer's release calls back into the list.
    for (T* buffer : evicted) buffer->ReleaseGPU();
}

template class ReleasePool<CImageBuffer, 268435456, 1>;
