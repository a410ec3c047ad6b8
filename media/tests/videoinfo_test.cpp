#include "media/qmvideoinfo.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quenmark;
namespace DS = Quenmark_DirectShow;

namespace {

class VideoInfoTest : public testing::Test {
protected:
    void SetUp() override {
        factory = OwnedFactory<CreateVideoInfo>::New();
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(factory->RefCount(), 1) << "a description is still alive";
        factory->Release();
    }
    IEditVideoInfoHV* Editable() {
        IEditVideoInfoHV* v = nullptr;
        EXPECT_EQ(factory->CreateEditableDefault(&v), S_OK);
        return v;
    }
    OwnedFactory<CreateVideoInfo>* factory = nullptr;
};

AM_MEDIA_TYPE VideoType(const GUID& formatType, void* format, ULONG bytes) {
    AM_MEDIA_TYPE t{};
    t.majortype = DS::MEDIATYPE_Video;
    t.formattype = formatType;
    t.pbFormat = static_cast<BYTE*>(format);
    t.cbFormat = bytes;
    return t;
}

VIDEOINFOHEADER2 Header2(DWORD interlace, REFERENCE_TIME frameTime = 333667) {
    VIDEOINFOHEADER2 h{};
    h.AvgTimePerFrame = frameTime;
    h.dwInterlaceFlags = interlace;
    h.dwPictAspectRatioX = 4;
    h.dwPictAspectRatioY = 3;
    h.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    h.bmiHeader.biWidth = 720;
    h.bmiHeader.biHeight = 480;
    h.bmiHeader.biBitCount = 16;
    h.bmiHeader.biCompression = static_cast<DWORD>(FOURCC_YUY2);
    h.bmiHeader.biSizeImage = 720 * 480 * 2;
    return h;
}

TEST_F(VideoInfoTest, DefaultDescription) {
    IEditVideoInfoHV* v = Editable();
    EXPECT_EQ(v->GetSubtype(), FOURCC_BGRA);
    EXPECT_EQ(v->GetWidth(), 0);
    EXPECT_EQ(v->GetHeight(), 0);
    EXPECT_EQ(v->GetFrameRate(), 0.0);
    EXPECT_EQ(v->GetPixelAspect(), 1.0);
    EXPECT_EQ(v->GetFieldOrder(), 0);
    EXPECT_EQ(v->GetImageSize(), 0);
    EXPECT_EQ(v->GetFrameDuration(), 0);
    size_t len = 99;
    BYTE buffer[40];
    EXPECT_EQ(v->GetBitmapInfoHeader(buffer, sizeof(buffer), &len), E_UNEXPECTED);
    EXPECT_EQ(len, 0u);
    GUID type{};
    v->GetFormatType(&type);
    EXPECT_EQ(type, FORMATTYPE_RasterVideo);
    v->GetInfoType(&type);
    EXPECT_EQ(type, IID_IVideoInfo);
    v->Release();
}

TEST_F(VideoInfoTest, SetFormatComputesSizeAndStride) {
    IEditVideoInfoHV* v = Editable();
    EXPECT_EQ(v->SetFormat(FOURCC_BGRA, 720, 480, 29.97, 0.9, 0), S_OK);
    EXPECT_EQ(v->GetImageSize(), 1382400);
    EXPECT_EQ(v->GetStride(), -2880);
    EXPECT_EQ(v->GetFrameRate(), 30000.0 / 1001.0);
    EXPECT_EQ(v->GetFrameDuration(), 333666);
    EXPECT_EQ(v->SetHeight(-480), S_OK);
    EXPECT_EQ(v->GetStride(), 2880);
    EXPECT_EQ(v->SetSubtype(FOURCC_YUY2), S_OK);
    EXPECT_EQ(v->SetWidth(721), S_FALSE);
    EXPECT_EQ(v->GetWidth(), 721);
    EXPECT_EQ(v->SetFieldOrder(3), E_INVALIDARG);
    EXPECT_EQ(v->GetFieldOrder(), 0);
    EXPECT_EQ(v->SetFieldOrder(-1), S_OK);
    EXPECT_EQ(v->SetAuxMode(-2), E_INVALIDARG);
    EXPECT_EQ(v->SetFormatAll(FOURCC_BGRA, 4, 4, 25, 1, 0, 64, 0, nullptr), E_POINTER);
    EXPECT_EQ(v->SetFormatAll(FOURCC_YUY2, 3, 4, 25, 1, 0, 64, 1, &PULLDOWN_Mode1), S_FALSE); // stored anyway
    EXPECT_EQ(v->GetWidth(), 3);
    EXPECT_EQ(v->GetAuxMode(), 1);
    EXPECT_EQ(v->SetFrameRateRatio(25, 0), E_INVALIDARG);
    EXPECT_EQ(v->SetFrameRateRatio(24000, 1001), S_OK);
    EXPECT_EQ(v->GetFrameRate(), 24000.0 / 1001.0);
    EXPECT_EQ(v->SetFrameRateAsIs(23.976), S_OK);
    EXPECT_EQ(v->SnapFrameRate(), S_OK);
    EXPECT_EQ(v->SnapFrameRate(), S_FALSE);
    v->Release();
}

TEST_F(VideoInfoTest, BitmapHeaderOfTheDescription) {
    IEditVideoInfoHV* v = Editable();
    ASSERT_EQ(v->SetFormat(FOURCC_BGRF, 16, 8, 25, 1, 0), S_OK);
    BITMAPINFOHEADER h{};
    size_t len = 0;
    ASSERT_EQ(v->GetBitmapInfoHeader(&h, sizeof(h), &len), S_OK);
    EXPECT_EQ(len, 40u);
    EXPECT_EQ(h.biCompression, static_cast<DWORD>(FOURCC_HVDB));
    EXPECT_EQ(h.biBitCount, 128);
    EXPECT_EQ(h.biSizeImage, 16u * 8 * 16);
    ASSERT_EQ(v->SetFormat(FOURCC_YUY2, 16, 8, 25, 1, 0), S_OK);
    BYTE small[12];
    memset(small, 0xCC, sizeof(small));
    ASSERT_EQ(v->GetBitmapInfoHeader(small, sizeof(small), &len), S_OK);
    EXPECT_EQ(len, 12u);
    EXPECT_EQ(*reinterpret_cast<LONG*>(small + 4), 16);
    EXPECT_EQ(v->GetBitmapInfoHeader(nullptr, 0, &len), S_OK);
    EXPECT_EQ(len, 40u);
    EXPECT_EQ(v->GetBitmapInfoHeader(nullptr, 0, nullptr), E_POINTER);
    void* block = nullptr;
    ASSERT_EQ(v->GetBitmapInfoHeaderAlloc(&block, &len), S_OK);
    EXPECT_EQ(static_cast<BITMAPINFOHEADER*>(block)->biCompression, static_cast<DWORD>(FOURCC_YUY2));
    CoTaskMemFree(block);
    EXPECT_EQ(v->GetVideoInfoHeader(nullptr, 0, &len), E_NOTIMPL);
    EXPECT_EQ(v->GetVideoInfoHeader2Alloc(&block, &len), E_NOTIMPL);
    EXPECT_EQ(block, nullptr);
    v->Release();
}

TEST_F(VideoInfoTest, MediaTypeChecks) {
    VIDEOINFOHEADER vih{};
    vih.AvgTimePerFrame = 400000;
    vih.bmiHeader.biWidth = 720;
    vih.bmiHeader.biHeight = 576;
    vih.bmiHeader.biBitCount = 24;
    vih.bmiHeader.biSizeImage = 720 * 576 * 3;
    AM_MEDIA_TYPE t = VideoType(DS::FORMAT_VideoInfo, &vih, 87);
    EXPECT_EQ(factory->CanConvert(&t), S_FALSE); // one byte short
    t.cbFormat = sizeof(vih);
    EXPECT_EQ(factory->CanConvert(&t), S_OK);
    t.majortype = DS::MEDIATYPE_Audio;
    EXPECT_EQ(factory->CanConvert(&t), S_FALSE);
    EXPECT_EQ(factory->CanConvert(nullptr), E_POINTER);
    t.majortype = DS::MEDIATYPE_Video;
    IVideoInfoHV* ro = nullptr;
    ASSERT_EQ(factory->CreateReadOnlyFromMediaType(&t, &ro), S_OK);
    EXPECT_EQ(ro->GetSubtype(), FOURCC_BGR);
    EXPECT_EQ(ro->GetFrameRate(), 25.0);
    EXPECT_EQ(ro->GetImageSize(), 720 * 576 * 3);
    ro->Release();
    vih.bmiHeader.biBitCount = 16; // RGB 16 is not a known format
    EXPECT_EQ(factory->CanConvert(&t), S_FALSE);
    IEditVideoInfoHV* v = Editable();
    EXPECT_EQ(v->SetMediaType(&t), E_INVALIDARG);
    EXPECT_EQ(v->SetFromVideoInfoHeader(&vih), S_FALSE);
    EXPECT_EQ(v->GetWidth(), 0); // nothing stored
    t.pbFormat = nullptr;
    EXPECT_EQ(factory->CanConvert(&t), S_FALSE);
    v->Release();
}

TEST_F(VideoInfoTest, VideoInfoHeader2FieldOrderAndAspect) {
    struct Case {
        DWORD flags;
        int32_t order;
    } cases[] = {{0, 0}, {1, 2}, {5, 1}, {7, 0}, {3, 0}};
    for (const Case& c : cases) {
        VIDEOINFOHEADER2 h = Header2(c.flags);
        IEditVideoInfoHV* v = Editable();
        EXPECT_EQ(v->SetFromVideoInfoHeader2(&h), S_OK);
        EXPECT_EQ(v->GetFieldOrder(), c.order) << c.flags;
        EXPECT_EQ(v->GetPixelAspect(), 10.0 / 11.0);
        EXPECT_EQ(v->GetFrameRate(), 30000.0 / 1001.0);
        v->Release();
    }
    VIDEOINFOHEADER2 h = Header2(0, 0);
    EXPECT_EQ(factory->CheckVideoInfoHeader2(&h), S_FALSE);
    IEditVideoInfoHV* v = nullptr;
    EXPECT_EQ(factory->CreateEditableFromVideoInfoHeader2(&h, &v), E_INVALIDARG);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(factory->EditablePool().FreeCount(), 1); // the failed object went back at once
}

TEST_F(VideoInfoTest, BitmapHeaderConversions) {
    BITMAPINFOHEADER h{};
    h.biWidth = 320;
    h.biHeight = 240;
    h.biBitCount = 24;
    EXPECT_EQ(factory->CheckBitmapInfoHeader(&h), S_OK);
    h.biBitCount = 16;
    EXPECT_EQ(factory->CheckBitmapInfoHeader(&h), S_FALSE);
    EXPECT_EQ(factory->CheckBitmapInfoHeader(nullptr), E_POINTER);
    IEditVideoInfoHV* v = Editable();
    EXPECT_EQ(v->UpdateFromBitmapInfoHeader(&h), E_INVALIDARG);
    h.biBitCount = 32;
    h.biSizeImage = 320 * 240 * 4;
    EXPECT_EQ(v->SetFromBitmapInfoHeader(&h, 50, 1.0, 1), S_OK);
    EXPECT_EQ(v->GetSubtype(), FOURCC_BGRA);
    EXPECT_EQ(v->GetFieldOrder(), 1);
    VideoFrameProps props;
    VideoFrameProps_Init(&props, 24000.0 / 1001.0, 7, 0.9091);
    EXPECT_EQ(v->SetFrameProps(&props), S_OK);
    EXPECT_EQ(v->GetFieldOrder(), 0);
    EXPECT_EQ(v->GetPixelAspect(), 10.0 / 11.0);
    EXPECT_EQ(v->SetFieldOrder(-1), S_OK);
    EXPECT_EQ(v->GetFrameProps(&props), S_OK);
    EXPECT_EQ(props.fieldOrder, -1);
    EXPECT_EQ(props.size, 64);
    EXPECT_EQ(props.index, -1);
    const uint32_t size[2] = {1920, 1080};
    VideoFrameProps_Init(&props, 25.0, 2, 1.0);
    EXPECT_EQ(v->SetFromSizeAndFrameProps(size, &props), S_OK);
    EXPECT_EQ(v->GetImageSize(), 1920 * 1080 * 4);
    EXPECT_EQ(v->GetFieldOrder(), 2);
    v->Release();
}

TEST_F(VideoInfoTest, DisplayAspectAndRatios) {
    IEditVideoInfoHV* v = Editable();
    EXPECT_EQ(v->SetDisplayAspect(0, 3), E_INVALIDARG);
    EXPECT_EQ(v->SetDisplayAspect(4, 3), E_UNEXPECTED);
    v->SetFormat(FOURCC_BGRA, 720, 576, 25, 1, 0);
    EXPECT_EQ(v->SetDisplayAspect(16, 9), S_OK);
    EXPECT_EQ(v->GetPixelAspect(), 118.0 / 81.0);
    int32_t num = 0, den = 0;
    EXPECT_EQ(v->GetPixelAspectRatio(&num, &den), S_OK);
    EXPECT_EQ(num, 118);
    EXPECT_EQ(den, 81);
    EXPECT_EQ(v->GetFrameRateRatio(&num, &den), S_OK);
    EXPECT_EQ(num, 25);
    EXPECT_EQ(den, 1);
    v->Release();
}

TEST_F(VideoInfoTest, ConvertedFormatsKeepTimingOfTheSource) {
    IVideoInfoHV* src = nullptr;
    ASSERT_EQ(factory->CreateReadOnlyWithFormatAll(FOURCC_BGRA, 720, 480, 29.97, 0.9, 2, 0, 1,
                                                   &PULLDOWN_Mode2, &src),
              S_OK);
    IVideoInfoHV* yuv = nullptr;
    ASSERT_EQ(factory->CreateReadOnlyConverted(FOURCC_v210, src, &yuv), S_OK);
    EXPECT_EQ(yuv->GetImageSize(), 1920 * 480); // 720 v210 pixels take 1920 bytes a row
    EXPECT_EQ(yuv->GetFieldOrder(), 2);
    GUID pulldown{};
    yuv->GetPulldown(&pulldown);
    EXPECT_EQ(pulldown, PULLDOWN_Mode2);
    IVideoInfoHV* bad = nullptr;
    EXPECT_EQ(factory->CreateReadOnlyConverted(FOURCC_MJPG, src, &bad), E_INVALIDARG); // no size for MJPG
    EXPECT_EQ(bad, nullptr);
    EXPECT_EQ(factory->CreateReadOnlyConverted(FOURCC_MJPG, nullptr, &bad), E_POINTER);
    yuv->Release();
    src->Release();
}

TEST_F(VideoInfoTest, PoolsRecycleAndShareReadOnlyDescriptions) {
    IVideoInfoHV* a = nullptr;
    ASSERT_EQ(factory->CreateReadOnlyWithFormat(FOURCC_BGRA, 64, 64, 25, 1, 0, &a), S_OK);
    EXPECT_EQ(factory->RefCount(), 2); // each description in use holds the factory
    IVideoInfoHV* shared = nullptr;
    ASSERT_EQ(factory->CreateReadOnlyCopy(a, &shared), S_OK);
    EXPECT_EQ(shared, a);
    shared->Release();
    void* copy = nullptr;
    ASSERT_EQ(a->CopyReadOnly(IID_IVideoInfo, &copy), S_OK);
    EXPECT_EQ(copy, static_cast<IVideoInfo*>(a));
    static_cast<IVideoInfo*>(copy)->Release();
    IVideoInfoHV* raw = a;
    a->Release();
    EXPECT_EQ(factory->ReadOnlyPool().FreeCount(), 1);
    IVideoInfoHV* again = nullptr;
    ASSERT_EQ(factory->CreateReadOnlyWithFormat(FOURCC_BGR, 8, 8, 30, 1, 0, &again), S_OK);
    EXPECT_EQ(again, raw); // the same object, filled anew
    again->Release();
    IEditVideoInfoHV* e = Editable();
    e->SetFormat(FOURCC_UYVY, 32, 32, 50, 1, 1);
    e->SetAuxMode(2);
    IEditVideoInfoHV* raw2 = e;
    e->Release();
    IEditVideoInfoHV* fresh = Editable();
    EXPECT_EQ(fresh, raw2);
    EXPECT_EQ(fresh->GetSubtype(), FOURCC_BGRA); // back at the defaults
    EXPECT_EQ(fresh->GetAuxMode(), 0);
    EXPECT_EQ(fresh->GetWidth(), 0);
    fresh->Release();
}

TEST_F(VideoInfoTest, CopiesCompareAndAssign) {
    IEditVideoInfoHV* e = Editable();
    e->SetFormat(FOURCC_BGRA, 720, 480, 29.97, 10.0 / 11.0, 2);
    void* roCopy = nullptr;
    ASSERT_EQ(e->CopyReadOnly(IID_IVideoInfoHV, &roCopy), S_OK);
    IVideoInfoHV* ro = static_cast<IVideoInfoHV*>(roCopy);
    EXPECT_NE(static_cast<void*>(ro), static_cast<void*>(static_cast<IVideoInfoHV*>(nullptr)));
    EXPECT_EQ(ro->IsEqual(e), S_OK);
    EXPECT_EQ(e->IsEqualFormat(ro), S_OK);
    void* edit = nullptr;
    EXPECT_EQ(ro->QueryInterface(IID_IEditVideoInfo, &edit), E_NOINTERFACE); // read-only stays read-only
    EXPECT_EQ(edit, nullptr);
    e->SetSubtype(FOURCC_BGR);
    EXPECT_EQ(ro->IsEqual(e), S_FALSE); // only the subtype differs
    EXPECT_EQ(e->Assign(ro), S_OK);
    EXPECT_EQ(e->GetSubtype(), FOURCC_BGRA);
    EXPECT_EQ(e->IsEqual(nullptr), E_POINTER);
    EXPECT_EQ(e->SetFormatType(&FORMATTYPE_RasterVideo), S_OK);
    EXPECT_EQ(e->SetFormatType(&GUID_NULL), E_NOTIMPL);
    IUnknown* notAFormat = nullptr;
    ASSERT_EQ(factory->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&notAFormat)), S_OK);
    EXPECT_EQ(e->AssignFrom(notAFormat), E_NOINTERFACE);
    notAFormat->Release();
    IFormatInfo* converted = nullptr;
    VIDEOINFOHEADER2 h = Header2(5);
    AM_MEDIA_TYPE t = VideoType(DS::FORMAT_VideoInfo2, &h, sizeof(h));
    ASSERT_EQ(ro->QueryInterface(IID_IMediaTypeToFormatInfo, &edit), S_OK);
    EXPECT_EQ(static_cast<IMediaTypeToFormatInfo*>(edit)->Convert(&t, &converted), S_OK);
    static_cast<IMediaTypeToFormatInfo*>(edit)->Release();
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->GetSubtype(), FOURCC_YUY2);
    converted->Release();
    ro->Release();
    e->Release();
}

TEST_F(VideoInfoTest, FreeListKeepsAtMost128ReadOnlyDescriptions) {
    std::vector<IVideoInfoHV*> many;
    for (int i = 0; i < 130; ++i) {
        IVideoInfoHV* v = nullptr;
        ASSERT_EQ(factory->CreateReadOnlyWithFormat(FOURCC_BGRA, i + 1, 1, 25, 1, 0, &v), S_OK);
        many.push_back(v);
    }
    for (IVideoInfoHV* v : many) v->Release();
    EXPECT_EQ(factory->ReadOnlyPool().FreeCount(), 128);
    EXPECT_EQ(factory->ReadOnlyPool().InUseCount(), 0);
    EXPECT_EQ(factory->ReadOnlyPool().Purge(), S_OK);
    EXPECT_EQ(factory->ReadOnlyPool().FreeCount(), 0);
}

TEST_F(VideoInfoTest, FactoryAnswersItsFaces) {
    void* face = nullptr;
    EXPECT_EQ(factory->QueryInterface(IID_ICreateVideoInfoDS, &face), S_OK);
    static_cast<IUnknown*>(face)->Release();
    EXPECT_EQ(factory->QueryInterface(IID_IMediaTypeToFormatInfo, &face), S_OK);
    static_cast<IUnknown*>(face)->Release();
    EXPECT_EQ(factory->QueryInterface(IID_IVideoInfo, &face), E_NOINTERFACE);
    IVideoInfoHV* out = nullptr;
    EXPECT_EQ(factory->CreateReadOnlyCopy(nullptr, &out), E_POINTER);
    EXPECT_EQ(factory->CreateReadOnlyWithFormat(FOURCC_BGRA, 1, 1, 1, 1, 0, nullptr), E_POINTER);
    EXPECT_EQ(factory->GetLayoutOfType(&GUID_NULL, FOURCC_BGRA, 1, 1, nullptr, nullptr, nullptr, nullptr),
              E_UNEXPECTED);
}

} // namespace

#include "dialogs/prefs/prefs.h"
#include "media/cralevideoinfo.h"

namespace {

// The application's factory makes the application's descriptions.
class CraleFactory : public Quenmark::CreateVideoInfo {
public:
    HRESULT AllocReadOnly(Quenmark::VideoInfoBase** out) override {
        *out = Quenmark::NewObject<Quenmark::CraleVideoInfoRO>(this, &readOnly_);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT AllocEditable(Quenmark::VideoInfoBase** out) override {
        *out = Quenmark::NewObject<Quenmark::CraleVideoInfo>(this, &editable_);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
};

TEST(CraleVideoInfo, PulldownFromThePreferenceAt23976Progressive) {
    using namespace Quenmark;
    auto* factory = OwnedFactory<CraleFactory>::New();
    int32_t saved = g_AppPrefs.pulldownModeForExternalMonitor;
    struct Case {
        int32_t mode, fieldOrder;
        double rate;
        GUID expected;
    } cases[] = {{2, 0, 24000.0 / 1001.0, PULLDOWN_Mode2},
                 {1, 0, 23.976, PULLDOWN_Mode1},
                 {0, 0, 24000.0 / 1001.0, GUID_NULL},
                 {2, 1, 24000.0 / 1001.0, GUID_NULL},
                 {2, 0, 25.0, GUID_NULL},
                 {7, 0, 24000.0 / 1001.0, GUID_NULL}};
    const uint32_t size[2] = {1920, 1080};
    for (const Case& c : cases) {
        g_AppPrefs.pulldownModeForExternalMonitor = c.mode;
        VideoFrameProps props;
        VideoFrameProps_Init(&props, c.rate, c.fieldOrder, 1.0);
        IVideoInfoHV* v = nullptr;
        ASSERT_EQ(factory->CreateReadOnlyFromSizeAndFrameProps(size, &props, &v), S_OK);
        GUID pulldown{};
        v->GetPulldown(&pulldown);
        EXPECT_EQ(pulldown, c.expected) << c.mode << " " << c.fieldOrder;
        // Copies are the library's classes and keep the value.
        void* copy = nullptr;
        ASSERT_EQ(v->CopyEditable(IID_IEditVideoInfoHV, &copy), S_OK);
        static_cast<IEditVideoInfoHV*>(copy)->GetPulldown(&pulldown);
        EXPECT_EQ(pulldown, c.expected);
        static_cast<IEditVideoInfoHV*>(copy)->Release();
        v->Release();
    }
    g_AppPrefs.pulldownModeForExternalMonitor = saved;
    EXPECT_EQ(factory->RefCount(), 1);
    factory->Release();
}

} // namespace
