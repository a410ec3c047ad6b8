#include "hvcore/hvlist.h"

#include <gtest/gtest.h>

TEST(HvListRecreate, DestroysAndCreatesWithTheGivenShape) {
    tHVLIST list{};
    ASSERT_EQ(HvList_Recreate(&list, 8, 5, 3, 0x40000000), S_OK) << "a missing list is simply created";
    EXPECT_EQ(list.dwFlags, 0x4000000Cu);
    int64_t v = 7;
    ASSERT_EQ(HvList_InsertList(&list, -1, &v, 1), S_OK);
    ASSERT_EQ(HvList_Recreate(&list, 4, 20, 2, 0), S_OK);
    EXPECT_EQ(list.nItems, 0);
    EXPECT_EQ(list.cbItem, 4);
    EXPECT_EQ(list.nCapacity, 20);
    EXPECT_EQ(list.nGrowth, 2);
    EXPECT_EQ(list.dwFlags, 0x0Cu);
    EXPECT_EQ(HvList_Recreate(&list, 0, 1, 1, 0), E_INVALIDARG);
    EXPECT_FALSE(HvList_IsListFast(&list));
    EXPECT_EQ(HvList_Recreate(nullptr, 8, 1, 1, 0), E_INVALIDARG);
}

TEST(HvListCompact, DeletingWithTheCompactFlagGivesBackRoom) {
    tHVLIST list{};
    ASSERT_EQ(HvList_CreateExZ(&list, 8, 10, 10, 0x40000008, nullptr, 0, nullptr), S_OK);
    for (int64_t i = 0; i < 1000; ++i) ASSERT_EQ(HvList_InsertList(&list, -1, &i, 1), S_OK);
    ASSERT_GE(list.nCapacity, 1000);
    ASSERT_EQ(HvList_DeleteList(&list, 0, 995, 0), S_OK);
    EXPECT_GE(list.nCapacity, 1000) << "without the flag the room stays";
    ASSERT_EQ(HvList_DeleteList(&list, 0, 0, HVLIST_DELETE_COMPACT), S_OK);
    EXPECT_EQ(list.nItems, 5);
    EXPECT_EQ(list.nCapacity, 10);
    EXPECT_EQ(reinterpret_cast<int64_t*>(list.pItems)[4], 999);
    ASSERT_EQ(HvList_DeleteList(&list, 0, -1, HVLIST_DELETE_COMPACT), S_OK);
    EXPECT_EQ(list.nItems, 0);
    EXPECT_EQ(list.nCapacity, 10);
    ASSERT_EQ(HvList_DeleteList(&list, 0, 0, HVLIST_DELETE_COMPACT), S_OK) << "compacting an empty list";
    HvList_Destroy(&list);
}
