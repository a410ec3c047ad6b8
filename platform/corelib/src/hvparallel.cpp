// The pool behind HvParallelFor. Workers are created on first use and sleep on a condition variable between
// jobs; a job hands out bands through one atomic counter, so a fast thread simply takes more of them. Only one
// job runs at a time: a second caller does its work on its own thread rather than queue behind the first.
#include "hvcore/hvparallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

thread_local bool t_insideBand = false;

class ParallelPool {
public:
    static ParallelPool& Get() {
        // Never destroyed: the workers sleep until the process ends, and must not be joined from the exit path.
        static ParallelPool* pool = new ParallelPool();
        return *pool;
    }

    int threads() const { return workers_ + 1; }

    // False when the pool is busy with another caller's job.
    bool Run(int count, int band, void (*fn)(void*, int, int), void* context) {
        std::unique_lock<std::mutex> busy(busy_, std::try_to_lock);
        if (!busy.owns_lock()) return false;
        StartWorkers();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            fn_ = fn, context_ = context, count_ = count, band_ = band;
            next_.store(0, std::memory_order_relaxed);
            running_ = workers_;
            ++generation_;
        }
        wake_.notify_all();
        TakeBands();
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return running_ == 0; });
        fn_ = nullptr;
        return true;
    }

private:
    ParallelPool() {
        const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
        workers_ = int(std::min(processors, 16u)) - 1;
    }

    void StartWorkers() {
        if (started_) return;
        started_ = true;
        for (int i = 0; i < workers_; ++i) std::thread([this] { Work(); }).detach();
    }

    void TakeBands() {
        t_insideBand = true;
        for (;;) {
            const int begin = next_.fetch_add(band_, std::memory_order_relaxed);
            if (begin >= count_) break;
            fn_(context_, begin, std::min(count_, begin + band_));
        }
        t_insideBand = false;
    }

    void Work() {
        unsigned seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return generation_ != seen; });
                seen = generation_;
            }
            TakeBands();
            std::lock_guard<std::mutex> lock(mutex_);
            if (--running_ == 0) done_.notify_one();
        }
    }

    std::mutex busy_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    int workers_ = 0;
    bool started_ = false;
    unsigned generation_ = 0;
    int running_ = 0;
    void (*fn_)(void*, int, int) = nullptr;
    void* context_ = nullptr;
    int count_ = 0, band_ = 1;
    std::atomic<int> next_{0};
};

} // namespace

void HvParallelFor(int count, int grain, void (*fn)(void* context, int begin, int end), void* context) {
    if (!fn || count <= 0) return;
    grain = std::max(grain, 1);
    if (count >= 2 * grain && !t_insideBand) {
        ParallelPool& pool = ParallelPool::Get();
        if (pool.threads() > 1) {
            // About four bands a thread evens out threads that start late or run slower.
            const int band = std::max(grain, (count + pool.threads() * 4 - 1) / (pool.threads() * 4));
            if (pool.Run(count, band, fn, context)) return;
        }
    }
    fn(context, 0, count);
}

int HvParallel_GetThreadCount() {
    return ParallelPool::Get().threads();
}
