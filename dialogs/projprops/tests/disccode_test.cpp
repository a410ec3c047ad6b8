// The disc code's display and stored forms.
#include "dialogs/projprops/projprops.h"

#include <gtest/gtest.h>

#include <string>

namespace disccode_test {

struct Case {
    const wchar_t* input;
    const wchar_t* display;
    const wchar_t* stored;
};

TEST(DiscCode, FormatsBothFormsFromTheDigitsAtTheEnd) {
    const Case cases[] = {
        {L"", L"", L""},
        {L"12345", L"0-0-0000-00123-4-5", L"0000000012345"},
        {L"1234567890123", L"1-2-3456-78901-2-3", L"1234567890123"},
        {L"12-3456-7890-123", L"1-2-3456-78901-2-3", L"1234567890123"},
        {L"1 2 3 4 5 6 7 8 9 0 1 2 3", L"1-2-3456-78901-2-3", L"1234567890123"},
        {L"91234567890123", L"1-2-3456-78901-2-3", L"1234567890123"}, // a fourteenth digit is dropped
        {L"abc", L"0-0-0000-00000-0-0", L"0000000000000"},
    };
    for (const Case& c : cases) {
        wchar_t display[20], stored[20];
        DiscCode_Format(c.input, display, 1);
        DiscCode_Format(c.input, stored, 0);
        EXPECT_EQ(std::wstring(display), c.display) << "input " << testing::PrintToString(std::wstring(c.input));
        EXPECT_EQ(std::wstring(stored), c.stored) << "input " << testing::PrintToString(std::wstring(c.input));
    }
    wchar_t out[20] = L"x";
    DiscCode_Format(nullptr, out, 1);
    EXPECT_EQ(out[0], 0);
}

} // namespace disccode_test
