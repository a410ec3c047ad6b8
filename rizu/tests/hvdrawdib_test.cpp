#include "rizu/hvdrawdib.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(DrawDibPool, HandlesAreReusedAfterRelease) {
    CHvDrawDibManager pool;
    HDRAWDIB handle = reinterpret_cast<HDRAWDIB>(1);
    EXPECT_EQ(pool.Acquire(&handle), HV_E_NOIMAGEFACTORY); // not initialised
    EXPECT_EQ(handle, nullptr);
    ASSERT_EQ(pool.Init(), S_OK);
    HDRAWDIB first = nullptr, second = nullptr;
    ASSERT_EQ(pool.Acquire(&first), S_OK);
    ASSERT_EQ(pool.Acquire(&second), S_OK);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(pool.Release(&first), S_OK);
    EXPECT_EQ(pool.Release(&second), S_OK);
    HDRAWDIB again = nullptr;
    ASSERT_EQ(pool.Acquire(&again), S_OK);
    EXPECT_EQ(again, first);
    EXPECT_EQ(pool.Release(&again), S_OK);

    HDRAWDIB none = nullptr;
    EXPECT_EQ(pool.Release(&none), HV_S_NOTHINGDONE);
    EXPECT_EQ(pool.Release(nullptr), HV_S_NOTHINGDONE);
    HDRAWDIB stranger = DrawDibOpen();
    EXPECT_EQ(pool.Release(&stranger), HV_E_NOTFOUND);
    DrawDibClose(stranger);
    pool.Clear();
    EXPECT_EQ(pool.Acquire(&again), HV_E_NOIMAGEFACTORY);
    ASSERT_EQ(pool.Init(), S_OK); // a pool can start over
    EXPECT_EQ(pool.Acquire(&again), S_OK);
}

TEST(DrawDibPool, ThreadsBorrowWithoutSharing) {
    CHvDrawDibManager pool;
    ASSERT_EQ(pool.Init(), S_OK);
    std::mutex heldLock;
    std::set<HDRAWDIB> held; // handles some thread holds right now
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                HDRAWDIB handle = nullptr;
                if (FAILED(pool.Acquire(&handle))) {
                    ++failures;
                    continue;
                }
                {
                    std::lock_guard<std::mutex> guard(heldLock);
                    if (!held.insert(handle).second) ++failures; // lent to two borrowers at once
                }
                std::this_thread::yield();
                {
                    std::lock_guard<std::mutex> guard(heldLock);
                    held.erase(handle);
                }
                if (pool.Release(&handle) != S_OK) ++failures;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
