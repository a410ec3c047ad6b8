#include "skin/hvskynpainthandler.h"

#include <algorithm>

namespace {

RECT ClipOf(HDC dc, const RECT* clip) {
    RECT r = {};
    if (clip)
        r = *clip;
    else if (dc)
        GetClipBox(dc, &r);
    return r;
}

RECT ClientOf(HWND window) {
    RECT r = {};
    if (window) GetClientRect(window, &r);
    return r;
}

} // namespace

CHvWSkynPaintHandler::CHvWSkynPaintHandler(HWND window, HDC target, const RECT* clip)
    : CHvWSkynPaintContext(target, window, nullptr), m_hdcTarget(target), m_rcClip(ClipOf(target, clip)) {
    m_rc = ClientOf(window);
}

CHvWSkynPaintHandler::~CHvWSkynPaintHandler() {
    Flush();
}

bool CHvWSkynPaintHandler::BeginBuffer(uint32_t flags) {
    if (!IsValid() || !m_hdcTarget) return false;
    m_nSavedTarget = SaveDC(m_hdcTarget);
    IntersectClipRect(m_hdcTarget, m_rcClip.left, m_rcClip.top, m_rcClip.right, m_rcClip.bottom);
    if (!(flags & 1)) return true;
    const int w = std::max<LONG>(m_rc.right, m_rcClip.right);
    const int h = std::max<LONG>(m_rc.bottom, m_rcClip.bottom);
    m_hdcMemory = CreateCompatibleDC(m_hdcTarget);
    m_hBitmap = m_hdcMemory && w > 0 && h > 0 ? CreateCompatibleBitmap(m_hdcTarget, w, h) : nullptr;
    if (!m_hBitmap) {
        // Without memory for a buffer the paint goes straight to the target.
        if (m_hdcMemory) DeleteDC(m_hdcMemory);
        m_hdcMemory = nullptr;
        return true;
    }
    m_hOldBitmap = SelectObject(m_hdcMemory, m_hBitmap);
    IntersectClipRect(m_hdcMemory, m_rcClip.left, m_rcClip.top, m_rcClip.right, m_rcClip.bottom);
    m_hdc = m_hdcMemory;
    return true;
}

void CHvWSkynPaintHandler::Flush() {
    if (m_fFlushed) return;
    m_fFlushed = true;
    if (m_hdcMemory) {
        BitBlt(m_hdcTarget, m_rcClip.left, m_rcClip.top, m_rcClip.right - m_rcClip.left,
               m_rcClip.bottom - m_rcClip.top, m_hdcMemory, m_rcClip.left, m_rcClip.top, SRCCOPY);
        SelectObject(m_hdcMemory, m_hOldBitmap);
        DeleteObject(m_hBitmap);
        DeleteDC(m_hdcMemory);
        m_hdcMemory = nullptr;
        m_hBitmap = nullptr;
        m_hdc = m_hdcTarget;
    }
    if (m_nSavedTarget) RestoreDC(m_hdcTarget, m_nSavedTarget);
    m_nSavedTarget = 0;
}

HDC CHvWSkynWMPaintHandler::Begin(HWND window, PAINTSTRUCT* ps) {
    return BeginPaint(window, ps);
}

CHvWSkynWMPaintHandler::CHvWSkynWMPaintHandler(HWND window)
    : CHvWSkynPaintHandler(window, Begin(window, &m_ps), nullptr) {
    m_rcClip = m_ps.rcPaint;
}

CHvWSkynWMPaintHandler::~CHvWSkynWMPaintHandler() {
    Flush();
    EndPaint(m_hwnd, &m_ps);
}

bool CHvWSkynManager::PreparePaint(CHvWSkynPaintHandler* handler, uint32_t flags) {
    return handler && handler->BeginBuffer(flags);
}
