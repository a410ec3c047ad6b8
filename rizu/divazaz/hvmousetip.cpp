// Hover tooltips and mouse tracking of the mouse handler: one tracking tool that the handler places itself,
// over a truncated item (in place) or just below the pointer, with the text, rectangle and skin font the window
// gives through GetToolTip.
#include "rizu/divazaz/hvexec.h"
#include "rizu/divazaz/hvmousehandler.h"

#include "hvcore/hvuifont.h"
#include "skin/hvskyn.h"

#include <cstring>
#include <iterator>

namespace {

constexpr UINT kTipInterval = 200;

RECT MonitorRectAt(POINT screen) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    HMONITOR monitor = MonitorFromPoint(screen, MONITOR_DEFAULTTONEAREST);
    if (monitor && GetMonitorInfoW(monitor, &info)) return info.rcMonitor;
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

bool SameLook(const HVMOUSETOOLTIP& a, const HVMOUSETOOLTIP& b) {
    return a.dwFlags == b.dwFlags && EqualRect(&a.rc, &b.rc) && a.nFontElement == b.nFontElement &&
           a.nFontVariant == b.nFontVariant;
}

} // namespace

HFONT CHvMouseHandler::TipFont() const {
    CHvApp* app = HvGetApp();
    CHvWSkynManager* skins = app ? app->GetSkinManager() : nullptr;
    if (skins) {
        const int element = m_tip.nFontElement == -1 ? HVTIP_DEFAULT_FONT : m_tip.nFontElement;
        if (CHvWSkynElementFont* font = skins->GetFontElement(element, nullptr)) {
            const float scale = m_tip.nFontVariant > 0 ? m_tip.nFontVariant / 100.0f : 1.0f;
            if (HFONT handle = font->GetFont(skins, scale)) return handle;
        }
    }
    return HvGetUIFont(HVUIFONT_STANDARD);
}

HRESULT CHvMouseHandler::CreateTip(HWND hwnd) {
    if (m_toolTip.m_hWnd) return S_OK;
    HRESULT hr = m_toolTip.CreateEx(hwnd, TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_NOANIMATE | TTS_NOFADE,
                                    WS_EX_TRANSPARENT);
    if (FAILED(hr)) return hr;
    std::memset(&m_toolInfo, 0, sizeof m_toolInfo);
    m_toolInfo.cbSize = sizeof m_toolInfo;
    m_toolInfo.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
    m_toolInfo.hwnd = hwnd;
    m_toolInfo.uId = 1;
    CHvApp* app = HvGetApp();
    m_toolInfo.hinst = app && app->GetInstance() ? app->GetInstance() : GetModuleHandleW(nullptr);
    m_toolInfo.rect = m_tip.rc;
    m_toolInfo.lpszText = m_tip.szText;
    SendMessageW(m_toolTip.m_hWnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&m_toolInfo));
    SendMessageW(m_toolTip.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(TipFont()), FALSE);
    return S_OK;
}

void CHvMouseHandler::DeactivateTip() {
    if (m_toolTip.m_hWnd)
        SendMessageW(m_toolTip.m_hWnd, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&m_toolInfo));
    m_fTipShown = 0;
    m_hwndHoverTracked = nullptr;
}

void CHvMouseHandler::HideTip(HWND hwnd, BOOL suppress) {
    if (!(m_dwMouseFlags & HVMOUSE_TOOLTIPS) || !m_fTipShown) return;
    DeactivateTip();
    m_fTipSuppressed = suppress;
    if (!suppress) m_ptTip = {-1, -1};
    KillTimer(hwnd, reinterpret_cast<UINT_PTR>(&m_fTipShown));
}

void CHvMouseHandler::PlaceTip(HWND hwnd, POINT pt) {
    HWND tip = m_toolTip.m_hWnd;
    POINT screen = pt;
    ClientToScreen(hwnd, &screen);
    const RECT monitor = MonitorRectAt(screen);
    POINT at;
    if (m_tip.dwFlags & HVTIP_INPLACE) {
        RECT r = m_tip.rc;
        MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
        const int x = r.left;
        SendMessageW(tip, TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&r));
        at = {r.left, r.top};
        SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, monitor.right - (3 * x - 2 * r.left));
    } else {
        RECT text = {0, 0, 0, 0};
        if (HDC dc = GetDC(tip)) {
            HGDIOBJ old = SelectObject(dc, TipFont());
            DrawTextW(dc, m_tip.szText, -1, &text, DT_CALCRECT | DT_NOPREFIX);
            SelectObject(dc, old);
            ReleaseDC(tip, dc);
        }
        SendMessageW(tip, TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&text));
        const int width = text.right - text.left + 2;
        const int height = text.bottom - text.top + 1;
        at.x = screen.x;
        if (at.x + width > monitor.right) at.x = monitor.right - width;
        at.y = screen.y + 20 + height <= monitor.bottom ? screen.y + 20 : screen.y - 4 - height;
    }
    SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
}

int CHvMouseHandler::UpdateTip(HWND hwnd, POINT pt) {
    if (m_fTipSuppressed && pt.x == m_ptTip.x && pt.y == m_ptTip.y) return 0;
    m_fTipSuppressed = 0;
    m_nHitCode = HitTest(hwnd, pt);
    HVMOUSETOOLTIP next;
    std::memset(&next, 0, sizeof next);
    next.nFontElement = -1;
    next.nBinding = HVTIP_BIND_RECT;
    const bool wanted = (m_dwMouseFlags & HVMOUSE_TOOLTIPS) && m_toolTip.m_hWnd && GetToolTip(hwnd, pt, &next);
    if (!wanted) {
        if (m_fTipShown) {
            DeactivateTip();
            m_fTipSuppressed = 0;
            m_ptTip = {-1, -1};
            KillTimer(hwnd, reinterpret_cast<UINT_PTR>(&m_fTipShown));
        }
        return 0;
    }
    next.szText[std::size(next.szText) - 1] = 0;
    if (next.nBinding == HVTIP_BIND_RECT && !PtInRect(&next.rc, pt)) {
        HideTip(hwnd, FALSE);
        return 0;
    }
    const bool flagsChanged = next.dwFlags != m_tip.dwFlags;
    const bool textChanged = wcscmp(next.szText, m_tip.szText) != 0;
    if (!SameLook(next, m_tip)) {
        m_tip = next;
        m_toolInfo.rect = m_tip.rc;
        m_toolInfo.lpszText = m_tip.szText;
        SendMessageW(m_toolTip.m_hWnd, TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&m_toolInfo));
        SendMessageW(m_toolTip.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(TipFont()), FALSE);
    } else if (textChanged || next.nBinding != m_tip.nBinding || next.nHitCode != m_tip.nHitCode) {
        m_tip = next;
        m_toolInfo.lpszText = m_tip.szText;
        // The control keeps its own copy of the text, also while the tip is hidden.
        if (textChanged)
            SendMessageW(m_toolTip.m_hWnd, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&m_toolInfo));
    }
    if (pt.x != m_ptTip.x || pt.y != m_ptTip.y) {
        m_ptTip = pt;
        PlaceTip(hwnd, pt);
    }
    if (!m_fTipShown || flagsChanged) {
        SendMessageW(m_toolTip.m_hWnd, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&m_toolInfo));
        m_fTipShown = 1;
    }
    SetTimer(hwnd, reinterpret_cast<UINT_PTR>(&m_fTipShown), kTipInterval, nullptr);
    return 1;
}

void CHvMouseHandler::OnTipMouseMove(HWND hwnd, POINT pt) {
    if (m_dwMouseFlags & HVMOUSE_TOOLTIPS) {
        const bool leftRect = !PtInRect(&m_tip.rc, pt);
        const bool otherCode = m_tip.nBinding == HVTIP_BIND_HITCODE && HitTest(hwnd, pt) != m_tip.nHitCode;
        if (m_fTipShown && (leftRect || otherCode))
            HideTip(hwnd, FALSE);
        else if (m_fTipShown)
            UpdateTip(hwnd, pt);
    }
    TrackMouse(hwnd);
}

void CHvMouseHandler::TrackMouse(HWND hwnd) {
    const uint32_t f = m_dwMouseFlags;
    const bool leave = (f & (HVMOUSE_TRACKLEAVE | HVMOUSE_TOOLTIPS)) && !m_hwndLeaveTracked;
    const bool hover = (f & (HVMOUSE_TRACKHOVER | HVMOUSE_TOOLTIPS)) && !m_hwndHoverTracked;
    if (!leave && !hover) return;
    TRACKMOUSEEVENT track = {};
    track.cbSize = sizeof track;
    // Leave tracking is asked again with hover: some systems replace the tracked events with each call.
    const bool keepLeave = (f & (HVMOUSE_TRACKLEAVE | HVMOUSE_TOOLTIPS)) && m_hwndLeaveTracked == hwnd;
    track.dwFlags = (leave || keepLeave ? TME_LEAVE : 0) | (hover ? TME_HOVER : 0);
    track.hwndTrack = hwnd;
    track.dwHoverTime = m_dwHoverTime;
    if (!TrackMouseEvent(&track)) return;
    if (leave) m_hwndLeaveTracked = hwnd;
    if (hover) m_hwndHoverTracked = hwnd;
}

BOOL CHvMouseHandler::OnMouseHoverMessage(HWND hwnd) {
    POINT pt;
    GetCursorPos(&pt);
    ScreenToClient(hwnd, &pt);
    if (UpdateTip(hwnd, pt)) {
        m_hwndHoverTracked = nullptr;
        return TRUE;
    }
    HWND tracked = m_hwndHoverTracked;
    m_hwndHoverTracked = nullptr;
    if (!(m_dwMouseFlags & HVMOUSE_TRACKHOVER)) return FALSE;
    OnMouseHover(tracked ? tracked : hwnd);
    return TRUE;
}

BOOL CHvMouseHandler::OnMouseLeaveMessage(HWND hwnd) {
    // The tooltip forwards its own leave to us, so this also runs for tooltips-only handlers.
    if (!(m_dwMouseFlags & (HVMOUSE_TRACKLEAVE | HVMOUSE_TOOLTIPS))) return FALSE;
    POINT pt;
    GetCursorPos(&pt);
    HWND under = WindowFromPoint(pt);
    m_hwndHoverTracked = nullptr;
    if (under && under == m_toolTip.m_hWnd) {
        TRACKMOUSEEVENT track = {};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = under;
        TrackMouseEvent(&track);
        return (m_dwMouseFlags & HVMOUSE_TRACKLEAVE) ? TRUE : FALSE;
    }
    HideTip(hwnd, FALSE);
    HWND tracked = m_hwndLeaveTracked;
    m_hwndLeaveTracked = nullptr;
    if (!(m_dwMouseFlags & HVMOUSE_TRACKLEAVE)) return FALSE;
    OnMouseLeave(tracked ? tracked : hwnd);
    return TRUE;
}
