#include "skin/hvskyn.h"

CHvWSkynPaintContext::CHvWSkynPaintContext(HDC dc, HWND window, const RECT* rect)
    : m_hdc(dc), m_hwnd(window) {
    if (rect)
        m_rc = *rect;
    else if (!window || !GetClientRect(window, &m_rc))
        SetRectEmpty(&m_rc);
}

POINT CHvWSkynPaintContext::GetOrigin() const {
    POINT p = {0, 0};
    GetViewportOrgEx(m_hdc, &p);
    return p;
}

void CHvWSkynPaintContext::OffsetOrigin(int dx, int dy) {
    OffsetViewportOrgEx(m_hdc, dx, dy, nullptr);
}

void CHvWSkynPaintContext::FillBlack(const RECT& rect) {
    FillRect(m_hdc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void CHvWSkynPaintContext::DrawDib(HBITMAP bitmap, const RECT& source, const RECT& dest, bool perPixelAlpha,
                                   const HvSkinDrawParams& params) {
    if (!bitmap || !m_hdc) return;
    int constantAlpha = static_cast<int>(params.flOpacity * 255.0f + 0.5f);
    if (constantAlpha <= 0) return;
    if (constantAlpha > 255) constantAlpha = 255;
    HDC mem = CreateCompatibleDC(m_hdc);
    if (!mem) return;
    HGDIOBJ old = SelectObject(mem, bitmap);
    int saved = 0;
    if (params.fClip) {
        saved = SaveDC(m_hdc);
        IntersectClipRect(m_hdc, params.rcClip.left, params.rcClip.top, params.rcClip.right,
                          params.rcClip.bottom);
    }
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    const int sw = source.right - source.left, sh = source.bottom - source.top;
    if (perPixelAlpha || constantAlpha < 255) {
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(constantAlpha),
                               static_cast<BYTE>(perPixelAlpha ? AC_SRC_ALPHA : 0)};
        GdiAlphaBlend(m_hdc, dest.left, dest.top, dw, dh, mem, source.left, source.top, sw, sh, blend);
    } else if (dw == sw && dh == sh) {
        BitBlt(m_hdc, dest.left, dest.top, dw, dh, mem, source.left, source.top, SRCCOPY);
    } else {
        int mode = SetStretchBltMode(m_hdc, HALFTONE);
        StretchBlt(m_hdc, dest.left, dest.top, dw, dh, mem, source.left, source.top, sw, sh, SRCCOPY);
        SetStretchBltMode(m_hdc, mode);
    }
    if (saved) RestoreDC(m_hdc, saved);
    SelectObject(mem, old);
    DeleteDC(mem);
}

CHvWSkynLegacyPaintContext::CHvWSkynLegacyPaintContext(HDC dc, HWND window)
    : CHvWSkynPaintContext(dc, window, nullptr), m_saved(SaveDC(dc)) {}

CHvWSkynLegacyPaintContext::CHvWSkynLegacyPaintContext(HDC dc, const RECT& rect)
    : CHvWSkynPaintContext(dc, nullptr, &rect), m_saved(SaveDC(dc)) {}

CHvWSkynLegacyPaintContext::~CHvWSkynLegacyPaintContext() {
    if (m_saved) RestoreDC(m_hdc, m_saved);
}
