#include "hvcore/hvfilebuf.h"
#include "hvcore/hvresult.h"
#include "hvcore/hvriff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const GUID kFileId = {0x0BADF00D, 0x1111, 0x2222, {1, 1, 2, 2, 3, 3, 4, 4}};
const GUID kRecord = {0x22223333, 0x4444, 0x5555, {6, 6, 7, 7, 8, 8, 9, 9}};
const GUID kOther = {0x77776666, 0x5555, 0x4444, {3, 3, 2, 2, 1, 1, 0, 0}};
const GUID kListType = {0x12121212, 0x3434, 0x5656, {7, 8, 7, 8, 7, 8, 7, 8}};

// Buffer sizes around the 24-byte chunk header and the 8-byte size field, so that headers, records and size
// patches fall across every kind of buffer edge.
const uint32_t kCapacities[] = {7, 16, 23, 24, 25, 40, 64, 4096};

class FileBuf : public testing::Test {
protected:
    void SetUp() override {
        wchar_t dir[MAX_PATH];
        GetTempPathW(MAX_PATH, dir);
        path = std::wstring(dir) + L"hvfilebuf_test_" + std::to_wstring(GetCurrentProcessId()) + L".bin";
        file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
    }
    void TearDown() override {
        HvFileBuf_Detach(file);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        DeleteFileW(path.c_str());
    }
    void Reset() {
        LARGE_INTEGER zero{};
        SetFilePointerEx(file, zero, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
    }
    // Reads the whole file with plain Win32 calls; the handle's own position is kept.
    Bytes Contents() {
        LARGE_INTEGER zero{}, keep{}, size{};
        SetFilePointerEx(file, zero, &keep, FILE_CURRENT);
        GetFileSizeEx(file, &size);
        Bytes b(static_cast<size_t>(size.QuadPart));
        SetFilePointerEx(file, zero, nullptr, FILE_BEGIN);
        DWORD n = 0;
        if (!b.empty()) ReadFile(file, b.data(), static_cast<DWORD>(b.size()), &n, nullptr);
        SetFilePointerEx(file, keep, nullptr, FILE_BEGIN);
        return b;
    }
    int64_t HandlePosition() {
        LARGE_INTEGER zero{}, now{};
        SetFilePointerEx(file, zero, &now, FILE_CURRENT);
        return now.QuadPart;
    }
    std::wstring path;
    HANDLE file = INVALID_HANDLE_VALUE;
};

// A file like a project's: a list of records of growing sizes, each a chunk whose size is patched after its
// data, a record written field by field, a whole chunk, then the list and file sizes patched.
HRESULT WriteSample(HANDLE file) {
    HRESULT hr = riff64_WriteFileID(file, &kFileId, 0);
    uint64_t list = 0;
    if (SUCCEEDED(hr)) hr = riff64_PrepareList(file, &kListType, &list);
    for (uint32_t n = 0; n < 70 && SUCCEEDED(hr); ++n) {
        uint64_t chunk = 0;
        hr = riff64_PrepareChunk(file, &kRecord, &chunk);
        for (uint32_t i = 0; i < n && SUCCEEDED(hr); ++i) {
            uint8_t field = static_cast<uint8_t>(n * 7 + i);
            DWORD put = 0;
            if (!HvFileBuf_WriteFile(file, &field, 1, &put) || put != 1) hr = HV_E_WRITE;
        }
        if (SUCCEEDED(hr)) hr = riff64_CompleteChunk(file, chunk);
    }
    const uint8_t whole[5] = {9, 8, 7, 6, 5};
    if (SUCCEEDED(hr)) hr = riff64_WriteChunk(file, &kOther, whole, sizeof whole, nullptr);
    if (SUCCEEDED(hr)) hr = riff64_CompleteChunk(file, list);
    if (SUCCEEDED(hr)) hr = riff64_CompleteChunk(file, 0);
    return hr;
}

// Walks the sample back: every record's size and bytes, found by the RIFF readers.
std::string ReadSample(HANDLE file) {
    std::string log;
    if (FAILED(riff64_RestoreLocation(file, 0))) return "seek";
    uint64_t body = 0;
    if (FAILED(riff64_ReadFileID(file, &body, nullptr))) return "file id";
    uint64_t members = 0, limit = body;
    if (FAILED(riff64_FindListChunk(file, &kListType, &members, &limit))) return "list";
    int32_t count = 0;
    if (FAILED(riff64_GetNumListEntries(file, members, &count))) return "count";
    log += "count " + std::to_string(count) + ";";
    for (int32_t c = 0; c < count; ++c) {
        GUID id;
        uint64_t size = 0, start = 0;
        if (FAILED(riff64_ReadChunkHeader(file, &id, &size))) return log + "header";
        riff64_SaveLocation(file, &start);
        Bytes data(static_cast<size_t>(size));
        if (size && FAILED(riff64_ReadData(file, data.data(), static_cast<uint32_t>(size))))
            return log + "data";
        uint32_t sum = 0;
        for (uint8_t b : data) sum = sum * 31 + b;
        log += std::to_string(size) + ":" + std::to_string(sum) + (IsEqualGUID(id, kOther) ? "o" : "") + ",";
        // Back to the data start and over it, as the chunk readers do.
        riff64_RestoreLocation(file, start);
        if (riff64_SkipChunk(file, size) < 0) return log + "skip";
    }
    return log;
}

TEST_F(FileBuf, BufferedWritingGivesTheSameBytesAsDirectWriting) {
    ASSERT_EQ(WriteSample(file), S_OK);
    const Bytes expected = Contents();
    const std::string expectedWalk = ReadSample(file);
    ASSERT_EQ(expectedWalk.substr(0, 9), "count 71;");
    for (uint32_t capacity : kCapacities) {
        Reset();
        ASSERT_EQ(HvFileBuf_Attach(file, capacity), S_OK) << capacity;
        EXPECT_EQ(HvFileBuf_Attach(file, capacity), S_FALSE) << "a second attach leaves the first";
        ASSERT_EQ(WriteSample(file), S_OK) << capacity;
        uint64_t end = 0;
        riff64_SaveLocation(file, &end);
        EXPECT_EQ(HvFileBuf_Detach(file), S_OK) << capacity;
        EXPECT_EQ(Contents(), expected) << capacity;
        EXPECT_EQ(static_cast<uint64_t>(HandlePosition()), end) << capacity;

        // Reading back through a buffer of the same size: headers split across refills, seeks back into the
        // buffer and skips past it.
        ASSERT_EQ(HvFileBuf_Attach(file, capacity), S_OK);
        EXPECT_EQ(ReadSample(file), expectedWalk) << capacity;
        EXPECT_EQ(HvFileBuf_Detach(file), S_OK);
    }
}

TEST_F(FileBuf, PositionsAndSizesStayExact) {
    const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(file, ten, 10, &n, nullptr));
    ASSERT_EQ(HvFileBuf_Attach(file, 4), S_OK);
    LARGE_INTEGER move{}, at{};
    ASSERT_TRUE(HvFileBuf_SetFilePointerEx(file, move, &at, FILE_CURRENT));
    EXPECT_EQ(at.QuadPart, 10) << "the buffer starts where the handle was";

    // Writing past the end grows the size before anything reaches the file.
    ASSERT_TRUE(HvFileBuf_WriteFile(file, ten, 3, &n));
    LARGE_INTEGER size{};
    ASSERT_TRUE(HvFileBuf_GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, 13);
    move.QuadPart = -2;
    ASSERT_TRUE(HvFileBuf_SetFilePointerEx(file, move, &at, FILE_END));
    EXPECT_EQ(at.QuadPart, 11);
    uint8_t two[2] = {};
    ASSERT_TRUE(HvFileBuf_ReadFile(file, two, 2, &n));
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(two[0], 2);
    EXPECT_EQ(two[1], 3);

    // Past the end a read is short and still a success, as with ReadFile.
    uint8_t more[4] = {};
    ASSERT_TRUE(HvFileBuf_ReadFile(file, more, 4, &n));
    EXPECT_EQ(n, 0u);

    // A seek before the start fails as the system's does and leaves the position.
    move.QuadPart = -1;
    SetLastError(0);
    EXPECT_FALSE(HvFileBuf_SetFilePointerEx(file, move, nullptr, FILE_BEGIN));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    move.QuadPart = 0;
    ASSERT_TRUE(HvFileBuf_SetFilePointerEx(file, move, &at, FILE_CURRENT));
    EXPECT_EQ(at.QuadPart, 13);

    // Flush makes the handle itself exact for direct calls; cutting the file shrinks the logical size.
    move.QuadPart = 5;
    ASSERT_TRUE(HvFileBuf_SetFilePointerEx(file, move, nullptr, FILE_BEGIN));
    ASSERT_EQ(HvFileBuf_Flush(file), S_OK);
    EXPECT_EQ(HandlePosition(), 5);
    EXPECT_EQ(Contents().size(), 13u);
    ASSERT_TRUE(HvFileBuf_SetEndOfFile(file));
    ASSERT_TRUE(HvFileBuf_GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, 5);
    EXPECT_EQ(HvFileBuf_Detach(file), S_OK);
    EXPECT_EQ(Contents(), Bytes(ten, ten + 5));
    EXPECT_EQ(HvFileBuf_Detach(file), S_FALSE);
}

TEST_F(FileBuf, LargeTransfersBypassTheBuffer) {
    Bytes big(1000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 13);
    ASSERT_EQ(HvFileBuf_Attach(file, 64), S_OK);
    DWORD n = 0;
    ASSERT_TRUE(HvFileBuf_WriteFile(file, big.data(), 3, &n));
    ASSERT_TRUE(HvFileBuf_WriteFile(file, big.data() + 3, 997, &n));
    EXPECT_EQ(n, 997u);
    LARGE_INTEGER zero{};
    ASSERT_TRUE(HvFileBuf_SetFilePointerEx(file, zero, nullptr, FILE_BEGIN));
    Bytes back(1000);
    ASSERT_TRUE(HvFileBuf_ReadFile(file, back.data(), 10, &n));
    ASSERT_TRUE(HvFileBuf_ReadFile(file, back.data() + 10, 990, &n));
    EXPECT_EQ(n, 990u);
    EXPECT_EQ(back, big);
    EXPECT_EQ(HvFileBuf_Detach(file), S_OK);
    EXPECT_EQ(Contents(), big);
}

TEST_F(FileBuf, FailedFlushIsReportedAndSticks) {
    CloseHandle(file);
    file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_EQ(HvFileBuf_Attach(file, 16), S_OK);
    // The first bytes only reach the buffer; the write that needs a flush fails, and so does every later one.
    uint64_t location = 0;
    EXPECT_EQ(riff64_WriteFileID(file, &kFileId, 0), HV_E_WRITE) << "40 bytes overflow a 16-byte buffer";
    EXPECT_EQ(riff64_PrepareChunk(file, &kRecord, &location), HV_E_WRITE);
    EXPECT_EQ(HvFileBuf_Detach(file), HV_E_WRITE);
    EXPECT_TRUE(Contents().empty());

    // A failure discovered only when detaching is reported there.
    ASSERT_EQ(HvFileBuf_Attach(file, 64), S_OK);
    EXPECT_EQ(riff64_PrepareChunk(file, &kRecord, &location), S_OK);
    EXPECT_EQ(HvFileBuf_Detach(file), HV_E_WRITE);
}

TEST_F(FileBuf, HostileSkipsFailAsWithoutABuffer) {
    ASSERT_EQ(WriteSample(file), S_OK);
    struct Outcome {
        int64_t skipped;
        HRESULT header;
        uint64_t at;
    };
    auto skip = [&](uint64_t size) {
        Outcome o{};
        riff64_RestoreLocation(file, 40);
        o.skipped = riff64_SkipChunk(file, size);
        GUID id;
        uint64_t dataSize;
        o.header = riff64_ReadChunkHeader(file, &id, &dataSize);
        riff64_SaveLocation(file, &o.at);
        return o;
    };
    for (uint64_t size : {HVRIFF64_MAX_SIZE + 1, HVRIFF64_MAX_SIZE, 1ull << 40, 100000ull, 1000ull, 8ull}) {
        Outcome direct = skip(size);
        ASSERT_EQ(HvFileBuf_Attach(file, 32), S_OK);
        Outcome buffered = skip(size);
        HvFileBuf_Detach(file);
        EXPECT_EQ(buffered.skipped, direct.skipped) << size;
        EXPECT_EQ(buffered.header, direct.header) << size;
        EXPECT_EQ(buffered.at, direct.at) << size;
    }
}

} // namespace
