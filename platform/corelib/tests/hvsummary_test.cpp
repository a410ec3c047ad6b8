#include "hvcore/hvsummary.h"

#include <gtest/gtest.h>

TEST(Summary, SetsReplacesRemovesAndFrees) {
    HvSummary s{};
    const uint32_t inam = HVSUMMARY_ID('I', 'N', 'A', 'M'), iart = HVSUMMARY_ID('I', 'A', 'R', 'T');
    EXPECT_EQ(HvSummary_GetItemText(&s, inam), nullptr);
    ASSERT_EQ(HvSummary_SetItem(&s, inam, L"Title"), S_OK);
    ASSERT_EQ(HvSummary_SetItem(&s, iart, L"Artist"), S_OK);
    ASSERT_EQ(HvSummary_SetItem(&s, inam, L"New title"), S_OK);
    EXPECT_EQ(HvSummary_GetCount(&s), 2);
    EXPECT_STREQ(HvSummary_GetItemText(&s, inam), L"New title");
    EXPECT_EQ(HvSummary_GetItem(&s, 1)->id, iart);
    HvSummary_SetItem(&s, inam, L"");
    EXPECT_EQ(HvSummary_GetCount(&s), 1);
    HvSummary_Free(&s);
    EXPECT_EQ(HvSummary_GetCount(&s), 0);
}
