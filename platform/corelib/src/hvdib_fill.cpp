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
    for (LONG y = r.top; y < r.bottom; ++y) {
        uint8_t* p = v.row(y) + size_t(r.left) * bpp;
        if (bpp == 4 && copyBytes == 4) {
            uint32_t word;
            std::memcpy(&word, pixel, 4);
            auto* w = reinterpret_cast<uint32_t*>(p);
            for (LONG x = r.left; x < r.right; ++x) *w++ = word;
            continue;
        }
        for (LONG x = r.left; x < r.right; ++x, p += bpp) std::memcpy(p, pixel, size_t(copyBytes));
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
