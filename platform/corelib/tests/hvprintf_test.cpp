#include "hvcore/hvprintf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Fmt(const wchar_t* format, ...) {
    wchar_t buf[256];
    va_list args;
    va_start(args, format);
    HvNVPrintF(buf, 256, nullptr, format, args);
    va_end(args);
    return buf;
}

TEST(HvPrintF, CSpecifiersWithWindowsTextMeanings) {
    EXPECT_EQ(Fmt(L"%d|%5d|%-4d|%05d", -12, 34, 5, 42), L"-12|   34|5   |00042");
    EXPECT_EQ(Fmt(L"%u %x %X %o", 4000000000u, 255, 255, 8), L"4000000000 ff FF 10");
    EXPECT_EQ(Fmt(L"%I64d %lld", -9000000000LL, 123456789012LL), L"-9000000000 123456789012");
    EXPECT_EQ(Fmt(L"%.2f %e", 3.14159, 1000.0), L"3.14 1.000000e+03");
    EXPECT_EQ(Fmt(L"%s/%ls/%hs/%S", L"wide", L"wide2", "narrow", "narrow2"), L"wide/wide2/narrow/narrow2");
    EXPECT_EQ(Fmt(L"[%6s][%-6s][%.2s]", L"ab", L"ab", L"abcdef"), L"[    ab][ab    ][ab]");
    EXPECT_EQ(Fmt(L"%c%C", L'x', 'y'), L"xy");
    EXPECT_EQ(Fmt(L"100%% $$5"), L"100% $5");
    EXPECT_EQ(Fmt(L"%*d|%.*f", 4, 7, 1, 2.25), L"   7|2.2");
    EXPECT_EQ(Fmt(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)");
}

TEST(HvPrintF, DollarSpecifiersAndTokens) {
    ASSERT_EQ(HvPrintF_SetToken(L"AppName", L"Crale"), S_OK);
    ASSERT_EQ(HvPrintF_SetToken(L"AppName.Full", L"Crale 12.0"), S_OK);
    EXPECT_EQ(Fmt(L"$(AppName) / $(AppName.Full) / $(Nope)!"), L"Crale / Crale 12.0 / !");
    EXPECT_EQ(Fmt(L"$d items, $s", 42, L"done"), L"42 items, done");
    // The test prefix runs with an English locale: "," groups and "." separates decimals.
    EXPECT_EQ(Fmt(L"$z|$z|$.1z", 1234567, -1000, 9876.54), L"1,234,567|-1,000|9,876.5");
    EXPECT_EQ(Fmt(L"$.3f", 2.5), L"2.500");
    EXPECT_EQ(HvPrintF_SetToken(L"Other", L"x"), E_INVALIDARG);
}

TEST(HvPrintF, AlwaysTerminatedAndCutToRoom) {
    wchar_t buf[8];
    int written = -1;
    int n = HvCchPrintF(buf, 8, &written, L"%s", L"0123456789");
    EXPECT_EQ(n, 7);
    EXPECT_EQ(written, 7);
    EXPECT_STREQ(buf, L"0123456");
    n = HvCchPrintF(buf, 1, &written, L"abc");
    EXPECT_EQ(n, 0);
    EXPECT_STREQ(buf, L"");
    EXPECT_EQ(HvCchPrintF(nullptr, 0, &written, L"abc"), 0);
}

TEST(HvPrintF, HostileFormatsStayBounded) {
    wchar_t buf[64];
    int count = 0;
    // "%n" never writes through the pointer; huge widths and precisions are cut to the room.
    HvCchPrintF(buf, 64, nullptr, L"ab%n", &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(HvCchPrintF(buf, 64, nullptr, L"%999999999d", 1), 63);
    EXPECT_EQ(HvCchPrintF(buf, 64, nullptr, L"%.999999f", 1.0), 63);
    EXPECT_EQ(HvCchPrintF(buf, 64, nullptr, L"dangling %"), 10);
    EXPECT_STREQ(buf, L"dangling %");
}

} // namespace
