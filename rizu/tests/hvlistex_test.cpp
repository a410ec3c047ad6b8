#include "rizu/hvblob.h"
#include "rizu/hvlistex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<std::wstring> Texts(const CHvListEx<CHvString>& list) {
    std::vector<std::wstring> out;
    for (int i = 0; i < list.GetCount(); ++i) out.emplace_back(list[i].GetString());
    return out;
}

int Refs(const CHvString& s) {
    return s.GetData()->nRefs;
}

} // namespace

TEST(HvListEx, LayoutIsCountItemsThenCoreRecord) {
    CHvListEx<void*> list;
    EXPECT_EQ(sizeof(list), 16 + sizeof(tHVLIST));
    EXPECT_EQ(reinterpret_cast<char*>(list.GetList()) - reinterpret_cast<char*>(&list), 16);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetData(), nullptr);
    EXPECT_FALSE(HvList_IsListFast(list.GetList()));
}

TEST(HvListEx, FirstInsertCreatesTheCoreListWithItsFlags) {
    CHvListEx<void*> list;
    int a = 0;
    ASSERT_EQ(list.Append(&a), S_OK);
    EXPECT_TRUE(HvList_IsListFast(list.GetList()));
    EXPECT_EQ(list.GetList()->cbItem, 8);
    EXPECT_EQ(list.GetList()->dwFlags, 0x4000000Cu);
    EXPECT_GE(list.GetList()->nCapacity, 10);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list[0], &a);
}

TEST(HvListEx, InsertingCopiesOfAStringSharesOneBlockAndMovesTheRest) {
    CHvListEx<CHvString> list;
    for (const wchar_t* t : {L"a", L"b", L"c"}) ASSERT_EQ(list.Append(CHvString(t)), S_OK);
    CHvString x(L"x");
    ASSERT_EQ(list.InsertAt(x, 0, 2), S_OK);
    EXPECT_EQ(Texts(list), (std::vector<std::wstring>{L"x", L"x", L"a", L"b", L"c"}));
    EXPECT_EQ(list[0].GetString(), list[1].GetString());
    EXPECT_EQ(list[0].GetString(), x.GetString());
    EXPECT_EQ(Refs(x), 3);
}

TEST(HvListEx, InsertInTheMiddleAndBeyondTheCount) {
    CHvListEx<int64_t> list;
    for (int64_t v : {1, 2, 5}) ASSERT_EQ(list.Append(v), S_OK);
    ASSERT_EQ(list.InsertAt(3, 2, 2), S_OK);
    std::vector<int64_t> got(list.GetData(), list.GetData() + list.GetCount());
    EXPECT_EQ(got, (std::vector<int64_t>{1, 2, 3, 3, 5}));
    EXPECT_EQ(list.InsertAt(9, 6), E_INVALIDARG);
    EXPECT_EQ(list.InsertAt(9, -1), E_INVALIDARG);
    EXPECT_EQ(list.GetCount(), 5);
}

TEST(HvListEx, AppendingAnItemOfTheSameListSurvivesGrowth) {
    CHvListEx<CHvString> list;
    ASSERT_EQ(list.Append(CHvString(L"seed")), S_OK);
    // Enough appends to move the array several times, each copying an item of the list itself.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(list.Append(list[0]), S_OK);
    ASSERT_EQ(list.GetCount(), 101);
    for (int i = 0; i < list.GetCount(); ++i) ASSERT_STREQ(list[i].GetString(), L"seed");
    EXPECT_EQ(Refs(list[0]), 101);
}

TEST(HvListEx, RemoveRangesAsTheCountSays) {
    struct Case {
        int index, n;
        std::vector<std::wstring> left;
        int result;
    };
    const Case cases[] = {
        {2, -1, {L"0", L"1"}, 2},                  // to the end
        {1, 0, {L"0", L"1", L"2", L"3", L"4"}, 5}, // nothing
        {1, 2, {L"0", L"3", L"4"}, 3},
        {3, 10, {L"0", L"1", L"2"}, 3},            // cut to the end
        {5, 1, {L"0", L"1", L"2", L"3", L"4"}, 5}, // outside: nothing
    };
    for (const Case& c : cases) {
        CHvListEx<CHvString> list;
        for (const wchar_t* t : {L"0", L"1", L"2", L"3", L"4"}) ASSERT_EQ(list.Append(CHvString(t)), S_OK);
        EXPECT_EQ(list.RemoveAt(c.index, c.n), c.result) << c.index << "," << c.n;
        EXPECT_EQ(Texts(list), c.left) << c.index << "," << c.n;
    }
}

TEST(HvListEx, RemovingReleasesTheStrings) {
    CHvString shared(L"shared");
    CHvListEx<CHvString> list;
    ASSERT_EQ(list.Append(shared, 4), S_OK);
    EXPECT_EQ(Refs(shared), 5);
    list.RemoveAt(1, 2);
    EXPECT_EQ(Refs(shared), 3);
    list.RemoveAll();
    EXPECT_EQ(Refs(shared), 1);
}

TEST(HvListEx, RemoveAllDestroysAndTheNextAppendCreatesAgain) {
    CHvListEx<CHvString> list;
    ASSERT_EQ(list.Append(CHvString(L"a")), S_OK);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetData(), nullptr);
    EXPECT_FALSE(HvList_IsListFast(list.GetList()));
    EXPECT_EQ(list.RemoveAt(0, -1), 0);
    ASSERT_EQ(list.Append(CHvString(L"b")), S_OK);
    EXPECT_EQ(Texts(list), std::vector<std::wstring>{L"b"});
}

TEST(HvListEx, RecreateEmptiesAndMakesTheListWithTheGivenShape) {
    CHvListEx<CHvString> list;
    ASSERT_EQ(list.Append(CHvString(L"a"), 3), S_OK);
    ASSERT_EQ(list.Recreate(40, 7, 0x40000000), S_OK);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetData(), nullptr);
    ASSERT_TRUE(HvList_IsListFast(list.GetList()));
    EXPECT_EQ(list.GetList()->dwFlags, 0x4000000Cu);
    EXPECT_EQ(list.GetList()->nCapacity, 40);
    EXPECT_EQ(list.GetList()->nGrowth, 7);
}

TEST(HvBlobText, Utf8SizesAndTerminator) {
    struct Case {
        const wchar_t* text;
        std::vector<uint8_t> bytes;
        uint32_t size;
    };
    const Case cases[] = {
        {L"", {0}, 1},
        {L"abc", {'a', 'b', 'c'}, 3},
        {L"\u00e9\u20ac", {0xC3, 0xA9, 0xE2, 0x82, 0xAC}, 5},
        {L"\U0001F600", {0xF0, 0x9F, 0x98, 0x80}, 4},
    };
    for (const Case& c : cases) {
        CHvBlob blob;
        ASSERT_EQ(HvBlob_SetUtf8(c.text, &blob), S_OK);
        ASSERT_EQ(blob.GetSize(), c.size);
        EXPECT_EQ(std::vector<uint8_t>(blob.GetBytes(), blob.GetBytes() + c.size), c.bytes);
        // The terminator stays in the block just after the text.
        uint32_t terminator = c.text[0] ? c.size : 0;
        ASSERT_GT(blob.GetAllocLength(), terminator);
        EXPECT_EQ(blob.GetBytes()[terminator], 0);
    }
}

TEST(HvBlobText, NullArgumentsAndReuse) {
    CHvBlob blob;
    EXPECT_EQ(HvBlob_SetUtf8(nullptr, &blob), E_POINTER);
    EXPECT_EQ(HvBlob_SetUtf8(L"x", nullptr), E_POINTER);
    ASSERT_EQ(HvBlob_SetUtf8(L"a longer text", &blob), S_OK);
    ASSERT_EQ(HvBlob_SetUtf8(L"ab", &blob), S_OK);
    EXPECT_EQ(blob.GetSize(), 2u);
    EXPECT_EQ(std::memcmp(blob.GetData(), "ab", 3), 0);
}

TEST(HvBlobData, ResizeKeepsContentsAndRoundsTheBlock) {
    CHvBlobData data;
    ASSERT_EQ(data.Resize(5), S_OK);
    EXPECT_EQ(data.GetSize(), 5u);
    EXPECT_EQ(data.GetAllocLength(), 8u);
    std::memcpy(data.GetData(), "hello", 5);
    ASSERT_EQ(data.Resize(3), S_OK);
    EXPECT_EQ(data.GetAllocLength(), 8u);
    ASSERT_EQ(data.Resize(13), S_OK);
    EXPECT_EQ(data.GetAllocLength(), 16u);
    EXPECT_EQ(std::memcmp(data.GetData(), "hello", 5), 0);
    EXPECT_EQ(data.GetBytes()[12], 0);
    ASSERT_EQ(data.Resize(0), S_OK);
    EXPECT_EQ(data.GetSize(), 0u);
    EXPECT_NE(data.GetData(), nullptr);
    EXPECT_TRUE(data.ShrinkTo(16));
    EXPECT_EQ(data.GetSize(), 16u);
    EXPECT_FALSE(data.ShrinkTo(17));
    EXPECT_EQ(data.GetSize(), 16u);
    EXPECT_EQ(data.Resize(0xFFFFFFFFu), E_OUTOFMEMORY);
    EXPECT_EQ(data.GetSize(), 16u);
    data.Free();
    EXPECT_EQ(data.GetData(), nullptr);
    EXPECT_EQ(data.GetAllocLength(), 0u);
}

TEST(HvRefBase, CountStartsAtZeroAndHoldersBalanceIt) {
    static int deleted = 0;
    struct Obj : CHvRefBase {
        ~Obj() override { ++deleted; }
    };
    deleted = 0;
    Obj* obj = new Obj;
    EXPECT_EQ(obj->GetRefCount(), 0);
    {
        CHvPtr<Obj> a(obj);
        EXPECT_EQ(obj->GetRefCount(), 1);
        CHvPtr<Obj> b(a);
        EXPECT_EQ(obj->GetRefCount(), 2);
        b = a;
        EXPECT_EQ(obj->GetRefCount(), 2);
        b.Reset();
        EXPECT_EQ(obj->GetRefCount(), 1);
        CHvConstPtr<Obj> c(obj);
        EXPECT_EQ(obj->GetRefCount(), 2);
    }
    EXPECT_EQ(deleted, 1);
}
