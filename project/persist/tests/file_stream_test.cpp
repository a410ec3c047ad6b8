#include "project/persist/file_stream.h"
#include "project/persist/memory_stream.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace {

using ptest::Bytes;

LARGE_INTEGER Li(int64_t v) {
    LARGE_INTEGER l;
    l.QuadPart = v;
    return l;
}

ULARGE_INTEGER Uli(uint64_t v) {
    ULARGE_INTEGER l;
    l.QuadPart = v;
    return l;
}

class FileStreamTest : public testing::Test {
protected:
    void SetUp() override {
        Bytes b(64);
        for (int i = 0; i < 64; ++i) b[i] = static_cast<uint8_t>(i);
        file.Store(b);
        stream = new IHvFileStream(file.handle());
        ASSERT_TRUE(stream);
    }
    void TearDown() override {
        if (stream) {
            EXPECT_EQ(stream->Release(), 0u);
        }
    }
    uint64_t Seek(int64_t move, DWORD origin, HRESULT expected = S_OK) {
        ULARGE_INTEGER at{};
        EXPECT_EQ(stream->Seek(Li(move), origin, &at), expected) << move << " from " << origin;
        return at.QuadPart;
    }
    ptest::ScratchFile file{L"file_stream.bin"};
    IHvFileStream* stream = nullptr;
};

TEST_F(FileStreamTest, WithoutHandleRefusesIo) {
    IHvFileStream* empty = new IHvFileStream();
    uint8_t b[4];
    ULONG n = 7;
    EXPECT_EQ(empty->Read(b, 4, &n), STG_E_READFAULT);
    EXPECT_EQ(empty->Write(b, 4, &n), STG_E_WRITEFAULT);
    EXPECT_EQ(empty->SetFileHandle(nullptr), E_INVALIDARG);
    EXPECT_EQ(empty->SetFileHandle(file.handle()), S_OK);
    EXPECT_EQ(empty->Read(b, 4, &n), S_OK);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(empty->Read(nullptr, 4, &n), STG_E_INVALIDPOINTER);
    EXPECT_EQ(empty->Release(), 0u);
}

TEST_F(FileStreamTest, AnswersOnlyUnknownAndStream) {
    void* out = nullptr;
    EXPECT_EQ(stream->QueryInterface(IID_IStream, &out), S_OK);
    EXPECT_EQ(out, static_cast<IStream*>(stream));
    static_cast<IStream*>(out)->Release();
    EXPECT_EQ(stream->QueryInterface(IID_IUnknown, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();
    out = &out;
    EXPECT_EQ(stream->QueryInterface(IID_IPersistStream, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(stream->QueryInterface(IID_IStream, nullptr), E_POINTER);
    for (auto r : {stream->SetSize(Uli(1)), stream->Revert(), stream->LockRegion(Uli(0), Uli(1), 0),
                   stream->UnlockRegion(Uli(0), Uli(1), 0), stream->Clone(nullptr)})
        EXPECT_EQ(r, E_NOTIMPL);
    EXPECT_EQ(stream->Commit(0), S_OK);
}

TEST_F(FileStreamTest, WindowedReadIsCutAtTheWindowEnd) {
    ASSERT_EQ(stream->SetWindow(TRUE, TRUE, 16, 8), S_OK);
    EXPECT_EQ(Seek(0, STREAM_SEEK_SET), 0u);
    EXPECT_EQ(file.Position(), 16u);
    uint8_t b[16] = {};
    ULONG n = 0;
    EXPECT_EQ(stream->Read(b, 6, &n), S_OK);
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(b[0], 16);
    EXPECT_EQ(stream->Read(b, 6, &n), S_FALSE) << "crosses the window end";
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(b[1], 23);
    EXPECT_EQ(stream->Read(b, 1, &n), S_FALSE);
    EXPECT_EQ(n, 0u);

    // Outside the window the stream refuses rather than clamps.
    file.Seek(40);
    EXPECT_EQ(stream->Read(b, 1, &n), STG_E_ACCESSDENIED);
    file.Seek(8);
    EXPECT_EQ(stream->Read(b, 1, &n), STG_E_ACCESSDENIED);
    EXPECT_EQ(stream->Write(b, 1, &n), STG_E_ACCESSDENIED) << "guarded: no write below the start";
}

TEST_F(FileStreamTest, WindowedSeeksCountFromTheWindowStart) {
    ASSERT_EQ(stream->SetWindow(TRUE, TRUE, 16, 8), S_OK);
    EXPECT_EQ(Seek(8, STREAM_SEEK_SET), 8u);
    Seek(9, STREAM_SEEK_SET, STG_E_INVALIDFUNCTION);
    Seek(-1, STREAM_SEEK_SET, STG_E_INVALIDFUNCTION);
    EXPECT_EQ(Seek(-3, STREAM_SEEK_CUR), 5u);
    Seek(-6, STREAM_SEEK_CUR, STG_E_INVALIDFUNCTION);
    Seek(4, STREAM_SEEK_CUR, STG_E_INVALIDFUNCTION);
    EXPECT_EQ(Seek(-2, STREAM_SEEK_END), 6u);
    Seek(1, STREAM_SEEK_END, STG_E_INVALIDFUNCTION);
    Seek(-9, STREAM_SEEK_END, STG_E_INVALIDFUNCTION);
    EXPECT_EQ(file.Position(), 22u) << "a refused seek leaves the position";
    EXPECT_EQ(Seek(100, 7), 6u) << "an unknown origin keeps the position";

    EXPECT_EQ(stream->SetWindow(TRUE, FALSE, 0, 1), E_INVALIDARG);
    EXPECT_EQ(stream->SetWindow(FALSE, TRUE, 0, 1), E_INVALIDARG);
    ASSERT_EQ(stream->SetWindow(FALSE, FALSE, 0, 0), S_OK);
    EXPECT_EQ(Seek(40, STREAM_SEEK_SET), 40u) << "plain again: absolute positions";
    EXPECT_EQ(Seek(-4, STREAM_SEEK_END), 60u);
}

TEST_F(FileStreamTest, WritingPastTheWindowExtendsIt) {
    ASSERT_EQ(stream->SetWindow(TRUE, TRUE, 64, 0), S_OK);
    EXPECT_EQ(Seek(0, STREAM_SEEK_SET), 0u);
    const char text[] = "record";
    ULONG n = 0;
    ASSERT_EQ(stream->Write(text, 6, &n), S_OK);
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(stream->GetWindowSize(), 6);
    STATSTG stat;
    ASSERT_EQ(stream->Stat(&stat, 0), S_OK);
    EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STREAM));
    EXPECT_EQ(stat.grfMode, 2u);
    EXPECT_EQ(stat.cbSize.QuadPart, 6u);
    EXPECT_EQ(Seek(0, STREAM_SEEK_SET), 0u);
    char back[6];
    ASSERT_EQ(stream->Read(back, 6, &n), S_OK);
    EXPECT_EQ(std::string(back, 6), "record");

    ASSERT_EQ(stream->SetWindow(FALSE, FALSE, 0, 0), S_OK);
    ASSERT_EQ(stream->Stat(&stat, 0), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 0u);
}

TEST_F(FileStreamTest, GuardOnlyFencesTheStart) {
    ASSERT_EQ(stream->SetWindow(FALSE, TRUE, 32, 0), S_OK);
    EXPECT_EQ(Seek(4, STREAM_SEEK_SET), 4u);
    EXPECT_EQ(file.Position(), 36u);
    EXPECT_EQ(Seek(100, STREAM_SEEK_CUR), 104u) << "no upper bound";
    Seek(-200, STREAM_SEEK_CUR, STG_E_INVALIDFUNCTION);
    EXPECT_EQ(Seek(0, STREAM_SEEK_END), 32u) << "from the file end, reported from the start";
}

TEST_F(FileStreamTest, CopyToMovesBytesAndReleaseKeepsTheHandle) {
    IHvMemoryBufferStream* memory = new IHvMemoryBufferStream();
    Seek(10, STREAM_SEEK_SET);
    ULARGE_INTEGER read{}, written{};
    ASSERT_EQ(stream->CopyTo(memory, Uli(20), &read, &written), S_OK);
    EXPECT_EQ(read.QuadPart, 20u);
    EXPECT_EQ(written.QuadPart, 20u);
    void* data;
    ULONG size;
    ASSERT_EQ(memory->GetBuffer(&data, &size), S_OK);
    ASSERT_EQ(size, 20u);
    EXPECT_EQ(static_cast<uint8_t*>(data)[0], 10);
    EXPECT_EQ(static_cast<uint8_t*>(data)[19], 29);
    ASSERT_EQ(stream->CopyTo(memory, Uli(1000), &read, &written), S_OK) << "stops at the file end";
    EXPECT_EQ(read.QuadPart, 34u);
    EXPECT_EQ(stream->CopyTo(memory, Uli(0x7FFFFFFFFFFFFFFFull), &read, &written), E_UNEXPECTED);
    EXPECT_EQ(stream->CopyTo(nullptr, Uli(1), &read, &written), STG_E_INVALIDPOINTER);
    memory->Release();

    EXPECT_EQ(stream->Release(), 0u);
    stream = nullptr;
    DWORD n;
    uint8_t b;
    SetFilePointer(file.handle(), 0, nullptr, FILE_BEGIN);
    EXPECT_TRUE(ReadFile(file.handle(), &b, 1, &n, nullptr)) << "the handle stays open";
}

} // namespace
