#include "rizu/hvstring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

int StringRefs(const CHvString& s) { return s.GetData()->nRefs; }

HHVLANG TestLanguage() {
    static HHVLANG lang = [] {
        HHVLANG h = nullptr;
        HvLang_Open(GetModuleHandleW(nullptr), 0x409, &h);
        return h;
    }();
    return lang;
}

TEST(CHvStringLayout, BlockIsThreeInt32ThenTerminatedText) {
    CHvString s(L"abc");
    const auto* block = reinterpret_cast<const int32_t*>(s.GetString()) - 3;
    EXPECT_EQ(block[0], 1);  // reference count
    EXPECT_EQ(block[1], 3);  // length
    EXPECT_EQ(block[2], 3);  // capacity: exact, no growth reserve
    EXPECT_EQ(s.GetString()[3], 0);
    EXPECT_EQ(sizeof(CHvString), sizeof(void*));
}

TEST(CHvStringLayout, EmptyStringsShareOneStaticBlockAndAllocateNothing) {
    CHvString a, b(L""), c(static_cast<const wchar_t*>(nullptr)), d(L"x", 0), e(L'z', 0);
    const wchar_t* empty = CHvString::GetEmptyString().GetString();
    for (const CHvString* s : {&a, &b, &c, &d, &e}) {
        EXPECT_EQ(s->GetString(), empty);
        EXPECT_EQ(StringRefs(*s), -1);
        EXPECT_EQ(s->GetAllocLength(), 0);
    }
    CHvString copy(a);
    copy = b;
    EXPECT_EQ(copy.GetString(), empty);
    EXPECT_EQ(StringRefs(a), -1) << "copying the empty string never counts it";
}

TEST(CHvStringLayout, ResourceIdInATextPointerGivesEmpty) {
    CHvString s(reinterpret_cast<const wchar_t*>(static_cast<uintptr_t>(1234)));
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CHvStringSharing, CopiesShareAndWritesUnshare) {
    CHvString a(L"shared");
    CHvString b(a);
    EXPECT_EQ(a.GetString(), b.GetString());
    EXPECT_EQ(StringRefs(a), 2);
    b += L"!";
    EXPECT_STREQ(a, L"shared");
    EXPECT_STREQ(b, L"shared!");
    EXPECT_EQ(StringRefs(a), 1);
    CHvString c(a);
    c.SetAt(0, L'S');
    EXPECT_STREQ(a, L"shared");
    EXPECT_STREQ(c, L"Shared");
    CHvString d(a);
    d.MakeUpper();
    EXPECT_STREQ(a, L"shared");
    EXPECT_STREQ(d, L"SHARED");
}

TEST(CHvStringSharing, AppendInPlaceOnlyWhenUnsharedAndRoomy) {
    CHvString s;
    wchar_t* buf = s.GetBuffer(10);
    wcscpy(buf, L"ab");
    s.ReleaseBuffer();
    const wchar_t* before = s.GetString();
    s += L"cd";
    EXPECT_EQ(s.GetString(), before) << "fits the capacity: appended in place";
    EXPECT_STREQ(s, L"abcd");
    CHvString other(s);
    s += L"e";
    EXPECT_NE(s.GetString(), before);
    EXPECT_STREQ(other, L"abcd");
    EXPECT_EQ(s.GetAllocLength(), 5) << "a new block is exactly the new length";
    s += s;
    EXPECT_STREQ(s, L"abcdeabcde") << "appending a string to itself";
}

TEST(CHvStringLocking, LockedBuffersAreCopiedNotShared) {
    CHvString s(L"0123456789");
    s.LockBuffer();
    EXPECT_EQ(StringRefs(s), -1);
    const wchar_t* block = s.GetString();

    CHvString copy(s);
    EXPECT_NE(copy.GetString(), block) << "copying a locked string copies the text";
    EXPECT_STREQ(copy, L"0123456789");

    s = CHvString(L"short");
    EXPECT_EQ(s.GetString(), block) << "a text that fits goes into the same buffer";
    EXPECT_EQ(StringRefs(s), -1) << "and the lock stays";
    EXPECT_STREQ(s, L"short");

    s = CHvString(L"a much longer text than before");
    EXPECT_NE(s.GetString(), block);
    EXPECT_EQ(StringRefs(s), 1) << "a longer text replaces the block and the lock is gone";

    s.LockBuffer();
    s.Empty();
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(StringRefs(s), -1) << "emptying a locked string keeps its block";
    s.UnlockBuffer();
    EXPECT_EQ(StringRefs(s), 1);
}

TEST(CHvStringBuffer, GetBufferReleaseBufferAndFreeExtra) {
    CHvString s(L"abc");
    CHvString shared(s);
    wchar_t* p = s.GetBuffer(20);
    EXPECT_GE(s.GetAllocLength(), 20);
    EXPECT_EQ(s.GetLength(), 3) << "the length is kept";
    wcscpy(p, L"hello world");
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 11);
    EXPECT_STREQ(shared, L"abc");
    s.ReleaseBuffer(5);
    EXPECT_STREQ(s, L"hello");
    s.FreeExtra();
    EXPECT_EQ(s.GetAllocLength(), 5);
    wchar_t* q = s.GetBufferSetLength(2);
    EXPECT_EQ(q[2], 0);
    EXPECT_STREQ(s, L"he");
}

TEST(CHvStringAssign, ShorterTextReusesTheBlock) {
    CHvString s(L"longer text");
    const wchar_t* block = s.GetString();
    s = L"tiny";
    EXPECT_EQ(s.GetString(), block);
    EXPECT_EQ(s.GetAllocLength(), 11);
    s = L'c';
    EXPECT_STREQ(s, L"c");
    s = "ansi";
    EXPECT_STREQ(s, L"ansi");
    s = static_cast<const wchar_t*>(nullptr);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CHvStringConstruct, FromAnsiRepeatAndLength) {
    EXPECT_STREQ(CHvString("plain"), L"plain");
    CHvString padded("ab", 5);
    EXPECT_EQ(padded.GetLength(), 5);
    EXPECT_EQ(padded[1], L'b');
    EXPECT_EQ(padded[2], 0) << "characters past the converted text stay zero";
    EXPECT_STREQ(CHvString(L'x', 3), L"xxx");
    EXPECT_STREQ(CHvString(L"abcdef", 3), L"abc");
}

TEST(CHvStringConcat, OperatorsKeepOperandOrder) {
    CHvString a(L"ab");
    EXPECT_STREQ(a + CHvString(L"cd"), L"abcd");
    EXPECT_STREQ(a + L"x", L"abx");
    EXPECT_STREQ(L"x" + a, L"xab");
    EXPECT_STREQ(a + L'!', L"ab!");
    EXPECT_STREQ(L'!' + a, L"!ab");
    EXPECT_STREQ(a + static_cast<const wchar_t*>(nullptr), L"ab");
}

TEST(CHvStringExtract, ClampsIndicesAsTheTablesSay) {
    CHvString s(L"abcdef");
    struct Case {
        CHvString got;
        const wchar_t* want;
    } cases[] = {
        {s.Left(-1), L""},       {s.Left(0), L""},          {s.Left(11), L"abcdef"}, {s.Left(2), L"ab"},
        {s.Right(2), L"ef"},     {s.Right(0), L""},         {s.Right(99), L"abcdef"}, {s.Mid(-3, 2), L"ab"},
        {s.Mid(6, 1), L""},      {s.Mid(2, 100), L"cdef"},  {s.Mid(9, 1), L""},       {s.Mid(1, -4), L""},
        {s.MidFrom(4), L"ef"},   {s.SpanIncluding(L"ba"), L"ab"}, {s.SpanExcluding(L"dz"), L"abc"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_STREQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(CHvStringSearch, FindsAndBounds) {
    CHvString s(L"abcabc");
    EXPECT_EQ(s.Find(L'b'), 1);
    EXPECT_EQ(s.Find(L'b', 2), 4);
    EXPECT_EQ(s.Find(L'a', 6), -1) << "from the length";
    EXPECT_EQ(s.Find(L'a', -1), -1);
    EXPECT_EQ(s.FindText(L"ca"), 2);
    EXPECT_EQ(s.FindText(L"bc", 6), -1) << "two characters from the length";
    EXPECT_EQ(s.FindText(L"bc", 7), -1);
    EXPECT_EQ(s.ReverseFind(L'a'), 3);
    EXPECT_EQ(s.ReverseFind(L'z'), -1);
    EXPECT_EQ(s.FindOneOf(L"xc"), 2);
    EXPECT_EQ(s.FindOneOf(L"xyz"), -1);
    EXPECT_EQ(s.CountChar(L'c'), 2);
}

TEST(CHvStringChange, ReplaceTrimReverseCase) {
    CHvString s(L"a--b--c");
    EXPECT_EQ(s.Replace(L"--", L"+"), 2);
    EXPECT_STREQ(s, L"a+b+c");
    EXPECT_EQ(s.Replace(L"+", nullptr), 2);
    EXPECT_STREQ(s, L"abc");
    CHvString overlap(L"aaaa");
    EXPECT_EQ(overlap.Replace(L"aa", L"b"), 2) << "non-overlapping, left to right";
    EXPECT_STREQ(overlap, L"bb");
    EXPECT_EQ(overlap.Replace(L"", L"x"), 0);
    s.ReplaceChar(L'b', L'B');
    EXPECT_STREQ(s, L"aBc");
    CHvString t(L" \t padded \r\n");
    t.TrimLeft();
    EXPECT_STREQ(t, L"padded \r\n");
    t.TrimRight();
    EXPECT_STREQ(t, L"padded");
    t.MakeReverse();
    EXPECT_STREQ(t, L"deddap");
    t.MakeUpper();
    EXPECT_STREQ(t, L"DEDDAP");
    t.MakeLower();
    EXPECT_STREQ(t, L"deddap");
}

TEST(CHvStringFormat, ExactBlockAfterFormat) {
    CHvString s;
    s.Format(64, L"%d", 1234567);
    EXPECT_STREQ(s, L"1234567");
    EXPECT_EQ(s.GetLength(), 7);
    EXPECT_EQ(s.GetAllocLength(), 7);
}

TEST(CHvStringFormat, CutsToSizeAndEstimatesWhenAsked) {
    CHvString s;
    s.Format(4, L"%s", L"abcdefgh");
    EXPECT_STREQ(s, L"abcd");
    std::wstring longText(3000, L'q');
    s.Format(-1, L"[%s] %d %.3f $(AppName) $z", longText.c_str(), -5, 2.5, 1000);
    EXPECT_EQ(s.GetLength(), 3002 + 1 + 2 + 1 + 5 + 1 + 5 + 1 + 5);
    EXPECT_EQ(s.GetAllocLength(), s.GetLength());
    s.Format(-1, L"");
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CHvStringFormat, OwnTextAsArgumentStaysReadable) {
    CHvString s(L"C:\\folder");
    CHvString alias(s);
    s.Format(260, L"%s\\%s", s.GetString(), L"file.txt");
    EXPECT_STREQ(s, L"C:\\folder\\file.txt");
    EXPECT_STREQ(alias, L"C:\\folder");
    CHvString unique(L"x");
    unique.GetBuffer(100);
    unique.Format(100, L"%s%s", unique.GetString(), unique.GetString());
    EXPECT_STREQ(unique, L"xx");
}

TEST(CHvStringFormat, EstimateIsAnUpperBound) {
    // Each case formats the same arguments once with an estimated size and once with plenty of room.
    using Formatter = void (*)(CHvString&, int);
    Formatter cases[] = {
        [](CHvString& s, int size) { s.Format(size, L"%d|%x|%I64d", 123, 456, 789LL); },
        [](CHvString& s, int size) { s.Format(size, L"%10.4f %e", 1e300, -2.5); },
        [](CHvString& s, int size) { s.Format(size, L"%%%c%s%hs", L'c', L"wide", "narrow"); },
        [](CHvString& s, int size) { s.Format(size, L"$d $.2f $z $, $$ $(AppName.Full)", -7, 3.25, 1234567); },
        [](CHvString& s, int size) { s.Format(size, L"%-20s!%#x", L"ab", 255); },
        [](CHvString& s, int size) { s.Format(size, L"%*d%.*s", 30, 1, 2, L"abcdef"); },
        [](CHvString& s, int size) { s.Format(size, L"$.2z", 1e150); },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        CHvString estimated, roomy;
        cases[i](estimated, -1);
        cases[i](roomy, 4096);
        EXPECT_STREQ(estimated, roomy) << "case " << i;
    }
}

TEST(CHvStringResource, LoadsShortAndLongTexts) {
    CHvString s;
    ASSERT_TRUE(s.LoadString(TestLanguage(), 10));
    EXPECT_STREQ(s, L"Hello %s");
    ASSERT_TRUE(s.LoadString(TestLanguage(), 11));
    EXPECT_EQ(s.GetLength(), 300) << "a 300-character text loads whole";
    EXPECT_EQ(s[299], L'B');
    EXPECT_FALSE(s.LoadString(TestLanguage(), 9999));
    EXPECT_TRUE(s.IsEmpty());
    s.FormatResource(64, TestLanguage(), 10, L"world");
    EXPECT_STREQ(s, L"Hello world");
    s.FormatMessageResource(TestLanguage(), 12, L"one", L"two");
    EXPECT_STREQ(s, L"one and two");
}

TEST(CHvStringConvert, NumbersMustStartWithSpaceOrDigit) {
    struct Case {
        const wchar_t* text;
        bool ok;
        int value;
    } cases[] = {{L" 42", true, 42}, {L"-5", false, 0}, {L"", false, 0}, {L"7abc", true, 7}, {L"x1", false, 0}};
    for (const Case& c : cases) {
        int out = -99;
        EXPECT_EQ(CHvString(c.text).ToInt(&out), c.ok) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(out, c.ok ? c.value : -99) << "untouched on failure";
    }
    double d = 0;
    EXPECT_TRUE(CHvString(L"2.5").ToFloat(&d));
    EXPECT_DOUBLE_EQ(d, 2.5);
}

TEST(CHvStringConvert, AnsiHelpersTerminateAndHandleNull) {
    char a[4];
    EXPECT_GT(HvString_WideToAnsi(a, L"ab", 4), 0);
    EXPECT_STREQ(a, "ab");
    HvString_WideToAnsi(a, L"abcdefgh", 4);
    EXPECT_EQ(a[3], 0);
    EXPECT_EQ(HvString_WideToAnsi(a, L"x", 0), 0);
    wchar_t w[8] = L"zz";
    EXPECT_EQ(HvString_AnsiToWidePtr(w, nullptr, 8), nullptr);
    EXPECT_STREQ(w, L"");
    EXPECT_EQ(HvString_AnsiToWidePtr(w, "hi", 8), w);
    EXPECT_STREQ(w, L"hi");
    EXPECT_EQ(HvString_SafeLength(nullptr), 0);
}

TEST(CHvStringTokens, QuotesAndParenthesesKeepSpacesInsideAToken) {
    CHvString line(L"  open \"C:\\My Files\\a.crp\" (x y) last");
    std::vector<std::wstring> tokens;
    int pos = 0, end = 0;
    while (line.NextToken(pos, end)) {
        tokens.emplace_back(line.GetString() + pos, end - pos);
        pos = end;
    }
    EXPECT_EQ(tokens, (std::vector<std::wstring>{L"open", L"\"C:\\My Files\\a.crp\"", L"(x y)", L"last"}));
}

class FitToWidth : public testing::Test {
protected:
    void SetUp() override {
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
        SIZE size;
        GetTextExtentPoint32W(dc, L"M", 1, &size);
        charWidth = size.cx;
    }
    void TearDown() override { DeleteDC(dc); }
    HDC dc = nullptr;
    int charWidth = 0;
};

TEST_F(FitToWidth, LeavesFittingTextCutsLongAndEmptiesWhenEvenTheSuffixDoesNotFit) {
    ASSERT_GT(charWidth, 0);
    CHvString s(L"abcdefghij");
    EXPECT_EQ(s.FitToWidthEllipsis(charWidth * 10, dc), 0);
    EXPECT_STREQ(s, L"abcdefghij");
    EXPECT_EQ(s.FitToWidthEllipsis(charWidth * 7, dc), 1);
    EXPECT_STREQ(s, L"abcd...");
    CHvString t(L"abcdefghij");
    EXPECT_EQ(t.FitToWidthEllipsis(charWidth * 2, dc), 1);
    EXPECT_TRUE(t.IsEmpty());
}

TEST(CHvStringThreads, ConcurrentCopiesKeepCountsExact) {
    CHvString source(L"shared between threads");
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < 20000; ++i) {
                CHvString copy(source);
                CHvString other;
                other = copy;
                if (i % 100 == 0) other += L"x"; // unshares on this thread only
            }
        });
    go = true;
    for (auto& th : threads) th.join();
    EXPECT_EQ(StringRefs(source), 1);
    EXPECT_STREQ(source, L"shared between threads");
}

} // namespace
