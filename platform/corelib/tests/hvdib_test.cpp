#include "hvcore/hvdib.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

struct DibDeleter {
    void operator()(BITMAPINFOHEADER* h) const { HvDibFree(h); }
};
using Dib = std::unique_ptr<BITMAPINFOHEADER, DibDeleter>;

Dib Alloc(DWORD type, LONG w, LONG h) {
    BITMAPINFOHEADER* p = nullptr;
    EXPECT_EQ(HvDibAlloc(&p, type, w, h), S_OK);
    return Dib(p);
}

// Address of pixel (x, y), y counted from the top, whatever the orientation.
BYTE* At(const Dib& d, int x, int y) {
    BYTE* top;
    ptrdiff_t step;
    EXPECT_EQ(HvDibRowAccess(d.get(), nullptr, 0, &top, &step), S_OK);
    return top + step * y + x * (d->biBitCount / 8);
}

tHVRGBA Px(const Dib& d, int x, int y) {
    tHVRGBA p{};
    std::memcpy(&p, At(d, x, y), 4);
    return p;
}

void Set(const Dib& d, int x, int y, tHVRGBA p) {
    std::memcpy(At(d, x, y), &p, 4);
}

tHVRGBA Bgra(int b, int g, int r, int a) {
    tHVRGBA p;
    p.b = BYTE(b), p.g = BYTE(g), p.r = BYTE(r), p.a = BYTE(a);
    return p;
}

// Every pixel (x, y) of a 32-bit DIB gets a distinct colour.
void FillPattern(const Dib& d) {
    const int h = d->biHeight < 0 ? -d->biHeight : d->biHeight;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < d->biWidth; ++x) Set(d, x, y, Bgra(x * 10, y * 10, x + y, 200));
}

#define EXPECT_PIXEL(actual, b_, g_, r_, a_)                                                                 \
    do {                                                                                                     \
        const tHVRGBA px_ = (actual);                                                                        \
        EXPECT_EQ(px_.b, b_);                                                                                \
        EXPECT_EQ(px_.g, g_);                                                                                \
        EXPECT_EQ(px_.r, r_);                                                                                \
        EXPECT_EQ(px_.a, a_);                                                                                \
    } while (0)

TEST(HvDibAlloc, HeadersOfEachPixelType) {
    struct Case {
        DWORD type;
        WORD bits;
        DWORD compression;
        DWORD rowBytes; // for width 5
    } cases[] = {
        {HVPIXELTYPE_GRAY8, 8, HVDIB_COMPRESSION_HVGS, 8},
        {HVPIXELTYPE_BGR24, 24, BI_RGB, 16},
        {HVPIXELTYPE_BGRA32, 32, BI_RGB, 20},
        {HVPIXELTYPE_BGRA32_HV, 32, HVDIB_COMPRESSION_HVDB, 20},
        {HVPIXELTYPE_BGRA64, 64, HVDIB_COMPRESSION_HVDB, 40},
        {HVPIXELTYPE_BGRAF, 128, HVDIB_COMPRESSION_HVDB, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Dib d = Alloc(c.type, 5, -3);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->biSize, sizeof(BITMAPINFOHEADER));
        EXPECT_EQ(d->biWidth, 5);
        EXPECT_EQ(d->biHeight, -3);
        EXPECT_EQ(d->biPlanes, 1);
        EXPECT_EQ(d->biBitCount, c.bits);
        EXPECT_EQ(d->biCompression, c.compression);
        EXPECT_EQ(HvDibRowBytes(d.get()), c.rowBytes);
        EXPECT_EQ(d->biSizeImage, c.rowBytes * 3);
        EXPECT_EQ(HvGetPixelType(d.get()), c.type);
        EXPECT_EQ(HvDibGetBits(d.get()), reinterpret_cast<BYTE*>(d.get()) + 40);
        const BYTE* bits = static_cast<const BYTE*>(HvDibGetBits(d.get()));
        for (DWORD i = 0; i < d->biSizeImage; ++i) ASSERT_EQ(bits[i], 0);
    }
}

TEST(HvDibAlloc, RefusesBadArguments) {
    BITMAPINFOHEADER* p = reinterpret_cast<BITMAPINFOHEADER*>(1);
    EXPECT_EQ(HvDibAlloc(nullptr, HVPIXELTYPE_BGRA32, 4, 4), E_POINTER);
    EXPECT_EQ(HvDibAlloc(&p, 0, 4, 4), E_INVALIDARG);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(HvDibAlloc(&p, 30, 4, 4), E_INVALIDARG);
    EXPECT_EQ(HvDibAlloc(&p, HVPIXELTYPE_BGRA32, 0, 4), E_INVALIDARG);
    EXPECT_EQ(HvDibAlloc(&p, HVPIXELTYPE_BGRA32, -4, 4), E_INVALIDARG);
    EXPECT_EQ(HvDibAlloc(&p, HVPIXELTYPE_BGRA32, 4, 0), E_INVALIDARG);
    EXPECT_EQ(HvDibAlloc(&p, HVPIXELTYPE_BGRA32, 0x7FFFFFFF, 4), E_INVALIDARG);
    // Sides within range whose product would need more than 4 GiB.
    EXPECT_EQ(HvDibAlloc(&p, HVPIXELTYPE_BGRAF, 65536, 65536), E_OUTOFMEMORY);
    EXPECT_EQ(p, nullptr);
}

TEST(HvGetPixelType, ReadsTheHeader) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = h.biHeight = 1;
    h.biPlanes = 1;
    h.biBitCount = 16;
    EXPECT_EQ(HvGetPixelType(&h), HVPIXELTYPE_NONE);
    h.biBitCount = 8;
    EXPECT_EQ(HvGetPixelType(&h), HVPIXELTYPE_NONE); // a palette picture
    h.biCompression = MAKEFOURCC('Y', 'U', 'Y', '2');
    h.biBitCount = 16;
    EXPECT_EQ(HvGetPixelType(&h), HVPIXELTYPE_NONE);
    EXPECT_EQ(HvGetPixelType(nullptr), HVPIXELTYPE_NONE);

    struct {
        BITMAPINFOHEADER h;
        DWORD masks[3];
    } fields{};
    fields.h = h;
    fields.h.biCompression = BI_BITFIELDS;
    fields.h.biBitCount = 32;
    fields.masks[0] = 0xFF0000, fields.masks[1] = 0xFF00, fields.masks[2] = 0xFF;
    EXPECT_EQ(HvGetPixelType(&fields.h), HVPIXELTYPE_BGRA32);
    EXPECT_EQ(HvDibColorTableBytes(&fields.h), 12u);
    fields.masks[0] = 0xFF, fields.masks[2] = 0xFF0000;
    EXPECT_EQ(HvGetPixelType(&fields.h), HVPIXELTYPE_NONE);
}

TEST(HvDibRowAccess, TopRowAndStepForEachOrientation) {
    Dib up = Alloc(HVPIXELTYPE_BGRA32, 3, 4), down = Alloc(HVPIXELTYPE_BGRA32, 3, -4);
    BYTE* base = static_cast<BYTE*>(HvDibGetBits(up.get()));
    BYTE* top;
    ptrdiff_t step;
    ASSERT_EQ(HvDibRowAccess(up.get(), nullptr, 0, &top, &step), S_OK);
    EXPECT_EQ(top, base + 36);
    EXPECT_EQ(step, -12);
    // A wider stride than the rows need.
    ASSERT_EQ(HvDibRowAccess(up.get(), base, 16, &top, &step), S_OK);
    EXPECT_EQ(top, base + 48);
    EXPECT_EQ(step, -16);
    // A negative stride: the bits are the top row.
    ASSERT_EQ(HvDibRowAccess(up.get(), base + 36, -12, &top, &step), S_OK);
    EXPECT_EQ(top, base + 36);
    EXPECT_EQ(step, -12);
    ASSERT_EQ(HvDibRowAccess(down.get(), nullptr, 0, &top, &step), S_OK);
    EXPECT_EQ(top, static_cast<BYTE*>(HvDibGetBits(down.get())));
    EXPECT_EQ(step, 12);
    EXPECT_EQ(HvDibRowAccess(nullptr, nullptr, 0, &top, &step), E_POINTER);
}

TEST(HvDibPremultiply, RoundsEachChannelToNearest) {
    struct Case {
        tHVRGBA in, out;
    } cases[] = {
        {Bgra(200, 100, 50, 128), Bgra(100, 50, 25, 128)}, // 100.39, 50.20, 25.10
        {Bgra(255, 255, 255, 128), Bgra(128, 128, 128, 128)},
        {Bgra(1, 2, 3, 128), Bgra(1, 1, 2, 128)}, // 0.502, 1.004, 1.506
        {Bgra(255, 0, 77, 255), Bgra(255, 0, 77, 255)},
        {Bgra(255, 200, 9, 0), Bgra(0, 0, 0, 0)},
        {Bgra(10, 20, 30, 1), Bgra(0, 0, 0, 1)},
        {Bgra(255, 254, 128, 1), Bgra(1, 1, 1, 1)},   // 1.0, 0.996, 0.502
        {Bgra(3, 100, 250, 51), Bgra(1, 20, 50, 51)}, // 0.6, 20, 50
    };
    // Widths that leave every possible row tail behind the vector steps.
    for (int width : {1, 3, 4, 7, 8, 9, 17}) {
        Dib d = Alloc(HVPIXELTYPE_BGRA32, width, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < width; ++x) Set(d, x, y, cases[(x + y) % 8].in);
        ASSERT_EQ(HvDibPremultiply(d.get(), nullptr, nullptr, 0), S_OK);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < width; ++x) {
                SCOPED_TRACE(testing::Message() << "width " << width << " case " << (x + y) % 8);
                const tHVRGBA e = cases[(x + y) % 8].out;
                EXPECT_PIXEL(Px(d, x, y), e.b, e.g, e.r, e.a);
            }
    }
}

TEST(HvDibPremultiply, OnlyInsideTheRectangle) {
    Dib d = Alloc(HVPIXELTYPE_BGRA32_HV, 6, -5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) Set(d, x, y, Bgra(200, 100, 50, 128));
    const RECT r = {1, 2, 4, 5};
    ASSERT_EQ(HvDibPremultiply(d.get(), nullptr, &r, 0), S_OK);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool in = x >= 1 && x < 4 && y >= 2;
            EXPECT_EQ(Px(d, x, y).b, in ? 100 : 200) << x << "," << y;
        }
    const RECT outside = {4, 0, 7, 1};
    EXPECT_EQ(HvDibPremultiply(d.get(), nullptr, &outside, 0), E_INVALIDARG);
    const RECT empty = {2, 2, 2, 3};
    EXPECT_EQ(HvDibPremultiply(d.get(), nullptr, &empty, 0), E_INVALIDARG);
}

TEST(HvDibPremultiply, FloatsAndUnsupportedTypes) {
    Dib f = Alloc(HVPIXELTYPE_BGRAF, 3, 1);
    float* p = static_cast<float*>(HvDibGetBits(f.get()));
    const float in[12] = {1.0f, 0.5f, 0.25f, 0.5f, 0.8f, 0.6f, 0.4f, 0.0f, 2.0f, 1.0f, 0.5f, 1.0f};
    std::memcpy(p, in, sizeof in);
    ASSERT_EQ(HvDibPremultiply(f.get(), nullptr, nullptr, 0), S_OK);
    const float out[12] = {0.5f, 0.25f, 0.125f, 0.5f, 0, 0, 0, 0, 2.0f, 1.0f, 0.5f, 1.0f};
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(p[i], out[i]) << i;

    for (DWORD type : {HVPIXELTYPE_BGR24, HVPIXELTYPE_GRAY8, HVPIXELTYPE_BGRA64}) {
        Dib d = Alloc(type, 2, 2);
        EXPECT_EQ(HvDibPremultiply(d.get(), nullptr, nullptr, 0), E_NOTIMPL) << type;
    }
    EXPECT_EQ(HvDibPremultiply(nullptr, nullptr, nullptr, 0), E_POINTER);
}

struct OverCase {
    const char* name;
    DWORD flags;
    tHVRGBA top, bottom, result;
};

// Results worked by hand: premultiplied top + bottom x (255 - top alpha) / 255, rounded; straight tops weigh
// their colour by alpha first.
const OverCase kOverCases[] = {
    {"premultiplied half red over white", 0, Bgra(0, 0, 128, 128), Bgra(255, 255, 255, 255),
     Bgra(127, 127, 255, 255)},
    {"transparent top", 0, Bgra(0, 0, 0, 0), Bgra(10, 20, 30, 40), Bgra(10, 20, 30, 40)},
    {"opaque top", 0, Bgra(1, 2, 3, 255), Bgra(200, 200, 200, 200), Bgra(1, 2, 3, 255)},
    {"over transparent", 0, Bgra(50, 60, 70, 100), Bgra(0, 0, 0, 0), Bgra(50, 60, 70, 100)},
    {"quarter over half", 0, Bgra(64, 0, 32, 64), Bgra(100, 100, 100, 128), Bgra(139, 75, 107, 160)},
    {"invalid premultiplied data saturates", 0, Bgra(255, 255, 255, 0), Bgra(255, 255, 255, 255),
     Bgra(255, 255, 255, 255)},
    {"straight half red over white", HVDIBOVER_TOP_STRAIGHT, Bgra(0, 0, 255, 128), Bgra(255, 255, 255, 255),
     Bgra(127, 127, 255, 255)},
    {"straight over black", HVDIBOVER_TOP_STRAIGHT, Bgra(200, 100, 50, 128), Bgra(0, 0, 0, 255),
     Bgra(100, 50, 25, 255)},
    {"straight over transparent", HVDIBOVER_TOP_STRAIGHT, Bgra(200, 100, 50, 51), Bgra(0, 0, 0, 0),
     Bgra(40, 20, 10, 51)},
    {"keep the destination alpha", HVDIBOVER_KEEP_ALPHA, Bgra(0, 0, 128, 128), Bgra(255, 255, 255, 17),
     Bgra(127, 127, 255, 17)},
};

TEST(HvDibOver, HandComputedPixels) {
    for (const OverCase& c : kOverCases) {
        SCOPED_TRACE(c.name);
        // 11 pixels wide: vector steps and a tail.
        Dib top = Alloc(HVPIXELTYPE_BGRA32, 11, 2), bottom = Alloc(HVPIXELTYPE_BGRA32_HV, 11, -2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 11; ++x) Set(top, x, y, c.top), Set(bottom, x, y, c.bottom);
        ASSERT_EQ(HvDibOver(bottom.get(), nullptr, nullptr, 0, top.get(), nullptr, nullptr, 0, c.flags),
                  S_OK);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 11; ++x)
                EXPECT_PIXEL(Px(bottom, x, y), c.result.b, c.result.g, c.result.r, c.result.a);

        // The same with the destination as the top layer and the source beneath it.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 11; ++x) Set(top, x, y, c.top), Set(bottom, x, y, c.bottom);
        ASSERT_EQ(HvDibOver(top.get(), nullptr, nullptr, 0, bottom.get(), nullptr, nullptr, 0,
                            c.flags | HVDIBOVER_UNDER),
                  S_OK);
        const BYTE alpha = (c.flags & HVDIBOVER_KEEP_ALPHA) ? c.top.a : c.result.a;
        for (int x = 0; x < 11; ++x) EXPECT_PIXEL(Px(top, x, 1), c.result.b, c.result.g, c.result.r, alpha);
    }
}

TEST(HvDibOver, FloatPixels) {
    Dib top = Alloc(HVPIXELTYPE_BGRAF, 1, 1), bottom = Alloc(HVPIXELTYPE_BGRAF, 1, 1);
    float* t = static_cast<float*>(HvDibGetBits(top.get()));
    float* b = static_cast<float*>(HvDibGetBits(bottom.get()));
    const float tv[4] = {0.2f, 0.1f, 0.4f, 0.5f}, bv[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    std::memcpy(t, tv, 16), std::memcpy(b, bv, 16);
    ASSERT_EQ(HvDibOver(bottom.get(), nullptr, nullptr, 0, top.get(), nullptr, nullptr, 0, 0), S_OK);
    const float premultiplied[4] = {0.7f, 0.35f, 0.4f, 1.0f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(b[i], premultiplied[i]) << i;
    std::memcpy(b, bv, 16);
    ASSERT_EQ(
        HvDibOver(bottom.get(), nullptr, nullptr, 0, top.get(), nullptr, nullptr, 0, HVDIBOVER_TOP_STRAIGHT),
        S_OK);
    const float straight[4] = {0.6f, 0.3f, 0.2f, 1.0f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(b[i], straight[i]) << i;
}

TEST(HvDibOver, RectanglesAndRefusals) {
    Dib dst = Alloc(HVPIXELTYPE_BGRA32, 8, 8), src = Alloc(HVPIXELTYPE_BGRA32, 4, 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) Set(dst, x, y, Bgra(9, 9, 9, 9));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) Set(src, x, y, Bgra(x, y, 100, 255));
    const RECT d = {5, 6, 7, 8}, s = {1, 2, 3, 4};
    ASSERT_EQ(HvDibOver(dst.get(), nullptr, &d, 0, src.get(), nullptr, &s, 0, 0), S_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            if (x >= 5 && x < 7 && y >= 6)
                EXPECT_PIXEL(Px(dst, x, y), x - 4, y - 4, 100, 255);
            else
                EXPECT_PIXEL(Px(dst, x, y), 9, 9, 9, 9);
        }

    const RECT wider = {0, 0, 3, 2};
    EXPECT_EQ(HvDibOver(dst.get(), nullptr, &wider, 0, src.get(), nullptr, &s, 0, 0), E_INVALIDARG);
    const RECT outside = {6, 6, 9, 8};
    EXPECT_EQ(HvDibOver(dst.get(), nullptr, &outside, 0, src.get(), nullptr, &wider, 0, 0), E_INVALIDARG);
    Dib rgb = Alloc(HVPIXELTYPE_BGR24, 4, 4), floats = Alloc(HVPIXELTYPE_BGRAF, 4, 4);
    EXPECT_EQ(HvDibOver(rgb.get(), nullptr, nullptr, 0, src.get(), nullptr, nullptr, 0, 0), E_NOTIMPL);
    EXPECT_EQ(HvDibOver(floats.get(), nullptr, nullptr, 0, src.get(), nullptr, nullptr, 0, 0), E_NOTIMPL);
}

TEST(HvDibOver, SourceOverlappingTheDestinationInTheSameDib) {
    // Shifting by one pixel within a row: a kernel reading ahead of its writes would see its own output.
    Dib d = Alloc(HVPIXELTYPE_BGRA32, 20, 1);
    for (int x = 0; x < 20; ++x) Set(d, x, 0, Bgra(x * 10, 0, 0, 255));
    const RECT dst = {1, 0, 20, 1}, src = {0, 0, 19, 1};
    ASSERT_EQ(HvDibOver(d.get(), nullptr, &dst, 0, d.get(), nullptr, &src, 0, 0), S_OK);
    EXPECT_EQ(Px(d, 0, 0).b, 0);
    for (int x = 1; x < 20; ++x) EXPECT_EQ(Px(d, x, 0).b, (x - 1) * 10) << x;
}

// HvDibCopy

TEST(HvDibCopy, UnscaledConversionsKeepTheImageOrientation) {
    Dib src = Alloc(HVPIXELTYPE_BGRA32, 5, 3); // bottom-up
    FillPattern(src);
    struct {
        DWORD type;
        LONG height;
    } targets[] = {{HVPIXELTYPE_BGRA32, -3}, {HVPIXELTYPE_BGRA32_HV, 3}, {HVPIXELTYPE_BGR24, -3}};
    for (auto t : targets) {
        SCOPED_TRACE(t.type);
        Dib dst = Alloc(t.type, 5, t.height);
        ASSERT_EQ(HvDibCopy(dst.get(), nullptr, nullptr, 0, src.get(), nullptr, nullptr, 0, 3, 0, 0), S_OK);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const BYTE* p = At(dst, x, y);
                EXPECT_EQ(p[0], x * 10);
                EXPECT_EQ(p[1], y * 10);
                EXPECT_EQ(p[2], x + y);
                if (t.type != HVPIXELTYPE_BGR24) {
                    EXPECT_EQ(p[3], 200);
                }
            }
    }
    // 24-bit into 32-bit gets opaque alpha.
    Dib rgb = Alloc(HVPIXELTYPE_BGR24, 5, 3), back = Alloc(HVPIXELTYPE_BGRA32, 5, 3);
    ASSERT_EQ(HvDibCopy(rgb.get(), nullptr, nullptr, 0, src.get(), nullptr, nullptr, 0, 3, 0, 0), S_OK);
    ASSERT_EQ(HvDibCopy(back.get(), nullptr, nullptr, 0, rgb.get(), nullptr, nullptr, 0, 3, 0, 0), S_OK);
    EXPECT_PIXEL(Px(back, 4, 2), 40, 20, 6, 255);
}

TEST(HvDibCopy, FloatAndSixteenBitChannels) {
    Dib src = Alloc(HVPIXELTYPE_BGRA32, 2, 1);
    Set(src, 0, 0, Bgra(0, 51, 255, 128));
    Set(src, 1, 0, Bgra(1, 2, 3, 4));
    Dib f = Alloc(HVPIXELTYPE_BGRAF, 2, 1), w = Alloc(HVPIXELTYPE_BGRA64, 2, 1);
    ASSERT_EQ(HvDibCopy(f.get(), nullptr, nullptr, 0, src.get(), nullptr, nullptr, 0, 3, 0, 0), S_OK);
    const float* fp = static_cast<const float*>(HvDibGetBits(f.get()));
    EXPECT_FLOAT_EQ(fp[0], 0.0f);
    EXPECT_FLOAT_EQ(fp[1], 0.2f);
    EXPECT_FLOAT_EQ(fp[2], 1.0f);
    EXPECT_FLOAT_EQ(fp[3], 128.0f / 255.0f);
    ASSERT_EQ(HvDibCopy(w.get(), nullptr, nullptr, 0, f.get(), nullptr, nullptr, 0, 3, 0, 0), S_OK);
    const uint16_t* wp = static_cast<const uint16_t*>(HvDibGetBits(w.get()));
    EXPECT_EQ(wp[1], 13107); // 0.2 x 65535
    EXPECT_EQ(wp[2], 65535);
    EXPECT_EQ(wp[3], 128 * 257);
    // And back to bytes, exactly.
    Dib back = Alloc(HVPIXELTYPE_BGRA32, 2, 1);
    ASSERT_EQ(HvDibCopy(back.get(), nullptr, nullptr, 0, w.get(), nullptr, nullptr, 0, 3, 0, 0), S_OK);
    EXPECT_PIXEL(Px(back, 0, 0), 0, 51, 255, 128);
    EXPECT_PIXEL(Px(back, 1, 0), 1, 2, 3, 4);
    // Floats out of range are clamped; the rest round to nearest.
    float* mp = static_cast<float*>(HvDibGetBits(f.get()));
    const float odd[8] = {-0.5f, 1.5f, 0.6f / 255.0f, 0.4f / 255.0f, 0, 0, 0, 0};
    std::memcpy(mp, odd, sizeof odd);
    ASSERT_EQ(HvDibCopy(back.get(), nullptr, nullptr, 0, f.get(), nullptr, nullptr, 0, 3, 0, 0), S_OK);
    EXPECT_PIXEL(Px(back, 0, 0), 0, 255, 1, 0);
}

TEST(HvDibCopy, GreyAndGamma) {
    Dib src = Alloc(HVPIXELTYPE_BGRA32, 1, 1);
    Set(src, 0, 0, Bgra(100, 200, 50, 77));
    Dib grey = Alloc(HVPIXELTYPE_GRAY8, 1, 1);
    ASSERT_EQ(HvDibCopy(grey.get(), nullptr, nullptr, 0, src.get(), nullptr, nullptr, 0, 3, 0, 0), S_OK);
    // 0.114 x 100 + 0.587 x 200 + 0.299 x 50 = 143.75
    EXPECT_EQ(*static_cast<BYTE*>(HvDibGetBits(grey.get())), 144);

    // Video gamma (0 means 20/9) to linear light: channels raised to 2.2222; alpha untouched.
    Set(src, 0, 0, Bgra(128, 255, 0, 128));
    Dib f = Alloc(HVPIXELTYPE_BGRAF, 1, 1);
    ASSERT_EQ(HvDibCopy(f.get(), nullptr, nullptr, 0, src.get(), nullptr, nullptr, 0, 3, 1.0, 0.0), S_OK);
    const float* fp = static_cast<const float*>(HvDibGetBits(f.get()));
    EXPECT_NEAR(fp[0], std::pow(128.0 / 255.0, 20.0 / 9.0), 1e-6);
    EXPECT_FLOAT_EQ(fp[1], 1.0f);
    EXPECT_FLOAT_EQ(fp[2], 0.0f);
    EXPECT_FLOAT_EQ(fp[3], 128.0f / 255.0f);
    // And back: 8-bit video gamma from linear floats.
    Dib back = Alloc(HVPIXELTYPE_BGRA32, 1, 1);
    ASSERT_EQ(HvDibCopy(back.get(), nullptr, nullptr, 0, f.get(), nullptr, nullptr, 0, 3, 0.0, 1.0), S_OK);
    EXPECT_PIXEL(Px(back, 0, 0), 128, 255, 0, 128);
    // Equal gammas (a video-gamma float and a byte frame) convert nothing.
    ASSERT_EQ(HvDibCopy(f.get(), nullptr, nullptr, 0, src.get(), nullptr, nullptr, 0, 3, 20.0 / 9.0, 0.0),
              S_OK);
    EXPECT_FLOAT_EQ(fp[0], 128.0f / 255.0f);
}

TEST(HvDibCopy, SubRectanglesLeaveTheRestAlone) {
    Dib src = Alloc(HVPIXELTYPE_BGRA32, 6, 6);
    FillPattern(src);
    Dib dst = Alloc(HVPIXELTYPE_BGRA32, 6, -6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) Set(dst, x, y, Bgra(1, 1, 1, 1));
    const RECT d = {0, 3, 2, 5}, s = {4, 1, 6, 3};
    ASSERT_EQ(HvDibCopy(dst.get(), nullptr, &d, 0, src.get(), nullptr, &s, 0, 3, 0, 0), S_OK);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            if (x < 2 && y >= 3 && y < 5)
                EXPECT_PIXEL(Px(dst, x, y), (x + 4) * 10, (y - 2) * 10, x + 4 + y - 2, 200);
            else
                EXPECT_PIXEL(Px(dst, x, y), 1, 1, 1, 1);
        }
    // The same rectangles in 18.14 fixed point.
    const RECT df = {0, 3 << 14, 2 << 14, 5 << 14}, sf = {4 << 14, 1 << 14, 6 << 14, 3 << 14};
    Dib dst2 = Alloc(HVPIXELTYPE_BGRA32, 6, -6);
    ASSERT_EQ(HvDibCopy(dst2.get(), nullptr, &df, 0, src.get(), nullptr, &sf, 0, 3 | HVDIBCOPY_FIXED14, 0, 0),
              S_OK);
    for (int y = 3; y < 5; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(Px(dst2, x, y).dw, Px(dst, x, y).dw);
}

TEST(HvDibCopy, EdgesRepeatAndTheDestinationIsClipped) {
    Dib src = Alloc(HVPIXELTYPE_BGRA32, 2, 2);
    FillPattern(src);
    Dib dst = Alloc(HVPIXELTYPE_BGRA32, 3, 3);
    // A source reaching one pixel past the right and bottom edges: the last column and row repeat.
    const RECT s = {0, 0, 3, 3};
    ASSERT_EQ(HvDibCopy(dst.get(), nullptr, nullptr, 0, src.get(), nullptr, &s, 0, 3, 0, 0), S_OK);
    EXPECT_EQ(Px(dst, 2, 2).dw, Px(src, 1, 1).dw);
    EXPECT_EQ(Px(dst, 2, 0).dw, Px(src, 1, 0).dw);
    EXPECT_EQ(Px(dst, 0, 2).dw, Px(src, 0, 1).dw);
    // A destination rectangle partly outside its DIB.
    Dib small = Alloc(HVPIXELTYPE_BGRA32, 2, 2);
    const RECT d = {1, -1, 3, 1};
    ASSERT_EQ(HvDibCopy(small.get(), nullptr, &d, 0, src.get(), nullptr, nullptr, 0, 3, 0, 0), S_OK);
    EXPECT_EQ(Px(small, 1, 0).dw, Px(src, 0, 1).dw);
    EXPECT_EQ(Px(small, 0, 0).dw, 0u);
    EXPECT_EQ(Px(small, 1, 1).dw, 0u);
}

TEST(HvDibCopy, NearestPixelEnlargement) {
    Dib src = Alloc(HVPIXELTYPE_BGRA32, 2, 2);
    FillPattern(src);
    for (DWORD type : {HVPIXELTYPE_BGRA32, HVPIXELTYPE_BGRAF}) {
        Dib dst = Alloc(type, 4, -4);
        ASSERT_EQ(HvDibCopy(dst.get(), nullptr, nullptr, 0, src.get(), nullptr, nullptr, 0, 0, 0, 0), S_OK);
        Dib bytes = Alloc(HVPIXELTYPE_BGRA32, 4, 4);
        ASSERT_EQ(HvDibCopy(bytes.get(), nullptr, nullptr, 0, dst.get(), nullptr, nullptr, 0, 0, 0, 0), S_OK);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(Px(bytes, x, y).dw, Px(src, x / 2, y / 2).dw) << x << "," << y;
    }
}

TEST(HvDibCopy, AreaReductionAveragesTheCoveredPixels) {
    Dib src = Alloc(HVPIXELTYPE_BGRA32, 4, 4);
    const int v[4][4] = {{0, 10, 100, 200}, {20, 30, 50, 250}, {255, 255, 0, 0}, {255, 251, 0, 3}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) Set(src, x, y, Bgra(v[y][x], 255 - v[y][x], 7, 255));
    Dib dst = Alloc(HVPIXELTYPE_BGRA32, 2, 2);
    ASSERT_EQ(HvDibCopy(dst.get(), nullptr, nullptr, 0, src.get(), nullptr, nullptr, 0, 3, 0, 0), S_OK);
    EXPECT_PIXEL(Px(dst, 0, 0), 15, 240, 7, 255);  // (0 + 10 + 20 + 30) / 4
    EXPECT_PIXEL(Px(dst, 1, 0), 150, 105, 7, 255); // (100 + 200 + 50 + 250) / 4
    EXPECT_PIXEL(Px(dst, 0, 1), 254, 1, 7, 255);
    EXPECT_PIXEL(Px(dst, 1, 1), 1, 254, 7, 255); // 0.75 and 254.25

    // Reducing 3 pixels to 2: each destination pixel covers one and a half source pixels.
    Dib row = Alloc(HVPIXELTYPE_BGRA32, 3, 1), half = Alloc(HVPIXELTYPE_BGRA32, 2, 1);
    Set(row, 0, 0, Bgra(0, 0, 0, 255));
    Set(row, 1, 0, Bgra(90, 0, 0, 255));
    Set(row, 2, 0, Bgra(180, 0, 0, 255));
    ASSERT_EQ(HvDibCopy(half.get(), nullptr, nullptr, 0, row.get(), nullptr, nullptr, 0, 3, 0, 0), S_OK);
    EXPECT_EQ(Px(half, 0, 0).b, 30);  // (0 x 1 + 90 x 0.5) / 1.5
    EXPECT_EQ(Px(half, 1, 0).b, 150); // (90 x 0.5 + 180 x 1) / 1.5

    // A reduction by 100: every destination pixel averages its hundred source rows.
    Dib column = Alloc(HVPIXELTYPE_BGRA32, 2, 300), three = Alloc(HVPIXELTYPE_BGRA32, 1, 3);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 2; ++x)
            Set(column, x, y, Bgra(y % 2 ? 200 : 0, y < 100 ? 10 : y < 200 ? 20 : 30, 0, 255));
    ASSERT_EQ(HvDibCopy(three.get(), nullptr, nullptr, 0, column.get(), nullptr, nullptr, 0, 3, 0, 0), S_OK);
    EXPECT_PIXEL(Px(three, 0, 0), 100, 10, 0, 255);
    EXPECT_PIXEL(Px(three, 0, 1), 100, 20, 0, 255);
    EXPECT_PIXEL(Px(three, 0, 2), 100, 30, 0, 255);
}

TEST(HvDibCopy, BilinearEnlargementOfTwoPixels) {
    Dib src = Alloc(HVPIXELTYPE_BGRA32, 2, 1), dst = Alloc(HVPIXELTYPE_BGRA32, 4, 1);
    Set(src, 0, 0, Bgra(0, 0, 0, 255));
    Set(src, 1, 0, Bgra(200, 0, 0, 255));
    ASSERT_EQ(HvDibCopy(dst.get(), nullptr, nullptr, 0, src.get(), nullptr, nullptr, 0, 2, 0, 0), S_OK);
    // Destination centres at source 0.25, 0.75, 1.25, 1.75: the outer ones clamp to the edge pixels.
    EXPECT_EQ(Px(dst, 0, 0).b, 0);
    EXPECT_EQ(Px(dst, 1, 0).b, 50);
    EXPECT_EQ(Px(dst, 2, 0).b, 150);
    EXPECT_EQ(Px(dst, 3, 0).b, 200);
    // Catmull-Rom weights at distances 0.25, 0.75, 1.25, 1.75: 111/128, 29/128, -9/128, -3/128; the edge
    // pixels repeat beyond the source, so the ramp overshoots: below 0 (clamped) on the left, 200 x 137/128
    // on the right.
    ASSERT_EQ(HvDibCopy(dst.get(), nullptr, nullptr, 0, src.get(), nullptr, nullptr, 0, 2 | HVDIBCOPY_FILTER2,
                        0, 0),
              S_OK);
    EXPECT_EQ(Px(dst, 0, 0).b, 0);
    EXPECT_EQ(Px(dst, 1, 0).b, 41);  // 200 x 26/128 = 40.6
    EXPECT_EQ(Px(dst, 2, 0).b, 159); // 200 x 102/128 = 159.4
    EXPECT_EQ(Px(dst, 3, 0).b, 214); // 214.06
}

TEST(HvDibCopy, BilinearEnlargementOfARampAcrossVectorSteps) {
    // A ramp of 4 per pixel doubled in size: destination pixel i samples source i / 2 - 0.25, so it reads
    // 2i - 1 inside and the edge pixels beyond; wide enough that the vector steps and their tails all run.
    constexpr int kWidth = 41;
    Dib src = Alloc(HVPIXELTYPE_BGRA32, kWidth, 3), dst = Alloc(HVPIXELTYPE_BGRA32, 2 * kWidth, 6);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < kWidth; ++x) Set(src, x, y, Bgra(BYTE(4 * x), BYTE(160 - 4 * x), 77, 255));
    ASSERT_EQ(HvDibCopy(dst.get(), nullptr, nullptr, 0, src.get(), nullptr, nullptr, 0, 2, 0, 0), S_OK);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 2 * kWidth; ++x) {
            const int ramp = std::clamp(2 * x - 1, 0, 4 * (kWidth - 1));
            EXPECT_PIXEL(Px(dst, x, y), ramp, 160 - ramp, 77, 255);
        }
}

TEST(HvDibCopy, FixedPointScalingOfBytesStaysWithinOneOfTheFloatPipeline) {
    // Filtered byte-to-byte copies run in fixed point; a copy into floats of the same pixels runs the float
    // pipeline and is the reference. Odd sizes, fractional source rectangles, single rows and columns, mild
    // and large reductions, area and cubic kernels reach every edge and tail of the fixed-point kernels.
    struct Case {
        LONG sw, sh, dw, dh;
        RECT src;
        DWORD quality;
    };
    const Case cases[] = {
        {9, 7, 23, 17, {0, 0, 9, 7}, 2},
        {9, 7, 23, 17, {1, 2, 8, 6}, 2},
        {13, 11, 9, 8, {0, 0, 13, 11}, 2},
        {1, 5, 7, 12, {0, 0, 1, 5}, 2},
        {6, 1, 15, 3, {0, 0, 6, 1}, 2},
        {8, 8, 8, 13, {0, 0, 8, 8}, 2},
        {40, 30, 57, 41, {3, 1, 37, 29}, 3},
        {15, 12, 11, 9, {0, 0, 15, 12}, 3},
        {97, 61, 20, 13, {0, 0, 97, 61}, 3},
        {97, 61, 20, 13, {0, 0, 97, 61}, 0x6000004},
        {33, 21, 71, 45, {0, 0, 33, 21}, 2 | HVDIBCOPY_FILTER2},
        {250, 9, 7, 9, {0, 0, 250, 9}, 3},
    };
    std::mt19937 random(7);
    for (const Case& c : cases) {
        Dib src = Alloc(HVPIXELTYPE_BGRA32, c.sw, c.sh);
        for (int y = 0; y < c.sh; ++y)
            for (int x = 0; x < c.sw; ++x)
                Set(src, x, y, Bgra(random() % 256, random() % 256, random() % 256, random() % 256));
        Dib bytes = Alloc(HVPIXELTYPE_BGRA32, c.dw, c.dh), floats = Alloc(HVPIXELTYPE_BGRAF, c.dw, c.dh);
        ASSERT_EQ(HvDibCopy(bytes.get(), nullptr, nullptr, 0, src.get(), nullptr, &c.src, 0, c.quality, 0, 0),
                  S_OK);
        ASSERT_EQ(
            HvDibCopy(floats.get(), nullptr, nullptr, 0, src.get(), nullptr, &c.src, 0, c.quality, 0, 0),
            S_OK);
        int worst = 0;
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x) {
                const BYTE* b = At(bytes, x, y);
                const float* f = reinterpret_cast<const float*>(At(floats, x, y));
                for (int k = 0; k < 4; ++k)
                    worst = std::max(
                        worst, std::abs(int(b[k]) - std::clamp(int(std::lround(f[k] * 255.0f)), 0, 255)));
            }
        EXPECT_LE(worst, 1) << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
    }
    // By hand: two pixels to three; the middle one lies halfway, 127.5 rounding up.
    Dib two = Alloc(HVPIXELTYPE_BGRA32, 2, 1), three = Alloc(HVPIXELTYPE_BGRA32, 3, 1);
    Set(two, 0, 0, Bgra(0, 255, 10, 255));
    Set(two, 1, 0, Bgra(255, 0, 20, 255));
    ASSERT_EQ(HvDibCopy(three.get(), nullptr, nullptr, 0, two.get(), nullptr, nullptr, 0, 2, 0, 0), S_OK);
    EXPECT_PIXEL(Px(three, 0, 0), 0, 255, 10, 255);
    EXPECT_PIXEL(Px(three, 1, 0), 128, 128, 15, 255);
    EXPECT_PIXEL(Px(three, 2, 0), 255, 0, 20, 255);
}

TEST(HvDibCopy, ReductionsWithMoreTapsThanFilteredRowsKeptStillAverageEveryRow) {
    // Reducing 300 rows to 3 takes about a hundred source rows a destination row, more than a band keeps
    // filtered at once; every row must still count with its own values.
    Dib column = Alloc(HVPIXELTYPE_BGRA32, 2, 300), three = Alloc(HVPIXELTYPE_BGRA32, 1, 3);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 2; ++x) Set(column, x, y, Bgra(y % 97 * 2, y / 2, 0, 255));
    for (DWORD type : {HVPIXELTYPE_BGRA32, HVPIXELTYPE_BGRAF}) {
        Dib dst = Alloc(type, 1, 3);
        ASSERT_EQ(HvDibCopy(dst.get(), nullptr, nullptr, 0, column.get(), nullptr, nullptr, 0, 3, 0, 0),
                  S_OK);
        ASSERT_EQ(HvDibCopy(three.get(), nullptr, nullptr, 0, dst.get(), nullptr, nullptr, 0, 0, 0, 0), S_OK);
        for (int d = 0; d < 3; ++d) {
            double b = 0, g = 0;
            for (int y = d * 100; y < d * 100 + 100; ++y) b += y % 97 * 2, g += y / 2;
            EXPECT_NEAR(Px(three, 0, d).b, b / 100, 0.51) << d;
            EXPECT_NEAR(Px(three, 0, d).g, g / 100, 0.51) << d;
        }
    }
}

TEST(HvDibCopy, SmoothThumbnailOfAUniformPictureIsUniform) {
    Dib src = Alloc(HVPIXELTYPE_BGR24, 97, 61), dst = Alloc(HVPIXELTYPE_BGRA32, 20, 13);
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 97; ++x) {
            BYTE* q = At(src, x, y);
            q[0] = 30, q[1] = 60, q[2] = 90;
        }
    for (DWORD flags : {3u, 0x23u, 0x6000004u}) {
        ASSERT_EQ(HvDibCopy(dst.get(), nullptr, nullptr, 0, src.get(), nullptr, nullptr, 0, flags, 0, 0),
                  S_OK);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 20; ++x) EXPECT_PIXEL(Px(dst, x, y), 30, 60, 90, 255);
    }
}

TEST(HvDibCopy, OverlappingCopyWithinOneDib) {
    Dib d = Alloc(HVPIXELTYPE_BGRA32, 10, 10);
    FillPattern(d);
    Dib expect = Alloc(HVPIXELTYPE_BGRA32, 10, 10);
    FillPattern(expect);
    const RECT dst = {1, 1, 10, 10}, src = {0, 0, 9, 9};
    ASSERT_EQ(HvDibCopy(d.get(), nullptr, &dst, 0, d.get(), nullptr, &src, 0, 3, 0, 0), S_OK);
    for (int y = 1; y < 10; ++y)
        for (int x = 1; x < 10; ++x) EXPECT_EQ(Px(d, x, y).dw, Px(expect, x - 1, y - 1).dw) << x << "," << y;
}

TEST(HvDibCopy, Refusals) {
    Dib a = Alloc(HVPIXELTYPE_BGRA32, 4, 4), b = Alloc(HVPIXELTYPE_BGRA32, 4, 4);
    EXPECT_EQ(HvDibCopy(nullptr, nullptr, nullptr, 0, b.get(), nullptr, nullptr, 0, 3, 0, 0), E_POINTER);
    EXPECT_EQ(HvDibCopy(a.get(), nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, 3, 0, 0), E_POINTER);
    const RECT empty = {1, 1, 1, 3}, disjoint = {5, 0, 8, 2};
    EXPECT_EQ(HvDibCopy(a.get(), nullptr, nullptr, 0, b.get(), nullptr, &empty, 0, 3, 0, 0), E_INVALIDARG);
    EXPECT_EQ(HvDibCopy(a.get(), nullptr, &empty, 0, b.get(), nullptr, nullptr, 0, 3, 0, 0), E_INVALIDARG);
    EXPECT_EQ(HvDibCopy(a.get(), nullptr, nullptr, 0, b.get(), nullptr, &disjoint, 0, 3, 0, 0), E_INVALIDARG);
    BITMAPINFOHEADER yuv = *b;
    yuv.biCompression = MAKEFOURCC('Y', 'U', 'Y', '2');
    yuv.biBitCount = 16;
    EXPECT_EQ(HvDibCopy(a.get(), nullptr, nullptr, 0, &yuv, HvDibGetBits(b.get()), nullptr, 0, 3, 0, 0),
              E_NOTIMPL);
    // A destination rectangle wholly outside the destination writes nothing and succeeds.
    EXPECT_EQ(HvDibCopy(a.get(), nullptr, &disjoint, 0, b.get(), nullptr, nullptr, 0, 3, 0, 0), S_OK);
}

} // namespace
