#include "project/persist/memory_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

LARGE_INTEGER MemLi(int64_t v) {
    LARGE_INTEGER l;
    l.QuadPart = v;
    return l;
}

ULARGE_INTEGER MemUli(uint64_t v) {
    ULARGE_INTEGER l;
    l.QuadPart = v;
    return l;
}

struct Stream {
    Stream() : s(new IHvMemoryBufferStream()) {}
    ~Stream() { s->Release(); }
    IHvMemoryBufferStream* operator->() { return s; }
    ULONG Size() {
        void* d;
        ULONG n;
        s->GetBuffer(&d, &n);
        return n;
    }
    IHvMemoryBufferStream* s;
};

TEST(MemoryStream, CapacityGrowsInStepsAboveTheNeed) {
    struct Case {
        ULONG first;
        ULONG capacity;
    };
    for (Case c : {Case{1, 32768}, Case{32767, 32768}, Case{32768, 65536}, Case{40000, 65536}}) {
        Stream s;
        std::vector<uint8_t> data(c.first, 0x5A);
        ULONG n = 0;
        ASSERT_EQ(s->Write(data.data(), c.first, &n), S_OK);
        EXPECT_EQ(n, c.first);
        EXPECT_EQ(s->GetCapacity(), c.capacity) << c.first;
        EXPECT_EQ(s.Size(), c.first);
    }

    Stream s;
    std::vector<uint8_t> data(32768, 1);
    ULONG n;
    ASSERT_EQ(s->Write(data.data(), 100, &n), S_OK);
    ASSERT_EQ(s->Write(data.data(), 32768 - 100, &n), S_OK);
    EXPECT_EQ(s->GetCapacity(), 32768u) << "a write ending exactly at the capacity does not grow";
    ASSERT_EQ(s->Write(data.data(), 1, &n), S_OK);
    EXPECT_EQ(s->GetCapacity(), 65536u);
    EXPECT_EQ(s.Size(), 32769u);
}

TEST(MemoryStream, ReadsAndSeeks) {
    Stream s;
    ULONG n;
    ASSERT_EQ(s->Write("abcdef", 6, &n), S_OK);
    ULARGE_INTEGER at{};
    ASSERT_EQ(s->Seek(MemLi(1), STREAM_SEEK_SET, &at), S_OK);
    char b[8] = {};
    EXPECT_EQ(s->Read(b, 8, &n), S_OK) << "a short read that returns something succeeds";
    EXPECT_EQ(n, 5u);
    EXPECT_STREQ(b, "bcdef");
    EXPECT_EQ(s->Read(b, 1, &n), E_FAIL);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(s->Read(b, 0, &n), S_OK);

    ASSERT_EQ(s->Seek(MemLi(-2), STREAM_SEEK_END, &at), S_OK);
    EXPECT_EQ(at.QuadPart, 4u);
    ASSERT_EQ(s->Seek(MemLi(-1), STREAM_SEEK_CUR, &at), S_OK);
    EXPECT_EQ(at.QuadPart, 3u);
    EXPECT_EQ(s->Seek(MemLi(-4), STREAM_SEEK_CUR, &at), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(s->Seek(MemLi(0), 9, &at), STG_E_INVALIDFUNCTION);
    ASSERT_EQ(s->Seek(MemLi(0x100000002ll), STREAM_SEEK_SET, &at), S_OK) << "only the low 32 bits count";
    EXPECT_EQ(at.QuadPart, 2u);

    ASSERT_EQ(s->Seek(MemLi(100), STREAM_SEEK_SET, &at), S_OK);
    EXPECT_EQ(s.Size(), 6u) << "seeking never changes the size";
    EXPECT_EQ(s->Read(b, 1, &n), E_FAIL);
    ASSERT_EQ(s->Seek(MemLi(70000), STREAM_SEEK_SET, &at), S_OK);
    EXPECT_EQ(s->GetCapacity(), 98304u) << "a seek past the capacity grows the buffer";
    EXPECT_EQ(s.Size(), 6u);
    ASSERT_EQ(s->Write("z", 1, &n), S_OK);
    EXPECT_EQ(s.Size(), 70001u);
}

TEST(MemoryStream, SetSizeAllocatesAndShrinksOnlyTheSize) {
    Stream s;
    ASSERT_EQ(s->SetSize(MemUli(10)), S_OK);
    EXPECT_EQ(s.Size(), 10u);
    EXPECT_EQ(s->GetCapacity(), 32768u);
    EXPECT_EQ(s->GetPosition(), 0u);
    ASSERT_EQ(s->SetSize(MemUli(0)), S_OK);
    EXPECT_EQ(s.Size(), 0u);
    EXPECT_EQ(s->GetCapacity(), 32768u);
    for (auto r : {s->Commit(0), s->Revert(), s->LockRegion(MemUli(0), MemUli(1), 0),
                   s->UnlockRegion(MemUli(0), MemUli(1), 0), s->Stat(nullptr, 0), s->Clone(nullptr)})
        EXPECT_EQ(r, E_NOTIMPL);
}

TEST(MemoryStream, BorrowedBufferIsNeverGrownOrFreed) {
    std::vector<uint8_t> mine(16, 0xEE);
    auto* s = new IHvMemoryBufferStream(mine.data(), 16, 4);
    void* data;
    ULONG size;
    ASSERT_EQ(s->GetBuffer(&data, &size), S_OK);
    EXPECT_EQ(data, mine.data());
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(s->AttachBuffer(mine.data(), 16, 0), E_FAIL);

    ULARGE_INTEGER at;
    ASSERT_EQ(s->Seek(MemLi(10), STREAM_SEEK_SET, &at), S_OK);
    ULONG n;
    ASSERT_EQ(s->Write("0123456789", 10, &n), S_OK);
    EXPECT_EQ(n, 6u) << "cut at the capacity";
    EXPECT_EQ(std::memcmp(mine.data() + 10, "012345", 6), 0);
    EXPECT_EQ(s->Write("x", 1, &n), E_FAIL);
    EXPECT_EQ(s->Seek(MemLi(17), STREAM_SEEK_SET, &at), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(s->SetSize(MemUli(17)), STG_E_MEDIUMFULL);
    EXPECT_EQ(s->SetSize(MemUli(12)), S_OK);
    EXPECT_EQ(s->Release(), 0u);
    EXPECT_EQ(mine[0], 0xEE) << "the caller's buffer outlives the stream";

    auto* refused = new IHvMemoryBufferStream(mine.data(), 4, 8);
    ASSERT_EQ(refused->GetBuffer(&data, &size), S_OK);
    EXPECT_EQ(data, nullptr) << "capacity below size: not attached";
    EXPECT_EQ(refused->AttachBuffer(mine.data(), 4, 8), E_INVALIDARG);
    EXPECT_EQ(refused->AttachBuffer(mine.data(), 8, 8), S_OK);
    refused->Release();
}

TEST(MemoryStream, BufferOperationsSitInSlots14And15) {
    Stream s;
    using Attach = HRESULT(STDMETHODCALLTYPE*)(IHvMemoryBufferStream*, void*, ULONG, ULONG);
    using Get = HRESULT(STDMETHODCALLTYPE*)(IHvMemoryBufferStream*, void**, ULONG*);
    void** table = *reinterpret_cast<void***>(s.s);
    uint8_t mine[8] = {1, 2, 3};
    ASSERT_EQ(reinterpret_cast<Attach>(table[14])(s.s, mine, 8, 3), S_OK);
    void* data = nullptr;
    ULONG size = 0;
    ASSERT_EQ(reinterpret_cast<Get>(table[15])(s.s, &data, &size), S_OK);
    EXPECT_EQ(data, mine);
    EXPECT_EQ(size, 3u);
}

TEST(MemoryStream, CopyToWritesTheRestIntoTheTarget) {
    Stream from, to;
    ULONG n;
    ASSERT_EQ(from->Write("0123456789", 10, &n), S_OK);
    ULARGE_INTEGER at, read, written;
    ASSERT_EQ(from->Seek(MemLi(4), STREAM_SEEK_SET, &at), S_OK);
    ASSERT_EQ(from->CopyTo(to.s, MemUli(100), &read, &written), S_OK);
    EXPECT_EQ(read.QuadPart, 6u);
    EXPECT_EQ(written.QuadPart, 6u);
    void* data;
    ULONG size;
    to->GetBuffer(&data, &size);
    EXPECT_EQ(std::string(static_cast<char*>(data), size), "456789");
    EXPECT_EQ(from->CopyTo(to.s, MemUli(0x7FFFFFFFFFFFFFFFull), &read, &written), E_UNEXPECTED);
    EXPECT_EQ(from->CopyTo(nullptr, MemUli(1), &read, &written), STG_E_INVALIDPOINTER);
}

} // namespace
