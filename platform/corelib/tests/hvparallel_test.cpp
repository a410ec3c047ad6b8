#include "hvcore/hvparallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace hvparallel_test {

// Each index is visited exactly once, in bands of at least the grain, whatever the count.
TEST(HvParallel, EveryIndexIsVisitedOnceInBandsOfAtLeastTheGrain) {
    struct Case {
        int count, grain;
    };
    for (const Case c : {Case{1, 1}, Case{7, 8}, Case{16, 8}, Case{17, 8}, Case{1080, 8}, Case{1081, 16},
                         Case{100000, 1}}) {
        std::vector<std::atomic<int>> seen(size_t(c.count));
        std::atomic<int> shortBands{0};
        HvParallelRows(c.count, c.grain, [&](int begin, int end) {
            ASSERT_LE(0, begin);
            ASSERT_LT(begin, end);
            ASSERT_LE(end, c.count);
            if (end - begin < c.grain && end != c.count) ++shortBands;
            for (int i = begin; i < end; ++i) ++seen[size_t(i)];
        });
        for (int i = 0; i < c.count; ++i) ASSERT_EQ(seen[size_t(i)].load(), 1) << c.count << " index " << i;
        EXPECT_EQ(shortBands.load(), 0) << "only the last band may be short";
    }
    int calls = 0;
    HvParallelFor(0, 1, [](void* n, int, int) { ++*static_cast<int*>(n); }, &calls);
    HvParallelFor(-5, 1, [](void* n, int, int) { ++*static_cast<int*>(n); }, &calls);
    EXPECT_EQ(calls, 0) << "nothing to do calls nothing";
}

TEST(HvParallel, WorkSmallerThanTwoGrainsStaysOnTheCallingThread) {
    const std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false;
    int bands = 0;
    HvParallelRows(15, 8, [&](int, int) {
        ++bands;
        elsewhere |= std::this_thread::get_id() != caller;
    });
    EXPECT_EQ(bands, 1);
    EXPECT_FALSE(elsewhere);
}

// A kernel that calls another kernel inside its band, and two threads that start work at once, all finish:
// the inner and the second call run on their own threads instead of waiting for the pool.
TEST(HvParallel, NestedAndConcurrentCallsFinish) {
    std::atomic<long long> total{0};
    auto outer = [&] {
        HvParallelRows(64, 1, [&](int begin, int end) {
            for (int i = begin; i < end; ++i)
                HvParallelRows(100, 10, [&](int b, int e) { total += e - b; });
        });
    };
    std::thread other(outer);
    outer();
    other.join();
    EXPECT_EQ(total.load(), 2LL * 64 * 100);
    EXPECT_GE(HvParallel_GetThreadCount(), 1);
}

} // namespace hvparallel_test
