#include "hvcore/hvringbuf.h"
#include "hvcore/hvresult.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int64_t kGrain = 1024; // capacities are whole multiples of this many frames

int64_t RoundUp(int64_t frames) {
    return (frames + kGrain - 1) / kGrain * kGrain;
}

// Frames [base, base + capacity) live at index position mod capacity. Silent spans are a sorted list of
// disjoint intervals. Metadata is guarded by an internal lock; frame data is written by one writer beyond the
// finished end and read below it.
class RingBuffer final : public HVDynamicBufferInterface {
public:
    explicit RingBuffer(int32_t frameBytes) : frameBytes_(frameBytes) {
        InitializeSRWLock(&meta_);
        InitializeCriticalSection(&user_);
    }

    HRESULT Init(int32_t frames) {
        capacity_ = RoundUp(frames > 0 ? frames : kGrain);
        data_ = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(capacity_), frameBytes_));
        return data_ ? S_OK : E_OUTOFMEMORY;
    }

    void Destroy() override {
        FreeRetired();
        std::free(data_);
        DeleteCriticalSection(&user_);
        delete this;
    }
    int32_t GetFrameBytes() override { return frameBytes_; }

    HRESULT Restart(int64_t position) override {
        Guard g(&meta_);
        if (position < base_ || position > finished_) {
            StartAt(position);
        } else {
            base_ = position;
            DropMarksBefore(position);
        }
        return S_OK;
    }

    HRESULT Reset(int64_t position) override {
        EnterCriticalSection(&user_);
        {
            Guard g(&meta_);
            StartAt(position);
            // No reader holds the user lock now, so buffers kept alive for readers can go.
            FreeRetired();
        }
        LeaveCriticalSection(&user_);
        return S_OK;
    }

    void SetFinishedEnd(int64_t end) override {
        Guard g(&meta_);
        finished_ = std::clamp(end, base_, base_ + capacity_);
    }

    HRESULT MarkSilence(int64_t position, int64_t count) override {
        if (count <= 0) return S_OK;
        Guard g(&meta_);
        try {
            AddMark(position, position + count);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    void ClearSilence() override {
        Guard g(&meta_);
        marks_.clear();
    }

    int32_t IsSilent(int64_t position, int64_t count) override {
        if (count <= 0) return 1;
        Guard g(&meta_, true);
        // The span is silent when one interval covers it (intervals are merged, so one suffices).
        for (const Span& s : marks_)
            if (s.from <= position && s.to >= position + count) return 1;
        return 0;
    }

    int64_t GetCapacity() override { return capacity_; }
    int64_t GetFirstPosition() override {
        Guard g(&meta_, true);
        return base_;
    }
    int64_t GetAllocatedEnd() override {
        Guard g(&meta_, true);
        return base_ + capacity_;
    }
    int64_t GetFinishedEnd() override {
        Guard g(&meta_, true);
        return finished_;
    }
    int32_t GetWriteMode() override { return writeMode_; }

    void* GetRegion(int64_t position, int32_t* frames) override {
        Guard g(&meta_, true);
        if (frames) *frames = 0;
        if (position < base_ || position >= base_ + capacity_) return nullptr;
        const int64_t index = position % capacity_;
        const int64_t run = std::min(capacity_ - index, base_ + capacity_ - position);
        if (frames) *frames = static_cast<int32_t>(std::min<int64_t>(run, 0x7FFFFFFF));
        return data_ + index * frameBytes_;
    }

    void SetWriteMode(int32_t threaded) override { writeMode_ = threaded; }

    HRESULT GetData(int64_t position, void** data, int32_t* frames) override {
        if (data) *data = nullptr;
        if (frames) *frames = 0;
        Guard g(&meta_);
        if (position < base_ || position >= finished_) return HV_E_NOTFOUND;
        const int64_t index = position % capacity_;
        const int64_t run = std::min(capacity_ - index, finished_ - position);
        uint8_t* p = data_ + index * frameBytes_;
        // Marked silence becomes real zero frames once someone reads it.
        for (size_t i = 0; i < marks_.size();) {
            Span& s = marks_[i];
            const int64_t from = std::max(s.from, position), to = std::min(s.to, position + run);
            if (from < to) {
                std::memset(p + (from - position) * frameBytes_, 0, static_cast<size_t>((to - from) * frameBytes_));
                if (!CutMark(i, from, to)) continue;
            }
            ++i;
        }
        if (data) *data = p;
        if (frames) *frames = static_cast<int32_t>(std::min<int64_t>(run, 0x7FFFFFFF));
        return S_OK;
    }

    void Grow(int64_t frames) override { GrowEx(frames); }

    HRESULT GrowEx(int64_t frames) override {
        if (frames <= 0) return S_OK;
        Guard g(&meta_);
        const int64_t capacity = RoundUp(capacity_ + frames);
        auto* data = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(capacity), frameBytes_));
        if (!data) return E_OUTOFMEMORY;
        try {
            retired_.push_back(data_);
        } catch (...) {
            std::free(data);
            return E_OUTOFMEMORY;
        }
        // Every kept frame moves to its index in the larger buffer. The old buffer stays readable for a reader
        // that holds a pointer into it, until the buffer starts afresh or goes.
        for (int64_t q = base_; q < base_ + capacity_;) {
            const int64_t from = q % capacity_;
            const int64_t to = q % capacity;
            const int64_t run = std::min({capacity_ - from, capacity - to, base_ + capacity_ - q});
            std::memcpy(data + to * frameBytes_, data_ + from * frameBytes_, static_cast<size_t>(run * frameBytes_));
            q += run;
        }
        data_ = data;
        capacity_ = capacity;
        return S_OK;
    }

    void Reserved18() override {}
    void Reserved19() override {}
    void Lock() override { EnterCriticalSection(&user_); }
    void Unlock() override { LeaveCriticalSection(&user_); }
    int32_t TryLock() override { return TryEnterCriticalSection(&user_) ? 1 : 0; }

private:
    struct Span {
        int64_t from, to;
    };
    struct Guard {
        Guard(SRWLOCK* l, bool shared = false) : lock(l), shared(shared) {
            shared ? AcquireSRWLockShared(lock) : AcquireSRWLockExclusive(lock);
        }
        ~Guard() { shared ? ReleaseSRWLockShared(lock) : ReleaseSRWLockExclusive(lock); }
        SRWLOCK* lock;
        bool shared;
    };

    void StartAt(int64_t position) {
        base_ = finished_ = position;
        marks_.clear();
    }

    void DropMarksBefore(int64_t position) {
        for (size_t i = 0; i < marks_.size();) {
            if (marks_[i].to <= position) {
                marks_.erase(marks_.begin() + static_cast<ptrdiff_t>(i));
                continue;
            }
            if (marks_[i].from < position) marks_[i].from = position;
            ++i;
        }
    }

    void AddMark(int64_t from, int64_t to) {
        // Merge with every interval that touches [from, to).
        size_t i = 0;
        while (i < marks_.size() && marks_[i].to < from) ++i;
        size_t j = i;
        while (j < marks_.size() && marks_[j].from <= to) {
            from = std::min(from, marks_[j].from);
            to = std::max(to, marks_[j].to);
            ++j;
        }
        marks_.erase(marks_.begin() + static_cast<ptrdiff_t>(i), marks_.begin() + static_cast<ptrdiff_t>(j));
        marks_.insert(marks_.begin() + static_cast<ptrdiff_t>(i), Span{from, to});
    }

    // Removes [from, to) from interval i; false when interval i was erased (the next one now sits at i).
    bool CutMark(size_t i, int64_t from, int64_t to) {
        Span s = marks_[i];
        if (from <= s.from && to >= s.to) {
            marks_.erase(marks_.begin() + static_cast<ptrdiff_t>(i));
            return false;
        }
        if (from <= s.from) {
            marks_[i].from = to;
        } else if (to >= s.to) {
            marks_[i].to = from;
        } else {
            marks_[i].to = from;
            marks_.insert(marks_.begin() + static_cast<ptrdiff_t>(i) + 1, Span{to, s.to});
        }
        return true;
    }

    void FreeRetired() {
        for (uint8_t* p : retired_) std::free(p);
        retired_.clear();
    }

    int32_t frameBytes_;
    uint8_t* data_ = nullptr;
    int64_t capacity_ = 0;
    int64_t base_ = 0;
    int64_t finished_ = 0;
    volatile int32_t writeMode_ = 1;
    std::vector<Span> marks_;
    std::vector<uint8_t*> retired_;
    SRWLOCK meta_;
    CRITICAL_SECTION user_;
};

} // namespace

HRESULT HvDynamicBuffer_Create(HVDynamicBufferInterface** out, int32_t frameBytes, int32_t frames) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (frameBytes <= 0 || frameBytes > 256) return E_INVALIDARG;
    auto* ring = new (std::nothrow) RingBuffer(frameBytes);
    if (!ring) return E_OUTOFMEMORY;
    HRESULT hr = ring->Init(frames);
    if (FAILED(hr)) {
        ring->Destroy();
        return hr;
    }
    *out = ring;
    return S_OK;
}
