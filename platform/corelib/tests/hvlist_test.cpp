#include "hvcore/hvlist.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct Item {
    int key;
    int payload[3];
};

int CompareKey(void*, const void* key, const void* item) {
    return *static_cast<const int*>(key) - static_cast<const Item*>(item)->key;
}

int SortByKey(void*, const void* a, const void* b) {
    return static_cast<const Item*>(a)->key - static_cast<const Item*>(b)->key;
}

class ListTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(HvList_CreateExZ(&list, sizeof(Item), -1, -1, 0x4000000C, nullptr, 0, nullptr), S_OK);
    }
    void TearDown() override { HvList_Destroy(&list); }
    Item* At(int i) { return reinterpret_cast<Item*>(list.pItems) + i; }
    std::vector<int> Keys() {
        std::vector<int> k;
        for (int i = 0; i < list.nItems; ++i) k.push_back(At(i)->key);
        return k;
    }
    void Append(std::initializer_list<int> keys) {
        for (int k : keys) {
            Item it{k, {k, k, k}};
            ASSERT_EQ(HvList_InsertList(&list, -1, &it, 1), S_OK);
        }
    }
    tHVLIST list{};
};

TEST(HvList, RecordStartsWithCountThenArray) {
    EXPECT_EQ(offsetof(tHVLIST, nItems), 0u);
    EXPECT_EQ(offsetof(tHVLIST, pItems), 8u);
}

TEST_F(ListTest, ExistsUntilDestroyed) {
    EXPECT_TRUE(HvList_IsListFast(&list));
    tHVLIST other{};
    EXPECT_FALSE(HvList_IsListFast(&other));
    HvList_Destroy(&list);
    EXPECT_FALSE(HvList_IsListFast(&list));
    EXPECT_EQ(HvList_InsertList(&list, -1, nullptr, 1), E_INVALIDARG);
}

TEST_F(ListTest, InsertAppendsAndInsertsAtIndex) {
    Append({1, 2, 4});
    Item three{3, {}};
    ASSERT_EQ(HvList_InsertList(&list, 2, &three, 1), S_OK);
    EXPECT_EQ(Keys(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(At(3)->payload[2], 4);
}

TEST_F(ListTest, GrowsPastManyReallocationsKeepingItems) {
    for (int i = 0; i < 5000; ++i) Append({i});
    ASSERT_EQ(list.nItems, 5000);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(At(i)->key, i);
}

TEST_F(ListTest, InsertFromItsOwnArraySurvivesGrowth) {
    Append({7, 8});
    for (int i = 0; i < 200; ++i) ASSERT_EQ(HvList_InsertList(&list, -1, list.pItems, 1), S_OK);
    EXPECT_EQ(list.nItems, 202);
    EXPECT_EQ(At(201)->key, 7);
}

TEST_F(ListTest, DeleteRangesAndAll) {
    Append({0, 1, 2, 3, 4, 5});
    ASSERT_EQ(HvList_DeleteList(&list, 1, 2, 0), S_OK);
    EXPECT_EQ(Keys(), (std::vector<int>{0, 3, 4, 5}));
    ASSERT_EQ(HvList_DeleteList(&list, 2, -1, 0), S_OK);
    EXPECT_EQ(Keys(), (std::vector<int>{0, 3}));
    EXPECT_EQ(HvList_DeleteList(&list, 5, 1, 0), E_INVALIDARG);
    ASSERT_EQ(HvList_DeleteList(&list, 0, -1, 0), S_OK);
    EXPECT_EQ(list.nItems, 0);
}

TEST_F(ListTest, ForceItemCountGrowsZeroFilledAndCuts) {
    Append({9, 9});
    ASSERT_EQ(HvList_ArrayForceItemCount(&list, 40, 0), S_OK);
    EXPECT_EQ(list.nItems, 40);
    EXPECT_EQ(At(1)->key, 9);
    EXPECT_EQ(At(39)->key, 0);
    ASSERT_EQ(HvList_ArrayForceItemCount(&list, 1, 0), S_OK);
    ASSERT_EQ(HvList_ArrayForceItemCount(&list, 2, 0), S_OK);
    EXPECT_EQ(At(1)->key, 0) << "items cut and regrown come back zero-filled";
}

TEST_F(ListTest, SortedSearchFindsItemsAndInsertPlaces) {
    Append({5, 1, 3, 3, 9});
    HvList_Sort(&list, SortByKey, nullptr);
    EXPECT_EQ(Keys(), (std::vector<int>{1, 3, 3, 5, 9}));
    struct Case {
        int key, found, insertAt;
    } cases[] = {{0, -1, 0}, {1, 0, 1}, {3, 1, 3}, {4, -1, 3}, {9, 4, 5}, {10, -1, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(HvList_FindSortedItemRange(&list, &c.key, 0, -1, CompareKey, nullptr), c.found) << c.key;
        EXPECT_EQ(HvList_FindSortedInsertIndexRange(&list, &c.key, 0, -1, CompareKey, nullptr), c.insertAt)
            << c.key;
    }
    int five = 5;
    EXPECT_EQ(HvList_FindSortedItemRange(&list, &five, 0, 3, CompareKey, nullptr), -1) << "outside the range";
}

TEST_F(ListTest, SortIsStable) {
    for (int i = 0; i < 50; ++i) {
        Item it{i % 3, {i}};
        HvList_InsertList(&list, -1, &it, 1);
    }
    HvList_Sort(&list, SortByKey, nullptr);
    for (int i = 1; i < list.nItems; ++i)
        if (At(i)->key == At(i - 1)->key) {
            EXPECT_LT(At(i - 1)->payload[0], At(i)->payload[0]);
        }
}

TEST_F(ListTest, MoveRangeBothWays) {
    Append({0, 1, 2, 3, 4, 5});
    ASSERT_EQ(HvList_MoveRange(&list, 1, 2, 3), S_OK);
    EXPECT_EQ(Keys(), (std::vector<int>{0, 3, 4, 1, 2, 5}));
    ASSERT_EQ(HvList_MoveRange(&list, 3, 2, 0), S_OK);
    EXPECT_EQ(Keys(), (std::vector<int>{1, 2, 0, 3, 4, 5}));
    EXPECT_EQ(HvList_MoveRange(&list, 0, 2, 5), E_INVALIDARG);
}

TEST(HvList, LockedListTakesAppendsFromManyThreads) {
    tHVLIST list{};
    ASSERT_EQ(HvList_CreateExZ(&list, sizeof(int), -1, -1, HVLIST_F_LOCKED, nullptr, 0, nullptr), S_OK);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&list, t] {
            for (int i = 0; i < 2000; ++i) {
                int v = t * 10000 + i;
                HvList_InsertList(&list, -1, &v, 1);
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(list.nItems, 8000);
    HvList_Destroy(&list);
}

} // namespace
