// Video services and the reader service over a video stream made for the test: workers and renderer slots,
// queued renders found through the frame cache, announced source frames read once, failures carried by the
// cached placeholder frames.
#include "video2/render/readerservice.h"
#include "video2/render/renderer.h"
#include "video2/render/sourcerequests.h"
#include "video2/render/videoservices.h"

#include "hvcore/hvreadif.h"
#include "video2/render/imagepool/framekey.h"
#include "video2/render/imagepool/imagebufferpool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

namespace services_test {

// Frames of 8 x 4 BGRA whose every byte is the frame number; frame 13 fails to read, frame 14 reads nothing.
class FakeStream final : public IHvReadVideoStream {
public:
    std::atomic<int> reads{0};
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IHvReadVideoStream)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
    HRESULT STDMETHODCALLTYPE GetFileClass(IHvReadFileClass**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFile(IHvReadFile**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStreamFlags(int* f) override { return *f = 0, S_OK; }
    HRESULT STDMETHODCALLTYPE GetStreamPosition(int*, int*, int*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDuration(int64_t*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStart(int64_t*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Control(unsigned) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Flush() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetLength(int64_t* n) override { return *n = 20, S_OK; }
    HRESULT STDMETHODCALLTYPE GetFormat(_HVFILESTREAMFORMATINFOv2*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNativeFormat(_HVFILESTREAMFORMATINFOv2*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetFormat(_HVFILESTREAMFORMATINFOv2*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFrameBufferSize(int64_t, const HVGETFRAMEARGS*, int* bytes) override {
        return *bytes = 8 * 4 * 4, S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFrameInfo(int64_t frame, const HVGETFRAMEARGS*, HVGETFRAMEINFO* info) override {
        std::memset(info, 0, sizeof(*info));
        info->llFrame = frame;
        info->dVideoScale = 1.0;
        info->bih = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 8, 4, 1, 32, BI_RGB, 8 * 4 * 4, 0, 0, 0, 0};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReadFrame(int64_t frame, const HVGETFRAMEARGS* args, _hvmemorytoken* token,
                                        HVGETFRAMEINFO* info, int* extra) override {
        ++reads;
        if (frame == 13) return E_ACCESSDENIED;
        GetFrameInfo(frame, args, info);
        if (extra) *extra = 0;
        if (frame == 14) return S_FALSE;
        std::memset(reinterpret_cast<void*>(uintptr_t(token->pBase + token->cbOffset)), int(frame), 8 * 4 * 4);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reserved18() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved19() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryOption20() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAspectValue(double*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFrameRate(double* fps) override { return *fps = 25, S_OK; }

private:
    std::atomic<ULONG> refs_{1};
};

HvReadParams Params(int64_t frame) {
    return HvReadParams{0, frame, 28, 0.0, 0, RECT{}, 3, 0};
}

class Services : public testing::Test {
protected:
    void SetUp() override {
        if (!HvVideoServices_Get()) {
            ASSERT_EQ(VideoServices_Startup(), S_OK);
        }
        services = HvVideoServices_Get();
        reader = services->GetReaderService();
        pool = services->GetImageBufferPool();
        reader->SetEnabled(true);
    }
    CVideoServices* services = nullptr;
    CReaderService* reader = nullptr;
    CImageBufferPool* pool = nullptr;
    FakeStream stream;
};

TEST_F(Services, AnnouncedFramesAreReadOnceAndHoldOneUsePerAnnouncement) {
    const HvReadParams p = Params(3);
    for (int i = 0; i < 3; ++i) reader->Prefetch(&stream, 1, &p);
    CImageBuffer* frame = nullptr;
    ASSERT_EQ(reader->Read(&frame, &stream, 1, &p), S_OK);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(static_cast<const uint8_t*>(frame->LockBits(false))[5], 3);
    EXPECT_EQ(stream.reads.load(), 1) << "three announcements, one read";
    EXPECT_EQ(pool->GetUseCount(frame), 3) << "two announcements left and the reader's use";
    reader->Cancel(&stream, 1, &p);
    reader->Cancel(&stream, 1, &p);
    EXPECT_EQ(pool->GetUseCount(frame), 1);
    pool->Release(frame);
}

TEST_F(Services, AReadNobodyAnnouncedPostsItselfAndFailuresComeBackAsCodes) {
    CImageBuffer* frame = nullptr;
    const HvReadParams p = Params(5);
    EXPECT_EQ(reader->Read(&frame, &stream, 2, &p), S_OK);
    ASSERT_NE(frame, nullptr);
    pool->Release(frame);
    const HvReadParams failing = Params(13), empty = Params(14);
    EXPECT_EQ(reader->Read(&frame, &stream, 2, &failing), E_ACCESSDENIED);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(reader->Read(&frame, &stream, 2, &empty), S_FALSE);
    EXPECT_EQ(frame, nullptr);
    reader->SetEnabled(false);
    EXPECT_EQ(reader->Read(&frame, &stream, 2, &p), E_FAIL) << "a disabled service reads nothing";
    reader->SetEnabled(true);
}

TEST_F(Services, RequestTablesReadAnnouncedFramesAndWithdrawTheRest) {
    HvSourceRequestTable table{};
    table.source = &stream;
    stream.AddRef();
    table.tag = 9;
    table.services = services;
    HvSourceRequests_Add(&table, 0, 7, 28, 0.0, 0, nullptr, 3, 0);
    HvSourceRequests_Add(&table, 0, 8, 28, 0.0, 0, nullptr, 3, 0);
    HvSourceRequests_Prefetch(&table);
    HvSourceRequests_Prefetch(&table);
    EXPECT_EQ(table.entries[1].pending, 2);
    CImageBuffer* frame = nullptr;
    ASSERT_EQ(HvSourceRequests_Read(&table, &frame, 0), S_OK);
    EXPECT_EQ(static_cast<const uint8_t*>(frame->LockBits(false))[0], 7);
    EXPECT_EQ(table.entries[0].pending, 1);
    pool->Release(frame);
    HvSourceRequests_Release(&table);
    EXPECT_EQ(table.count, 0);
    EXPECT_EQ(table.source, nullptr);
    HvSourceRequestTable none{};
    EXPECT_EQ(HvSourceRequests_Read(&none, &frame, 0), E_FAIL);
}

TEST_F(Services, WorkerCountsAndPrefetchDepth) {
    services->SetWorkerCount(20);
    EXPECT_EQ(services->GetWorkerCount(), 16);
    services->SetWorkerCount(-3);
    EXPECT_EQ(services->GetWorkerCount(), 0);
    EXPECT_EQ(services->GetPrefetchDepth(), 0);
    IHash* key = HvHash_CreateSHA1();
    key->Update("nobody renders this", 19);
    CImageBuffer* frame = nullptr;
    EXPECT_EQ(services->LookupFrame(key, &frame), HRESULT(0x8004E00A)) << "no workers: nothing is found";
    key->Release();
    services->SetWorkerCount(1);
    EXPECT_EQ(services->GetWorkerCount(), 1);
    const int reader = services->GetReaderService()->IsEnabled() ? 1 : 0;
    EXPECT_EQ(services->GetPrefetchDepth(), pool->CountBudgetedClasses() > 0 ? 1 + 2 * reader : reader);
}

TEST_F(Services, RenderersAreHandedOutByDescriptionAndReused) {
    HvRenderDescription a{}, b{};
    a.pixelType = b.pixelType = 28;
    a.width = 64, a.height = 36;
    b.width = 32, b.height = 18;
    a.frame.frameRate = b.frame.frameRate = 25;
    CRenderer* r1 = services->GetRenderer(&a);
    CRenderer* r2 = services->GetRenderer(&b);
    ASSERT_TRUE(r1 && r2);
    EXPECT_NE(r1, r2);
    EXPECT_EQ(services->AddRendererUse(r1, 1), 2);
    EXPECT_EQ(services->ReleaseRenderer(r1), 1);
    EXPECT_EQ(services->ReleaseRenderer(r1), 0);
    CRenderer* again = services->GetRenderer(&b);
    EXPECT_EQ(again, r1) << "the first idle slot is reconfigured";
    EXPECT_EQ(std::memcmp(&again->GetDescription(), &b, sizeof(b)), 0);
    CRenderer stranger(services, 1);
    EXPECT_EQ(services->AddRendererUse(&stranger, 1), -1);
    services->ReleaseRenderer(again);
    services->ReleaseRenderer(r2);
}

TEST_F(Services, ARendererWithoutSlicesRendersNothing) {
    HvRenderDescription d{};
    d.pixelType = 28;
    d.width = 8, d.height = 4;
    d.frame.frameRate = 25;
    CRenderer* r = services->GetRenderer(&d);
    ASSERT_NE(r, nullptr);
    // No slices: the frame is the transparent black of an empty render.
    HvFrameRequest request{};
    request.viewCount = 1;
    CImageBuffer* frame = nullptr;
    EXPECT_EQ(r->Render(&frame, &request, HvGpu_ContextBlock(), false), S_OK);
    EXPECT_EQ(frame, nullptr) << "nothing planned renders nothing";
    services->ReleaseRenderer(r);
}

} // namespace services_test
