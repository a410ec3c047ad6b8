#include "hvcore/hvresult.h"
#include "rizu/hverrorlog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ErrorLogTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(log.Create(), S_OK); }
    std::vector<std::wstring> Texts(uint32_t mask = HVERRLOG_ALL) {
        std::vector<std::wstring> out;
        for (auto it = log.Begin(mask), end = log.End(mask); it != end; ++it)
            out.emplace_back(it->m_text.GetString());
        return out;
    }
    CHvErrorLog log;
};

std::wstring ClipboardText() {
    if (!OpenClipboard(nullptr)) return L"<closed>";
    std::wstring text = L"<none>";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

} // namespace

TEST(HvErrorLog, NothingWorksBeforeCreate) {
    CHvErrorLog log;
    EXPECT_EQ(log.Clear(), HV_S_NOTHINGDONE);
    EXPECT_EQ(log.RemoveAt(0), HV_S_NOTHINGDONE);
    EXPECT_LT(log.AddText(HVERRLOG_ERROR, L"lost"), 0);
    EXPECT_EQ(log.Count(HVERRLOG_ALL), 0);
    EXPECT_EQ(log.Destroy(), HV_S_NOTHINGDONE);
    EXPECT_EQ(log.Create(), S_OK);
    EXPECT_EQ(log.Create(), E_FAIL);
}

TEST_F(ErrorLogTest, EntriesStandByDescendingKindAndKeepTheirOrderWithin) {
    ASSERT_EQ(log.AddText(HVERRLOG_WARNING, L"w"), S_OK);
    ASSERT_EQ(log.AddText(HVERRLOG_ERROR, L"e1"), S_OK);
    ASSERT_EQ(log.AddText(HVERRLOG_INFO, L"i"), S_OK);
    ASSERT_EQ(log.AddText(HVERRLOG_ERROR, L"e2"), S_OK);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"i", L"w", L"e1", L"e2"}));
    EXPECT_EQ(Texts(HVERRLOG_ERROR), (std::vector<std::wstring>{L"e1", L"e2"}));
    struct Case {
        uint32_t mask;
        int count;
    };
    for (Case c : {Case{0, 0}, Case{HVERRLOG_ALL, 4}, Case{3, 3}, Case{1, 2}, Case{4, 1}, Case{8, 0}})
        EXPECT_EQ(log.Count(c.mask), c.count) << c.mask;
}

TEST_F(ErrorLogTest, DuplicatesAreRefusedOnlyWhenAllFiveFieldsMatch) {
    ASSERT_EQ(log.Add(HVERRLOG_ERROR, 0, L"Same", 3, 4, FALSE), S_OK);
    EXPECT_EQ(log.Add(HVERRLOG_ERROR, 0, L"Same", 3, 4, FALSE), S_FALSE);
    EXPECT_EQ(log.Add(HVERRLOG_ERROR, 0, L"same", 3, 4, FALSE), S_OK) << "the text compares case-sensitively";
    EXPECT_EQ(log.Add(HVERRLOG_ERROR, 0, L"Same", 3, 5, FALSE), S_OK) << "extra takes part";
    EXPECT_EQ(log.Add(HVERRLOG_ERROR, 0, L"Same", 3, 4, TRUE), S_OK) << "duplicates allowed";
    EXPECT_EQ(log.Count(HVERRLOG_ALL), 4);
}

TEST_F(ErrorLogTest, TheDuplicateTestLooksOnlyAtEntriesSharingAKindBit) {
    // An entry whose kind holds both bits is seen by the search of either kind.
    ASSERT_EQ(log.Add(3, 0, L"t", 0, 0, TRUE), S_OK);
    EXPECT_EQ(log.Add(3, 0, L"t", 0, 0, FALSE), S_FALSE);
    // Equal in all but kind: never equal, whatever the search sees.
    EXPECT_EQ(log.Add(HVERRLOG_ERROR, 0, L"t", 0, 0, FALSE), S_OK);
    EXPECT_EQ(log.Add(HVERRLOG_INFO, 0, L"t", 0, 0, FALSE), S_OK);
    EXPECT_EQ(log.Count(HVERRLOG_ALL), 3);
}

TEST_F(ErrorLogTest, IteratorsWalkTheMaskAndMeetTheEnd) {
    EXPECT_TRUE(log.Begin(HVERRLOG_ALL) == log.End(HVERRLOG_ALL));
    ASSERT_EQ(log.AddText(HVERRLOG_INFO, L"i"), S_OK);
    ASSERT_EQ(log.AddText(HVERRLOG_ERROR, L"e"), S_OK);
    EXPECT_TRUE(log.Begin(HVERRLOG_WARNING) == log.End(HVERRLOG_WARNING));
    auto it = log.Begin(HVERRLOG_ERROR);
    EXPECT_EQ(it.GetIndex(), 1);
    auto before = it.PostIncrement();
    EXPECT_EQ(before.GetIndex(), 1);
    EXPECT_EQ(it.GetIndex(), -1);
    EXPECT_EQ(it.Get(), nullptr);
    EXPECT_TRUE(it == log.End(HVERRLOG_ERROR));
    EXPECT_EQ(log.GetAt(-1), nullptr);
    EXPECT_EQ(log.GetAt(2), nullptr);
    EXPECT_STREQ(log.GetAt(0)->m_text, L"i");
    int index = 99;
    EXPECT_EQ(log.FindNext(HVERRLOG_WARNING, 0, &index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST_F(ErrorLogTest, RemoveClearAndDestroy) {
    for (const wchar_t* t : {L"a", L"b", L"c"}) ASSERT_EQ(log.AddText(HVERRLOG_ERROR, t), S_OK);
    EXPECT_EQ(log.RemoveAt(1), S_OK);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"a", L"c"}));
    EXPECT_EQ(log.RemoveAt(5), E_INVALIDARG);
    EXPECT_EQ(log.Clear(), S_OK);
    EXPECT_EQ(log.Count(HVERRLOG_ALL), 0);
    EXPECT_TRUE(log.HasList());
    EXPECT_EQ(log.Clear(), HV_S_NOTHINGDONE);
    ASSERT_EQ(log.AddText(HVERRLOG_ERROR, L"again"), S_OK);
    EXPECT_EQ(log.Destroy(), S_OK);
    EXPECT_FALSE(log.HasList());
    EXPECT_EQ(log.Reserved(), 0);
}

TEST_F(ErrorLogTest, EntriesShareTheCallersText) {
    CHvString text(L"shared text");
    ASSERT_EQ(log.Add(HVERRLOG_ERROR, 0, text, 0, 0, TRUE), S_OK);
    EXPECT_STREQ(log.GetAt(0)->m_text, L"shared text");
}

TEST_F(ErrorLogTest, CopyToClipboardWritesOneLinePerMatchingEntry) {
    HHVLANG language = nullptr;
    ASSERT_EQ(HvLang_Open(nullptr, 0, &language), S_OK);
    ASSERT_EQ(log.Add(HVERRLOG_ERROR, 1201, L"clip.avi", 0, 0, TRUE), S_OK);
    ASSERT_EQ(log.AddText(HVERRLOG_WARNING, L"plain warning"), S_OK);
    ASSERT_EQ(log.AddText(HVERRLOG_INFO, L"note"), S_OK);
    ASSERT_EQ(log.CopyToClipboard(language, 3), S_OK);
    EXPECT_EQ(ClipboardText(), L"plain warning\r\nCannot read clip.avi.\r\n");
    ASSERT_EQ(log.CopyToClipboard(language, 8), S_OK);
    EXPECT_EQ(ClipboardText(), L"");
    HvLang_Close(language);
}
