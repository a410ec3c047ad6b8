#include "project/persist/marker.h"
#include "project/persist/memory_stream.h"
#include "project/persist/persist_results.h"
#include "project/persist/stream_text.h"
#include "timeline/commandmarker.h"

#include "test_support.h"

#include "hvcore/hvresult.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using ptest::Bytes;

class MarkerRecords : public testing::Test {
protected:
    MarkerRecords() {
        HvList_CreatePtrList(&list, 4, 4);
        stream = new IHvMemoryBufferStream();
    }
    ~MarkerRecords() override {
        _hvmarker::MarkerListDeleteAll(&list);
        HvList_Destroy(&list);
        stream->Release();
    }
    void Add(_hvmarker* m) { HvList_InsertList(&list, -1, &m, 1); }
    Bytes Written() {
        void* data = nullptr;
        ULONG size = 0;
        stream->GetBuffer(&data, &size);
        const uint8_t* p = static_cast<const uint8_t*>(data);
        return Bytes(p, p + size);
    }
    void Load(const Bytes& bytes) {
        stream->Release();
        stream = new IHvMemoryBufferStream();
        stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
        Rewind();
    }
    void Rewind() { IStream_SeekTo(stream, 0); }
    uint64_t Position() {
        uint64_t at;
        IStream_Tell(stream, &at);
        return at;
    }
    tHVLIST list{};
    IHvMemoryBufferStream* stream;
};

Bytes Record40(int64_t position, int64_t length, int32_t number, uint32_t flags, const std::wstring& name,
               const wchar_t* data = nullptr) {
    Bytes b;
    ptest::Put32(b, 40);
    ptest::Put32(b, 0);
    ptest::Put64(b, position);
    ptest::Put64(b, length);
    ptest::Put32(b, number);
    ptest::Put32(b, flags);
    ptest::Put32(b, static_cast<uint32_t>((name.size() + 1) * 2));
    std::wstring d = data ? data : L"";
    ptest::Put32(b, data ? static_cast<uint32_t>((d.size() + 1) * 2) : 0);
    ptest::Put(b, name.c_str(), (name.size() + 1) * 2);
    if (data) ptest::Put(b, d.c_str(), (d.size() + 1) * 2);
    return b;
}

TEST_F(MarkerRecords, PlainEntryWritesTheShortHeaderByteForByte) {
    _hvmarker* m = Marker_New(1234567, 0, 0, 7, L"Intro");
    ASSERT_EQ(m->Persist(stream, 0), S_OK);
    EXPECT_EQ(Written(), Record40(1234567, 0, 7, 0, L"Intro"));
    Marker_Free(m);
}

TEST_F(MarkerRecords, RegionWithDataAndEmptyName) {
    _hvmarker* m = Marker_New(10, 500, HVMARKER_FLAG_REGION | 0x40, 3, nullptr);
    ASSERT_EQ(Marker_SetData(m, L"cmd:arg"), S_OK);
    ASSERT_EQ(m->Persist(stream, 0), S_OK);
    Bytes expected = Record40(10, 500, 3, 0x41, L"", L"cmd:arg");
    EXPECT_EQ(Written(), expected);
    EXPECT_EQ(expected[32], 2) << "an empty name is one NUL unit";
    Marker_Free(m);
}

TEST_F(MarkerRecords, CdEntryWritesTheLongHeaderAndTheExtension) {
    _hvmarker* m = Marker_New(99, 0, 0, 0, L"T1");
    ASSERT_EQ(Marker_SetCdInfo(m, 0, L"USRC17607839"), S_OK);
    ASSERT_EQ(m->Persist(stream, 0), S_OK);
    Bytes b = Written();
    ASSERT_EQ(b.size(), 48u + 6 + 16);
    uint32_t words[12];
    std::memcpy(words, b.data(), 48);
    EXPECT_EQ(words[0], 48u);
    EXPECT_EQ(words[10], HVMARKER_TYPE_CD);
    EXPECT_EQ(words[11], 0u);
    EXPECT_EQ(std::memcmp(b.data() + 48 + 6 + 4, "USRC17607839", 12), 0) << "12 characters, no NUL";
    Rewind();
    ASSERT_EQ(_hvmarker::Create(stream, 0, &list, -1, 1), S_OK);
    _hvmarker* back = MarkerList_Get(&list, 0);
    ASSERT_TRUE(back && back->extension);
    EXPECT_EQ(back->type, HVMARKER_TYPE_CD);
    EXPECT_STREQ(back->extension->isrc, L"USRC17607839");
    EXPECT_EQ(back->extension->isrc[12], 0);
    EXPECT_EQ(back->number, 0) << "a 48-byte record never gets a number";
    Marker_Free(m);
}

TEST_F(MarkerRecords, RoundTripKeepsEveryCarriedField) {
    _hvmarker* m = Marker_New(-5, 77, 0x8001, 12, L"Verse \u00e9");
    Marker_SetData(m, L"data text");
    ASSERT_EQ(m->Persist(stream, 0), S_OK);
    uint64_t end = Position();
    Rewind();
    ASSERT_EQ(_hvmarker::Create(stream, 0, &list, 5, 0), S_OK);
    EXPECT_EQ(Position(), end) << "the reader stops at the record's end";
    _hvmarker* back = MarkerList_Get(&list, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->position, -5);
    EXPECT_EQ(back->length, 77);
    EXPECT_EQ(back->flags, 0x8001);
    EXPECT_EQ(back->number, 12);
    EXPECT_STREQ(back->name, L"Verse \u00e9");
    EXPECT_STREQ(back->data, L"data text");
    EXPECT_EQ(back->type, 0u);
    Marker_Free(m);
}

TEST_F(MarkerRecords, UnknownHeaderSizeConsumesNothing) {
    Bytes b = Record40(1, 0, 0, 0, L"x");
    b[0] = 44;
    Load(b);
    EXPECT_EQ(_hvmarker::Create(stream, 0, &list, -1, 0), PERSIST_E_UNKNOWNSIZE);
    EXPECT_EQ(Position(), 0u);
    EXPECT_EQ(list.nItems, 0);
}

TEST_F(MarkerRecords, ShortAndHostileRecordsFailCleanly) {
    Bytes good = Record40(1, 2, 0, 0, L"name", L"data");
    for (size_t cut = 4; cut < good.size(); ++cut) {
        Load(Bytes(good.begin(), good.begin() + cut));
        EXPECT_TRUE(FAILED(_hvmarker::Create(stream, 0, &list, -1, 0))) << cut;
        _hvmarker::MarkerListDeleteAll(&list);
    }
    Load(Bytes(good.begin(), good.begin() + 20));
    EXPECT_EQ(_hvmarker::Create(stream, 0, &list, -1, 0), HV_E_READ);
    for (uint32_t hostile : {0x7FFFFFFFu, 0x80000000u, 3u, 0xFFFFFFFEu, 1u << 20}) {
        for (size_t field : {32u, 36u}) {
            Bytes b = good;
            std::memcpy(b.data() + field, &hostile, 4);
            Load(b);
            EXPECT_TRUE(FAILED(_hvmarker::Create(stream, 0, &list, -1, 0))) << hostile;
            _hvmarker::MarkerListDeleteAll(&list);
        }
    }
}

TEST_F(MarkerRecords, AssignsTheLowestFreeNumber) {
    for (int n : {1, 2, 4}) Add(Marker_New(n, 0, 0, n, nullptr));
    Load(Record40(50, 0, 0, 0, L"new"));
    ASSERT_EQ(_hvmarker::Create(stream, 0, &list, -1, 1), S_OK);
    EXPECT_EQ(MarkerList_Get(&list, 3)->number, 3);
    Rewind();
    ASSERT_EQ(_hvmarker::Create(stream, 0, &list, -1, 0), S_OK);
    EXPECT_EQ(MarkerList_Get(&list, 4)->number, 0) << "without the flag the number stays 0";
}

TEST_F(MarkerRecords, FreeNumberIgnoresOutOfRangeAndRunsOut) {
    EXPECT_EQ(MarkerList_FindFreeNumber(nullptr), 0);
    Add(Marker_New(0, 0, 0, -3, nullptr));
    Add(Marker_New(0, 0, 0, 500, nullptr));
    EXPECT_EQ(MarkerList_FindFreeNumber(&list), 1);
    for (int n = 1; n <= 99; ++n) Add(Marker_New(n, 0, 0, n, nullptr));
    EXPECT_EQ(MarkerList_FindFreeNumber(&list), 0);
    Load(Record40(50, 0, 0, 0, L"late"));
    ASSERT_EQ(_hvmarker::Create(stream, 0, &list, -1, 1), S_OK);
    EXPECT_EQ(MarkerList_Get(&list, list.nItems - 1)->number, 0);
}

TEST_F(MarkerRecords, ReplacingKeepsThePlaceAndDropsCdInformation) {
    Add(Marker_New(1, 0, 0, 1, L"a"));
    _hvmarker* cd = Marker_New(2, 0, 0, 0, L"b");
    Marker_SetCdInfo(cd, 1, nullptr);
    Marker_SetData(cd, L"old data");
    Add(cd);
    Add(Marker_New(3, 0, 0, 3, L"c"));
    Load(Record40(20, 0, 9, 0, L"a much longer name than before"));
    ASSERT_EQ(_hvmarker::Create(stream, 0, &list, 1, 0), S_OK);
    ASSERT_EQ(list.nItems, 3);
    _hvmarker* replaced = MarkerList_Get(&list, 1);
    EXPECT_STREQ(replaced->name, L"a much longer name than before");
    EXPECT_EQ(replaced->type, 0u);
    EXPECT_EQ(replaced->extension, nullptr);
    EXPECT_EQ(replaced->data, nullptr);
    EXPECT_STREQ(MarkerList_Get(&list, 2)->name, L"c");
    Rewind();
    ASSERT_EQ(_hvmarker::Create(stream, 0, &list, 3, 0), S_OK) << "an index equal to the count appends";
    EXPECT_EQ(list.nItems, 4);
}

TEST_F(MarkerRecords, ReplacingANullSlotFails) {
    _hvmarker* none = nullptr;
    HvList_InsertList(&list, -1, &none, 1);
    Load(Record40(1, 0, 0, 0, L"x"));
    EXPECT_EQ(_hvmarker::Create(stream, 0, &list, 0, 0), E_FAIL);
    HvList_DeleteList(&list, 0, -1, 0);
}

TEST_F(MarkerRecords, DeleteAllEmptiesTheList) {
    for (int i = 0; i < 5; ++i) {
        _hvmarker* m = Marker_New(i, 0, 0, i, L"m");
        Marker_SetData(m, L"text");
        Add(m);
    }
    EXPECT_EQ(_hvmarker::MarkerListDeleteAll(&list), S_OK);
    EXPECT_EQ(list.nItems, 0);
}

TEST(StreamText, PeekRestoresThePosition) {
    IHvMemoryBufferStream* stream = new IHvMemoryBufferStream();
    uint32_t v = 0xA1B2C3D4;
    stream->Write(&v, 4, nullptr);
    stream->Write(&v, 2, nullptr);
    IStream_SeekTo(stream, 0);
    EXPECT_EQ(IStream_PeekUInt32(stream), v);
    IStream_SeekTo(stream, 4);
    EXPECT_EQ(IStream_PeekUInt32(stream), 0u) << "fewer than 4 bytes";
    uint64_t at;
    IStream_Tell(stream, &at);
    EXPECT_EQ(at, 4u);
    stream->Release();
}

TEST(StreamText, ReadWideTextCutsAtItsRoom) {
    IHvMemoryBufferStream* stream = new IHvMemoryBufferStream();
    stream->Write(L"abcdef", 12, nullptr);
    IStream_SeekTo(stream, 0);
    wchar_t out[6];
    EXPECT_EQ(IStream_ReadWideText(stream, out, 12), S_OK);
    EXPECT_STREQ(out, L"abcde") << "a text without NUL is cut at byteCount / 2 - 1";
    stream->Release();
}

struct SplitCase {
    const wchar_t* text;
    const wchar_t* command;
    const wchar_t* parameter;
};

TEST(CommandMarkerText, SplitsAtTheFirstUnescapedColon) {
    const SplitCase cases[] = {
        {L"TITLE:My song", L"TITLE", L"My song"},
        {L"URL:http://x.y/z", L"URL", L"http://x.y/z"},
        {L"a\t:b:c", L"a:b", L"c"},
        {L"tab\t\there:p", L"tab\there", L"p"},
        {L"nocolon", L"nocolon", L""},
        {L":only", L"", L"only"},
    };
    for (const SplitCase& c : cases) {
        wchar_t command[COMMANDMARKER_COMMAND_ROOM], parameter[COMMANDMARKER_PARAMETER_ROOM];
        ASSERT_EQ(CommandMarker_SplitText(command, parameter, c.text), S_OK);
        EXPECT_STREQ(command, c.command) << c.text;
        EXPECT_STREQ(parameter, c.parameter) << c.text;
        if (!wcschr(c.text, L':')) continue;
        wchar_t joined[COMMANDMARKER_PARAMETER_ROOM];
        ASSERT_EQ(CommandMarker_JoinText(joined, COMMANDMARKER_PARAMETER_ROOM, command, parameter), S_OK);
        EXPECT_STREQ(joined, c.text) << "join undoes split";
    }
    wchar_t small[6];
    EXPECT_EQ(CommandMarker_JoinText(small, 6, L"abc", L"def"), E_INVALIDARG);
}

} // namespace
