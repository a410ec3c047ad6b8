#include "rizu/hvslothash.h"

#include <gtest/gtest.h>

#include <set>

namespace hvslothash_test {

// Integer keys that all hash to one of a few buckets, so probing and deleted entries are exercised.
struct CollidingTraits {
    static inline int released = 0;
    static uint32_t Hash(const int& key) { return static_cast<uint32_t>(key % 3); }
    static bool Equal(const int& a, const int& b) { return a == b; }
    static void Copy(int* slot, const int& key) { *slot = key; }
    static void Release(int* slot) {
        *slot = -1;
        ++released;
    }
};
using Table = CHvSlotHash<int, int, CollidingTraits>;

} // namespace hvslothash_test

namespace hvslothash_test {

TEST(SlotHash, InsertFindRemoveAndReuse) {
    Table table;
    EXPECT_EQ(table.GetSize(), 0);
    EXPECT_EQ(table.Find(1), nullptr);
    int* stored = nullptr;
    ASSERT_EQ(table.Insert(1, 10, &stored), S_OK);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(*stored, 10);
    EXPECT_GE(table.GetSize(), 17);
    EXPECT_EQ(table.Insert(1, 11), E_INVALIDARG) << "a key is stored once";
    ASSERT_EQ(table.Insert(4, 40), S_OK); // same bucket as 1
    ASSERT_EQ(table.Insert(7, 70), S_OK);
    EXPECT_EQ(*table.Find(4), 40);
    EXPECT_EQ(*table.Find(7), 70);

    CollidingTraits::released = 0;
    EXPECT_TRUE(table.Remove(4));
    EXPECT_FALSE(table.Remove(4));
    EXPECT_EQ(CollidingTraits::released, 1);
    EXPECT_EQ(table.GetDeleted(), 1);
    EXPECT_EQ(*table.Find(7), 70) << "a deleted entry does not end the probe";
    ASSERT_EQ(table.Insert(10, 100), S_OK);
    EXPECT_EQ(table.GetDeleted(), 0) << "the deleted entry is reused";
    EXPECT_EQ(table.GetUsed(), 3);
}

TEST(SlotHash, GrowsBeforeHalfFullAndKeepsEveryEntry) {
    Table table;
    std::set<int> sizes;
    for (int k = 0; k < 500; ++k) {
        ASSERT_EQ(table.Insert(k, k * 2), S_OK) << k;
        EXPECT_LT(table.GetUsed() + table.GetDeleted(), table.GetSize() / 2 + 1);
        sizes.insert(table.GetSize());
    }
    EXPECT_GT(sizes.size(), 2u);
    for (int k = 0; k < 500; k += 2) EXPECT_TRUE(table.Remove(k));
    for (int k = 0; k < 500; ++k) {
        int* v = table.Find(k);
        if (k % 2) {
            ASSERT_NE(v, nullptr) << k;
            EXPECT_EQ(*v, k * 2);
        } else {
            EXPECT_EQ(v, nullptr) << k;
        }
    }
    ASSERT_EQ(table.Rebuild(table.GetSize()), S_OK);
    EXPECT_EQ(table.GetDeleted(), 0);
    EXPECT_EQ(*table.Find(499), 998);
    EXPECT_EQ(table.Rebuild(0), E_INVALIDARG);
}

TEST(SlotHash, ClearReleasesKeysAndKeepsOrFreesTheTable) {
    Table table;
    for (int k = 0; k < 5; ++k) ASSERT_EQ(table.Insert(k, k), S_OK);
    const int size = table.GetSize();
    CollidingTraits::released = 0;
    table.Clear(false);
    EXPECT_EQ(CollidingTraits::released, 5);
    EXPECT_EQ(table.GetSize(), size);
    EXPECT_EQ(table.Find(3), nullptr);
    ASSERT_EQ(table.Insert(3, 33), S_OK);
    table.Clear(true);
    EXPECT_EQ(table.GetSize(), 0);
}

TEST(SlotHash, PointerKeys) {
    CHvSlotHash<const void*, int, CHvSlotHashPointerTraits> table;
    int a = 0, b = 0;
    ASSERT_EQ(table.Insert(&a, 1), S_OK);
    ASSERT_EQ(table.Insert(&b, 2), S_OK);
    EXPECT_EQ(*table.Find(&b), 2);
    EXPECT_TRUE(table.Remove(&a));
    EXPECT_EQ(table.Find(&a), nullptr);
}

} // namespace hvslothash_test
