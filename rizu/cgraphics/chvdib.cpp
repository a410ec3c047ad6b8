// CHvDib: ownership of the header, pixels and bitmap handle, premultiplication and rectangle copies.
#include "rizu/cgraphics/chvdib.h"

#include <cstring>

CHvDib::~CHvDib() {
    Destroy();
}

void CHvDib::Destroy() {
    if (m_hdcCache) DeleteDC(m_hdcCache);
    if (m_hBitmap) DeleteObject(m_hBitmap);
    if (m_fOwnsHeader) HvDibFree(m_pbih);
    m_hdcCache = m_hdcCacheTarget = nullptr;
    m_hBitmap = nullptr;
    m_pbih = nullptr;
    m_pBits = nullptr;
    m_fOwnsHeader = FALSE;
    m_cbAlloc = 0;
}

HRESULT CHvDib::Create(DWORD pixelType, LONG width, LONG height, HDC hdc) {
    Destroy();
    BITMAPINFOHEADER* block = nullptr;
    if (!hdc) {
        HRESULT hr = HvDibAlloc(&block, pixelType, width, height);
        if (FAILED(hr)) return hr;
        m_pbih = block;
        m_fOwnsHeader = TRUE;
        m_cbAlloc = sizeof(BITMAPINFOHEADER) + block->biSizeImage;
        return S_OK;
    }
    if (pixelType != HVPIXELTYPE_BGR24 && pixelType != HVPIXELTYPE_BGRA32 &&
        pixelType != HVPIXELTYPE_BGRA32_HV)
        return E_INVALIDARG;
    // The header alone (no pixels) describes the section; HvDibAlloc checks the type and size first.
    HRESULT hr = HvDibAlloc(&block, pixelType, width, height > 0 ? 1 : -1);
    if (FAILED(hr)) return hr;
    BITMAPINFOHEADER h = *block;
    HvDibFree(block);
    h.biHeight = height;
    h.biSizeImage = HvDibRowBytes(&h) * static_cast<DWORD>(height < 0 ? -height : height);
    auto* header = static_cast<BITMAPINFOHEADER*>(HvMem_AllocZ(sizeof(BITMAPINFOHEADER)));
    if (!header) return E_OUTOFMEMORY;
    *header = h;
    BITMAPINFOHEADER gdi = h;
    gdi.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap =
        CreateDIBSection(hdc, reinterpret_cast<BITMAPINFO*>(&gdi), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        HvMem_Free(header);
        return E_OUTOFMEMORY;
    }
    m_pbih = header;
    m_fOwnsHeader = TRUE;
    m_hBitmap = bitmap;
    m_pBits = bits;
    m_cbAlloc = h.biSizeImage;
    return S_OK;
}

HRESULT CHvDib::Create(HDC hdc, const BITMAPINFOHEADER* source) {
    if (!hdc || !source) return E_POINTER;
    if (source->biBitCount != 32 || source->biCompression != BI_RGB || source->biPlanes != 1)
        return E_INVALIDARG;
    return Create(HVPIXELTYPE_BGRA32, source->biWidth, source->biHeight, hdc);
}

void CHvDib::AttachHeader(BITMAPINFOHEADER* block) {
    Destroy();
    if (!block) return;
    m_pbih = block;
    m_fOwnsHeader = TRUE;
    m_cbAlloc = block->biSize + HvDibColorTableBytes(block) +
                static_cast<size_t>(HvDibRowBytes(block)) * static_cast<size_t>(GetHeight());
}

BITMAPINFOHEADER* CHvDib::DetachHeader() {
    if (m_hBitmap || !m_pbih) return nullptr;
    BITMAPINFOHEADER* block = m_pbih;
    m_pbih = nullptr;
    m_fOwnsHeader = FALSE;
    m_cbAlloc = 0;
    return block;
}

HRESULT CHvDib::Premultiply() {
    const DWORD type = GetPixelType();
    if (type != HVPIXELTYPE_BGRA32 && type != HVPIXELTYPE_BGRA32_HV && type != HVPIXELTYPE_BGRAF)
        return E_INVALIDARG;
    return HvDibPremultiply(m_pbih, GetBits(), nullptr, GetStride());
}

HRESULT CHvDib::CopyRect(CHvDib* dst, const CHvDib* src, const RECT* dstRect, const RECT* srcRect,
                         DWORD copyMode) {
    if (!dst || !src || !dst->m_pbih || !src->m_pbih) return E_FAIL;
    const BITMAPINFOHEADER& d = *dst->m_pbih;
    const BITMAPINFOHEADER& s = *src->m_pbih;
    if (!dstRect && !srcRect && d.biWidth == s.biWidth && d.biHeight == s.biHeight &&
        d.biPlanes == s.biPlanes && d.biBitCount == s.biBitCount && d.biCompression == s.biCompression &&
        d.biSizeImage == s.biSizeImage) {
        const size_t bytes = static_cast<size_t>(dst->GetStride()) * static_cast<size_t>(dst->GetHeight());
        if (dst->GetBits() != src->GetBits()) std::memcpy(dst->GetBits(), src->GetBits(), bytes);
        return S_OK;
    }
    return HvDibCopy(dst->m_pbih, dst->GetBits(), dstRect, dst->GetStride(), src->m_pbih, src->GetBits(),
                     srcRect, src->GetStride(), copyMode, 0.0, 0.0);
}

BYTE* CHvDib::GetTopRow() const {
    auto* bits = static_cast<BYTE*>(GetBits());
    if (!bits || IsTopDown()) return bits;
    return bits + static_cast<ptrdiff_t>(GetStride()) * (GetHeight() - 1);
}

tHVRGBA CHvDib::GetPixel(int x, int y) const {
    tHVRGBA px{};
    if (!m_pbih || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return px;
    const WORD bits = m_pbih->biBitCount;
    if (bits != 24 && bits != 32) return px;
    const BYTE* p = GetTopRow() + static_cast<ptrdiff_t>(GetSignedStride()) * y + x * (bits / 8);
    px.b = p[0], px.g = p[1], px.r = p[2];
    px.a = bits == 32 ? p[3] : 255;
    return px;
}

void CHvDib::GdiHeader(BITMAPINFOHEADER* out) const {
    *out = *m_pbih;
    if (out->biCompression == HVDIB_COMPRESSION_HVDB) out->biCompression = BI_RGB;
}
