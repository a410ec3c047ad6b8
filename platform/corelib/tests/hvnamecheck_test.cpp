#include "hvcore/hvpath.h"
#include "hvcore/hvslothash.h"
#include "hvcore/hvtext.h"

#include <gtest/gtest.h>

#include <string>

TEST(FileNameCheck, RefusesWhatNoFileCanBeCalled) {
    struct Case {
        std::wstring name;
        bool valid;
    } cases[] = {
        {L"keyboard.ini", true},   {L"My keys", true},         {L"", false},           {L"a<b", false},
        {L"a:b", false},           {L"a/b", false},            {L"a\\b", false},       {L"a|b", false},
        {L"a?b", false},           {L"a*b", false},            {L"a\"b", false},       {L"tab\there", false},
        {L"ends.", false},         {L"ends ", false},          {L"con", false},        {L"NUL.txt", false},
        {L"Com1", false},          {L"LPT9.ini", false},       {L"COM0", true},        {L"CONSOLE", true},
        {L"LPT10", true},          {std::wstring(255, L'x'), true}, {std::wstring(256, L'x'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HvValidateFileName(c.name.c_str()) != FALSE, c.valid) << std::string(c.name.begin(), c.name.end());
    EXPECT_FALSE(HvValidateFileName(nullptr));
}

TEST(StripWhiteSpace, BothEndsInPlace) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {{L"  a b  ", L"a b"}, {L"\t\r\nx", L"x"}, {L"y\n", L"y"}, {L"   ", L""}, {L"", L""}, {L"z", L"z"}};
    for (const Case& c : cases) {
        wchar_t buffer[32];
        lstrcpyW(buffer, c.in);
        EXPECT_EQ(HvStripWhiteSpace(buffer), static_cast<int>(wcslen(c.out)));
        EXPECT_STREQ(buffer, c.out);
    }
    EXPECT_EQ(HvStripWhiteSpace(nullptr), 0);
}

TEST(SlotHashSize, APrimeOfAtLeastFourTimesTheEntries) {
    struct Case {
        int used, grow, oldSize, expected;
    } cases[] = {{0, 1, 0, 17},  {3, 1, 0, 17},   {4, 1, 0, 23},  {10, 1, 17, 47},
                 {4, 0, 29, 29}, {14, 0, 29, 61}, {-5, 1, 0, 17}, {0x10000000, 1, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(HvSlotHash_GetAdjustedTableSize(c.used, c.grow, c.oldSize), c.expected) << c.used << "/" << c.oldSize;
}
