#include "rizu/hvchunk.h"
#include "rizu/hverrorlog.h"
#include "rizu/hvstring.h"

#include "hvtempfolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace hvchunk_test {

// The list type and the chunk GUID of the corpus (make_corpus.py).
const GUID kT = {0x0F3C8A21, 0x5B7D, 0x4E90, {0x9A, 0x61, 0x3D, 0x2C, 0x4B, 0x5E, 0x6F, 0x70}};
const GUID kG = {0xA1B2C3D4, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};

std::wstring Fixture(const wchar_t* name) {
    return std::wstring(RIZU_FIXTURE_DIR) + L"/chunks/" + name;
}

// A file stream that reports into its own log with the message index as the text.
class LoggedStream : public CHvChunkFileStream {
public:
    explicit LoggedStream(uint32_t mode) : CHvChunkFileStream(&created, mode) { log.Create(); }
    const wchar_t* GetMessageText(int message) override {
        static const wchar_t* texts[] = {L"malformed", L"not found", L"nesting", L"no value", L"memory",
                                         L"cannot open %s", L"cannot read %s", L"cannot write %s"};
        return message >= 0 && message < 8 ? texts[message] : nullptr;
    }
    CHvErrorLog* GetErrorLog() override { return &log; }
    std::wstring FirstMessage() const {
        CHvErrorLogEntry* e = log.GetAt(0);
        return e ? std::wstring(e->m_text.GetString()) : L"";
    }
    HRESULT created = E_PENDING;
    CHvErrorLog log;
};

// Bytes of a finished write stream.
std::vector<uint8_t> Bytes(const CHvChunkMemoryStream& s) {
    return std::vector<uint8_t>(s.GetData(), s.GetData() + const_cast<CHvChunkMemoryStream&>(s).GetSize());
}

// A read stream over a copy of the bytes.
struct Reader {
    explicit Reader(const std::vector<uint8_t>& bytes) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        stream = std::make_unique<CHvChunkMemoryStream>(&created, HVCHUNK_READ, block,
                                                         static_cast<int64_t>(bytes.size()));
    }
    HRESULT created = E_PENDING;
    std::unique_ptr<CHvChunkMemoryStream> stream;
    CHvChunkMemoryStream* operator->() { return stream.get(); }
};

void AppendGuid(std::vector<uint8_t>& out, const GUID& g) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&g);
    out.insert(out.end(), p, p + 16);
}

void AppendLE(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The 72-byte example, by hand: a list of type T holding chunk G with the 4-byte value 1.
std::vector<uint8_t> Example() {
    std::vector<uint8_t> b;
    AppendGuid(b, HVCHUNK_LIST);
    AppendLE(b, 72, 8);
    AppendGuid(b, kT);
    AppendGuid(b, kG);
    AppendLE(b, 32, 8);
    AppendLE(b, 1, 2);
    AppendLE(b, 8, 2);
    for (uint8_t x : {0x01, 0x02, 0x03, 0x04}) b.push_back(x);
    return b;
}

TEST(ChunkStream, WritingTheExampleGivesItsBytesAndReadingFindsTheValue) {
    HRESULT hr = E_PENDING;
    CHvChunkMemoryStream out(&hr, 0, nullptr, 0);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(out.GetCapacity(), 262144);
    CHvChunkInfo list = {}, chunk = {};
    EXPECT_EQ(out.DescendList(&list, kT, 0, FALSE), S_OK);
    EXPECT_EQ(out.Descend(&chunk, kG, 0, FALSE), S_OK);
    uint32_t v = 0x04030201;
    int done = -1;
    EXPECT_EQ(out.Value(&chunk, 1, 4, &done, &v, FALSE), S_OK);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(out.Ascend(&chunk), S_OK);
    EXPECT_EQ(chunk.flags & HVCHUNKINFO_OPEN, 0u);
    EXPECT_EQ(out.Ascend(&list), S_OK);
    EXPECT_EQ(out.GetStatus(), S_OK);
    EXPECT_EQ(Bytes(out), Example());

    Reader in(Example());
    ASSERT_EQ(in.created, S_OK);
    EXPECT_EQ(in->DescendList(&list, kT, 0, FALSE), S_OK);
    EXPECT_EQ(list.flags, HVCHUNKINFO_OPEN);
    EXPECT_EQ(list.size, 72u);
    EXPECT_EQ(in->Descend(&chunk, kG, 0, FALSE), S_OK);
    EXPECT_EQ(chunk.start, 40);
    EXPECT_EQ(in->HasMoreData(&chunk), 1);
    int size = 0;
    EXPECT_EQ(in->GetValueSize(&chunk, 1, &size), S_OK);
    EXPECT_EQ(size, 4);
    uint32_t r = 0;
    EXPECT_EQ(in->Value(&chunk, 1, 4, &done, &r, FALSE), S_OK);
    EXPECT_EQ(r, 0x04030201u);
    EXPECT_EQ(in->HasMoreData(&chunk), 0);
    EXPECT_EQ(in->BytesLeft(&list), 0);
    EXPECT_EQ(in->Ascend(&chunk), S_OK);
    EXPECT_EQ(in->Ascend(&list), S_OK);
    EXPECT_EQ(in->GetStatus(), S_OK);
    // PeekChunk reports the list type and leaves the position.
    EXPECT_EQ(in->Reset(), S_OK);
    GUID g;
    uint64_t chunkSize = 0;
    int isList = -1;
    EXPECT_EQ(in->PeekChunk(&g, &chunkSize, &isList), S_OK);
    EXPECT_TRUE(IsEqualGUID(g, kT));
    EXPECT_EQ(chunkSize, 72u);
    EXPECT_EQ(isList, 1);
    EXPECT_EQ(in->Tell(nullptr), 0);
}

TEST(ChunkStream, ValuesAreFoundInIdOrderAndRepeatedIdsReadInTurn) {
    HRESULT hr;
    CHvChunkMemoryStream out(&hr, 0, nullptr, 0);
    CHvChunkInfo c = {};
    out.Descend(&c, kG, 0, FALSE);
    uint32_t a = 11;
    uint64_t b = 22;
    out.Value(&c, 0, 4, nullptr, &a, FALSE);
    out.Value(&c, 0, 8, nullptr, &b, FALSE);
    out.Value(&c, 2, 4, nullptr, &a, FALSE);
    out.Value(&c, 7, 4, nullptr, &a, FALSE);
    out.Ascend(&c);
    ASSERT_EQ(out.GetStatus(), S_OK);

    Reader in(Bytes(out));
    in->Descend(&c, kG, 0, FALSE);
    uint32_t first = 0;
    uint64_t second = 0;
    int done = 0;
    EXPECT_EQ(in->Value(&c, 0, 4, &done, &first, FALSE), S_OK);
    EXPECT_EQ(in->Value(&c, 0, 8, &done, &second, FALSE), S_OK);
    EXPECT_EQ(first, 11u);
    EXPECT_EQ(second, 22u);
    // Id 5 between 2 and 7: missing, and the position stays at the record of id 7.
    EXPECT_EQ(in->Value(&c, 5, 4, &done, &first, TRUE), S_FALSE);
    EXPECT_EQ(in->Tell(nullptr), 24 + 8 + 12 + 8);
    EXPECT_EQ(in->Value(&c, 7, 4, &done, &first, FALSE), S_OK);
    // A shorter destination takes the start of the value.
    EXPECT_EQ(in->Reset(), S_OK);
    in->Descend(&c, kG, 0, FALSE);
    uint16_t part = 0;
    EXPECT_EQ(in->Value(&c, 0, 2, &done, &part, FALSE), S_OK);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(part, 11);
    // A value that is not there without allow-missing fails and sticks.
    EXPECT_EQ(in->Reset(), S_OK);
    in->Descend(&c, kG, 0, FALSE);
    EXPECT_EQ(in->Value(&c, 3, 4, &done, &first, FALSE), E_FAIL);
    EXPECT_EQ(in->GetStatus(), E_FAIL);
}

TEST(ChunkStream, ValueSizesAndIdsHaveLimits) {
    HRESULT hr;
    CHvChunkMemoryStream out(&hr, 0, nullptr, 0);
    CHvChunkInfo c = {};
    out.Descend(&c, kG, 0, FALSE);
    std::vector<uint8_t> big(HVCHUNK_MAX_VALUE + 1, 0x5A);
    EXPECT_EQ(out.Value(&c, 1, HVCHUNK_MAX_VALUE, nullptr, big.data(), FALSE), S_OK);
    EXPECT_EQ(out.Value(&c, 65535, 0, nullptr, nullptr, FALSE), S_OK);
    EXPECT_EQ(out.Value(&c, 2, HVCHUNK_MAX_VALUE + 1, nullptr, big.data(), FALSE), E_FAIL);
    EXPECT_EQ(out.GetStatus(), E_FAIL) << "the first failure sticks";
    EXPECT_EQ(out.Value(&c, 3, 4, nullptr, big.data(), FALSE), E_FAIL) << "later calls return it";
    HRESULT hr2;
    CHvChunkMemoryStream ids(&hr2, 0, nullptr, 0);
    ids.Descend(&c, kG, 0, FALSE);
    EXPECT_EQ(ids.Value(&c, 65536, 0, nullptr, nullptr, FALSE), E_FAIL);
}

TEST(ChunkStream, TextsKeepTheirZeroAndMissingOnesTakeTheDefault) {
    HRESULT hr;
    CHvChunkMemoryStream out(&hr, 0, nullptr, 0);
    CHvChunkInfo c = {};
    out.Descend(&c, kG, 0, FALSE);
    wchar_t name[] = L"Intro";
    EXPECT_EQ(out.String(&c, 1, name, 0, nullptr, FALSE), S_OK);
    CHvString title(L"Reel 2");
    EXPECT_EQ(out.String(&c, 2, title, nullptr, FALSE), S_OK);
    out.Ascend(&c);
    std::vector<uint8_t> bytes = Bytes(out);
    EXPECT_EQ(bytes.size(), 24u + (4 + 12) + (4 + 14)) << "n characters are 2n + 2 bytes";

    Reader in(bytes);
    in->Descend(&c, kG, 0, FALSE);
    wchar_t buffer[16];
    EXPECT_EQ(in->String(&c, 1, buffer, 16, nullptr, FALSE), S_OK);
    EXPECT_STREQ(buffer, L"Intro");
    CHvString text;
    EXPECT_EQ(in->String(&c, 2, text, L"none", FALSE), S_OK);
    EXPECT_STREQ(text.GetString(), L"Reel 2");
    EXPECT_EQ(in->String(&c, 3, buffer, 16, L"fallback", TRUE), S_FALSE);
    EXPECT_STREQ(buffer, L"fallback");
    // A text longer than the buffer is cut and still ends.
    EXPECT_EQ(in->Reset(), S_OK);
    in->Descend(&c, kG, 0, FALSE);
    wchar_t small[4];
    EXPECT_EQ(in->String(&c, 1, small, 4, nullptr, FALSE), S_OK);
    EXPECT_STREQ(small, L"Int");
}

TEST(ChunkStream, IndexesPickTheNthMatchingChildAndTopLevelLooksOnlyAtThePosition) {
    const GUID other = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
    HRESULT hr;
    CHvChunkMemoryStream out(&hr, 0, nullptr, 0);
    CHvChunkInfo list = {}, c = {};
    out.DescendList(&list, kT, 0, FALSE);
    for (int i = 0; i < 4; ++i) {
        out.Descend(&c, i == 1 ? other : kG, 0, FALSE);
        uint32_t v = i;
        out.Value(&c, 1, 4, nullptr, &v, FALSE);
        out.Ascend(&c);
    }
    out.Ascend(&list);
    ASSERT_EQ(out.GetStatus(), S_OK);

    Reader in(Bytes(out));
    ASSERT_EQ(in->DescendList(&list, kT, 0, FALSE), S_OK);
    auto readAt = [&](int index) {
        uint32_t v = 99;
        if (in->Descend(&c, kG, index, FALSE) != S_OK) return 99u;
        in->Value(&c, 1, 4, nullptr, &v, FALSE);
        in->Ascend(&c);
        return v;
    };
    EXPECT_EQ(readAt(2), 3u) << "the third child of G (the second child is another GUID)";
    EXPECT_EQ(readAt(1), 2u) << "a lower index restarts from the first child";
    EXPECT_EQ(readAt(1), 2u) << "the same index is found again at once";
    EXPECT_EQ(readAt(0), 0u);
    in->Ascend(&list);
    // At top level, index 0 and 1 look at the chunk at the position; index 2 fails without touching the status.
    for (int index : {0, 1}) {
        EXPECT_EQ(in->Reset(), S_OK);
        EXPECT_EQ(in->DescendList(&list, kT, index, FALSE), S_OK) << index;
    }
    EXPECT_EQ(in->Reset(), S_OK);
    EXPECT_EQ(in->DescendList(&list, kT, 2, FALSE), E_FAIL);
    EXPECT_EQ(in->GetStatus(), S_OK);
}

TEST(ChunkStream, AMissingChunkIsSkippedUntilItsAscend) {
    Reader in(Example());
    CHvChunkInfo list = {}, missing = {}, inner = {};
    ASSERT_EQ(in->DescendList(&list, kT, 0, FALSE), S_OK);
    const GUID absent = {0xDEAD, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    EXPECT_EQ(in->Descend(&missing, absent, 0, TRUE), S_FALSE);
    EXPECT_EQ(missing.flags, HVCHUNKINFO_MISSING);
    EXPECT_TRUE(in->IsSkipping());
    uint32_t v = 7;
    EXPECT_EQ(in->Value(&missing, 1, 4, nullptr, &v, FALSE), S_FALSE) << "values return at once";
    EXPECT_EQ(v, 7u);
    wchar_t text[8];
    EXPECT_EQ(in->String(&missing, 1, text, 8, L"def", FALSE), S_FALSE);
    EXPECT_STREQ(text, L"def");
    EXPECT_EQ(in->Descend(&inner, kG, 0, FALSE), S_FALSE) << "descends inside push blank records";
    EXPECT_EQ(in->HasMoreData(&inner), 0);
    EXPECT_EQ(in->Ascend(&inner), S_OK);
    EXPECT_TRUE(in->IsSkipping()) << "a blank record does not end the skipping";
    EXPECT_EQ(in->Ascend(&missing), S_OK);
    EXPECT_FALSE(in->IsSkipping());
    EXPECT_EQ(in->Descend(&inner, kG, 0, FALSE), S_OK) << "the list is searched again from its start";
    EXPECT_EQ(in->Ascend(&inner), S_OK);
    EXPECT_EQ(in->Ascend(&list), S_OK);
}

TEST(ChunkStream, NestingMistakesAreReported) {
    LoggedStream s(0);
    CHvChunkInfo a = {}, b = {};
    EXPECT_EQ(s.Ascend(&a), E_FAIL) << "nothing is open";
    EXPECT_EQ(s.FirstMessage(), L"nesting");
    LoggedStream t(0);
    t.Descend(&a, kG, 0, FALSE);
    t.Descend(&b, kT, 0, FALSE);
    uint32_t v = 1;
    EXPECT_EQ(t.Value(&a, 1, 4, nullptr, &v, FALSE), E_FAIL) << "a value for a chunk that is not innermost";
    EXPECT_EQ(t.FirstMessage(), L"nesting");
    LoggedStream u(0);
    u.Descend(&a, kG, 0, FALSE);
    u.Descend(&b, kT, 0, FALSE);
    EXPECT_EQ(u.Ascend(&a), E_FAIL) << "closing the outer chunk first";
}

TEST(ChunkStream, GrowingAndSeekingStayWithinTheBlock) {
    HRESULT hr;
    CHvChunkMemoryStream out(&hr, 0, nullptr, 0);
    std::vector<uint8_t> data(262145, 1);
    EXPECT_EQ(out.Write(data.data(), static_cast<int64_t>(data.size())), S_OK);
    EXPECT_EQ(out.GetCapacity(), 524288);
    EXPECT_EQ(out.GetSize(), 262145);
    EXPECT_EQ(out.Seek(262145), S_OK);
    EXPECT_EQ(out.Seek(262146), E_FAIL);
    EXPECT_EQ(out.Seek(-1), E_FAIL);
    // Writing inside the data leaves its length.
    EXPECT_EQ(out.Seek(10), S_OK);
    EXPECT_EQ(out.Write(data.data(), 5), S_OK);
    EXPECT_EQ(out.GetSize(), 262145);
    // Reads: past the end fails, a short read is allowed only when asked.
    Reader in(std::vector<uint8_t>(10, 3));
    uint8_t buffer[16];
    EXPECT_EQ(in->Seek(6), S_OK);
    EXPECT_EQ(in->Read(buffer, 8, FALSE), HVCHUNK_E_PASTEND);
    EXPECT_EQ(in->Read(buffer, 8, TRUE), S_FALSE);
    EXPECT_EQ(in->Tell(nullptr), 10);
    EXPECT_EQ(in->Read(buffer, 1, TRUE), HVCHUNK_E_PASTEND);
    EXPECT_EQ(in->Read(buffer, -1, FALSE), E_FAIL);
}

// Reads the corpus file the way a loader would: list T, chunk G, value 1, value 2 (may be missing).
struct CorpusRead {
    HRESULT status;
    uint32_t value;
    std::wstring message;
};

CorpusRead ReadCorpus(const std::wstring& path) {
    LoggedStream s(HVCHUNK_READ);
    CorpusRead r = {S_OK, 0, L""};
    s.LoadFile(path.c_str(), 1 << 20);
    CHvChunkInfo list = {}, c = {};
    s.DescendList(&list, kT, 0, FALSE);
    s.Descend(&c, kG, 0, FALSE);
    s.Value(&c, 1, 4, nullptr, &r.value, FALSE);
    uint32_t second = 0;
    s.Value(&c, 2, 4, nullptr, &second, TRUE);
    s.Ascend(&c);
    s.Ascend(&list);
    r.status = s.GetStatus();
    r.message = s.FirstMessage();
    return r;
}

TEST(ChunkCorpus, DamagedStreamsAreRefusedWithAClearResult) {
    struct Case {
        const wchar_t* file;
        HRESULT status;
        const wchar_t* message;
    } cases[] = {
        {L"good.chunk", S_OK, L""},
        {L"truncated-header.chunk", HVCHUNK_E_PASTEND, L"malformed"},
        {L"size-below-header.chunk", E_FAIL, L"malformed"},
        {L"list-without-type.chunk", E_FAIL, L"malformed"},
        {L"child-past-list.chunk", E_FAIL, L"malformed"},
        {L"record-length-below-4.chunk", E_FAIL, L"malformed"},
        {L"record-past-chunk.chunk", E_FAIL, L"malformed"},
        {L"list-past-end.chunk", E_FAIL, L"malformed"},
        {L"truncated-value.chunk", HVCHUNK_E_PASTEND, L"malformed"},
        {L"wrong-list-type.chunk", E_FAIL, L"not found"},
        {L"three-stray-bytes.chunk", E_FAIL, L"malformed"},
        {L"empty.chunk", E_FAIL, L""},
        {L"no-such-file.chunk", static_cast<HRESULT>(0x80030002), L""},
    };
    for (const Case& c : cases) {
        const std::wstring path = Fixture(c.file);
        const CorpusRead r = ReadCorpus(path);
        EXPECT_EQ(r.status, c.status) << testing::PrintToString(std::wstring(c.file));
        if (c.message[0]) {
            EXPECT_EQ(r.message, c.message) << testing::PrintToString(std::wstring(c.file));
        }
    }
    EXPECT_EQ(ReadCorpus(Fixture(L"good.chunk")).value, 0x04030201u);
    // The file messages carry the path.
    EXPECT_EQ(ReadCorpus(Fixture(L"empty.chunk")).message, L"cannot read " + Fixture(L"empty.chunk"));
    EXPECT_EQ(ReadCorpus(Fixture(L"no-such-file.chunk")).message, L"cannot open " + Fixture(L"no-such-file.chunk"));
}

TEST(ChunkFile, SavedFilesLoadAgainAndAFailedSaveKeepsTheOldFile) {
    TempFolder folder;
    const std::wstring path = folder / L"state.chunk";
    HRESULT hr;
    CHvChunkFileStream out(&hr, 0);
    CHvChunkInfo list = {}, c = {};
    out.DescendList(&list, kT, 0, FALSE);
    out.Descend(&c, kG, 0, FALSE);
    uint32_t v = 0x04030201;
    out.Value(&c, 1, 4, nullptr, &v, FALSE);
    out.Ascend(&c);
    out.Ascend(&list);
    EXPECT_EQ(out.SaveFile(path.c_str()), S_OK);
    EXPECT_EQ(ReadCorpus(path).value, 0x04030201u);
    // The maximum cuts what is loaded.
    HRESULT hr2;
    CHvChunkFileStream cut(&hr2, HVCHUNK_READ);
    EXPECT_EQ(cut.LoadFile(path.c_str(), 30), S_OK);
    EXPECT_EQ(cut.GetSize(), 30);
    // A save into a folder that does not exist fails and touches nothing.
    LoggedStream bad(0);
    const std::wstring nowhere = folder / L"missing\\state.chunk";
    EXPECT_EQ(bad.SaveFile(nowhere.c_str()), E_FAIL);
    EXPECT_EQ(bad.GetStatus(), S_OK) << "an uncreatable file leaves the status";
    EXPECT_EQ(GetFileAttributesW(nowhere.c_str()), INVALID_FILE_ATTRIBUTES);
    // A file that is open elsewhere without sharing cannot be replaced: the old bytes stay.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    HRESULT hr3;
    CHvChunkFileStream other(&hr3, 0);
    other.Descend(&c, kT, 0, FALSE);
    other.Ascend(&c);
    EXPECT_EQ(other.SaveFile(path.c_str()), E_FAIL);
    CloseHandle(held);
    EXPECT_EQ(ReadCorpus(path).value, 0x04030201u) << "the old file is whole";
}

} // namespace hvchunk_test
