// The pool behind HvParallelFor. Workers are created on first use and sleep on a condition variable between
// jobs; a job hands out bands through one atomic counter, so a fast thread simply takes more of them and a
// thread that is not scheduled takes none. Only one job runs at a time: a second caller does its work on its
// own thread rather than queue behind the first.
#include "hvcore/hvparallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

thread_local bool t_insideBand = false;

// One call's work. It lives on the caller's stack; workers reach it only while it is the current job, and
// the caller waits for the workers that joined it (never for those still asleep) before it returns.
struct ParallelJob {
    void (*fn)(void*, int, int);
    void* context;
    int count, band;
    std::atomic<int> next{0};
    int users = 0; // workers inside the job; guarded by the pool's mutex
};

void TakeBands(ParallelJob& job) {
    t_insideBand = true;
    for (;;) {
        const int begin = job.next.fetch_add(job.band, std::memory_order_relaxed);
        if (begin >= job.count) break;
        job.fn(job.context, begin, std::min(job.count, begin + job.band));
    }
    t_insideBand = false;
}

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
        ParallelJob job;
        job.fn = fn, job.context = context, job.count = count, job.band = band;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            current_ = &job;
            ++generation_;
        }
        wake_.notify_all();
        // The caller works too: on a loaded machine the workers may wake late or not at all before the bands
        // run out, and the job still ends.
        TakeBands(job);
        std::unique_lock<std::mutex> lock(mutex_);
        current_ = nullptr;
        done_.wait(lock, [&] { return job.users == 0; });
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

    void Work() {
        unsigned seen = 0;
        for (;;) {
            ParallelJob* job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return generation_ != seen; });
                seen = generation_;
                job = current_;
                if (!job) continue;
                ++job->users;
            }
            TakeBands(*job);
            std::lock_guard<std::mutex> lock(mutex_);
            if (--job->users == 0) done_.notify_all();
        }
    }

    std::mutex busy_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    int workers_ = 0;
    bool started_ = false;
    unsigned generation_ = 0;
    ParallelJob* current_ = nullptr;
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
