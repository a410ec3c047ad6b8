// HvDibFillRect and HvDibPrepareCopy.
#include "hvdib_internal.h"

#include <cmath>
#include <cstring>

namespace {

uint8_t Byte(float v) {
    v = v * 255.0f + 0.5f;
    return uint8_t(v <= 0 ? 0 : v >= 255 ? 255 : int(v));
}

uint16_t Word(float v) {
    v = v * 65535.0f + 0.5f;
    return uint16_t(v <= 0 ? 0 : v >= 65535 ? 65535 : int(v));
}

// The byte count is a constant of the inner loop, so that a pixel is one store rather than a call.
template <int N> void FillPixels(uint8_t* p, const uint8_t* pixel, int n, int bpp) {
    for (int x = 0; x < n; ++x, p += bpp) std::memcpy(p, pixel, N);
}

void FillRow(uint8_t* p, const uint8_t* pixel, int n, int bpp, int copyBytes) {
    switch (copyBytes) {
        case 1: return FillPixels<1>(p, pixel, n, bpp);
        case 3: return FillPixels<3>(p, pixel, n, bpp);
        case 4: return FillPixels<4>(p, pixel, n, bpp);
        case 6: return FillPixels<6>(p, pixel, n, bpp);
        case 8: return FillPixels<8>(p, pixel, n, bpp);
        case 12: return FillPixels<12>(p, pixel, n, bpp);
        case 16: return FillPixels<16>(p, pixel, n, bpp);
        default:
            for (int x = 0; x < n; ++x, p += bpp) std::memcpy(p, pixel, size_t(copyBytes));
    }
}

} // namespace

HRESULT HvDibFillRect(const BITMAPINFOHEADER* header, void* bits, const RECT* rect, LONG stride,
                      const tHVDIBPIXEL* colour, int mode) {
    if (!colour) return E_POINTER;
    hvdib::View v;
    HRESULT hr = hvdib::MakeView(header, bits, stride, &v);
    if (FAILED(hr)) return hr;
    RECT r;
    if (!hvdib::RectInside(v, rect, &r)) return E_INVALIDARG;
    const bool alpha = mode != 1;
    uint8_t pixel[16];
    int bpp = v.bytesPerPixel;
    switch (v.type) {
        case HVPIXELTYPE_GRAY8:
            pixel[0] = Byte(0.114f * colour->b + 0.587f * colour->g + 0.299f * colour->r);
            break;
        case HVPIXELTYPE_BGR24:
        case HVPIXELTYPE_BGRA32:
        case HVPIXELTYPE_BGRA32_HV:
            pixel[0] = Byte(colour->b), pixel[1] = Byte(colour->g), pixel[2] = Byte(colour->r);
            pixel[3] = Byte(colour->a);
            break;
        case HVPIXELTYPE_BGRA64: {
            const uint16_t w[4] = {Word(colour->b), Word(colour->g), Word(colour->r), Word(colour->a)};
            std::memcpy(pixel, w, 8);
            break;
        }
        case HVPIXELTYPE_BGRAF:
            std::memcpy(pixel, colour, 16);
            break;
        default:
            return E_NOTIMPL;
    }
    const int channelBytes = v.type == HVPIXELTYPE_BGRAF ? 4 : v.type == HVPIXELTYPE_BGRA64 ? 2 : 1;
    const bool hasAlpha = bpp == 4 * channelBytes;
    const int copyBytes = hasAlpha && !alpha ? 3 * channelBytes : bpp;
    const int n = int(r.right - r.left);
    const size_t rowBytes = size_t(n) * bpp;
    uint8_t* first = v.row(r.top) + size_t(r.left) * bpp;
    FillRow(first, pixel, n, bpp, copyBytes);
    for (LONG y = r.top + 1; y < r.bottom; ++y) {
        uint8_t* p = v.row(y) + size_t(r.left) * bpp;
        // Whole pixels: the other rows are copies of the first, at the speed of a memory copy.
        if (copyBytes == bpp)
            std::memcpy(p, first, rowBytes);
        else
            FillRow(p, pixel, n, bpp, copyBytes);
    }
    return S_OK;
}

HRESULT HvDibPrepareCopy(const BITMAPINFOHEADER* dstHeader, void* dstBits, const RECT* dstRect, LONG dstStride,
                         const BITMAPINFOHEADER* srcHeader, const void* srcBits, const RECT* srcRect,
                         LONG srcStride, HVDIBREGION* region) {
    if (!region) return E_POINTER;
    hvdib::View d, s;
    HRESULT hr = hvdib::MakeView(dstHeader, dstBits, dstStride, &d);
    if (SUCCEEDED(hr)) hr = hvdib::MakeView(srcHeader, srcBits, srcStride, &s);
    if (FAILED(hr)) return hr;
    RECT rd, rs;
    if (!hvdib::RectInside(d, dstRect, &rd) || !hvdib::RectInside(s, srcRect, &rs)) return E_INVALIDARG;
    const int w = int(rd.right - rd.left), h = int(rd.bottom - rd.top);
    if (w != rs.right - rs.left || h != rs.bottom - rs.top) return E_INVALIDARG;
    region->width = w;
    region->height = h;
    region->dstTop = d.row(rd.top) + size_t(rd.left) * d.bytesPerPixel;
    region->dstStep = d.step;
    region->srcTop = s.row(rs.top) + size_t(rs.left) * s.bytesPerPixel;
    region->srcStep = s.step;
    return S_OK;
}
