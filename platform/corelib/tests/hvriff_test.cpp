#include "hvcore/hvriff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const GUID kRiffFileId = {0x46C429EF, 0x904A, 0x11D2, {0x87, 0x22, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A}};
const GUID kChunkA = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kChunkB = {0xAAAAAAAA, 0xBBBB, 0xCCCC, {8, 7, 6, 5, 4, 3, 2, 1}};
const GUID kRiffListType = {0x5555AAAA, 0x1234, 0x5678, {9, 9, 9, 9, 9, 9, 9, 9}};

void Put(Bytes& b, const void* p, size_t n) {
    const uint8_t* s = static_cast<const uint8_t*>(p);
    b.insert(b.end(), s, s + n);
}
void PutGuid(Bytes& b, const GUID& g) {
    Put(b, &g, 16);
}
void Put64(Bytes& b, uint64_t v) {
    Put(b, &v, 8);
}
void Put32(Bytes& b, uint32_t v) {
    Put(b, &v, 4);
}

// A scratch file that is deleted when the test ends.
class RiffFile : public testing::Test {
protected:
    void SetUp() override {
        wchar_t dir[MAX_PATH];
        GetTempPathW(MAX_PATH, dir);
        path = std::wstring(dir) + L"hvriff_test_" + std::to_wstring(GetCurrentProcessId()) + L".bin";
        Open();
    }
    void TearDown() override {
        Close();
        DeleteFileW(path.c_str());
    }
    void Open() {
        file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
    }
    void Close() {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
    }
    void Store(const Bytes& bytes) {
        Seek(0);
        DWORD n = 0;
        ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr));
        ASSERT_TRUE(SetEndOfFile(file));
        Seek(0);
    }
    Bytes Contents() {
        uint64_t keep = Pos();
        LARGE_INTEGER size;
        GetFileSizeEx(file, &size);
        Bytes b(static_cast<size_t>(size.QuadPart));
        Seek(0);
        DWORD n = 0;
        if (!b.empty()) ReadFile(file, b.data(), static_cast<DWORD>(b.size()), &n, nullptr);
        Seek(keep);
        return b;
    }
    void Seek(uint64_t pos) {
        LARGE_INTEGER to;
        to.QuadPart = static_cast<LONGLONG>(pos);
        SetFilePointerEx(file, to, nullptr, FILE_BEGIN);
    }
    uint64_t Pos() {
        uint64_t p = 0;
        riff64_SaveLocation(file, &p);
        return p;
    }
    std::wstring path;
    HANDLE file = INVALID_HANDLE_VALUE;
};

TEST_F(RiffFile, WriterProducesWave64Layout) {
    uint64_t list = 0, chunk = 0;
    ASSERT_EQ(riff64_WriteFileID(file, &kRiffFileId, 0), S_OK);
    ASSERT_EQ(riff64_PrepareList(file, &kRiffListType, &list), S_OK);
    ASSERT_EQ(riff64_PrepareChunk(file, &kChunkA, &chunk), S_OK);
    const uint8_t data[3] = {0xA1, 0xA2, 0xA3};
    DWORD n;
    ASSERT_TRUE(WriteFile(file, data, 3, &n, nullptr));
    ASSERT_EQ(riff64_CompleteChunk(file, chunk), S_OK);
    ASSERT_EQ(riff64_CompleteChunk(file, list), S_OK);
    ASSERT_EQ(riff64_CompleteChunk(file, 0), S_OK);
    EXPECT_EQ(list, 40u);
    EXPECT_EQ(chunk, 80u);

    Bytes expected;
    PutGuid(expected, HVRIFF64_ID_RIFF);
    Put64(expected, 40 + 24 + 16 + 24 + 8);
    PutGuid(expected, kRiffFileId);
    PutGuid(expected, HVRIFF64_ID_LIST);
    Put64(expected, 24 + 16 + 24 + 8);
    PutGuid(expected, kRiffListType);
    PutGuid(expected, kChunkA);
    Put64(expected, 24 + 3);
    Put(expected, data, 3);
    expected.insert(expected.end(), 5, 0);
    EXPECT_EQ(Contents(), expected);
}

TEST_F(RiffFile, ReaderWalksHandBuiltFile) {
    Bytes b;
    PutGuid(b, HVRIFF64_ID_RIFF);
    Put64(b, 40 + 32 + 40);
    PutGuid(b, kRiffFileId);
    PutGuid(b, kChunkA); // 5 data bytes, padded to 8
    Put64(b, 29);
    b.insert(b.end(), {1, 2, 3, 4, 5, 0, 0, 0});
    PutGuid(b, kChunkB); // 16 data bytes
    Put64(b, 40);
    for (int i = 0; i < 16; ++i) b.push_back(static_cast<uint8_t>(0x10 + i));
    Store(b);

    uint64_t body = 0;
    GUID id{};
    ASSERT_EQ(riff64_ReadFileID(file, &body, &id), S_OK);
    EXPECT_EQ(body, 72u);
    EXPECT_TRUE(IsEqualGUID(id, kRiffFileId));

    int32_t count = 0;
    ASSERT_EQ(riff64_GetNumListEntries(file, body, &count), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Pos(), 40u) << "counting leaves the position";

    uint64_t size = 0;
    ASSERT_EQ(riff64_ReadChunkHeader(file, &id, &size), S_OK);
    EXPECT_TRUE(IsEqualGUID(id, kChunkA));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(riff64_SkipChunk(file, size), 8);
    EXPECT_EQ(Pos(), 72u);

    Seek(40);
    uint64_t limit = body;
    ASSERT_EQ(riff64_FindChunkHeader(file, &kChunkB, &size, &limit), S_OK);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(limit, 16u);
    EXPECT_EQ(Pos(), 96u);
    uint8_t first = 0;
    ASSERT_EQ(riff64_ReadData(file, &first, 1), S_OK);
    EXPECT_EQ(first, 0x10);

    Seek(40);
    limit = body;
    EXPECT_EQ(riff64_FindChunkHeader(file, &kRiffListType, &size, &limit), HV_E_NOTFOUND);
}

TEST_F(RiffFile, FileLackingItsLastPaddingIsAccepted) {
    Bytes b;
    PutGuid(b, HVRIFF64_ID_RIFF);
    Put64(b, 40 + 24 + 3);
    PutGuid(b, kRiffFileId);
    PutGuid(b, kChunkA);
    Put64(b, 27);
    b.insert(b.end(), {7, 7, 7});
    Store(b);
    uint64_t body, size;
    ASSERT_EQ(riff64_ReadFileID(file, &body, nullptr), S_OK);
    EXPECT_EQ(body, 27u);
    int32_t count = 0;
    EXPECT_EQ(riff64_GetNumListEntries(file, body, &count), S_OK);
    EXPECT_EQ(count, 1);
    uint64_t limit = body;
    EXPECT_EQ(riff64_FindChunkHeader(file, &kChunkA, &size, &limit), S_OK);
    EXPECT_EQ(size, 3u);
}

TEST_F(RiffFile, HostileHeadersAreRefused) {
    struct Case {
        const char* name;
        Bytes bytes;
        HRESULT fileId;
    };
    auto header = [](const GUID& riff, uint64_t size) {
        Bytes b;
        PutGuid(b, riff);
        Put64(b, size);
        PutGuid(b, kRiffFileId);
        return b;
    };
    Bytes shortHeader = header(HVRIFF64_ID_RIFF, 40);
    shortHeader.resize(30);
    const Case cases[] = {
        {"empty", {}, HV_E_READ},
        {"short", shortHeader, HV_E_READ},
        {"not riff64", header(kChunkA, 40), HV_E_MALFORMED},
        {"size below header", header(HVRIFF64_ID_RIFF, 39), HV_E_MALFORMED},
        {"size beyond 2^62", header(HVRIFF64_ID_RIFF, ~0ull), HV_E_MALFORMED},
        {"zero filled", Bytes(64, 0), HV_E_MALFORMED},
    };
    for (const Case& c : cases) {
        Store(c.bytes);
        uint64_t body = 1;
        EXPECT_EQ(riff64_ReadFileID(file, &body, nullptr), c.fileId) << c.name;
        EXPECT_EQ(body, 0u) << c.name;
    }
}

TEST_F(RiffFile, HostileChunkSizesAreRefused) {
    struct Case {
        const char* name;
        uint64_t size;
        HRESULT read;
    };
    const Case cases[] = {
        {"zero size", 0, HV_E_MALFORMED},
        {"size below header", 23, HV_E_MALFORMED},
        {"size near 2^64", ~0ull - 3, HV_E_MALFORMED},
    };
    for (const Case& c : cases) {
        Bytes b;
        PutGuid(b, kChunkA);
        Put64(b, c.size);
        Store(b);
        GUID id;
        uint64_t size = 99;
        EXPECT_EQ(riff64_ReadChunkHeader(file, &id, &size), c.read) << c.name;
        EXPECT_EQ(size, 0u) << c.name;
    }

    // A chunk that claims more than the search limit ends the search instead of wandering off.
    Bytes b;
    PutGuid(b, kChunkA);
    Put64(b, 24 + 1000);
    b.resize(64, 0);
    Store(b);
    uint64_t size, limit = 64;
    EXPECT_EQ(riff64_FindChunkHeader(file, &kChunkB, &size, &limit), HV_E_MALFORMED);
    Seek(0);
    int32_t count;
    EXPECT_EQ(riff64_GetNumListEntries(file, 64, &count), HV_E_MALFORMED);
    EXPECT_EQ(Pos(), 0u);

    // Truncated: the header itself is cut.
    b.resize(10);
    Store(b);
    GUID id;
    EXPECT_EQ(riff64_ReadChunkHeader(file, &id, &size), HV_E_READ);
}

TEST_F(RiffFile, ListsAreFoundByType) {
    const GUID other = {0x77777777, 0, 0, {0}};
    uint64_t loc;
    ASSERT_EQ(riff64_WriteFileID(file, &kRiffFileId, 0), S_OK);
    for (const GUID* type : {&other, &kRiffListType}) {
        ASSERT_EQ(riff64_PrepareList(file, type, &loc), S_OK);
        ASSERT_EQ(riff64_WriteChunk(file, &kChunkA, "xyz", 3, nullptr), S_OK);
        ASSERT_EQ(riff64_CompleteChunk(file, loc), S_OK);
    }
    ASSERT_EQ(riff64_CompleteChunk(file, 0), S_OK);

    Seek(0);
    uint64_t body, size;
    ASSERT_EQ(riff64_ReadFileID(file, &body, nullptr), S_OK);
    uint64_t limit = body;
    ASSERT_EQ(riff64_FindListChunk(file, &kRiffListType, &size, &limit), S_OK);
    EXPECT_EQ(size, 32u);
    EXPECT_EQ(limit, 32u);
    EXPECT_EQ(Pos(), 40u + 72u + 40u);

    Seek(40);
    GUID type;
    ASSERT_EQ(riff64_ReadListHeader(file, &type, &size), S_OK);
    EXPECT_TRUE(IsEqualGUID(type, other));
    EXPECT_EQ(size, 32u);
    Seek(40 + 40);
    EXPECT_EQ(riff64_ReadListHeader(file, &type, &size), HV_E_MALFORMED) << "a plain chunk is not a list";
}

TEST_F(RiffFile, AppendedChunkUpdatesOuterSize) {
    ASSERT_EQ(riff64_WriteFileID(file, &kRiffFileId, 0), S_OK);
    ASSERT_EQ(riff64_CompleteChunk(file, 0), S_OK);
    uint64_t loc = 0;
    uint8_t info[20] = {1, 2, 3};
    ASSERT_EQ(riff64_WriteChunk(file, &kChunkB, info, 20, &loc), S_OK);
    EXPECT_EQ(loc, 40u);
    ASSERT_EQ(riff64_UpdateRIFFSize(file, 0), S_OK);
    EXPECT_EQ(Pos(), 40u + 48u) << "the position is kept";
    Seek(0);
    uint64_t body;
    ASSERT_EQ(riff64_ReadFileID(file, &body, nullptr), S_OK);
    EXPECT_EQ(body, 48u);
    uint64_t size, limit = body;
    ASSERT_EQ(riff64_FindChunkHeader(file, &kChunkB, &size, &limit), S_OK);
    EXPECT_EQ(size, 20u);
}

TEST_F(RiffFile, ClassicRiffHeaderAndSizeDelta) {
    ASSERT_EQ(riff_WriteFileID(file, HV_FOURCC('U', 'E', 'D', 'L')), S_OK);
    uint32_t here = 0;
    ASSERT_EQ(riff_SaveLocation(file, &here), S_OK);
    EXPECT_EQ(here, 12u);
    ASSERT_EQ(riff_UpdateRIFFSize(file, 300), S_OK);
    ASSERT_EQ(riff_UpdateRIFFSize(file, -100), S_OK);
    ASSERT_EQ(riff_SaveLocation(file, &here), S_OK);
    EXPECT_EQ(here, 12u);
    Bytes expected;
    Put(expected, "RIFF", 4);
    Put32(expected, 204);
    Put(expected, "UEDL", 4);
    EXPECT_EQ(Contents(), expected);
    ASSERT_EQ(riff_RestoreLocation(file, 4), S_OK);
    EXPECT_EQ(Pos(), 4u);
}

} // namespace
