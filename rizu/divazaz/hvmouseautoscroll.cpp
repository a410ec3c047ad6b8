// Auto-scrolling of the mouse handler: while a drag is beyond the client edges (edge mode) or while middle-
// button auto-scroll runs (origin mode), the handler is the application's message hook and scrolls the window
// a little on each turn of the message loop, at most once per minimum interval; fractions of a pixel add up
// so that slow speeds still move smoothly.
#include "rizu/divazaz/hvexec.h"
#include "rizu/divazaz/hvmousehandler.h"

#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool CanScrollEither(const HVSCROLLSTATE& s) {
    return s.xMin < s.xLast || s.yMin < s.yLast;
}

void ResetScrollState(HVSCROLLSTATE* s) {
    std::memset(s, 0, sizeof *s);
    s->xScale = 1.0;
    s->yScale = 1.0;
}

// The distance beyond the near or far edge, times the speed (single precision, as the steps were tuned).
double EdgeDistance(int v, int low, int high, float speed) {
    if (v < low) return static_cast<float>(v - low) * speed;
    if (v >= high) return static_cast<float>(v - high + 1) * speed;
    return 0.0;
}

} // namespace

void CHvMouseHandler::GetScrollState(HWND hwnd, HVSCROLLSTATE* state) {
    ResetScrollState(state);
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    if ((style & WS_HSCROLL) && GetScrollInfo(hwnd, SB_HORZ, &info)) {
        state->xMin = info.nMin;
        state->xLast = info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0);
        state->x = info.nPos;
    }
    info.fMask = SIF_ALL;
    if ((style & WS_VSCROLL) && GetScrollInfo(hwnd, SB_VERT, &info)) {
        state->yMin = info.nMin;
        state->yLast = info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0);
        state->y = info.nPos;
    }
}

void CHvMouseHandler::ScrollTo(HWND hwnd, const HVSCROLLSTATE& current, int64_t x, int64_t y) {
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    struct Axis {
        LONG styleBit;
        int bar;
        UINT message;
        int64_t from;
        int64_t to;
    };
    const Axis axes[] = {{WS_HSCROLL, SB_HORZ, WM_HSCROLL, current.x, x},
                         {WS_VSCROLL, SB_VERT, WM_VSCROLL, current.y, y}};
    for (const Axis& a : axes) {
        if (!(style & a.styleBit)) continue;
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_POS;
        info.nPos = static_cast<int>(a.to);
        SetScrollInfo(hwnd, a.bar, &info, TRUE);
        const int delta = static_cast<int>(a.from - a.to);
        if (delta)
            ScrollWindowEx(hwnd, a.bar == SB_HORZ ? delta : 0, a.bar == SB_VERT ? delta : 0, nullptr, nullptr,
                           nullptr, nullptr, SW_INVALIDATE);
        SendMessageW(hwnd, a.message, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(a.to)), 0);
    }
}

int CHvMouseHandler::CanScroll(HWND hwnd, HVWHEELAUTOSCROLL* wheel) {
    HVSCROLLSTATE s;
    GetScrollState(hwnd, &s);
    wheel->fCanScrollH = s.xMin < s.xLast;
    wheel->fCanScrollV = s.yMin < s.yLast;
    return 1;
}

void CHvMouseHandler::StopAutoScroll() {
    CHvApp* app = HvGetApp();
    if (app && app->GetMessageHook() == this) app->ClearMessageHook();
}

void CHvMouseHandler::UpdateAutoScroll(HWND hwnd, bool nonClient, POINT pt, DWORD keys) {
    if (nonClient)
        OnNcMouseMove(hwnd, pt, keys, m_dwState);
    else
        OnMouseMove(hwnd, pt, keys, m_dwState);
    const POINT client = nonClient ? HvMouse_WindowToClient(hwnd, pt) : pt;
    if (IsWheelScrolling()) {
        if (HvWheel_AutoScrollPtInOrigin(&m_wheel, client)) return StopAutoScroll();
    } else {
        const bool ctrlStops = (keys & MK_CONTROL) && !(m_autoScroll.dwAxes & HVAUTOSCROLL_IGNORECTRL);
        RECT r;
        GetClientRect(hwnd, &r);
        const RECT& m = m_autoScroll.rcMargin;
        // Margins are offsets from the client edges; the wide defaults mean "no limit" and must not overflow.
        const int64_t x = client.x, y = client.y;
        const bool beyond = x < int64_t(r.left) + m.left || y < int64_t(r.top) + m.top ||
                            x >= int64_t(r.right) + m.right || y >= int64_t(r.bottom) + m.bottom;
        if (PtInRect(&r, client) || ctrlStops || beyond) return StopAutoScroll();
    }
    m_scroll.dAccumX = 0.0;
    m_scroll.dAccumY = 0.0;
    ResetScrollState(&m_scroll.scroll);
    m_scroll.pt = client;
    m_scroll.dwKeys = keys;
    if (IsWheelScrolling()) {
        m_scroll.nMode = HVAUTOSCROLL_MODE_ORIGIN;
        m_scroll.ptOrigin = m_wheel.ptStart;
    } else {
        m_scroll.nMode = HVAUTOSCROLL_MODE_EDGE;
    }
    GetScrollState(hwnd, &m_scroll.scroll);
    CHvApp* app = HvGetApp();
    if (!m_fAutoScroll || !app || !CanScrollEither(m_scroll.scroll)) return StopAutoScroll();
    app->SetMessageHook(this, reinterpret_cast<LONG_PTR>(hwnd));
    OnDragTimer(nullptr);
}

int CHvMouseHandler::OnDragTimer(MSG* msg) {
    AutoScrollStep();
    return msg ? 0 : 1;
}

void CHvMouseHandler::AutoScrollStep() {
    if (!m_fAutoScroll) return;
    const DWORD now = timeGetTime();
    if (m_scroll.fStepped && now - m_scroll.dwLastStep < static_cast<DWORD>(m_autoScroll.nMinInterval)) return;
    m_scroll.dwLastStep = now;
    m_scroll.fStepped = 1;
    HWND hwnd = GetScrollHwnd();
    if (!hwnd || !IsWindow(hwnd)) return StopAutoScroll();

    HVSCROLLSTATE& s = m_scroll.scroll;
    const POINT p = m_scroll.pt;
    const float speed = m_autoScroll.flSpeed;
    double dx = 0.0;
    double dy = 0.0;
    if (m_scroll.nMode == HVAUTOSCROLL_MODE_EDGE) {
        RECT r;
        GetClientRect(hwnd, &r);
        const uint32_t axes = m_autoScroll.dwAxes;
        const bool oneAxis = ((axes & HVAUTOSCROLL_HORZ) != 0) != ((axes & HVAUTOSCROLL_VERT) != 0);
        const bool byDistance = oneAxis && (axes & HVAUTOSCROLL_DISTANCE);
        if (axes & HVAUTOSCROLL_HORZ) {
            const double factor = byDistance ? std::abs(p.y - m_ptDown.y) * double(m_autoScroll.flDistanceFactor)
                                             : 1.0;
            dx = EdgeDistance(p.x, r.left, r.right, speed) * factor * s.xScale;
        }
        if (axes & HVAUTOSCROLL_VERT) {
            const double factor = byDistance ? std::abs(p.x - m_ptDown.x) * double(m_autoScroll.flDistanceFactor)
                                             : 1.0;
            dy = EdgeDistance(p.y, r.top, r.bottom, speed) * factor * s.yScale;
        }
    } else {
        dx = static_cast<float>(p.x - m_scroll.ptOrigin.x) * speed * s.xScale;
        dy = static_cast<float>(p.y - m_scroll.ptOrigin.y) * speed * s.yScale;
    }
    if (dx == 0.0 && dy == 0.0) return StopAutoScroll();

    m_scroll.dAccumX += dx;
    m_scroll.dAccumY += dy;
    const int64_t ix = static_cast<int64_t>(std::trunc(m_scroll.dAccumX));
    const int64_t iy = static_cast<int64_t>(std::trunc(m_scroll.dAccumY));
    if (!ix && !iy) return;
    m_scroll.dAccumX -= static_cast<double>(ix);
    m_scroll.dAccumY -= static_cast<double>(iy);

    const int64_t nx = std::clamp(s.x + ix, s.xMin, std::max(s.xMin, s.xLast));
    const int64_t ny = std::clamp(s.y + iy, s.yMin, std::max(s.yMin, s.yLast));
    if (nx == s.x && ny == s.y) return StopAutoScroll();
    ScrollTo(hwnd, s, nx, ny);
    s.x = nx;
    s.y = ny;
    // The drag follows the content that moved under the mouse.
    OnMouseMove(hwnd, p, CurrentKeyFlags(), m_dwState);
}

// ---- Middle-button auto-scroll ----

bool CHvMouseHandler::StartWheelScroll(HWND hwnd, POINT pt) {
    std::memset(&m_wheel, 0, sizeof m_wheel);
    m_wheel.hwnd = hwnd;
    CHvApp* app = HvGetApp();
    m_wheel.hInstance = app && app->GetInstance() ? app->GetInstance() : GetModuleHandleW(nullptr);
    m_wheel.ptStart = pt;
    for (int32_t& id : m_wheel.nCursorIds) id = 9191;
    m_wheel.nStep = 1;
    if (!CanScroll(hwnd, &m_wheel)) std::memset(&m_wheel, 0, sizeof m_wheel);
    if (!m_wheel.fCanScrollH && !m_wheel.fCanScrollV) return false;
    if (FAILED(HvWheel_AutoScrollInit(&m_wheel))) return false;
    if (m_dwMouseFlags & HVMOUSE_FOCUS) SetFocus(hwnd);
    SetCapture(hwnd);
    HvWheel_AutoScrollOriginIcon(&m_wheel, HVWHEEL_MARK_SHOW);
    HvWheel_AutoScrollSetCursor(&m_wheel);
    m_dwState = HVMSTATE_WHEELSCROLL;
    return true;
}

void CHvMouseHandler::EndWheelScroll(HWND hwnd) {
    m_dwState = HVMSTATE_IDLE; // first, so that the capture change below is not taken for a loss
    if (GetCapture() == hwnd) ReleaseCapture();
    StopAutoScroll();
    HvWheel_AutoScrollOriginIcon(&m_wheel, HVWHEEL_MARK_HIDE);
    HvWheel_AutoScrollTerminate(&m_wheel);
}
