// CHvDib drawing onto device contexts: alpha blending of DIB sections and scaled drawing of any 24- or 32-bit
// DIB through DrawDib, a smoothed scratch copy or StretchDIBits.
#include "rizu/cgraphics/chvdib.h"
#include "rizu/cgraphics/hvdibdrawmode.h"

namespace {

// Negative sizes mean the whole DIB.
void WholeIfNegative(const CHvDib& dib, int* w, int* h) {
    if (*w < 0) *w = dib.GetWidth();
    if (*h < 0) *h = dib.GetHeight();
}

// StretchDIBits and DrawDibDraw measure a bottom-up DIB's source rows from its last row.
int GdiSourceY(const CHvDib& dib, int sy, int sh) {
    return dib.IsTopDown() ? sy : dib.GetHeight() - (sy + sh);
}

constexpr DWORD kSmoothCopy = 0x6000004;

} // namespace

HRESULT CHvDib::AlphaBlendToDC(HDC hdc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh,
                               BYTE constantAlpha) {
    if (!m_hBitmap) return E_INVALIDARG;
    WholeIfNegative(*this, &dw, &dh);
    WholeIfNegative(*this, &sw, &sh);
    // One memory DC stays cached for the last target DC; the bitmap is selected only for the call, so the
    // section stays free for other DCs in between.
    if (m_hdcCache && m_hdcCacheTarget != hdc) {
        DeleteDC(m_hdcCache);
        m_hdcCache = nullptr;
    }
    if (!m_hdcCache) {
        m_hdcCache = CreateCompatibleDC(hdc);
        if (!m_hdcCache) return E_FAIL;
        m_hdcCacheTarget = hdc;
    }
    HGDIOBJ old = SelectObject(m_hdcCache, m_hBitmap);
    if (!old || old == HGDI_ERROR) return E_FAIL;
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
    const BOOL ok = AlphaBlend(hdc, dx, dy, dw, dh, m_hdcCache, sx, sy, sw, sh, blend);
    SelectObject(m_hdcCache, old);
    return ok ? S_OK : E_FAIL;
}

HVDIBDRAWMETHOD CHvDib::ChooseDrawMethod(int mode, DWORD pixelType, int dw, int dh, int sw, int sh,
                                         bool haveDrawDib) {
    const bool is32 = pixelType != HVPIXELTYPE_BGR24;
    const bool scaled = dw != sw || dh != sh;
    const HVDIBDRAWMETHOD drawDib = haveDrawDib ? HVDIBDRAW_DRAWDIB : HVDIBDRAW_DIRECT;
    if (mode == 1 && is32) return drawDib;
    if (mode == 2 && is32) return HVDIBDRAW_SCALEDCOPY;
    if (!scaled) return HVDIBDRAW_DIRECT;
    if (is32 && static_cast<long long>(dw) * dh <= kScaledCopyMaxPixels) return HVDIBDRAW_SCALEDCOPY;
    return drawDib;
}

void CHvDib::DrawToDC(HDRAWDIB hdd, HDC hdc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh,
                      void*) {
    if (!m_pbih || !hdc) return;
    const WORD bits = m_pbih->biBitCount;
    if (bits != 24 && bits != 32) return;
    WholeIfNegative(*this, &dw, &dh);
    WholeIfNegative(*this, &sw, &sh);
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
    const DWORD type = bits == 24 ? DWORD(HVPIXELTYPE_BGR24) : DWORD(HVPIXELTYPE_BGRA32);
    switch (ChooseDrawMethod(HvDib_GetDrawMode(), type, dw, dh, sw, sh, hdd != nullptr)) {
        case HVDIBDRAW_SCALEDCOPY:
            if (SUCCEEDED(DrawScaledCopy(hdc, dx, dy, dw, dh, sx, sy, sw, sh))) return;
            DrawDirect(hdc, dx, dy, dw, dh, sx, sy, sw, sh, true);
            return;
        case HVDIBDRAW_DRAWDIB: {
            BITMAPINFOHEADER gdi;
            GdiHeader(&gdi);
            if (DrawDibDraw(hdd, hdc, dx, dy, dw, dh, &gdi, GetBits(), sx, GdiSourceY(*this, sy, sh), sw, sh,
                            DDF_HALFTONE))
                return;
            DrawDirect(hdc, dx, dy, dw, dh, sx, sy, sw, sh, true);
            return;
        }
        default:
            DrawDirect(hdc, dx, dy, dw, dh, sx, sy, sw, sh, true);
            return;
    }
}

void CHvDib::DrawDirect(HDC hdc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh,
                        bool halftone) {
    BITMAPINFOHEADER gdi;
    GdiHeader(&gdi);
    const int oldMode = halftone && (dw != sw || dh != sh) ? SetStretchBltMode(hdc, HALFTONE) : 0;
    StretchDIBits(hdc, dx, dy, dw, dh, sx, GdiSourceY(*this, sy, sh), sw, sh, GetBits(),
                  reinterpret_cast<BITMAPINFO*>(&gdi), DIB_RGB_COLORS, SRCCOPY);
    if (oldMode) SetStretchBltMode(hdc, oldMode);
}

HRESULT CHvDib::DrawScaledCopy(HDC hdc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) {
    BITMAPINFOHEADER* scratch = nullptr;
    HRESULT hr = HvDibAlloc(&scratch, HVPIXELTYPE_BGRA32, dw, dh);
    if (FAILED(hr)) return hr;
    const RECT src = {sx, sy, sx + sw, sy + sh};
    hr = HvDibCopy(scratch, nullptr, nullptr, 0, m_pbih, GetBits(), &src, GetStride(), kSmoothCopy, 0.0, 0.0);
    if (SUCCEEDED(hr)) {
        // The scratch bitmap is bottom-up, so its source row 0 counts from the bottom as well.
        if (!StretchDIBits(hdc, dx, dy, dw, dh, 0, 0, dw, dh, HvDibGetBits(scratch),
                           reinterpret_cast<BITMAPINFO*>(scratch), DIB_RGB_COLORS, SRCCOPY))
            hr = E_FAIL;
    }
    HvDibFree(scratch);
    return hr;
}
