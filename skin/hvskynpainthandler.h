// The window paint handler of the skin engine: a paint context that paints a window's client area, through an
// off-screen back buffer when asked, and copies the buffer to the target device context once at the end. The
// WM_PAINT form wraps it in BeginPaint and EndPaint.
#pragma once

#include "skin/hvskyn.h"

class CHvWSkynPaintHandler : public CHvWSkynPaintContext {
public:
    // clip null: the target DC's clip box.
    CHvWSkynPaintHandler(HWND window, HDC target, const RECT* clip);
    ~CHvWSkynPaintHandler() override;
    CHvWSkynPaintHandler(const CHvWSkynPaintHandler&) = delete;
    CHvWSkynPaintHandler& operator=(const CHvWSkynPaintHandler&) = delete;

    // Bit 0 of flags draws through a back buffer of the window's size. False when the clip area is empty.
    bool BeginBuffer(uint32_t flags);
    // Copies the back buffer to the target over the clip rectangle and frees it; once.
    void Flush();
    bool HasBuffer() const { return m_hdcMemory != nullptr; }
    bool IsValid() const { return !IsRectEmpty(&m_rcClip); }
    const RECT& GetClip() const { return m_rcClip; }
    HDC GetTargetDC() const { return m_hdcTarget; }

protected:
    HDC m_hdcTarget;
    HDC m_hdcMemory = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOldBitmap = nullptr;
    RECT m_rcClip;
    int m_nSavedTarget = 0;
    bool m_fFlushed = false;
};

class CHvWSkynWMPaintHandler : public CHvWSkynPaintHandler {
public:
    explicit CHvWSkynWMPaintHandler(HWND window);
    ~CHvWSkynWMPaintHandler() override;

private:
    static HDC Begin(HWND window, PAINTSTRUCT* ps);
    PAINTSTRUCT m_ps;
};
