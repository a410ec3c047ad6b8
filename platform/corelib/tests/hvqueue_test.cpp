#include "hvcore/hvqueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(Queue, KeepsOrderHeadInsertsAndRemovals) {
    HHVQUEUE q;
    ASSERT_EQ(HvQueueInitialize(&q), S_OK);
    int a = 1, b = 2, c = 3;
    EXPECT_EQ(HvQueueWait(q, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    HvQueueInsert(q, &a);
    HvQueueInsert(q, &b);
    HvQueueInsertHead(q, &c);
    EXPECT_EQ(HvQueueGetCount(q), 3);
    EXPECT_EQ(HvQueueFind(q, &b), 2);
    EXPECT_EQ(HvQueueWait(q, 0), WAIT_OBJECT_0);
    EXPECT_EQ(HvQueueRemoveItem(q, &a), S_OK);
    EXPECT_EQ(HvQueueRemoveItem(q, &a), HV_E_NOTFOUND);
    EXPECT_EQ(HvQueueRemove(q), &c);
    EXPECT_EQ(HvQueueRemove(q), &b);
    EXPECT_EQ(HvQueueRemove(q), nullptr);
    EXPECT_EQ(HvQueueWait(q, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the wake event follows the contents";
    HvQueueDelete(q);
}

TEST(Queue, ProducersAndAConsumerPassEveryItemOnce) {
    HHVQUEUE q;
    ASSERT_EQ(HvQueueInitialize(&q), S_OK);
    constexpr int kPerProducer = 500;
    std::vector<int> items(4 * kPerProducer);
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) HvQueueInsert(q, &items[p * kPerProducer + i]);
        });
    int received = 0;
    while (received < static_cast<int>(items.size())) {
        ASSERT_EQ(HvQueueWait(q, 5000), WAIT_OBJECT_0);
        while (int* item = static_cast<int*>(HvQueueRemove(q))) {
            ++*item;
            ++received;
        }
    }
    for (auto& t : producers) t.join();
    for (int value : items) EXPECT_EQ(value, 1);
    HvQueueDelete(q);
}

} // namespace
