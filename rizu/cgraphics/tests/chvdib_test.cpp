#include "rizu/cgraphics/tests/dib_pixels.h"
#include "rizu/cgraphics/chvdib.h"
#include "rizu/cgraphics/hvdibdrawmode.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A distinct opaque colour for each pixel.
tHVRGBA Pattern(int x, int y) {
    return dibtest::Bgra(40 * x + 5, 40 * y + 5, 100 + x + 10 * y, 255);
}

#define EXPECT_RGBA_NEAR(actual, expected, tol)                                                              \
    do {                                                                                                     \
        const tHVRGBA a_ = (actual), e_ = (expected);                                                        \
        EXPECT_NEAR(a_.b, e_.b, tol);                                                                        \
        EXPECT_NEAR(a_.g, e_.g, tol);                                                                        \
        EXPECT_NEAR(a_.r, e_.r, tol);                                                                        \
        EXPECT_NEAR(a_.a, e_.a, tol);                                                                        \
    } while (0)

// A screen-compatible memory DC with a 32-bit top-down section to draw on; pixels read back after GdiFlush.
class Canvas {
public:
    Canvas(int w, int h) {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        EXPECT_EQ(dib_.Create(HVPIXELTYPE_BGRA32, w, -h, screen), S_OK);
        ReleaseDC(nullptr, screen);
        old_ = SelectObject(dc_, dib_.GetBitmap());
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    void Fill(tHVRGBA p) {
        GdiFlush();
        for (int y = 0; y < dib_.GetHeight(); ++y)
            for (int x = 0; x < dib_.GetWidth(); ++x) dibtest::Put(dib_, x, y, p);
    }
    tHVRGBA At(int x, int y) {
        GdiFlush();
        return dib_.GetPixel(x, y);
    }

private:
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
    CHvDib dib_;
};

TEST(CHvDib, EmptyUntilCreated) {
    CHvDib d;
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(d.GetRefCount(), 0);
    EXPECT_EQ(d.GetBits(), nullptr);
    EXPECT_EQ(d.GetWidth(), 0);
    EXPECT_EQ(d.DetachHeader(), nullptr);
    EXPECT_EQ(d.Premultiply(), E_INVALIDARG);
    const tHVRGBA p = d.GetPixel(0, 0);
    EXPECT_EQ(p.dw, 0u);
}

TEST(CHvDib, CreatePackedKeepsTheHeightSign) {
    CHvDib d;
    ASSERT_EQ(d.Create(HVPIXELTYPE_BGRA32, 5, -3), S_OK);
    EXPECT_TRUE(d.OwnsHeader());
    EXPECT_EQ(d.GetBitmap(), nullptr);
    EXPECT_EQ(d.GetHeader()->biHeight, -3);
    EXPECT_TRUE(d.IsTopDown());
    EXPECT_EQ(d.GetStride(), 20);
    EXPECT_EQ(d.GetStride(true), -20);
    EXPECT_EQ(d.GetSignedStride(), 20);
    EXPECT_EQ(d.GetBits(), reinterpret_cast<BYTE*>(d.GetHeader()) + 40);
    EXPECT_EQ(d.GetTopRow(), d.GetBits());
    EXPECT_EQ(d.GetAllocSize(), 40u + 60u);

    ASSERT_EQ(d.Create(HVPIXELTYPE_BGR24, 5, 3), S_OK);
    EXPECT_FALSE(d.IsTopDown());
    EXPECT_EQ(d.GetStride(), 16);
    EXPECT_EQ(d.GetSignedStride(), -16);
    EXPECT_EQ(d.GetTopRow(), static_cast<BYTE*>(d.GetBits()) + 32);
    EXPECT_EQ(d.GetPixelType(), HVPIXELTYPE_BGR24);

    EXPECT_EQ(d.Create(HVPIXELTYPE_BGRA32, 0, 3), E_INVALIDARG);
    EXPECT_TRUE(d.IsEmpty());
}

TEST(CHvDib, GetPixelCountsRowsFromTheTop) {
    for (LONG height : {3, -3}) {
        CHvDib d;
        ASSERT_EQ(d.Create(HVPIXELTYPE_BGRA32, 4, height), S_OK);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) dibtest::Put(d, x, y, Pattern(x, y));
        EXPECT_EQ(d.GetPixel(2, 1).dw, Pattern(2, 1).dw);
        // The displayed top row of a bottom-up DIB is the last row in memory.
        const BYTE* last = static_cast<BYTE*>(d.GetBits()) + 2 * d.GetStride();
        EXPECT_EQ(std::memcmp(last, d.GetTopRow(), 4) == 0, height > 0);
        EXPECT_EQ(d.GetPixel(4, 0).dw, 0u);
        EXPECT_EQ(d.GetPixel(0, 3).dw, 0u);
        EXPECT_EQ(d.GetPixel(-1, 0).dw, 0u);
    }
    CHvDib rgb;
    ASSERT_EQ(rgb.Create(HVPIXELTYPE_BGR24, 2, 2), S_OK);
    dibtest::Put(rgb, 1, 1, dibtest::Bgra(1, 2, 3, 0));
    EXPECT_EQ(rgb.GetPixel(1, 1).dw, dibtest::Bgra(1, 2, 3, 255).dw);
    CHvDib floats;
    ASSERT_EQ(floats.Create(HVPIXELTYPE_BGRAF, 2, 2), S_OK);
    EXPECT_EQ(floats.GetPixel(0, 0).dw, 0u);
}

TEST(CHvDib, SectionsOnADeviceContext) {
    HDC screen = GetDC(nullptr);
    CHvDib d;
    ASSERT_EQ(d.Create(HVPIXELTYPE_BGRA32, 6, 4, screen), S_OK);
    EXPECT_NE(d.GetBitmap(), nullptr);
    EXPECT_NE(d.GetBits(), nullptr);
    EXPECT_NE(d.GetBits(), reinterpret_cast<BYTE*>(d.GetHeader()) + 40);
    EXPECT_EQ(d.GetAllocSize(), 96u);
    DIBSECTION ds{};
    ASSERT_EQ(GetObject(d.GetBitmap(), sizeof ds, &ds), int(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBits, d.GetBits());
    EXPECT_EQ(ds.dsBmih.biBitCount, 32);
    // A section cannot hand out its header.
    EXPECT_EQ(d.DetachHeader(), nullptr);
    EXPECT_FALSE(d.IsEmpty());

    // The alpha-marked type gets a section too; its header keeps the marker.
    CHvDib marked;
    ASSERT_EQ(marked.Create(HVPIXELTYPE_BGRA32_HV, 2, 2, screen), S_OK);
    EXPECT_EQ(marked.GetHeader()->biCompression, DWORD(HVDIB_COMPRESSION_HVDB));
    EXPECT_EQ(marked.Create(HVPIXELTYPE_BGRAF, 2, 2, screen), E_INVALIDARG);

    // The second form, from a header.
    BITMAPINFOHEADER h{sizeof h, 7, -5, 1, 32, BI_RGB};
    CHvDib scratch;
    ASSERT_EQ(scratch.Create(screen, &h), S_OK);
    EXPECT_NE(scratch.GetBitmap(), nullptr);
    EXPECT_EQ(scratch.GetWidth(), 7);
    EXPECT_TRUE(scratch.IsTopDown());
    h.biBitCount = 24;
    EXPECT_EQ(scratch.Create(screen, &h), E_INVALIDARG);
    ReleaseDC(nullptr, screen);

    d.Destroy();
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(d.GetBitmap(), nullptr);
}

TEST(CHvDib, AttachAndDetachHeaderBlocks) {
    BITMAPINFOHEADER* block = nullptr;
    ASSERT_EQ(HvDibAlloc(&block, HVPIXELTYPE_BGRA32, 3, 2), S_OK);
    CHvDib d;
    d.AttachHeader(block);
    EXPECT_EQ(d.GetHeader(), block);
    EXPECT_TRUE(d.OwnsHeader());
    EXPECT_EQ(d.GetAllocSize(), 40u + 24u);
    EXPECT_EQ(d.GetBits(), HvDibGetBits(block));
    EXPECT_EQ(d.DetachHeader(), block);
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(d.GetAllocSize(), 0u);
    // Attached again, the DIB frees it at the end (a leak would not show here, a double free would).
    d.AttachHeader(block);
}

TEST(CHvDib, PremultiplyByPixelType) {
    struct {
        DWORD type;
        HRESULT hr;
    } cases[] = {{HVPIXELTYPE_BGRA32, S_OK},         {HVPIXELTYPE_BGRA32_HV, S_OK},
                 {HVPIXELTYPE_BGRAF, S_OK},          {HVPIXELTYPE_BGR24, E_INVALIDARG},
                 {HVPIXELTYPE_BGRA64, E_INVALIDARG}, {HVPIXELTYPE_GRAY8, E_INVALIDARG}};
    for (auto c : cases) {
        CHvDib d;
        ASSERT_EQ(d.Create(c.type, 3, 3), S_OK);
        EXPECT_EQ(d.Premultiply(), c.hr) << c.type;
    }
    CHvDib d;
    ASSERT_EQ(d.Create(HVPIXELTYPE_BGRA32, 3, 1), S_OK);
    dibtest::Put(d, 1, 0, dibtest::Bgra(200, 100, 50, 128));
    ASSERT_EQ(d.Premultiply(), S_OK);
    EXPECT_EQ(d.GetPixel(1, 0).dw, dibtest::Bgra(100, 50, 25, 128).dw);
}

TEST(CHvDib, CopyRectWholeAndScaled) {
    CHvDib src, same, empty;
    ASSERT_EQ(src.Create(HVPIXELTYPE_BGRA32, 4, 4), S_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) dibtest::Put(src, x, y, Pattern(x, y));
    EXPECT_EQ(CHvDib::CopyRect(&same, &src, nullptr, nullptr, 35), E_FAIL);
    EXPECT_EQ(CHvDib::CopyRect(&src, &empty, nullptr, nullptr, 35), E_FAIL);

    // Equal headers: all bytes, whatever the mode.
    ASSERT_EQ(same.Create(HVPIXELTYPE_BGRA32, 4, 4), S_OK);
    ASSERT_EQ(CHvDib::CopyRect(&same, &src, nullptr, nullptr, 0x12345), S_OK);
    EXPECT_EQ(std::memcmp(same.GetBits(), src.GetBits(), 64), 0);

    // A section destination of another orientation goes through the scaling copy, still pixel for pixel.
    HDC screen = GetDC(nullptr);
    CHvDib flipped;
    ASSERT_EQ(flipped.Create(HVPIXELTYPE_BGRA32, 4, -4, screen), S_OK);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(CHvDib::CopyRect(&flipped, &src, nullptr, nullptr, 35), S_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(flipped.GetPixel(x, y).dw, Pattern(x, y).dw);

    // Scaled and converted: the left half of the source, 2 x 4 pixels, into a 24-bit 4 x 8.
    CHvDib big;
    ASSERT_EQ(big.Create(HVPIXELTYPE_BGR24, 4, 8), S_OK);
    const RECT half = {0, 0, 2, 4};
    ASSERT_EQ(CHvDib::CopyRect(&big, &src, nullptr, &half, 0), S_OK); // quality 0: nearest pixel
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(big.GetPixel(x, y).dw, Pattern(x / 2, y / 2).dw) << x << "," << y;
    // A uniform picture stays uniform in both copy modes.
    CHvDib grey, small;
    ASSERT_EQ(grey.Create(HVPIXELTYPE_BGRA32, 9, 7), S_OK);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) dibtest::Put(grey, x, y, dibtest::Bgra(90, 90, 90, 255));
    ASSERT_EQ(small.Create(HVPIXELTYPE_BGRA32, 4, 3), S_OK);
    for (DWORD mode : {0x6000004u, 35u}) {
        ASSERT_EQ(CHvDib::CopyRect(&small, &grey, nullptr, nullptr, mode), S_OK);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(small.GetPixel(x, y).dw, dibtest::Bgra(90, 90, 90, 255).dw);
    }
}

TEST(CHvDib, AlphaBlendToDCComposites) {
    Canvas canvas(4, 2);
    canvas.Fill(dibtest::Bgra(255, 255, 255, 255));
    HDC screen = GetDC(nullptr);
    CHvDib src;
    ASSERT_EQ(src.Create(HVPIXELTYPE_BGRA32, 2, 1, screen), S_OK);
    ReleaseDC(nullptr, screen);
    dibtest::Put(src, 0, 0, dibtest::Bgra(0, 0, 128, 128)); // premultiplied half red
    dibtest::Put(src, 1, 0, dibtest::Bgra(0, 255, 0, 255)); // opaque green
    ASSERT_EQ(src.AlphaBlendToDC(canvas.dc(), 0, 0, -1, -1, 0, 0, -1, -1, 255), S_OK);
    EXPECT_RGBA_NEAR(canvas.At(0, 0), dibtest::Bgra(127, 127, 255, 255), 1);
    EXPECT_RGBA_NEAR(canvas.At(1, 0), dibtest::Bgra(0, 255, 0, 255), 1);
    EXPECT_RGBA_NEAR(canvas.At(2, 0), dibtest::Bgra(255, 255, 255, 255), 0);
    EXPECT_RGBA_NEAR(canvas.At(0, 1), dibtest::Bgra(255, 255, 255, 255), 0);

    // With a constant alpha of 128 the opaque green source counts half; stretched to 2 x 2 at (2, 0).
    ASSERT_EQ(src.AlphaBlendToDC(canvas.dc(), 2, 0, 2, 2, 1, 0, 1, 1, 128), S_OK);
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x) EXPECT_RGBA_NEAR(canvas.At(x, y), dibtest::Bgra(127, 255, 127, 255), 1);

    // The bitmap was selected only for the call: another DC can take it now.
    HDC other = CreateCompatibleDC(canvas.dc());
    HGDIOBJ old = SelectObject(other, src.GetBitmap());
    EXPECT_NE(old, nullptr);
    SelectObject(other, old);
    DeleteDC(other);

    CHvDib packed;
    ASSERT_EQ(packed.Create(HVPIXELTYPE_BGRA32, 2, 2), S_OK);
    EXPECT_EQ(packed.AlphaBlendToDC(canvas.dc(), 0, 0, -1, -1, 0, 0, -1, -1, 255), E_INVALIDARG);
}

TEST(CHvDib, DrawToDCUnscaledSubRectangles) {
    // Every source kind draws its rectangle (1, 1)-(3, 3) upright at (1, 0).
    struct Kind {
        DWORD type;
        LONG height;
    } kinds[] = {{HVPIXELTYPE_BGRA32, 4},
                 {HVPIXELTYPE_BGRA32, -4},
                 {HVPIXELTYPE_BGR24, 4},
                 {HVPIXELTYPE_BGR24, -4},
                 {HVPIXELTYPE_BGRA32_HV, 4}};
    HDRAWDIB hdd = DrawDibOpen();
    for (const Kind& k : kinds) {
        for (bool drawDib : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "type " << k.type << " height " << k.height << " DrawDib " << drawDib);
            CHvDib src;
            ASSERT_EQ(src.Create(k.type, 4, k.height), S_OK);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) dibtest::Put(src, x, y, Pattern(x, y));
            Canvas canvas(4, 3);
            canvas.Fill(dibtest::Bgra(0, 0, 0, 0));
            src.DrawToDC(drawDib ? hdd : nullptr, canvas.dc(), 1, 0, 2, 2, 1, 1, 2, 2);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x) {
                    tHVRGBA p = canvas.At(1 + x, y);
                    p.a = 255;
                    EXPECT_EQ(p.dw, Pattern(1 + x, 1 + y).dw) << x << "," << y;
                }
            EXPECT_EQ(canvas.At(0, 0).dw & 0xFFFFFF, 0u);
            EXPECT_EQ(canvas.At(1, 2).dw & 0xFFFFFF, 0u);
            EXPECT_EQ(src.GetHeader()->biCompression,
                      k.type == HVPIXELTYPE_BGRA32_HV ? DWORD(HVDIB_COMPRESSION_HVDB) : DWORD(BI_RGB));
        }
    }
    DrawDibClose(hdd);
}

TEST(CHvDib, DrawToDCScaled) {
    // Top half red, bottom half blue, drawn twice as large: each half keeps its colour and its place. Rows
    // next to the border may mix (or ring, with the smooth bicubic copy); the outer rows are exact.
    // Every process-wide drawing mode gives the same picture, only by another method.
    HDRAWDIB hdd = DrawDibOpen();
    for (int mode : {HVDIB_DRAWMODE_AUTO, HVDIB_DRAWMODE_DRAWDIB, HVDIB_DRAWMODE_STRETCH})
        for (DWORD type : {HVPIXELTYPE_BGRA32, HVPIXELTYPE_BGR24}) {
            for (bool drawDib : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "mode " << mode << " type " << type << " DrawDib " << drawDib);
                HvDib_SetDrawMode(mode);
                CHvDib src;
                ASSERT_EQ(src.Create(type, 4, 4), S_OK);
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x)
                        dibtest::Put(src, x, y, y < 2 ? dibtest::Bgra(0, 0, 200, 255) : dibtest::Bgra(200, 0, 0, 255));
                Canvas canvas(8, 8);
                canvas.Fill(dibtest::Bgra(0, 0, 0, 0));
                src.DrawToDC(drawDib ? hdd : nullptr, canvas.dc(), 0, 0, 8, 8, 0, 0, -1, -1);
                for (int x = 0; x < 8; ++x) {
                    EXPECT_RGBA_NEAR(canvas.At(x, 0), dibtest::Bgra(0, 0, 200, canvas.At(x, 0).a), 2);
                    EXPECT_RGBA_NEAR(canvas.At(x, 7), dibtest::Bgra(200, 0, 0, canvas.At(x, 7).a), 2);
                    EXPECT_GT(canvas.At(x, 2).r, canvas.At(x, 2).b + 100);
                    EXPECT_GT(canvas.At(x, 5).b, canvas.At(x, 5).r + 100);
                }
            }
        }
    HvDib_SetDrawMode(HVDIB_DRAWMODE_AUTO);
    DrawDibClose(hdd);
}

TEST(CHvDib, DrawMethodByModeAndSize) {
    struct Case {
        int mode;
        DWORD type;
        int dw, dh, sw, sh;
        bool drawDib;
        HVDIBDRAWMETHOD method;
    } cases[] = {
        {0, HVPIXELTYPE_BGRA32, 100, 100, 100, 100, true, HVDIBDRAW_DIRECT},      // unscaled
        {0, HVPIXELTYPE_BGRA32, 200, 100, 100, 100, true, HVDIBDRAW_SCALEDCOPY},  // small scaled 32-bit
        {0, HVPIXELTYPE_BGRA32, 3000, 2000, 1500, 1000, true, HVDIBDRAW_DRAWDIB}, // large scaled 32-bit
        {0, HVPIXELTYPE_BGRA32, 3000, 2000, 1500, 1000, false, HVDIBDRAW_DIRECT}, // ... without DrawDib
        {0, HVPIXELTYPE_BGR24, 200, 100, 100, 100, true, HVDIBDRAW_DRAWDIB},      // scaled 24-bit
        {0, HVPIXELTYPE_BGR24, 200, 100, 100, 100, false, HVDIBDRAW_DIRECT},
        {1, HVPIXELTYPE_BGRA32, 100, 100, 100, 100, true, HVDIBDRAW_DRAWDIB},        // always DrawDib
        {2, HVPIXELTYPE_BGRA32, 3000, 2000, 1500, 1000, true, HVDIBDRAW_SCALEDCOPY}, // always the scaled copy
        {2, HVPIXELTYPE_BGR24, 200, 100, 100, 100, true, HVDIBDRAW_DRAWDIB}, // ... for 32-bit pictures
        {1, HVPIXELTYPE_BGR24, 100, 100, 100, 100, true, HVDIBDRAW_DIRECT},  // modes steer 32-bit only
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHvDib::ChooseDrawMethod(c.mode, c.type, c.dw, c.dh, c.sw, c.sh, c.drawDib), c.method)
            << c.mode << " " << c.type << " " << c.dw << "x" << c.dh;
}

TEST(CHvDib, HeldThroughHolders) {
    CHvPtr<CHvDib> a(new CHvDib);
    ASSERT_EQ(a->Create(HVPIXELTYPE_BGRA32, 2, 2), S_OK);
    CHvConstPtr<CHvDib> b(a.Get());
    EXPECT_EQ(b->GetRefCount(), 2);
    a.Reset();
    EXPECT_EQ(b->GetWidth(), 2);
}

} // namespace
