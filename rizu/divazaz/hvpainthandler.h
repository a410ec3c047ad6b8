// The mix-in through which a framework control draws itself with the skin engine: the control's window procedure
// hands its painting messages here, and the handler calls the control's OnPaint once with a paint context for
// whichever way the paint was asked for (WM_PAINT, a print request, or the skin engine's own request).
#pragma once

#include <windows.h>

#include <cstdint>

class CHvWSkynPaintContext;

// Paint flags.
#define HVPAINT_BUFFERED 0x1

class CHvPaintHandler {
public:
    explicit CHvPaintHandler(uint32_t flags = 0) : m_dwPaintFlags(flags) {}
    virtual ~CHvPaintHandler() = default;
    virtual void OnPaint(CHvWSkynPaintContext* context) {}

    void SetPaintFlags(uint32_t flags) { m_dwPaintFlags = flags; }
    // 1 when the message was handled, with *result its result.
    int HandlePaintMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    uint32_t m_dwPaintFlags;
};
