// The checkerboard is drawn once into a band of two cell rows (one of each phase) and composited with the
// picture cell row by cell row through the core library's compositing kernel, so the work per pixel is one
// vectorised blend on data in cache.
#include "rizu/cgraphics/hvdibcheckers.h"

#include "rizu/cgraphics/dibpixel.h"

#include <algorithm>
#include <cstring>

namespace {

// floor(a / b) for b > 0.
int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// One pixel of a checker colour, premultiplied, in the layout of the pixel type.
void ColourPixel(const tHVRGBAFLOAT& c, bool floats, BYTE out[16]) {
    const float px[4] = {c.b * c.a, c.g * c.a, c.r * c.a, c.a};
    if (floats) {
        std::memcpy(out, px, 16);
    } else {
        for (int k = 0; k < 4; ++k) out[k] = cgraphics::FloatToByte(px[k]);
    }
}

} // namespace

HRESULT HvDibAlphaToCheckers(const BITMAPINFOHEADER* header, void* bits, const RECT* rect, LONG stride,
                             const BITMAPINFOHEADER* dstHeader, void* dstBits, LONG dstStride, int cellWidth,
                             int cellHeight, const tHVRGBAFLOAT* first, const tHVRGBAFLOAT* second,
                             BOOL premultiplied, int originX, int originY, BOOL opaque) {
    if (!header || !first || !second) return E_POINTER;
    const DWORD type = HvGetPixelType(header);
    const bool floats = type == HVPIXELTYPE_BGRAF;
    if (!floats && !cgraphics::IsBgra8(type)) return E_NOTIMPL;
    if (cellWidth < 1 || cellHeight < 1) return E_INVALIDARG;
    const LONG width = header->biWidth, height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    const RECT r = rect ? *rect : RECT{0, 0, width, height};
    if (r.left < 0 || r.top < 0 || r.right > width || r.bottom > height || r.right <= r.left ||
        r.bottom <= r.top)
        return E_INVALIDARG;
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int bpp = floats ? 16 : 4;

    BYTE *srcTop = nullptr, *dstTop = nullptr;
    ptrdiff_t srcStep = 0, dstStep = 0;
    HRESULT hr = HvDibRowAccess(header, bits, stride, &srcTop, &srcStep);
    if (FAILED(hr)) return hr;
    if (dstHeader) {
        const DWORD dstType = HvGetPixelType(dstHeader);
        const bool sameLayout = floats ? dstType == HVPIXELTYPE_BGRAF : cgraphics::IsBgra8(dstType);
        const LONG dstHeight = dstHeader->biHeight < 0 ? -dstHeader->biHeight : dstHeader->biHeight;
        if (!sameLayout || dstHeader->biWidth != width || dstHeight != height) return E_NOTIMPL;
        hr = HvDibRowAccess(dstHeader, dstBits, dstStride, &dstTop, &dstStep);
        if (FAILED(hr)) return hr;
    } else {
        dstHeader = header, dstBits = bits, dstStride = stride, dstTop = srcTop, dstStep = srcStep;
    }
    const bool inPlace = dstTop == srcTop && dstStep == srcStep;

    // The band: rows [0, bandRows) of phase 0 (first colour at the left), then as many of phase 1. It lies
    // in memory like the destination, so that a cell row of whole destination rows and its band rows are
    // both one run and the compositing kernel takes them in one call.
    const int bandRows = std::min(cellHeight, h);
    BITMAPINFOHEADER* band = nullptr;
    hr = HvDibAlloc(&band, type, w, dstStep < 0 ? 2 * bandRows : -2 * bandRows);
    if (FAILED(hr)) return hr;
    BYTE* bandTop;
    ptrdiff_t bandStep;
    HvDibRowAccess(band, nullptr, 0, &bandTop, &bandStep);
    BYTE colours[2][16];
    ColourPixel(*first, floats, colours[0]);
    ColourPixel(*second, floats, colours[1]);
    for (int phase = 0; phase < 2; ++phase) {
        BYTE* row = bandTop + bandStep * (phase * bandRows);
        for (int x = 0; x < w; ++x) {
            const int cell = FloorDiv(x + originX, cellWidth);
            std::memcpy(row + size_t(x) * bpp, colours[(cell + phase) & 1], bpp);
        }
        for (int y = 1; y < bandRows; ++y) std::memcpy(row + bandStep * y, row, size_t(w) * bpp);
    }

    // Cell rows of the rectangle, walked in ascending memory order of the destination. Each is composited
    // while it is in cache: in place, the checkers go under the picture; into an opaque destination, the
    // checkers are written first and the picture goes over them; otherwise the picture is copied first and
    // the checkers go under it, keeping its alpha.
    const DWORD straight = premultiplied ? 0u : HVDIBOVER_TOP_STRAIGHT;
    const bool copyChecks = !inPlace && opaque;
    const DWORD flags =
        copyChecks ? straight : HVDIBOVER_UNDER | straight | (opaque ? 0u : HVDIBOVER_KEEP_ALPHA);
    const int cellRows = FloorDiv(h - 1 + originY, cellHeight) - FloorDiv(originY, cellHeight) + 1;
    const bool up = dstStep < 0;
    for (int i = 0; i < cellRows && SUCCEEDED(hr); ++i) {
        const int cellRow = FloorDiv(originY, cellHeight) + (up ? cellRows - 1 - i : i);
        const int y0 = std::max(0, cellRow * cellHeight - originY),
                  y1 = std::min(h, (cellRow + 1) * cellHeight - originY);
        const int rows = y1 - y0;
        const int bandRow = (cellRow & 1) * bandRows;
        const RECT dstBand = {r.left, r.top + y0, r.right, r.top + y1};
        const RECT checks = {0, bandRow, w, bandRow + rows};
        if (copyChecks) {
            for (int y = 0; y < rows; ++y)
                std::memcpy(dstTop + dstStep * (r.top + y0 + y) + r.left * bpp,
                            bandTop + bandStep * (bandRow + y), size_t(w) * bpp);
            hr = HvDibOver(dstHeader, dstBits, &dstBand, dstStride, header, bits, &dstBand, stride, flags);
        } else {
            if (!inPlace)
                for (int y = r.top + y0; y < r.top + y1; ++y)
                    std::memcpy(dstTop + dstStep * y + r.left * bpp, srcTop + srcStep * y + r.left * bpp,
                                size_t(w) * bpp);
            hr = HvDibOver(dstHeader, dstBits, &dstBand, dstStride, band, nullptr, &checks, 0, flags);
        }
    }
    HvDibFree(band);
    return hr;
}
