#include "rizu/hvdisctext.h"

#include <gtest/gtest.h>

namespace hvdisctext_test {

TEST(DiscTextRecord, EachFieldKeepsAtMostItsMaximumAndSaysWhenItCut) {
    HvDiscTextRecord r;
    struct Case {
        int field;
        bool (HvDiscTextRecord::*set)(const wchar_t*);
        int maximum;
    } cases[] = {
        {1, &HvDiscTextRecord::SetField1, 260}, {4, &HvDiscTextRecord::SetField4, 30},
        {5, &HvDiscTextRecord::SetField5, 30},  {6, &HvDiscTextRecord::SetField6, 126},
        {7, &HvDiscTextRecord::SetField7, 126}, {9, &HvDiscTextRecord::SetField9, 64},
        {11, &HvDiscTextRecord::SetField11, 32},
    };
    for (const Case& c : cases) {
        const std::wstring exact(static_cast<size_t>(c.maximum), L'a');
        const std::wstring longer = exact + L"b";
        EXPECT_FALSE((r.*c.set)(exact.c_str())) << c.field;
        EXPECT_EQ(r.Field(c.field), exact);
        EXPECT_TRUE((r.*c.set)(longer.c_str())) << c.field;
        EXPECT_EQ(r.Field(c.field), exact) << "the beginning is kept";
    }
    EXPECT_FALSE(r.SetField10(nullptr));
    EXPECT_TRUE(r.Field(10).empty());
    EXPECT_FALSE(r.SetField5(L"VOLUME_01"));
    EXPECT_EQ(r.Field(5), L"VOLUME_01");
}

} // namespace hvdisctext_test
