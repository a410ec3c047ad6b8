#include "video2/render/blendkernels.h"

#include "hvcore/hvparallel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The region both bitmaps share, described by image rectangles and strides in the kernels' convention: a
// positive stride steps from the first row in memory (the bottom row of a bottom-up bitmap), a negative one
// from the top row given as the bits.
struct Region {
    int width, height;
    uint8_t* dst;
    ptrdiff_t dstStep;
    const uint8_t* src;
    ptrdiff_t srcStep;
};

BITMAPINFOHEADER HeaderFor(const RECT* image, int bytesPerPixel) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = image->right - image->left;
    h.biHeight = image->bottom - image->top;
    h.biPlanes = 1;
    h.biBitCount = WORD(bytesPerPixel * 8);
    h.biCompression = bytesPerPixel == 4 ? BI_RGB : HVDIB_COMPRESSION_HVDB;
    return h;
}

HRESULT Prepare(void* dstBits, const RECT* dstImage, LONG dstStride, const RECT* dstRect, const void* srcBits,
                const RECT* srcImage, LONG srcStride, const RECT* srcRect, int dstBpp, int srcBpp, Region* r) {
    if (!dstBits || !srcBits || !dstImage || !srcImage) return E_POINTER;
    const BITMAPINFOHEADER dh = HeaderFor(dstImage, dstBpp), sh = HeaderFor(srcImage, srcBpp);
    HVDIBREGION region{};
    HRESULT hr = HvDibPrepareCopy(&dh, dstBits, dstRect, dstStride, &sh, srcBits, srcRect, srcStride, &region);
    if (FAILED(hr)) return hr;
    *r = Region{region.width, region.height, region.dstTop, region.dstStep, region.srcTop, region.srcStep};
    return S_OK;
}

} // namespace

HRESULT HvDibWeightedCrossFade_OMP(void* dstBits, const RECT* dstImage, LONG dstStride, const RECT* dstRect,
                                   double dstWeight, const void* srcBits, const RECT* srcImage, LONG srcStride,
                                   const RECT* srcRect, double srcWeight, int bytesPerPixel) {
    const int bpp = bytesPerPixel == 4 ? 4 : 16;
    Region r;
    HRESULT hr = Prepare(dstBits, dstImage, dstStride, dstRect, srcBits, srcImage, srcStride, srcRect, bpp, bpp, &r);
    if (FAILED(hr)) return hr;
    if (bpp == 4) {
        const int w1 = int(dstWeight * 16384), w2 = int(srcWeight * 16384);
        const bool clamp = w1 + w2 > 16384;
        const int n = r.width * 4;
        HvParallelRows(r.height, 8, [&, r](int first, int last) {
            // Locals, not captures: a byte store may alias anything reached through a reference, and the
            // vectoriser would have to reload the weights after every store.
            const int a = w1, b = w2, count = n;
            for (int y = first; y < last; ++y) {
                uint8_t* d = r.dst + r.dstStep * y;
                const uint8_t* s = r.src + r.srcStep * y;
                if (clamp) {
                    for (int i = 0; i < count; ++i) d[i] = uint8_t(std::min(255, (b * s[i] + a * d[i] + 8192) >> 14));
                } else {
                    for (int i = 0; i < count; ++i) d[i] = uint8_t((b * s[i] + a * d[i] + 8192) >> 14);
                }
            }
        });
    } else {
        const float wd = float(dstWeight), ws = float(srcWeight);
        HvParallelRows(r.height, 8, [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                auto* d = reinterpret_cast<float*>(r.dst + r.dstStep * y);
                const auto* s = reinterpret_cast<const float*>(r.src + r.srcStep * y);
                for (int x = 0; x < r.width; ++x, d += 4, s += 4) {
                    d[0] = ws * s[0] + wd * d[0];
                    d[1] = ws * s[1] + wd * d[1];
                    d[2] = ws * s[2] + wd * d[2];
                    d[3] = std::min(1.0f, ws * s[3] + wd * d[3]);
                }
            }
        });
    }
    return S_OK;
}

HRESULT HvDibMaskBlend_OMP(void* dstBits, const RECT* dstImage, LONG dstStride, const RECT* dstRect,
                           const void* srcBits, const RECT* srcImage, LONG srcStride, const RECT* srcRect,
                           const void* maskBits, const RECT*, LONG maskStride, const RECT*, int bytesPerPixel) {
    if (!maskBits) return E_POINTER;
    const int bpp = bytesPerPixel == 4 ? 4 : 16;
    Region r;
    HRESULT hr = Prepare(dstBits, dstImage, dstStride, dstRect, srcBits, srcImage, srcStride, srcRect, bpp, bpp, &r);
    if (FAILED(hr)) return hr;
    const auto* mask = static_cast<const uint8_t*>(maskBits);
    if (bpp == 4) {
        // The mask byte's weight out of 16384, looked up rather than divided for every pixel.
        int weights[256];
        for (int v = 0; v < 256; ++v) weights[v] = (v * 16384 + 127) / 255;
        HvParallelRows(r.height, 8, [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                uint8_t* d = r.dst + r.dstStep * y;
                const uint8_t* s = r.src + r.srcStep * y;
                const uint8_t* m = mask + ptrdiff_t(maskStride) * y;
                for (int x = 0; x < r.width; ++x, d += 4, s += 4) {
                    const int t = weights[m[x]], u = 16384 - t;
                    for (int c = 0; c < 4; ++c) d[c] = uint8_t((s[c] * u + d[c] * t + 8192) >> 14);
                }
            }
        });
    } else {
        HvParallelRows(r.height, 8, [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                auto* d = reinterpret_cast<float*>(r.dst + r.dstStep * y);
                const auto* s = reinterpret_cast<const float*>(r.src + r.srcStep * y);
                const uint8_t* m = mask + ptrdiff_t(maskStride) * y;
                for (int x = 0; x < r.width; ++x, d += 4, s += 4) {
                    const float w = m[x] * 0.003921569f;
                    for (int c = 0; c < 3; ++c) d[c] = (1 - w) * s[c] + w * d[c];
                    d[3] = std::min(1.0f, (1 - w) * s[3] + w * d[3]);
                }
            }
        });
    }
    return S_OK;
}

HRESULT HvDibFadeToColor_OMP(const BITMAPINFOHEADER* header, void* bits, const RECT* rect, LONG stride,
                             const tHVDIBPIXEL* colour, float amount, int keepAlpha, unsigned long flags) {
    if (!header || !bits || !colour) return E_POINTER;
    const DWORD type = HvGetPixelType(header);
    if (type != HVPIXELTYPE_BGRA32 && type != HVPIXELTYPE_BGRA32_HV && type != HVPIXELTYPE_BGRAF) return E_NOTIMPL;
    const int64_t W = int64_t(header->biWidth) * 16384, H = int64_t(std::abs(header->biHeight)) * 16384;
    int64_t l = 0, t = 0, rgt = W, btm = H;
    if (rect) {
        const int64_t k = (flags & HVDIBCOPY_FIXED14) ? 1 : 16384;
        l = rect->left * k, t = rect->top * k, rgt = rect->right * k, btm = rect->bottom * k;
    }
    l = std::max<int64_t>(l, 0), t = std::max<int64_t>(t, 0), rgt = std::min(rgt, W), btm = std::min(btm, H);
    if (l >= rgt || t >= btm) return S_OK;
    const int L = int(l / 16384), R = int((rgt + 16383) / 16384), T = int(t / 16384), B = int((btm + 16383) / 16384);
    auto firstCover = [](int64_t lo, int64_t hi, int span) -> int {
        if (span == 1) return int(hi - lo);
        return lo % 16384 ? int(16384 - lo % 16384) : 16384;
    };
    const int cl = firstCover(l, rgt, R - L), cr = rgt % 16384 ? int(rgt % 16384) : 16384;
    const int ct = firstCover(t, btm, B - T), cb = btm % 16384 ? int(btm % 16384) : 16384;
    const float a = std::clamp(amount, 0.0f, 1.0f);
    const int A = int(a * 16384);
    const int channels = keepAlpha ? 3 : 4;
    // Rows are walked from the top: bits is the top row with a negative stride, else the first row in memory.
    uint8_t* top;
    ptrdiff_t step;
    HRESULT hr = HvDibRowAccess(header, bits, stride, &top, &step);
    if (FAILED(hr)) return hr;
    const float* cf = &colour->b;
    if (type == HVPIXELTYPE_BGRAF) {
        HvParallelRows(B - T, 8, [&](int first, int last) {
            for (int y = T + first; y < T + last; ++y) {
                float rowAmount = a;
                if (y == T) rowAmount *= ct / 16384.0f;
                else if (y == B - 1) rowAmount *= cb / 16384.0f;
                auto* p = reinterpret_cast<float*>(top + step * y) + size_t(L) * 4;
                for (int x = L; x < R; ++x, p += 4) {
                    float px = rowAmount;
                    if (x == L) px *= cl / 16384.0f;
                    else if (x == R - 1) px *= cr / 16384.0f;
                    for (int c = 0; c < channels; ++c) p[c] += (cf[c] - p[c]) * px;
                }
            }
        });
        return S_OK;
    }
    int c8[4];
    for (int k = 0; k < 4; ++k) c8[k] = int(cf[k] * 255);
    const int a8 = int(a * 255);
    uint8_t table[4][256];
    for (int v = 0; v < 256; ++v)
        for (int k = 0; k < 4; ++k) {
            const int d = (c8[k] - v) * a8 + 128;
            table[k][v] = uint8_t(std::clamp(v + (((d >> 8) + d) >> 8), 0, 255));
        }
    HvParallelRows(B - T, 8, [&](int first, int last) {
        for (int y = T + first; y < T + last; ++y) {
            int rowAmount = A;
            if (y == T) rowAmount = int(int64_t(A) * ct / 16384);
            else if (y == B - 1) rowAmount = int(int64_t(A) * cb / 16384);
            uint8_t* p = top + step * y + size_t(L) * 4;
            for (int x = L; x < R; ++x, p += 4) {
                int px = rowAmount;
                if (x == L) px = int(int64_t(px) * cl / 16384);
                else if (x == R - 1) px = int(int64_t(px) * cr / 16384);
                if (px == A) {
                    for (int c = 0; c < channels; ++c) p[c] = table[c][p[c]];
                } else {
                    const int h = px * 255 / 16384;
                    for (int c = 0; c < channels; ++c) {
                        const int d = (c8[c] - p[c]) * h + 128;
                        p[c] = uint8_t(std::clamp(p[c] + (((d >> 8) + d) >> 8), 0, 255));
                    }
                }
            }
        }
    });
    return S_OK;
}
