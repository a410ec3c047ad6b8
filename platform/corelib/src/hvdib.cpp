// Pixel types, packed DIB allocation and the row addressing the kernels share.
#include "hvdib_internal.h"
#include "hvcore/hvmem.h"

#include <cstdlib>
#include <cstring>

namespace {

// Sides beyond this are refused outright; the pixel count limit below keeps blocks under 4 GiB.
constexpr LONG kMaxSide = 0x10000;
constexpr uint64_t kMaxBytes = 0xF0000000ull;

} // namespace

DWORD HvGetPixelType(const BITMAPINFOHEADER* h) {
    if (!h || h->biSize < sizeof(BITMAPINFOHEADER)) return HVPIXELTYPE_NONE;
    switch (h->biCompression) {
        case BI_RGB:
            if (h->biBitCount == 24) return HVPIXELTYPE_BGR24;
            if (h->biBitCount == 32) return HVPIXELTYPE_BGRA32;
            return HVPIXELTYPE_NONE;
        case BI_BITFIELDS: {
            // Only the masks of plain B, G, R bytes describe a layout the kernels read.
            if (h->biBitCount != 32) return HVPIXELTYPE_NONE;
            const DWORD* masks = reinterpret_cast<const DWORD*>(reinterpret_cast<const BYTE*>(h) + h->biSize);
            if (masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF) return HVPIXELTYPE_BGRA32;
            return HVPIXELTYPE_NONE;
        }
        case HVDIB_COMPRESSION_HVDB:
            if (h->biBitCount == 32) return HVPIXELTYPE_BGRA32_HV;
            if (h->biBitCount == 64) return HVPIXELTYPE_BGRA64;
            if (h->biBitCount == 128) return HVPIXELTYPE_BGRAF;
            return HVPIXELTYPE_NONE;
        case HVDIB_COMPRESSION_HVGS:
            return h->biBitCount == 8 ? HVPIXELTYPE_GRAY8 : HVPIXELTYPE_NONE;
        default:
            return HVPIXELTYPE_NONE;
    }
}

DWORD HvPixelTypeBitCount(DWORD type) {
    switch (type) {
        case HVPIXELTYPE_GRAY8:
            return 8;
        case HVPIXELTYPE_BGR24:
            return 24;
        case HVPIXELTYPE_BGRA32:
        case HVPIXELTYPE_BGRA32_HV:
            return 32;
        case HVPIXELTYPE_BGRA64:
            return 64;
        case HVPIXELTYPE_BGRAF:
            return 128;
        default:
            return 0;
    }
}

DWORD HvDibRowBytes(const BITMAPINFOHEADER* h) {
    if (!h || h->biWidth <= 0) return 0;
    return static_cast<DWORD>(((static_cast<uint64_t>(h->biBitCount) * h->biWidth + 31) / 32) * 4);
}

DWORD HvDibColorTableBytes(const BITMAPINFOHEADER* h) {
    if (!h) return 0;
    if (h->biCompression == BI_BITFIELDS) return 12;
    if (h->biClrUsed) return h->biClrUsed * 4;
    if (h->biBitCount <= 8 && h->biCompression != HVDIB_COMPRESSION_HVGS) return (1u << h->biBitCount) * 4;
    return 0;
}

void* HvDibGetBits(const BITMAPINFOHEADER* h) {
    if (!h) return nullptr;
    return const_cast<BYTE*>(reinterpret_cast<const BYTE*>(h) + h->biSize + HvDibColorTableBytes(h));
}

HRESULT HvVideo_InitBitmapInfo(BITMAPINFOHEADER* h, DWORD type, LONG width, LONG height, DWORD* imageBytes) {
    if (!h) return E_POINTER;
    const DWORD bits = HvPixelTypeBitCount(type);
    if (!bits || width <= 0 || height == 0 || width > kMaxSide || height > kMaxSide || height < -kMaxSide)
        return E_INVALIDARG;
    const uint64_t rowBytes = ((static_cast<uint64_t>(bits) * width + 31) / 32) * 4;
    const uint64_t image = rowBytes * static_cast<uint64_t>(std::llabs(height));
    if (image > kMaxBytes) return E_OUTOFMEMORY;
    std::memset(h, 0, sizeof(*h));
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = width;
    h->biHeight = height;
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(bits);
    switch (type) {
        case HVPIXELTYPE_BGRA32_HV:
        case HVPIXELTYPE_BGRA64:
        case HVPIXELTYPE_BGRAF:
            h->biCompression = HVDIB_COMPRESSION_HVDB;
            break;
        case HVPIXELTYPE_GRAY8:
            h->biCompression = HVDIB_COMPRESSION_HVGS;
            break;
        default:
            h->biCompression = BI_RGB;
            break;
    }
    h->biSizeImage = static_cast<DWORD>(image);
    if (imageBytes) *imageBytes = h->biSizeImage;
    return S_OK;
}

HRESULT HvDibAlloc(BITMAPINFOHEADER** out, DWORD type, LONG width, LONG height) {
    if (!out) return E_POINTER;
    *out = nullptr;
    BITMAPINFOHEADER header;
    DWORD image = 0;
    HRESULT hr = HvVideo_InitBitmapInfo(&header, type, width, height, &image);
    if (FAILED(hr)) return hr;
    auto* h = static_cast<BITMAPINFOHEADER*>(HvMem_AllocZ(sizeof(BITMAPINFOHEADER) + image));
    if (!h) return E_OUTOFMEMORY;
    *h = header;
    *out = h;
    return S_OK;
}

void HvDibFree(BITMAPINFOHEADER* header) {
    HvMem_Free(header);
}

HRESULT HvDibRowAccess(const BITMAPINFOHEADER* h, const void* bits, LONG stride, BYTE** topRow,
                       ptrdiff_t* step) {
    if (!h || !topRow || !step) return E_POINTER;
    if (h->biWidth <= 0 || h->biHeight == 0) return E_INVALIDARG;
    const LONG rows = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    auto* first = static_cast<BYTE*>(bits ? const_cast<void*>(bits) : HvDibGetBits(h));
    if (stride == 0) stride = static_cast<LONG>(HvDibRowBytes(h));
    if (stride < 0 || h->biHeight < 0) {
        *topRow = first;
        *step = stride;
    } else {
        *topRow = first + static_cast<ptrdiff_t>(stride) * (rows - 1);
        *step = -static_cast<ptrdiff_t>(stride);
    }
    return S_OK;
}

namespace hvdib {

HRESULT MakeView(const BITMAPINFOHEADER* h, const void* bits, LONG stride, View* v) {
    *v = View{};
    const HRESULT hr = HvDibRowAccess(h, bits, stride, &v->top, &v->step);
    if (FAILED(hr)) return hr;
    v->width = h->biWidth;
    v->height = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    v->type = HvGetPixelType(h);
    v->bytesPerPixel = static_cast<int>(HvPixelTypeBitCount(v->type) / 8);
    return S_OK;
}

bool RectInside(const View& v, const RECT* rect, RECT* out) {
    RECT r = rect ? *rect : RECT{0, 0, v.width, v.height};
    if (r.left < 0 || r.top < 0 || r.right > v.width || r.bottom > v.height) return false;
    if (r.right <= r.left || r.bottom <= r.top) return false;
    *out = r;
    return true;
}

} // namespace hvdib
