#include "media/qmbuffer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quenmark;
namespace DS = Quenmark_DirectShow;

namespace {

class BufferTest : public testing::Test {
protected:
    void SetUp() override {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page = info.dwPageSize;
        granularity = info.dwAllocationGranularity;
        plain = OwnedFactory<CreateBuffer>::New();
        media = OwnedFactory<CreateMediaBuffer>::New();
    }
    void TearDown() override {
        EXPECT_EQ(plain->RefCount(), 1);
        EXPECT_EQ(media->RefCount(), 1);
        plain->Release();
        media->Release();
    }
    IBuffer* NewPlain() {
        IBuffer* b = nullptr;
        EXPECT_EQ(plain->CreateSize(0, &b), S_OK);
        return b;
    }
    IDirectShowBuffer* NewMedia(uint64_t size = 0) {
        IDirectShowBuffer* b = nullptr;
        EXPECT_EQ(media->CreateSize(size, nullptr, &b), S_OK);
        return b;
    }
    uint64_t page = 0, granularity = 0;
    OwnedFactory<CreateBuffer>* plain = nullptr;
    OwnedFactory<CreateMediaBuffer>* media = nullptr;
};

TEST_F(BufferTest, AlignmentIsChecked) {
    IBuffer* b = NewPlain();
    ASSERT_EQ(b->AllocateSize(100), S_OK);
    BYTE* before = b->GetPointer();
    EXPECT_EQ(b->Allocate(0, 3, 5000), E_INVALIDARG);
    EXPECT_EQ(b->Allocate(0, 0, 5000), E_INVALIDARG);
    EXPECT_EQ(b->Allocate(0, granularity * 2, 5000), E_INVALIDARG);
    EXPECT_EQ(b->GetPointer(), before);
    EXPECT_EQ(b->GetMaxLength(), page);
    b->Release();
}

TEST_F(BufferTest, EmptyAllocationHasNoBlock) {
    IBuffer* b = NewPlain();
    EXPECT_EQ(b->AllocateSize(0), S_OK);
    EXPECT_EQ(b->GetPointer(), nullptr);
    EXPECT_EQ(b->GetMaxLength(), 0u);
    EXPECT_EQ(b->SetReadOnly(), S_FALSE);
    b->Release();
}

TEST_F(BufferTest, SizesRoundToPagesAndPrefixOffsetsTheData) {
    ASSERT_EQ(page, 4096u);
    IBuffer* b = NewPlain();
    ASSERT_EQ(b->AllocateSize(5000), S_OK);
    EXPECT_EQ(b->GetMaxLength(), 8192u);
    EXPECT_EQ(b->GetPrefix(), 0u);
    ASSERT_EQ(b->Allocate(100, 8, 5000), S_OK);
    MEMORY_BASIC_INFORMATION mbi{};
    VirtualQuery(b->GetPointer(), &mbi, sizeof(mbi));
    EXPECT_EQ(b->GetPointer(), static_cast<BYTE*>(mbi.AllocationBase) + 100);
    EXPECT_EQ(b->GetMaxLength(), 8092u);
    ASSERT_EQ(b->Allocate(0, granularity, 5000), S_OK);
    EXPECT_EQ(b->GetMaxLength(), granularity);
    b->Release();
}

TEST_F(BufferTest, GrowsInPlaceAndMovesWhenItMust) {
    IBuffer* b = NewPlain();
    ASSERT_EQ(b->AllocateSize(5000), S_OK);
    BYTE* first = b->GetPointer();
    memset(first, 0x5A, 5000);
    ASSERT_EQ(b->SetLength(5000), S_OK);
    ASSERT_EQ(b->ReallocateSize(20000, TRUE), S_OK); // inside the 64 KiB reservation
    EXPECT_EQ(b->GetPointer(), first);
    ASSERT_EQ(b->ReallocateSize(200000, TRUE), S_OK); // beyond it: moves with the data
    EXPECT_NE(b->GetPointer(), first);
    EXPECT_EQ(b->GetLength(), 5000u);
    std::vector<BYTE> expect(5000, 0x5A);
    EXPECT_EQ(memcmp(b->GetPointer(), expect.data(), 5000), 0);
    EXPECT_EQ(b->Reallocate(16, 1, 200000, TRUE), E_INVALIDARG); // another prefix with valid data
    EXPECT_EQ(b->ReallocateSize(100, TRUE), E_INVALIDARG);       // would cut the valid data
    BYTE* big = b->GetPointer();
    ASSERT_EQ(b->ReallocateSize(150000, TRUE), S_OK); // more than half: stays, gives back pages
    EXPECT_EQ(b->GetPointer(), big);
    EXPECT_EQ(b->GetMaxLength(), 151552u);
    ASSERT_EQ(b->ReallocateSize(6000, TRUE), S_OK); // less than half: a new, smaller block
    EXPECT_NE(b->GetPointer(), big);
    EXPECT_EQ(b->GetMaxLength(), 8192u);
    EXPECT_EQ(memcmp(b->GetPointer(), expect.data(), 5000), 0);
    b->Release();
}

TEST_F(BufferTest, ReadOnlyByPageProtection) {
    IBuffer* b = NewPlain();
    ASSERT_EQ(b->AllocateSize(100), S_OK);
    ASSERT_EQ(b->SetReadOnly(), S_OK);
    EXPECT_EQ(b->IsReadOnly(), S_OK);
    EXPECT_EQ(b->GetWritePointer(), nullptr);
    EXPECT_NE(b->GetPointer(), nullptr);
    EXPECT_EQ(b->GetMaxLength(), 0u);
    EXPECT_EQ(b->AllocateSize(10), E_UNEXPECTED);
    EXPECT_EQ(b->ReallocateSize(10, TRUE), E_UNEXPECTED);
    EXPECT_EQ(b->SetReadOnly(), S_FALSE);
    EXPECT_EQ(b->SetLength(1), E_UNEXPECTED);
    MEMORY_BASIC_INFORMATION mbi{};
    VirtualQuery(b->GetPointer(), &mbi, sizeof(mbi));
    EXPECT_EQ(mbi.Protect, static_cast<DWORD>(PAGE_READONLY));
    IBuffer* raw = b;
    b->Release();
    IBuffer* again = nullptr;
    ASSERT_EQ(plain->CreateSize(50, &again), S_OK);
    EXPECT_EQ(again, raw); // recycled
    EXPECT_EQ(again->IsReadOnly(), S_FALSE);
    again->GetWritePointer()[0] = 1;
    again->Release();
}

TEST_F(BufferTest, MediaBufferKeepsSampleInStep) {
    IDirectShowBuffer* b = NewMedia(1000);
    IMediaSample2* sample = nullptr;
    ASSERT_EQ(b->QueryInterface(DS::IID_IMediaSample2, reinterpret_cast<void**>(&sample)), S_OK);
    BYTE* p = nullptr;
    sample->GetPointer(&p);
    EXPECT_EQ(p, b->GetPointer());
    EXPECT_EQ(sample->GetSize(), static_cast<LONG>(b->GetMaxLength()));
    b->SetSyncType(1);
    EXPECT_EQ(sample->IsSyncPoint(), S_OK);
    b->SetSyncType(3);
    EXPECT_EQ(sample->IsSyncPoint(), S_FALSE);
    EXPECT_EQ(b->GetSyncType(), 3u);
    sample->SetSyncPoint(FALSE);
    EXPECT_EQ(b->GetSyncType(), 2u);
    b->SetStartTime(1000);
    b->SetDuration(400);
    REFERENCE_TIME start = 0, stop = 0;
    EXPECT_EQ(sample->GetTime(&start, &stop), S_OK);
    EXPECT_EQ(start, 1000);
    EXPECT_EQ(stop, 1400);
    start = 50, stop = 80;
    sample->SetTime(&start, &stop);
    EXPECT_EQ(b->GetStartTime(), 50);
    EXPECT_EQ(b->GetDuration(), 30);
    EXPECT_EQ(sample->SetActualDataLength(-1), E_INVALIDARG);
    EXPECT_EQ(sample->SetActualDataLength(10), S_OK);
    EXPECT_EQ(b->GetLength(), 10u);
    ASSERT_EQ(b->SetReadOnly(), S_OK);
    EXPECT_EQ(b->SetLength(20), S_OK); // a media buffer's length is the sample's, read-only or not
    EXPECT_EQ(sample->GetActualDataLength(), 20);
    sample->Release();
    b->Release();
}

TEST_F(BufferTest, MediaTypesAndFormats) {
    IDirectShowBuffer* b = NewMedia(64);
    IMediaSample* sample = nullptr;
    ASSERT_EQ(b->QueryInterface(DS::IID_IMediaSample, reinterpret_cast<void**>(&sample)), S_OK);
    AM_MEDIA_TYPE video{};
    video.majortype = DS::MEDIATYPE_Video;
    EXPECT_EQ(sample->SetMediaType(&video), E_INVALIDARG);
    AM_MEDIA_TYPE* got = nullptr;
    EXPECT_EQ(sample->GetMediaType(&got), S_FALSE);
    EXPECT_EQ(sample->SetMediaType(nullptr), S_OK);
    EXPECT_EQ(b->HasMediaType(), S_FALSE);
    IFormatInfo* format = nullptr;
    ISMPTETimecode* timecode = nullptr;
    EXPECT_EQ(b->GetFormat(&format), S_FALSE);
    EXPECT_EQ(format, nullptr);
    EXPECT_EQ(b->GetTimecode(&timecode), S_FALSE);
    EXPECT_EQ(b->GetFormat(nullptr), E_POINTER);

    auto* formats = OwnedFactory<CreateVideoInfo>::New();
    auto* timecodes = OwnedFactory<CreateSMPTETimecode>::New();
    IEditVideoInfoHV* v = nullptr;
    ASSERT_EQ(formats->CreateEditableWithFormat(FOURCC_BGRA, 8, 8, 25, 1, 0, &v), S_OK);
    ASSERT_EQ(b->SetFormat(v), S_OK);
    ASSERT_EQ(b->GetFormat(&format), S_OK);
    EXPECT_NE(static_cast<void*>(format),
              static_cast<void*>(static_cast<IFormatInfo*>(v))); // a read-only copy
    EXPECT_EQ(format->IsEqual(v), S_OK);
    format->Release();
    ISMPTETimecode* tc = nullptr;
    ASSERT_EQ(timecodes->Create(3, 1, 0, 0, 0, &tc), S_OK);
    ASSERT_EQ(b->SetTimecode(tc), S_OK);
    ASSERT_EQ(b->GetTimecode(&timecode), S_OK);
    EXPECT_EQ(timecode, tc); // read-only time codes are their own copy
    timecode->Release();
    tc->Release();
    IDirectShowBuffer* raw = b;
    sample->Release();
    b->Release();                        // recycles: format and time code go
    EXPECT_EQ(formats->RefCount(), 2);   // only v remains
    EXPECT_EQ(timecodes->RefCount(), 1); // nothing left
    IDirectShowBuffer* again = NewMedia(10);
    EXPECT_EQ(again, raw);
    EXPECT_EQ(again->GetFormat(&format), S_FALSE);
    EXPECT_EQ(again->GetTimecode(&timecode), S_FALSE);
    ASSERT_EQ(again->AllocateSizeWithFormat(100, v), S_OK);
    EXPECT_EQ(again->GetFormat(&format), S_OK);
    format->Release();
    again->Release();
    v->Release();
    formats->Release();
    timecodes->Release();
}

TEST_F(BufferTest, PoolKeepsAtMost128IdleBuffersAndFailedCreatesReturn) {
    std::vector<IBuffer*> many;
    for (int i = 0; i < 129; ++i) many.push_back(NewPlain());
    for (IBuffer* b : many) b->Release();
    EXPECT_EQ(plain->FreeCount(), 128);
    IBuffer* none = nullptr;
    LONG idle = plain->FreeCount();
    EXPECT_EQ(plain->Create(0, 3, 10, &none), E_INVALIDARG);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(plain->FreeCount(), idle); // taken and given back
    EXPECT_EQ(plain->Purge(), S_OK);
    EXPECT_EQ(plain->FreeCount(), 0);
    EXPECT_EQ(plain->Create(0, 3, 10, &none), E_INVALIDARG);
    EXPECT_EQ(plain->FreeCount(), 1); // the failed one waits in the pool
    EXPECT_EQ(plain->CreateSize(1, nullptr), E_POINTER);
}

} // namespace
