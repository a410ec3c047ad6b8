#include "media/qmfile.h"
#include "media/qmseqreader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Quenmark;

namespace {

BYTE Pattern(uint64_t i) {
    return static_cast<BYTE>((i * 7 + i / 251) & 0xFF);
}

std::wstring TempPath(const wchar_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + name + std::to_wstring(GetCurrentProcessId());
}

// A generated file of a size that is not a multiple of any sector size, removed at the end.
class FileTest : public testing::Test {
protected:
    static constexpr uint64_t kSize = 3 * 1024 * 1024 + 777;

    void SetUp() override {
        path = TempPath(L"qmfile");
        HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        std::vector<BYTE> bytes(kSize);
        for (uint64_t i = 0; i < kSize; ++i) bytes[i] = Pattern(i);
        DWORD n = 0;
        ASSERT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(kSize), &n, nullptr));
        CloseHandle(h);
        buffers = OwnedFactory<CreateBuffer>::New();
    }
    void TearDown() override {
        EXPECT_EQ(buffers->RefCount(), 1);
        buffers->Release();
        DeleteFileW(path.c_str());
        DeleteFileW((path + L".out").c_str());
    }

    template <class I>
    I* Open(uint32_t flags, REFIID iid, uint32_t access = kFileRead, uint32_t disposition = kOpenExisting,
            const std::wstring& name = L"") {
        I* file = nullptr;
        HRESULT hr = CreateFile(buffers, (name.empty() ? path : name).c_str(), access, kFileRead, disposition,
                                flags, iid, reinterpret_cast<void**>(&file));
        EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
        return file;
    }
    IBuffer* NewBuffer() {
        IBuffer* b = nullptr;
        EXPECT_EQ(buffers->CreateSize(0, &b), S_OK);
        return b;
    }
    static void ExpectPattern(IBuffer* b, uint64_t fileOffset, uint64_t bytes) {
        const BYTE* p = b->GetPointer();
        for (uint64_t i = 0; i < bytes; ++i)
            if (p[i] != Pattern(fileOffset + i)) {
                ADD_FAILURE() << "byte " << fileOffset + i << " differs";
                return;
            }
    }

    std::wstring path;
    OwnedFactory<CreateBuffer>* buffers = nullptr;
};

TEST_F(FileTest, CreateFileChoosesTheObject) {
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateFile(buffers, path.c_str(), kFileRead, 0, 0, kFileAsynchronous, IID_IFile, &out),
              E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CreateFile(buffers, path.c_str(), kFileRead, 0, 4, 0, IID_IFile, &out), E_INVALIDARG);
    EXPECT_EQ(CreateFile(buffers, path.c_str(), kFileRead, 0, 0, 0, IID_IFile, nullptr), E_POINTER);
    EXPECT_EQ(CreateFile(buffers, (path + L"missing").c_str(), kFileRead, 0, 0, 0, IID_IFile, &out),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CreateFile(buffers, path.c_str(), kFileRead, 0, 0, 0, IID_IAsyncFile, &out), E_NOINTERFACE);
    IFile* plain = Open<IFile>(0, IID_IFile);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetSectorSize(), 1u);
    EXPECT_EQ(plain->GetSize(), static_cast<int64_t>(kSize));
    int64_t start = 0;
    uint64_t span = 0;
    plain->GetAlignedRange(1001, 77, &start, &span);
    EXPECT_EQ(start, 1001);
    EXPECT_EQ(span, 77u);
    BSTR name = nullptr;
    ASSERT_EQ(plain->GetPath(&name), S_OK);
    EXPECT_EQ(std::wstring(name), path);
    SysFreeString(name);
    plain->Release();
    uint64_t sector = 0;
    EXPECT_TRUE(SUCCEEDED(GetSectorSize(path.c_str(), &sector)));
    IAsyncFile* async = Open<IAsyncFile>(kFileUnbuffered | kFileAsynchronous, IID_IAsyncFile);
    ASSERT_NE(async, nullptr);
    EXPECT_EQ(async->GetSectorSize(), sector);
    uint32_t n = 5;
    EXPECT_EQ(async->ReadAligned(nullptr, 0, 0, &n), E_NOTIMPL);
    EXPECT_EQ(n, 0u);
    async->Release();
    EXPECT_EQ(GetSectorSize(nullptr, &sector), E_POINTER);
    EXPECT_EQ(sector, 1u);
}

TEST_F(FileTest, UnbufferedReadLandsOnTheRequestedByte) {
    IFile* file = Open<IFile>(kFileUnbuffered, IID_IFile);
    ASSERT_NE(file, nullptr);
    uint64_t sector = file->GetSectorSize();
    int64_t start = 0;
    uint64_t span = 0;
    file->GetAlignedRange(1000, 100, &start, &span);
    EXPECT_EQ(start, static_cast<int64_t>(1000 / sector * sector));
    IBuffer* b = NewBuffer();
    uint64_t got = 0;
    ASSERT_EQ(file->ReadBuffer(b, 0, 1000, 100, &got), S_OK);
    EXPECT_EQ(b->GetPrefix(), 1000 % sector);
    EXPECT_EQ(got, span - 1000 % sector); // whole sectors arrive: the tail is in the buffer too
    EXPECT_EQ(b->GetLength(), got);
    ExpectPattern(b, 1000, got);
    // Reads at odd offsets across the file, and one past its end.
    for (int64_t offset : {int64_t(0), int64_t(1), int64_t(4095), int64_t(65536 + 3), int64_t(kSize - 10)}) {
        HRESULT hr = file->ReadBuffer(b, 0, offset, 5000, &got);
        if (offset + 5000 <= static_cast<int64_t>(kSize)) {
            EXPECT_EQ(hr, S_OK);
            ExpectPattern(b, offset, 5000);
        } else {
            EXPECT_EQ(hr, HV_E_READ); // short read: still the useful bytes
            EXPECT_EQ(got, 10u);
            EXPECT_EQ(b->GetLength(), 10u);
            ExpectPattern(b, offset, 10);
        }
    }
    uint32_t n = 0;
    void* aligned = VirtualAlloc(nullptr, 8192, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    EXPECT_EQ(file->ReadAligned(aligned, 1000, static_cast<uint32_t>(sector), &n), E_INVALIDARG);
    EXPECT_EQ(file->ReadAligned(static_cast<BYTE*>(aligned) + 1, 0, static_cast<uint32_t>(sector), &n),
              sector > 1 ? E_INVALIDARG : S_OK);
    ASSERT_EQ(file->ReadAligned(aligned, 2 * sector, static_cast<uint32_t>(sector), &n), S_OK);
    EXPECT_EQ(n, sector);
    EXPECT_EQ(static_cast<BYTE*>(aligned)[0], Pattern(2 * sector));
    VirtualFree(aligned, 0, MEM_RELEASE);
    EXPECT_EQ(file->ReadBuffer(nullptr, 0, 0, 1, &got), E_POINTER);
    EXPECT_EQ(file->ReadBuffer(b, 0, -5, 1, &got), E_INVALIDARG);
    b->SetReadOnly();
    EXPECT_EQ(file->ReadBuffer(b, 0, 0, 1, &got), E_UNEXPECTED);
    b->Release();
    file->Release();
}

TEST_F(FileTest, BufferedWriteThenAppendingRead) {
    std::wstring out = path + L".out";
    IFile* file = Open<IFile>(0, IID_IFile, kFileRead | kFileWrite, kCreateAlways, out);
    ASSERT_NE(file, nullptr);
    IBuffer* b = NewBuffer();
    ASSERT_EQ(b->AllocateSize(10000), S_OK);
    for (int i = 0; i < 10000; ++i) b->GetWritePointer()[i] = Pattern(i + 50);
    b->SetLength(10000);
    uint64_t written = 0;
    EXPECT_EQ(file->WriteBuffer(b, 0, 50, 10000, &written), S_OK);
    EXPECT_EQ(written, 10000u);
    EXPECT_EQ(file->GetSize(), 10050);
    EXPECT_EQ(file->WriteBuffer(b, 0, 0, 10001, &written), E_INVALIDARG); // the buffer lacks a byte
    // Two reads into one buffer: the second appends after the first.
    IBuffer* r = NewBuffer();
    uint64_t got = 0;
    ASSERT_EQ(file->ReadBuffer(r, 0, 50, 4000, &got), S_OK);
    ASSERT_EQ(file->ReadBuffer(r, 4000, 4050, 6000, &got), S_OK);
    EXPECT_EQ(r->GetLength(), 10000u);
    ExpectPattern(r, 50, 10000);
    EXPECT_EQ(file->SetSize(100), S_OK);
    EXPECT_EQ(file->GetSize(), 100);
    EXPECT_EQ(file->SetSize(-1), E_INVALIDARG);
    r->Release();
    b->Release();
    file->Release();
}

TEST_F(FileTest, AsyncReadOfTheWholeFileWithFourInFlight) {
    IAsyncFile* file = Open<IAsyncFile>(kFileUnbuffered | kFileAsynchronous, IID_IAsyncFile);
    ASSERT_NE(file, nullptr);
    const uint32_t block = 65536 + 100; // not sector sized: every read is widened
    std::vector<BYTE> seen(kSize, 0);
    int64_t next = 0;
    int started = 0, finished = 0;
    auto issue = [&] {
        if (next >= static_cast<int64_t>(kSize)) return;
        uint32_t length = static_cast<uint32_t>(std::min<int64_t>(block, kSize - next));
        ASSERT_EQ(file->ReadAsync(nullptr, 0, next, length, nullptr), S_FALSE);
        next += length;
        ++started;
    };
    for (int i = 0; i < 4; ++i) issue();
    for (;;) {
        IAsyncIOResult* done = nullptr;
        HRESULT hr = file->WaitAny(INFINITE, &done);
        if (hr == S_FALSE) break;
        ASSERT_EQ(hr, S_OK);
        ++finished;
        EXPECT_EQ(done->GetResult(), S_OK);
        IBuffer* b = nullptr;
        ASSERT_EQ(done->GetBuffer(&b), S_OK);
        uint64_t useful = std::min<uint64_t>(b->GetLength(), kSize - done->GetFileOffset());
        EXPECT_GE(useful, std::min<uint64_t>(block, kSize - done->GetFileOffset()));
        memcpy(&seen[done->GetFileOffset()], b->GetPointer(), std::min<uint64_t>(useful, block));
        b->Release();
        done->Release();
        issue();
    }
    EXPECT_EQ(started, finished);
    EXPECT_EQ(file->GetOutstandingCount(), 0);
    for (uint64_t i = 0; i < kSize; ++i)
        if (seen[i] != Pattern(i)) {
            ADD_FAILURE() << "byte " << i;
            break;
        }
    EXPECT_EQ(file->Drain(), S_FALSE);
    file->Release();
}

TEST_F(FileTest, RequestsFromManyThreadsCompleteExactlyOnce) {
    IAsyncFile* file = Open<IAsyncFile>(kFileUnbuffered | kFileAsynchronous, IID_IAsyncFile);
    ASSERT_NE(file, nullptr);
    std::atomic<int> bad{0}, done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                int64_t offset = (t * 40 + i) * 17000 + t;
                IAsyncIOResult* r = nullptr;
                if (file->ReadAsync(nullptr, 0, offset, 3000, &r) != S_FALSE) {
                    ++bad;
                    continue;
                }
                if (r->Wait(INFINITE) != S_OK || !r->IsComplete()) ++bad;
                IBuffer* b = nullptr;
                r->GetBuffer(&b);
                for (int k = 0; k < 3000; ++k)
                    if (b->GetPointer()[k] != Pattern(offset + k)) {
                        ++bad;
                        break;
                    }
                b->Release();
                r->Release();
                ++done;
            }
        });
    // Meanwhile this thread keeps file-owned requests going and collects them.
    int mine = 0;
    for (int i = 0; i < 50; ++i) ASSERT_EQ(file->ReadAsync(nullptr, 0, i * 4096, 4096, nullptr), S_FALSE);
    for (;;) {
        IAsyncIOResult* r = nullptr;
        HRESULT hr = file->WaitAny(INFINITE, &r);
        if (hr == S_FALSE) break;
        ASSERT_EQ(hr, S_OK);
        ++mine;
        r->Release();
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(done, 160);
    EXPECT_EQ(mine, 50);
    EXPECT_EQ(file->GetOutstandingCount(), 0);
    file->Release();
}

TEST_F(FileTest, AsyncWritesAreReadBackByteForByte) {
    std::wstring out = path + L".out";
    IAsyncFile* file =
        Open<IAsyncFile>(kFileUnbuffered | kFileAsynchronous, IID_IAsyncFile, kFileWrite, kCreateAlways, out);
    ASSERT_NE(file, nullptr);
    uint64_t sector = file->GetSectorSize();
    const uint64_t block = 16 * sector;
    std::vector<IAsyncIOResult*> pending;
    for (int i = 0; i < 8; ++i) {
        IBuffer* b = NewBuffer();
        ASSERT_EQ(b->Allocate(0, sector, block), S_OK);
        for (uint64_t k = 0; k < block; ++k) b->GetWritePointer()[k] = Pattern(i * block + k);
        b->SetLength(block);
        IAsyncIOResult* r = nullptr;
        ASSERT_EQ(file->WriteAsync(b, 0, i * block, static_cast<uint32_t>(block), &r), S_FALSE);
        b->Release(); // the request holds it
        pending.push_back(r);
    }
    for (IAsyncIOResult* r : pending) {
        EXPECT_EQ(r->Wait(INFINITE), S_OK);
        EXPECT_EQ(r->GetLength(), block);
        r->Release();
    }
    IAsyncIOResult* none = nullptr;
    EXPECT_EQ(file->WriteAsync(nullptr, 0, 0, 1, &none), E_POINTER);
    file->Release();
    IFile* check = Open<IFile>(0, IID_IFile, kFileRead, kOpenExisting, out);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->GetSize(), static_cast<int64_t>(8 * block));
    IBuffer* r = NewBuffer();
    uint64_t got = 0;
    ASSERT_EQ(check->ReadBuffer(r, 0, 0, static_cast<uint32_t>(8 * block), &got), S_OK);
    ExpectPattern(r, 0, 8 * block);
    r->Release();
    check->Release();
}

// A pipe that the test feeds: its reads stay in flight until the test writes.
class PipeTest : public testing::Test {
protected:
    void SetUp() override {
        name = L"\\\\.\\pipe\\qmfile" + std::to_wstring(GetCurrentProcessId()) + L"_" +
               std::to_wstring(GetTickCount());
        server = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 1 << 16,
                                  1 << 16, 0, nullptr);
        ASSERT_NE(server, INVALID_HANDLE_VALUE);
        buffers = OwnedFactory<CreateBuffer>::New();
        AsyncFile* f = NewObject<AsyncFile>(buffers);
        ASSERT_EQ(f->Open(name.c_str(), 1, GENERIC_READ, 0, OPEN_EXISTING, FILE_FLAG_OVERLAPPED), S_OK);
        asyncFile = f;
        file = f->AsyncFace();
        file->AddRef();
        f->Release();
    }
    void TearDown() override {
        if (file) file->Release();
        CloseHandle(server);
        buffers->Release();
    }
    void Feed(DWORD bytes) {
        std::vector<BYTE> data(bytes, 0xAB);
        DWORD n = 0;
        ASSERT_TRUE(WriteFile(server, data.data(), bytes, &n, nullptr));
    }
    std::wstring name;
    HANDLE server = INVALID_HANDLE_VALUE;
    OwnedFactory<CreateBuffer>* buffers = nullptr;
    IAsyncFile* file = nullptr;
    AsyncFile* asyncFile = nullptr; // the same object, for its request pool
};

TEST_F(PipeTest, DrainDropsFinishedRequestsIntoThePool) {
    EXPECT_EQ(file->Drain(), S_FALSE);
    ASSERT_EQ(file->ReadAsync(nullptr, 0, 0, 2, nullptr), S_FALSE);
    Feed(2);
    EXPECT_EQ(file->Drain(), S_OK); // waits for it, then drops the file's reference
    EXPECT_EQ(file->GetOutstandingCount(), 0);
    EXPECT_EQ(asyncFile->FreeCount(), 1);
    EXPECT_EQ(asyncFile->InUseCount(), 0);
    IAsyncIOResult* again = nullptr;
    ASSERT_EQ(file->ReadAsync(nullptr, 0, 0, 2, &again), S_FALSE);
    EXPECT_EQ(asyncFile->FreeCount(), 0); // the idle request was reused
    Feed(2);
    EXPECT_EQ(again->Wait(INFINITE), S_OK);
    again->Release();
}

TEST_F(PipeTest, TimedOutWaitsKeepTheRequest) {
    IAsyncIOResult* r = nullptr;
    ASSERT_EQ(file->ReadAsync(nullptr, 0, 0, 10, &r), S_FALSE);
    EXPECT_FALSE(r->IsComplete());
    EXPECT_TRUE(r->IsPending());
    EXPECT_EQ(r->Wait(0), HV_E_TIMEOUT);
    EXPECT_EQ(r->Wait(30), HV_E_TIMEOUT);
    Feed(10);
    EXPECT_EQ(r->Wait(INFINITE), S_OK);
    EXPECT_TRUE(r->IsComplete());
    EXPECT_EQ(r->GetLength(), 10u);
    EXPECT_EQ(r->Wait(0), S_OK); // finished: the result at once
    r->Release();
}

TEST_F(PipeTest, WaitAnyHandsOutEveryFileOwnedRequestOnce) {
    IAsyncIOResult* none = nullptr;
    EXPECT_EQ(file->WaitAny(0, &none), S_FALSE);
    EXPECT_EQ(none, nullptr);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(file->ReadAsync(nullptr, 0, 0, 4, nullptr), S_FALSE);
    EXPECT_EQ(file->GetOutstandingCount(), 20);
    EXPECT_EQ(file->WaitAny(0, &none), HV_E_TIMEOUT);
    std::set<IAsyncIOResult*> seen;
    for (int i = 0; i < 20; ++i) {
        Feed(4);
        IAsyncIOResult* r = nullptr;
        ASSERT_EQ(file->WaitAny(INFINITE, &r), S_OK);
        EXPECT_TRUE(r->IsComplete());
        seen.insert(r);
        EXPECT_EQ(file->GetOutstandingCount(), 19 - i);
        r->Release();
    }
    EXPECT_EQ(file->WaitAny(0, &none), S_FALSE);
}

TEST_F(PipeTest, CancelAllFinishesEveryRequestAsAborted) {
    IAsyncIOResult* mine = nullptr;
    ASSERT_EQ(file->ReadAsync(nullptr, 0, 0, 8, &mine), S_FALSE);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(file->ReadAsync(nullptr, 0, 0, 8, nullptr), S_FALSE);
    EXPECT_EQ(file->CancelAll(), S_OK);
    EXPECT_EQ(file->GetOutstandingCount(), 0);
    EXPECT_TRUE(mine->IsComplete());
    EXPECT_EQ(mine->GetResult(), HRESULT_FROM_WIN32(ERROR_OPERATION_ABORTED));
    mine->Release();
    EXPECT_EQ(file->Drain(), S_FALSE);
    // The file still works afterwards.
    IAsyncIOResult* r = nullptr;
    ASSERT_EQ(file->ReadAsync(nullptr, 0, 0, 3, &r), S_FALSE);
    Feed(3);
    EXPECT_EQ(r->Wait(INFINITE), S_OK);
    r->Release();
}

TEST_F(PipeTest, ReleasingARequestInFlightWaitsForItsIO) {
    IAsyncIOResult* r = nullptr;
    ASSERT_EQ(file->ReadAsync(nullptr, 0, 0, 6, &r), S_FALSE);
    std::atomic<bool> fed{false}, releasedBeforeFeed{false};
    std::thread releaser([&] {
        r->Release();
        if (!fed) releasedBeforeFeed = true;
    });
    Sleep(50);
    fed = true;
    Feed(6);
    releaser.join();
    EXPECT_FALSE(releasedBeforeFeed);
    EXPECT_EQ(file->GetOutstandingCount(), 0);
}

TEST_F(PipeTest, DestroyingAFileWithOwnedRequestsCancelsThem) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(file->ReadAsync(nullptr, 0, 0, 8, nullptr), S_FALSE);
    file->Release(); // must neither hang nor leave I/O writing into freed requests
    file = nullptr;
}

// A reader over a file with a ring of three slots.
class RingReader : public AsyncSequentialReaderBase {
public:
    RingReader(IAsyncFile* file, int64_t blockSize) : AsyncSequentialReaderBase(blockSize), file_(file) {}
    ~RingReader() override { Rewind(); }
    int GetSlotCount() override { return 3; }
    AsyncReadSlot* GetSlot(int index) override { return &slots_[index]; }
    HRESULT IssueRead(int64_t offset, int64_t length, AsyncReadSlot* slot) override {
        ++issued;
        return file_->ReadAsync(nullptr, 0, offset, static_cast<uint32_t>(length), &slot->request);
    }
    int issued = 0;

private:
    IAsyncFile* file_;
    AsyncReadSlot slots_[3];
};

TEST_F(FileTest, SequentialReaderHandsOutBlocksInFileOrder) {
    IAsyncFile* file = Open<IAsyncFile>(kFileUnbuffered | kFileAsynchronous, IID_IAsyncFile);
    ASSERT_NE(file, nullptr);
    {
        RingReader reader(file, 100000);
        IAsyncIOResult* r = nullptr;
        EXPECT_EQ(reader.GetNext(0, &r), E_UNEXPECTED);
        reader.SetRange(12345, kSize);
        ASSERT_EQ(reader.Start(), S_OK);
        EXPECT_EQ(reader.issued, 3);
        int64_t expected = 12345;
        for (;;) {
            HRESULT hr = reader.GetNext(INFINITE, &r);
            if (hr == S_FALSE) break;
            ASSERT_EQ(hr, S_OK);
            ASSERT_EQ(r->GetFileOffset(), expected);
            IBuffer* b = nullptr;
            r->GetBuffer(&b);
            uint64_t want = std::min<uint64_t>(100000, kSize - expected); // the last block is shorter
            ASSERT_GE(b->GetLength(), want);
            ExpectPattern(b, expected, want);
            expected += want;
            b->Release();
            r->Release();
            EXPECT_TRUE(SUCCEEDED(reader.IssueNext()));
        }
        EXPECT_EQ(expected, static_cast<int64_t>(kSize));
        EXPECT_EQ(reader.GetNext(0, &r), S_FALSE);
        EXPECT_EQ(r, nullptr);
        // A range shorter than the ring.
        reader.SetRange(0, 150000);
        reader.issued = 0;
        ASSERT_EQ(reader.Start(), S_OK);
        EXPECT_EQ(reader.issued, 2);
        EXPECT_EQ(reader.IssueNext(), S_FALSE);
    }
    EXPECT_EQ(file->GetOutstandingCount(), 0);
    file->Release();
}

TEST_F(PipeTest, SequentialReaderTimeOutKeepsTheBlock) {
    RingReader reader(file, 5);
    reader.SetRange(0, 15);
    ASSERT_EQ(reader.Start(), S_OK);
    IAsyncIOResult* r = nullptr;
    EXPECT_EQ(reader.GetNext(0, &r), HV_E_TIMEOUT);
    EXPECT_EQ(r, nullptr);
    Feed(5);
    ASSERT_EQ(reader.GetNext(INFINITE, &r), S_OK);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetFileOffset(), 0);
    r->Release();
    // Releasing a request waits for its I/O: cancel the two reads still in flight, then abandon them.
    EXPECT_EQ(file->CancelAll(), S_OK);
    reader.Rewind();
    EXPECT_EQ(file->GetOutstandingCount(), 0);
}

} // namespace
