#include "rizu/divazaz/hvautoscroll.h"

namespace {

// Two adjacent words whose addresses serve as timer ids unique in the process.
uintptr_t g_timerWords[2];

} // namespace

UINT_PTR CHvAutoScroll::FirstDelayTimerId() {
    return reinterpret_cast<UINT_PTR>(&g_timerWords[0]);
}

UINT_PTR CHvAutoScroll::RepeatTimerId() {
    return reinterpret_cast<UINT_PTR>(&g_timerWords[1]);
}

void CHvAutoScroll::Construct() {
    m_nTimerId = 0;
    m_fEnabled = 0; // users still call SetEnabled before relying on it
    const int cx = GetSystemMetrics(SM_CXHSCROLL);
    const int cy = GetSystemMetrics(SM_CYVSCROLL);
    m_rcInner = {cx, cy, cx, cy};
    m_rcOuter = {cx, cy, cx, cy};
}

void CHvAutoScroll::GetRepeatDelays(UINT* firstDelay, UINT* repeatInterval) {
    int delay = 0;
    DWORD speed = 0;
    *firstDelay = SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay, 0) ? 250u * (delay + 1) : 750u;
    *repeatInterval = SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed, 0) ? 1000u / (speed + 2) : 200u;
}

void CHvAutoScroll::SetZones(const RECT* inner, const RECT* outer) {
    if (inner) m_rcInner = *inner;
    if (outer) m_rcOuter = *outer;
}

void CHvAutoScroll::SetEnabled(HWND hwnd, int enabled) {
    m_fEnabled = enabled;
    if (!enabled) Stop(hwnd);
}

uint32_t CHvAutoScroll::GetZones(HWND hwnd, POINT pt) const {
    RECT c;
    if (!GetClientRect(hwnd, &c)) return 0;
    const bool beyondLeft = pt.x <= c.left - m_rcOuter.left;
    const bool beyondRight = pt.x > c.right + m_rcOuter.right;
    const bool withinVertical = c.top - m_rcOuter.top < pt.y && pt.y <= c.bottom + m_rcOuter.bottom;
    uint32_t zones = 0;
    if (!beyondLeft && pt.x <= c.left + m_rcInner.left && withinVertical) zones |= HVAUTOSCROLL_ZONE_LEFT;
    if (!beyondLeft && !beyondRight && c.top - m_rcOuter.top < pt.y && pt.y <= c.top + m_rcInner.top)
        zones |= HVAUTOSCROLL_ZONE_TOP;
    if (!beyondRight && pt.x > c.right - m_rcInner.right && withinVertical) zones |= HVAUTOSCROLL_ZONE_RIGHT;
    if (!beyondLeft && !beyondRight && c.bottom - m_rcInner.bottom < pt.y && pt.y <= c.bottom + m_rcOuter.bottom)
        zones |= HVAUTOSCROLL_ZONE_BOTTOM;
    return zones;
}

void CHvAutoScroll::Start(HWND hwnd) {
    if (m_nTimerId) return;
    UINT first = 0;
    UINT repeat = 0;
    GetRepeatDelays(&first, &repeat);
    m_nTimerId = SetTimer(hwnd, FirstDelayTimerId(), first, nullptr) ? FirstDelayTimerId() : 0;
}

void CHvAutoScroll::Stop(HWND hwnd) {
    if (!m_nTimerId) return;
    KillTimer(hwnd, m_nTimerId);
    m_nTimerId = 0;
}

void CHvAutoScroll::OnMouseMove(HWND hwnd, POINT pt) {
    if (!m_fEnabled) return;
    if (GetZones(hwnd, pt))
        Start(hwnd);
    else
        Stop(hwnd);
}

int CHvAutoScroll::OnTimer(HWND hwnd, UINT_PTR id) {
    if (id != FirstDelayTimerId() && id != RepeatTimerId()) return 0;
    // A tick already queued when the timer stopped does nothing.
    if (m_nTimerId != id) return 1;
    if (id == FirstDelayTimerId()) {
        KillTimer(hwnd, id);
        UINT first = 0;
        UINT repeat = 0;
        GetRepeatDelays(&first, &repeat);
        m_nTimerId = SetTimer(hwnd, RepeatTimerId(), repeat, nullptr) ? RepeatTimerId() : 0;
        return 1;
    }
    Step(hwnd);
    return 1;
}

void CHvAutoScroll::Step(HWND hwnd) {
    const DWORD pos = GetMessagePos();
    POINT pt = {static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
    ScreenToClient(hwnd, &pt);
    const uint32_t zones = GetZones(hwnd, pt);
    if (zones & HVAUTOSCROLL_ZONE_LEFT)
        PostMessageW(hwnd, WM_HSCROLL, SB_LINELEFT, 0);
    else if (zones & HVAUTOSCROLL_ZONE_RIGHT)
        PostMessageW(hwnd, WM_HSCROLL, SB_LINERIGHT, 0);
    if (zones & HVAUTOSCROLL_ZONE_TOP)
        PostMessageW(hwnd, WM_VSCROLL, SB_LINEUP, 0);
    else if (zones & HVAUTOSCROLL_ZONE_BOTTOM)
        PostMessageW(hwnd, WM_VSCROLL, SB_LINEDOWN, 0);
}

LRESULT CHvAutoScroll::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
        case WM_CANCELMODE:
            Stop(hwnd);
            return 0;
        case WM_TIMER:
            return OnTimer(hwnd, wParam);
        case WM_MOUSEMOVE:
            OnMouseMove(hwnd, {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            return 0;
        default:
            return 0;
    }
}
