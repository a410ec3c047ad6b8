// The amount of the Insert Time dialog as the user types and reads it.
#include "project/persist/insert_time_dialog.h"

#include <gtest/gtest.h>

namespace insert_time_dialog_test {

TEST(InsertTimeAmount, TypedTimesReadAsHoursMinutesAndSeconds) {
    struct Case {
        const wchar_t* text;
        bool ok;
        int64_t t;
    };
    const Case cases[] = {
        {L"2", true, 20000000},
        {L"0:00:02.000", true, 20000000},
        {L" 1:30 ", true, 900000000},
        {L"1:02:03.5", true, 37235000000},
        {L".25", true, 2500000},
        {L"0", true, 0},
        {L"", false, 0},
        {L"-1", false, 0},
        {L"1:2:3:4", false, 0},
        {L"1.5:00", false, 0},
        {L"2s", false, 0},
        {L"a", false, 0},
    };
    for (const Case& c : cases) {
        int64_t t = -7;
        EXPECT_EQ(InsertTime_ParseAmount(c.text, &t), c.ok) << testing::PrintToString(std::wstring(c.text));
        if (c.ok) EXPECT_EQ(t, c.t) << testing::PrintToString(std::wstring(c.text));
    }
}

TEST(InsertTimeAmount, AmountsShowToTheMillisecondAndReadBack) {
    wchar_t text[40];
    InsertTime_FormatAmount(37235000000, text, 40);
    EXPECT_STREQ(text, L"1:02:03.500");
    InsertTime_FormatAmount(0, text, 40);
    EXPECT_STREQ(text, L"0:00:00.000");
    InsertTime_FormatAmount(9999, text, 40);
    EXPECT_STREQ(text, L"0:00:00.001") << "to the nearest millisecond";
    int64_t t = 0;
    ASSERT_TRUE(InsertTime_ParseAmount(L"0:00:02.000", &t));
    InsertTime_FormatAmount(t, text, 40);
    EXPECT_STREQ(text, L"0:00:02.000");
}

} // namespace insert_time_dialog_test
