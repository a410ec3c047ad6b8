#include "rizu/divazaz/hvpainthandler.h"
#include "rizu/divazaz/hvexec.h"

#include "skin/hvskynpainthandler.h"

int CHvPaintHandler::HandlePaintMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    LRESULT ignored;
    if (!result) result = &ignored;
    CHvApp* app = HvGetApp();
    CHvWSkynManager* skins = app ? app->GetSkinManager() : nullptr;
    if (skins && message == skins->GetPaintBackgroundMessage() && message) {
        auto* context = reinterpret_cast<CHvWSkynPaintContext*>(wParam);
        if (!context) return 0;
        RECT client;
        GetClientRect(hwnd, &client);
        context->SetRect(client);
        OnPaint(context);
        *result = 1;
        return 1;
    }
    switch (message) {
        case WM_PAINT: {
            CHvWSkynWMPaintHandler paint(hwnd);
            const bool ready = skins ? skins->PreparePaint(&paint, m_dwPaintFlags & HVPAINT_BUFFERED)
                                     : paint.BeginBuffer(m_dwPaintFlags & HVPAINT_BUFFERED);
            if (ready) OnPaint(&paint);
            paint.Flush();
            *result = 0;
            return 1;
        }
        case WM_ERASEBKGND:
            *result = 1; // the paint covers the background
            return 1;
        case WM_PRINTCLIENT: {
            CHvWSkynPaintHandler paint(hwnd, reinterpret_cast<HDC>(wParam), nullptr);
            const bool ready = skins ? skins->PreparePaint(&paint, 0) : paint.BeginBuffer(0);
            if (ready) OnPaint(&paint);
            *result = 0;
            return 1;
        }
        default:
            return 0;
    }
}
