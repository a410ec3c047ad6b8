#include "fio_fixtures.h"

#include <wincodec.h>

#include <cstdlib>

using namespace fiotest;

namespace {

constexpr UINT kW = 24, kH = 10;

// Top-down BGRA pixels: smooth enough for JPEG, distinct enough to catch row order and channel swaps.
std::vector<uint8_t> Picture(bool alpha) {
    std::vector<uint8_t> p(size_t(kW) * kH * 4);
    for (UINT y = 0; y < kH; ++y)
        for (UINT x = 0; x < kW; ++x) {
            uint8_t* q = &p[(size_t(y) * kW + x) * 4];
            q[0] = uint8_t(x * 10);
            q[1] = uint8_t(y * 25);
            q[2] = uint8_t(200 - x * 5);
            q[3] = alpha ? uint8_t(255 - y * 20) : 255;
        }
    return p;
}

HRESULT Encode(const std::wstring& path, REFGUID container, WICPixelFormatGUID format,
               const std::vector<uint8_t>& bgra) {
    Com<IWICImagingFactory> factory;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out()));
    if (FAILED(hr)) return hr;
    Com<IWICStream> stream;
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
    Com<IPropertyBag2> props;
    if (FAILED(hr = factory->CreateStream(stream.out()))) return hr;
    if (FAILED(hr = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE))) return hr;
    if (FAILED(hr = factory->CreateEncoder(container, nullptr, encoder.out()))) return hr;
    if (FAILED(hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache))) return hr;
    if (FAILED(hr = encoder->CreateNewFrame(frame.out(), props.out()))) return hr;
    if (FAILED(hr = frame->Initialize(props.get()))) return hr;
    if (FAILED(hr = frame->SetSize(kW, kH))) return hr;
    // Hand the encoder a bitmap and let it convert to what it writes.
    Com<IWICBitmap> bitmap;
    if (FAILED(hr = factory->CreateBitmapFromMemory(kW, kH, GUID_WICPixelFormat32bppBGRA, kW * 4,
                                                    UINT(bgra.size()), const_cast<BYTE*>(bgra.data()),
                                                    bitmap.out())))
        return hr;
    WICPixelFormatGUID want = format;
    if (FAILED(hr = frame->SetPixelFormat(&want))) return hr;
    Com<IWICFormatConverter> conv;
    if (FAILED(hr = factory->CreateFormatConverter(conv.out()))) return hr;
    Com<IWICPalette> palette;
    if (IsEqualGUID(want, GUID_WICPixelFormat8bppIndexed)) {
        if (FAILED(hr = factory->CreatePalette(palette.out()))) return hr;
        if (FAILED(hr = palette->InitializeFromBitmap(bitmap.get(), 256, FALSE))) return hr;
        if (FAILED(hr = frame->SetPalette(palette.get()))) return hr;
    }
    if (FAILED(hr =
                   conv->Initialize(bitmap.get(), want, WICBitmapDitherTypeNone, palette.get(), 0,
                                    palette.get() ? WICBitmapPaletteTypeCustom : WICBitmapPaletteTypeCustom)))
        return hr;
    if (FAILED(hr = frame->WriteSource(conv.get(), nullptr))) return hr;
    if (FAILED(hr = frame->Commit())) return hr;
    return encoder->Commit();
}

struct ImageCase {
    const char* name;
    const wchar_t* file;
    GUID container;
    WICPixelFormatGUID format;
    bool alpha;
    int tolerance;
    const wchar_t* formatName;
};

class ImageFormats : public testing::TestWithParam<ImageCase> {
protected:
    void SetUp() override { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
    void TearDown() override { CoUninitialize(); }
};

TEST_P(ImageFormats, OneFrameOfBottomUpBgra) {
    const ImageCase& c = GetParam();
    TempDir dir;
    const std::wstring path = dir.Path(c.file);
    const auto pic = Picture(c.alpha);
    ASSERT_EQ(Encode(path, c.container, c.format, pic), S_OK) << c.name;

    Com<IHvReadFile> file;
    ASSERT_EQ(OpenWith(path, file.out()), S_OK);
    wchar_t name[64];
    EXPECT_EQ(file->GetFormatName(name, 64), S_OK);
    EXPECT_STREQ(name, c.formatName);
    _HVFILESTREAMFORMATINFOv2 rec{};
    rec.cbSize = sizeof(rec);
    ASSERT_EQ(file->GetStreamFormatInfo(&rec, 0, 1), S_OK);
    EXPECT_EQ(rec.eStreamType, HVSTREAM_VIDEO);
    EXPECT_EQ(rec.llLength, 1);
    EXPECT_EQ(rec.vex.dFPS, 0.0);
    EXPECT_EQ(rec.vex.Alpha.eType, 2);
    EXPECT_EQ(rec.bih.biWidth, LONG(kW));
    EXPECT_EQ(rec.bih.biHeight, LONG(kH));
    EXPECT_EQ(rec.bih.biBitCount, 32);
    int64_t duration = -1;
    EXPECT_EQ(file->GetDuration(&duration), S_OK);
    EXPECT_EQ(duration, 0);

    Com<IHvReadVideoStream> video;
    ASSERT_EQ(OpenStreamAs(file.get(), HVSTREAM_VIDEO, 0, video.out(), IID_IHvReadVideoStream), S_OK);
    int64_t t = 0;
    EXPECT_EQ(video->GetDuration(&t), E_FAIL); // a still has no frame rate
    int bytes = 0;
    ASSERT_EQ(video->GetFrameBufferSize(0, nullptr, &bytes), S_OK);
    ASSERT_EQ(bytes, int(kW * kH * 4));
    std::vector<uint8_t> buf((size_t)bytes);
    _hvmemorytoken tok;
    HvMemoryToken_InitPlain(&tok, buf.data(), bytes);
    HVGETFRAMEINFO info{};
    ASSERT_EQ(video->ReadFrame(0, nullptr, &tok, &info, nullptr), S_OK);
    EXPECT_EQ(info.pitch.lPitch, int(kW * 4));
    int worst = 0;
    for (UINT y = 0; y < kH; ++y)
        for (UINT x = 0; x < kW * 4; ++x) {
            const int got = buf[size_t(kH - 1 - y) * kW * 4 + x]; // bottom-up
            worst = std::max(worst, std::abs(got - int(pic[size_t(y) * kW * 4 + x])));
        }
    EXPECT_LE(worst, c.tolerance);
    EXPECT_EQ(video->ReadFrame(1, nullptr, &tok, &info, nullptr), S_FALSE);
}

INSTANTIATE_TEST_SUITE_P(Wic, ImageFormats,
                         testing::Values(ImageCase{"png", L"a.png", GUID_ContainerFormatPng,
                                                   GUID_WICPixelFormat32bppBGRA, true, 0, L"PNG Image"},
                                         ImageCase{"bmp", L"a.bmp", GUID_ContainerFormatBmp,
                                                   GUID_WICPixelFormat24bppBGR, false, 0, L"Bitmap Image"},
                                         ImageCase{"tiff", L"a.tif", GUID_ContainerFormatTiff,
                                                   GUID_WICPixelFormat32bppBGRA, true, 0, L"TIFF Image"},
                                         ImageCase{"jpeg", L"a.jpg", GUID_ContainerFormatJpeg,
                                                   GUID_WICPixelFormat24bppBGR, false, 40, L"JPEG Image"},
                                         ImageCase{"gif", L"a.gif", GUID_ContainerFormatGif,
                                                   GUID_WICPixelFormat8bppIndexed, false, 8, L"GIF Image"}),
                         [](const testing::TestParamInfo<ImageCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(ImageReader, DamagedImagesFailCleanly) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    TempDir dir;
    const std::wstring good = dir.Path(L"good.png");
    ASSERT_EQ(Encode(good, GUID_ContainerFormatPng, GUID_WICPixelFormat32bppBGRA, Picture(true)), S_OK);
    std::vector<uint8_t> png;
    {
        HANDLE h =
            CreateFileW(good.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        png.resize(GetFileSize(h, nullptr));
        DWORD got = 0;
        ReadFile(h, png.data(), DWORD(png.size()), &got, nullptr);
        CloseHandle(h);
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool mustFailToOpen = false;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, true});
    cases.push_back({"signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8), true});
    cases.push_back(
        {"cut in the pixels", std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() * 2 / 3))});
    {
        auto b = png;
        b[16] = 0x7F; // width 0x7F000018 (the header checksum no longer matches either)
        cases.push_back({"absurd width", b});
    }
    {
        std::vector<uint8_t> b(300, 0xAB);
        b[0] = 0xFF, b[1] = 0xD8, b[2] = 0xFF;
        cases.push_back({"jpeg marker then noise", b});
    }
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Com<IHvReadFile> file;
        HRESULT hr = OpenWith(dir.Write(L"d" + std::to_wstring(n++) + L".png", c.bytes), file.out());
        if (c.mustFailToOpen) {
            EXPECT_EQ(hr, HV_E_MALFORMED);
        }
        if (FAILED(hr)) continue;
        // Opening reads only the header; then reading the pixels must fail without harm.
        Com<IHvReadVideoStream> video;
        ASSERT_EQ(OpenStreamAs(file.get(), HVSTREAM_VIDEO, 0, video.out(), IID_IHvReadVideoStream), S_OK);
        int bytes = 0;
        ASSERT_EQ(video->GetFrameBufferSize(0, nullptr, &bytes), S_OK);
        std::vector<uint8_t> buf((size_t)bytes);
        _hvmemorytoken tok;
        HvMemoryToken_InitPlain(&tok, buf.data(), bytes);
        hr = video->ReadFrame(0, nullptr, &tok, nullptr, nullptr);
        EXPECT_TRUE(hr == S_OK || FAILED(hr)) << std::hex << hr;
    }
    CoUninitialize();
}

} // namespace
