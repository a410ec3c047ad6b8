#include "rizu/cgraphics/tests/dib_pixels.h"
#include "rizu/cgraphics/hvdibload.h"
#include "rizu/cgraphics/hvwic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// The test picture: blocks of flat colours as large as a JPEG's colour blocks (so JPEG keeps their insides
// nearly exact), with alpha varying by column for the formats that carry it.
constexpr int kW = 48, kH = 32, kBlock = 16;
tHVRGBA Picture(int x, int y, bool alpha) {
    static const tHVRGBA blocks[6] = {dibtest::Bgra(200, 60, 60, 0), dibtest::Bgra(60, 200, 60, 0),   dibtest::Bgra(60, 60, 200, 0),
                                      dibtest::Bgra(40, 80, 160, 0), dibtest::Bgra(240, 240, 240, 0), dibtest::Bgra(10, 10, 10, 0)};
    tHVRGBA p = blocks[(x / kBlock + 3 * (y / kBlock)) % 6];
    p.a = alpha ? BYTE(255 - x * 5) : 255;
    return p;
}

// Encodes the test picture with a WIC encoder; JPEG and BMP encoders take 24-bit pixels.
Bytes Encode(const GUID& container, bool alpha) {
    Bytes out;
    IWICImagingFactory* factory = HvWIC_GetFactory();
    if (!factory) return out;
    IStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    IPropertyBag2* bag = nullptr;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (SUCCEEDED(hr)) hr = factory->CreateEncoder(container, nullptr, &encoder);
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream, WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(&frame, &bag);
    if (SUCCEEDED(hr)) hr = frame->Initialize(bag);
    if (SUCCEEDED(hr)) hr = frame->SetSize(kW, kH);
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
    const bool four = IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA);
    const UINT stride = four ? kW * 4 : (kW * 3 + 3) & ~3u;
    Bytes pixels(size_t(stride) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const tHVRGBA p = Picture(x, y, alpha);
            std::memcpy(&pixels[size_t(y) * stride + x * (four ? 4 : 3)], &p, four ? 4 : 3);
        }
    if (SUCCEEDED(hr)) hr = frame->WritePixels(kH, stride, UINT(pixels.size()), pixels.data());
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    if (SUCCEEDED(hr)) {
        HGLOBAL global = nullptr;
        STATSTG stat{};
        GetHGlobalFromStream(stream, &global);
        stream->Stat(&stat, STATFLAG_NONAME);
        const BYTE* p = static_cast<const BYTE*>(GlobalLock(global));
        out.assign(p, p + stat.cbSize.QuadPart);
        GlobalUnlock(global);
    }
    for (IUnknown* u :
         {static_cast<IUnknown*>(bag), static_cast<IUnknown*>(frame), static_cast<IUnknown*>(encoder),
          static_cast<IUnknown*>(stream), static_cast<IUnknown*>(factory)})
        if (u) u->Release();
    EXPECT_EQ(hr, S_OK);
    return out;
}

// A 24-bit BMP file made by hand: bottom-up rows, or top-down with a negative height.
Bytes HandBmp(bool topDown, LONG width = kW, LONG height = kH) {
    const DWORD stride = (width * 3 + 3) & ~3u;
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    ih.biSize = sizeof ih;
    ih.biWidth = width;
    ih.biHeight = topDown ? -height : height;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    const bool real = width == kW && height == kH;
    ih.biSizeImage = real ? stride * height : 0;
    fh.bfSize = fh.bfOffBits + ih.biSizeImage;
    Bytes out(fh.bfSize);
    std::memcpy(out.data(), &fh, sizeof fh);
    std::memcpy(out.data() + sizeof fh, &ih, sizeof ih);
    if (real)
        for (int y = 0; y < kH; ++y) {
            const int row = topDown ? y : kH - 1 - y;
            for (int x = 0; x < kW; ++x) {
                const tHVRGBA p = Picture(x, y, false);
                std::memcpy(&out[fh.bfOffBits + size_t(row) * stride + x * 3], &p, 3);
            }
        }
    return out;
}

std::wstring TempPath(const wchar_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + name;
}

bool WriteAll(const std::wstring& path, const Bytes& data) {
    HANDLE f =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(f, data.data(), DWORD(data.size()), &written, nullptr);
    CloseHandle(f);
    return ok && written == data.size();
}

// margin: pixels that close to a block edge are not compared (JPEG blurs colour across them).
void ExpectPicture(const CHvDib& d, bool alpha, int tolerance, int margin = 0) {
    ASSERT_FALSE(d.IsEmpty());
    EXPECT_EQ(d.GetPixelType(), DWORD(HVPIXELTYPE_BGRA32));
    EXPECT_EQ(d.GetWidth(), kW);
    EXPECT_EQ(d.GetHeader()->biHeight, kH); // bottom-up
    EXPECT_EQ(d.GetBitmap(), nullptr);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int ex = std::min(x % kBlock, kBlock - 1 - x % kBlock);
            const int ey = std::min(y % kBlock, kBlock - 1 - y % kBlock);
            if (ex < margin || ey < margin) continue;
            const tHVRGBA got = d.GetPixel(x, y), want = Picture(x, y, alpha);
            ASSERT_NEAR(got.b, want.b, tolerance) << x << "," << y;
            ASSERT_NEAR(got.g, want.g, tolerance) << x << "," << y;
            ASSERT_NEAR(got.r, want.r, tolerance) << x << "," << y;
            ASSERT_EQ(got.a, want.a) << x << "," << y;
        }
}

class WicTest : public testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_EQ(HvInitWIC(), S_OK);
    }
    void TearDown() override {
        HvDeInitWIC();
        CoUninitialize();
    }
};

TEST_F(WicTest, PngDecodesExactlyWithAlpha) {
    const Bytes png = Encode(GUID_ContainerFormatPng, true);
    ASSERT_FALSE(png.empty());
    CHvPtr<CHvDib> dib;
    ASSERT_EQ(HvLoadDibFromMemory(png.data(), DWORD(png.size()), &dib), S_OK);
    ExpectPicture(*dib.Get(), true, 0);
    EXPECT_EQ(dib->GetRefCount(), 1);
}

TEST_F(WicTest, BmpBothOrientationsDecodeExactly) {
    for (bool topDown : {false, true}) {
        const Bytes bmp = HandBmp(topDown);
        CHvPtr<CHvDib> dib;
        ASSERT_EQ(HvLoadDibFromMemory(bmp.data(), DWORD(bmp.size()), &dib), S_OK) << topDown;
        ExpectPicture(*dib.Get(), false, 0);
    }
}

TEST_F(WicTest, JpegDecodesWithinRounding) {
    const Bytes jpeg = Encode(GUID_ContainerFormatJpeg, false);
    ASSERT_FALSE(jpeg.empty());
    CHvPtr<CHvDib> dib;
    ASSERT_EQ(HvLoadDibFromMemory(jpeg.data(), DWORD(jpeg.size()), &dib), S_OK);
    ExpectPicture(*dib.Get(), false, 8, 4);
}

TEST_F(WicTest, FromDiskWithAUnicodePath) {
    const std::wstring path = TempPath(L"crale-dib-\u00e9\u4e2d.png");
    ASSERT_TRUE(WriteAll(path, Encode(GUID_ContainerFormatPng, true)));
    CHvPtr<CHvDib> dib;
    ASSERT_EQ(HvLoadDibFromDisk(path.c_str(), &dib), S_OK);
    ExpectPicture(*dib.Get(), true, 0);
    // The decoded DIB's header block can be taken out and owned by the caller.
    BITMAPINFOHEADER* block = dib->DetachHeader();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->biWidth, kW);
    HvDibFree(block);
    DeleteFileW(path.c_str());

    EXPECT_TRUE(FAILED(HvLoadDibFromDisk(TempPath(L"crale-no-such-picture.png").c_str(), &dib)));
    EXPECT_EQ(dib.Get(), nullptr);
}

TEST_F(WicTest, ArgumentsAreChecked) {
    const Bytes bmp = HandBmp(false);
    CHvPtr<CHvDib> dib;
    EXPECT_EQ(HvLoadDibFromMemory(bmp.data(), DWORD(bmp.size()), nullptr), E_POINTER);
    EXPECT_EQ(HvLoadDibFromDisk(L"x.png", nullptr), E_POINTER);
    EXPECT_EQ(HvLoadDibFromDisk(L"", &dib), E_INVALIDARG);
    EXPECT_EQ(HvLoadDibFromDisk(nullptr, &dib), E_INVALIDARG);
    EXPECT_EQ(HvLoadDibFromMemory(nullptr, 10, &dib), E_INVALIDARG);
    EXPECT_EQ(HvLoadDibFromMemory(bmp.data(), 0, &dib), E_INVALIDARG);
    // A failure empties a holder that held something.
    ASSERT_EQ(HvLoadDibFromMemory(bmp.data(), DWORD(bmp.size()), &dib), S_OK);
    EXPECT_TRUE(FAILED(HvLoadDibFromMemory(bmp.data(), 20, &dib)));
    EXPECT_EQ(dib.Get(), nullptr);
}

struct Damage {
    const char* name;
    Bytes data;
};

std::vector<Damage> DamagedFiles() {
    std::vector<Damage> cases;
    const Bytes png = Encode(GUID_ContainerFormatPng, true);
    const Bytes jpeg = Encode(GUID_ContainerFormatJpeg, false);
    const Bytes bmp = HandBmp(false);
    auto cut = [&](const char* name, const Bytes& b, size_t n) {
        cases.push_back({name, Bytes(b.begin(), b.begin() + n)});
    };
    // Cut inside the signature, the header, the chunk or marker tables and the pixel data.
    for (size_t n : {1, 4, 8, 12, 16, 24, 33, 40, 50, 60}) cut("png cut", png, n);
    // The PNG ends with its image data chunk and then a 12-byte end chunk: cut inside the image data.
    cut("png cut in the image data", png, png.size() - 20);
    for (size_t n : {1, 2, 3, 4, 20, 100, 200, 400}) cut("jpeg cut", jpeg, n);
    cut("jpeg cut at half", jpeg, jpeg.size() / 2);
    cut("jpeg cut before its end marker", jpeg, jpeg.size() - 2);
    for (size_t n : {1, 2, 10, 14, 20, 30, 53, 54, 100}) cut("bmp cut", bmp, n);
    cut("bmp cut at half", bmp, bmp.size() / 2);
    cut("bmp without its last row", bmp, bmp.size() - (kW * 3 + 3) / 4 * 4);

    std::mt19937 random(11);
    Bytes noise(3000);
    for (auto& b : noise) b = BYTE(random());
    cases.push_back({"noise", noise});
    Bytes fakePng = noise;
    std::memcpy(fakePng.data(), png.data(), 8); // the signature, then noise
    cases.push_back({"png signature then noise", fakePng});
    Bytes fakeJpeg = noise;
    fakeJpeg[0] = 0xFF, fakeJpeg[1] = 0xD8, fakeJpeg[2] = 0xFF;
    cases.push_back({"jpeg start marker then noise", fakeJpeg});
    Bytes fakeBmp = noise;
    fakeBmp[0] = 'B', fakeBmp[1] = 'M';
    cases.push_back({"bmp magic then noise", fakeBmp});
    cases.push_back({"zeros", Bytes(1000, 0)});
    cases.push_back({"text", Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}});

    // Headers that lie: sizes far beyond the data, pixels past the end of the file.
    cases.push_back({"bmp of 20000 x 20000 pixels without data", HandBmp(false, 20000, 20000)});
    cases.push_back({"bmp of 1 x 2000000000 pixels", HandBmp(false, 1, 2000000000)});
    Bytes badOffset = bmp;
    const DWORD offset = 0x7FFFFFF0;
    std::memcpy(&badOffset[10], &offset, 4);
    cases.push_back({"bmp pixel offset past the end", badOffset});
    Bytes badIhdr = png;
    badIhdr[16] = 0x7F; // width's top byte: about two billion pixels wide
    cases.push_back({"png with a huge width", badIhdr});
    return cases;
}

TEST_F(WicTest, DamagedAndTruncatedFilesFailCleanly) {
    for (const Damage& d : DamagedFiles()) {
        SCOPED_TRACE(testing::Message() << d.name << ", " << d.data.size() << " bytes");
        CHvPtr<CHvDib> dib;
        const HRESULT hr = HvLoadDibFromMemory(d.data.data(), DWORD(d.data.size()), &dib);
        EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
        EXPECT_EQ(dib.Get(), nullptr);
        // The same from a file.
        const std::wstring path = TempPath(L"crale-damaged.img");
        ASSERT_TRUE(WriteAll(path, d.data));
        EXPECT_TRUE(FAILED(HvLoadDibFromDisk(path.c_str(), &dib)));
        EXPECT_EQ(dib.Get(), nullptr);
        DeleteFileW(path.c_str());
    }
}

TEST_F(WicTest, PngWithoutItsEndChunkStillLoads) {
    // Every pixel is there; only the 12-byte end marker chunk is missing, as viewers accept it.
    const Bytes png = Encode(GUID_ContainerFormatPng, true);
    CHvPtr<CHvDib> dib;
    ASSERT_EQ(HvLoadDibFromMemory(png.data(), DWORD(png.size() - 12), &dib), S_OK);
    ExpectPicture(*dib.Get(), true, 0);
}

TEST_F(WicTest, CorruptedBytesNeverCrash) {
    // Flipped bytes anywhere in valid files: the decoders may still find a picture, or fail; either way the
    // call returns, and a picture it returns has the declared size.
    std::mt19937 random(5);
    const Bytes files[] = {Encode(GUID_ContainerFormatPng, true), Encode(GUID_ContainerFormatJpeg, false),
                           HandBmp(false)};
    for (const Bytes& original : files) {
        for (int round = 0; round < 150; ++round) {
            Bytes b = original;
            const int flips = 1 + int(random() % 8);
            for (int i = 0; i < flips; ++i) b[random() % b.size()] ^= BYTE(1u << (random() % 8));
            CHvPtr<CHvDib> dib;
            const HRESULT hr = HvLoadDibFromMemory(b.data(), DWORD(b.size()), &dib);
            if (SUCCEEDED(hr)) {
                ASSERT_NE(dib.Get(), nullptr);
                EXPECT_GT(dib->GetWidth(), 0);
                EXPECT_LE(static_cast<unsigned long long>(dib->GetWidth()) * dib->GetHeight(),
                          kHvMaxDecodedPixels);
            } else {
                EXPECT_EQ(dib.Get(), nullptr);
            }
        }
    }
}

TEST_F(WicTest, LoadsOnSeveralThreadsAtOnce) {
    const Bytes png = Encode(GUID_ContainerFormatPng, true);
    std::vector<std::thread> threads;
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            for (int i = 0; i < 25; ++i) {
                CHvPtr<CHvDib> dib;
                if (HvLoadDibFromMemory(png.data(), DWORD(png.size()), &dib) == S_OK &&
                    dib->GetPixel(3, 3).dw == Picture(3, 3, true).dw)
                    ++good[size_t(t)];
            }
            CoUninitialize();
        });
    for (auto& t : threads) t.join();
    for (int g : good) EXPECT_EQ(g, 25);
}

TEST(HvWIC, WithoutTheFactoryLoadsFailWith0x8004E01B) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_EQ(HvWIC_GetFactory(), nullptr);
    const Bytes bmp = HandBmp(false);
    CHvPtr<CHvDib> dib;
    EXPECT_EQ(HvLoadDibFromMemory(bmp.data(), DWORD(bmp.size()), &dib), HRESULT(0x8004E01B));
    EXPECT_EQ(HvLoadDibFromDisk(L"C:\\any.png", &dib), HRESULT(0x8004E01B));

    // Initialisations nest: the factory goes with the last release.
    ASSERT_EQ(HvInitWIC(), S_OK);
    ASSERT_EQ(HvInitWIC(), S_OK);
    HvDeInitWIC();
    IWICImagingFactory* f = HvWIC_GetFactory();
    ASSERT_NE(f, nullptr);
    f->Release();
    EXPECT_EQ(HvLoadDibFromMemory(bmp.data(), DWORD(bmp.size()), &dib), S_OK);
    HvDeInitWIC();
    EXPECT_EQ(HvWIC_GetFactory(), nullptr);
    HvDeInitWIC(); // one too many does nothing
    EXPECT_EQ(HvLoadDibFromMemory(bmp.data(), DWORD(bmp.size()), &dib), HRESULT(0x8004E01B));
    CoUninitialize();
}

} // namespace
