#include "hvcore/hvnumtext.h"

#include <gtest/gtest.h>

TEST(HvNumText, TextToDoubleWithFallbackAndLimits) {
    struct Case {
        const wchar_t* text;
        double expected;
    } cases[] = {
        {L"12.5", 12.5},   {L"  -3 ", -3.0},    {L"+0,25", 0.25}, {L"1e2", 100.0}, // plain numbers
        {L"", 7.0},        {L"abc", 7.0},       {L"1 2", 7.0},    {L"3x", 7.0},    // no number: the fallback
        {L"5000", 1000.0}, {L"-5000", -1000.0},                                    // clamped
        {L"inf", 7.0},     {L"nan", 7.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(HvTextToDoubleTokenEx(c.text, 7.0, -1000, 1000), c.expected) << c.text;
    EXPECT_DOUBLE_EQ(HvTextToDoubleTokenEx(nullptr, 2.0, 0, 1), 1.0) << "the fallback is clamped too";
    EXPECT_DOUBLE_EQ(HvTextToDoubleTokenEx(L"5000", 0, 1, 0), 5000.0) << "no limits";
    std::wstring longText(300, L'1');
    EXPECT_DOUBLE_EQ(HvTextToDoubleTokenEx(longText.c_str(), 4.0, 0, 1e300), 4.0);
}
