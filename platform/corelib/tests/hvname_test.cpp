#include "hvcore/hvname.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const wchar_t* text;
    int limit;
    const wchar_t* expected; // null: no name
};

TEST(PrepareName, CleansTrimsAndCuts) {
    const NameCase cases[] = {
        {L"Take 1", 260, L"Take 1"},
        {L"  padded \t", 260, L"padded"},
        {L"line\r\nbreak", 260, L"line  break"},
        {L"   ", 260, nullptr},
        {L"", 260, nullptr},
        {nullptr, 260, nullptr},
        {L"abcdef", 4, L"abc"},
        {L"ab   cdef", 5, L"ab"},
    };
    for (const NameCase& c : cases) {
        wchar_t buffer[260];
        const wchar_t* out = HvPrepareName(c.text, buffer, c.limit);
        if (!c.expected) {
            EXPECT_EQ(out, nullptr) << (c.text ? c.text : L"(null)");
        } else {
            ASSERT_EQ(out, buffer);
            EXPECT_STREQ(out, c.expected);
        }
    }
}

TEST(PrepareName, NeverSplitsASurrogatePair) {
    wchar_t text[] = {L'a', 0xD83D, 0xDE00, 0};
    wchar_t buffer[3];
    EXPECT_STREQ(HvPrepareName(text, buffer, 3), L"a");
}

} // namespace
