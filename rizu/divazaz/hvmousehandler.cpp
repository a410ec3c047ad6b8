#include "rizu/divazaz/hvmousehandler.h"
#include "rizu/divazaz/hvexec.h"

#include "hvcore/hvcursor.h"

#include <windowsx.h>

#include <cstring>

namespace {

POINT PointOf(LPARAM lParam) {
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

// The press message that a double click stands for.
UINT DownOfDoubleClick(UINT message) {
    switch (message) {
        case WM_LBUTTONDBLCLK: return WM_LBUTTONDOWN;
        case WM_RBUTTONDBLCLK: return WM_RBUTTONDOWN;
        case WM_MBUTTONDBLCLK: return WM_MBUTTONDOWN;
        case WM_XBUTTONDBLCLK: return WM_XBUTTONDOWN;
        case WM_NCLBUTTONDBLCLK: return WM_NCLBUTTONDOWN;
        case WM_NCRBUTTONDBLCLK: return WM_NCRBUTTONDOWN;
        case WM_NCMBUTTONDBLCLK: return WM_NCMBUTTONDOWN;
        case WM_NCXBUTTONDBLCLK: return WM_NCXBUTTONDOWN;
        default: return 0;
    }
}

uint32_t ButtonOfPress(UINT message, WORD xButton) {
    switch (message) {
        case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: return HVMSTATE_LBUTTON;
        case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: return HVMSTATE_MBUTTON;
        case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: return HVMSTATE_RBUTTON;
        case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK: return HVMSTATE_LBUTTON | HVMSTATE_NONCLIENT;
        case WM_NCMBUTTONDOWN: case WM_NCMBUTTONDBLCLK: return HVMSTATE_MBUTTON | HVMSTATE_NONCLIENT;
        case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK: return HVMSTATE_RBUTTON | HVMSTATE_NONCLIENT;
        case WM_XBUTTONDOWN: case WM_XBUTTONDBLCLK:
        case WM_NCXBUTTONDOWN: case WM_NCXBUTTONDBLCLK: {
            const uint32_t nc = (message == WM_NCXBUTTONDOWN || message == WM_NCXBUTTONDBLCLK)
                                    ? HVMSTATE_NONCLIENT : 0;
            if (xButton == XBUTTON1) return HVMSTATE_XBUTTON1 | nc;
            if (xButton == XBUTTON2) return HVMSTATE_XBUTTON2 | nc;
            return 0;
        }
        default: return 0;
    }
}

bool IsDoubleClick(UINT message) {
    return DownOfDoubleClick(message) != 0;
}

void ClearHookOf(CHvDragHandler* handler) {
    CHvApp* app = HvGetApp();
    if (app && app->GetMessageHook() == handler) app->ClearMessageHook();
}

// The screen point of a client-area mouse message.
POINT ScreenPointOf(HWND hwnd, POINT client) {
    ClientToScreen(hwnd, &client);
    return client;
}

} // namespace

POINT HvMouse_ClientToWindow(HWND hwnd, POINT client) {
    RECT window;
    GetWindowRect(hwnd, &window);
    ClientToScreen(hwnd, &client);
    return {client.x - window.left, client.y - window.top};
}

POINT HvMouse_WindowToClient(HWND hwnd, POINT pt) {
    RECT window;
    GetWindowRect(hwnd, &window);
    POINT screen = {pt.x + window.left, pt.y + window.top};
    ScreenToClient(hwnd, &screen);
    return screen;
}

// ---- Defaults of the callbacks ----

int CHvMouseHandler::OnButtonDown(HWND, UINT, POINT, DWORD) { return HVGESTURE_NONE; }
void CHvMouseHandler::OnButtonUp(HWND, UINT, POINT, DWORD, DWORD) {}
void CHvMouseHandler::OnMouseMove(HWND, POINT, DWORD, DWORD) {}
int CHvMouseHandler::OnDoubleClick(HWND, UINT, POINT, DWORD) { return 1; }
int CHvMouseHandler::HitTest(HWND, POINT) { return 0; }
HCURSOR CHvMouseHandler::GetCursor(HWND, int) { return HvLoadCursor(nullptr, IDC_ARROW); }
void CHvMouseHandler::OnCancelDrag(HWND) {}
void CHvMouseHandler::OnFocus(HWND, BOOL) {}
void CHvMouseHandler::OnContextMenu(HWND, POINT, BOOL) {}
void CHvMouseHandler::OnMouseLeave(HWND) {}
void CHvMouseHandler::OnMouseHover(HWND) {}
int CHvMouseHandler::GetToolTip(HWND, POINT, HVMOUSETOOLTIP*) { return 0; }
int CHvMouseHandler::OnNcButtonDown(HWND, UINT, POINT, DWORD) { return HVGESTURE_NONE; }
void CHvMouseHandler::OnNcButtonUp(HWND, UINT, POINT, DWORD, DWORD) {}
int CHvMouseHandler::OnNcDoubleClick(HWND, UINT, POINT, DWORD) { return 0; }
int CHvMouseHandler::OnNcHitTest(HWND, POINT, LRESULT*, int*) { return 0; }
void CHvMouseHandler::OnNcMouseMove(HWND, POINT, DWORD, DWORD) {}
int CHvMouseHandler::OnMouseWheel(HWND, POINT, DWORD, int) { return 0; }
int CHvMouseHandler::OnBeginDrag(HWND, POINT, DWORD, DWORD) { return 1; }

// ---- Construction ----

void CHvMouseHandler::Construct(uint32_t options) {
    m_hookValue = 0;
    m_dwState = HVMSTATE_IDLE;
    m_dwMouseFlags = options;
    m_fRefreshCursor = (options & HVMOUSE_NOCURSORREFRESH) ? 0 : 1;
    m_nHitCode = 0;
    m_ptDown = {0, 0};
    m_fContextPending = (options & HVMOUSE_CONTEXTMENU) ? 1 : 0;
    m_fAutoScroll = 1;
    m_fInContextMenu = 0;
    m_hwndLeaveTracked = nullptr;
    m_hwndHoverTracked = nullptr;
    std::memset(&m_tip, 0, sizeof m_tip);
    m_tip.nFontElement = -1;
    std::memset(&m_toolInfo, 0, sizeof m_toolInfo);
    m_fTipShown = 0;
    m_fTipSuppressed = 0;
    m_ptTip = {-1, -1};
    std::memset(&m_wheel, 0, sizeof m_wheel);
    m_dwHoverTime = HOVER_DEFAULT;
    m_autoScroll = {HVAUTOSCROLL_HORZ | HVAUTOSCROLL_VERT, 10, 0.3f, 0.1f,
                    {-0x20000000, -0x20000000, 0x1FFFFFFF, 0x1FFFFFFF}};
    std::memset(&m_scroll, 0, sizeof m_scroll);
    m_scroll.nMode = HVAUTOSCROLL_MODE_EDGE;
    m_scroll.scroll.xScale = 1.0;
    m_scroll.scroll.yScale = 1.0;
}

void CHvMouseHandler::Destruct() {
    ClearHookOf(this);
    if (m_toolTip.m_hWnd && IsWindow(m_toolTip.m_hWnd)) DestroyWindow(m_toolTip.m_hWnd);
}

// ---- Helpers ----

uint32_t CHvMouseHandler::LookupState(UINT message, int kind, WORD xButton) {
    const uint32_t button = ButtonOfPress(message, xButton);
    if (!button) return 0;
    if (IsDoubleClick(message)) return kind == 5 ? (button | HVMSTATE_DBLCLK) : 0;
    switch (kind) {
        case HVGESTURE_PRESS: return button | HVMSTATE_PRESSED;
        case HVGESTURE_DRAG: return button | HVMSTATE_DRAGGING;
        case HVGESTURE_CAPTURE: return button | HVMSTATE_CAPTURED;
        default: return 0;
    }
}

uint32_t CHvMouseHandler::ReleaseButton(UINT message, WORD xButton) {
    switch (message) {
        case WM_LBUTTONUP: case WM_NCLBUTTONUP: return HVMSTATE_LBUTTON;
        case WM_MBUTTONUP: case WM_NCMBUTTONUP: return HVMSTATE_MBUTTON;
        case WM_RBUTTONUP: case WM_NCRBUTTONUP: return HVMSTATE_RBUTTON;
        case WM_XBUTTONUP: case WM_NCXBUTTONUP:
            return xButton == XBUTTON1 ? HVMSTATE_XBUTTON1 : xButton == XBUTTON2 ? HVMSTATE_XBUTTON2 : 0;
        default: return 0;
    }
}

DWORD CHvMouseHandler::CurrentKeyFlags() {
    DWORD keys = 0;
    if (GetKeyState(VK_LBUTTON) < 0) keys |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) < 0) keys |= MK_RBUTTON;
    if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
    if (GetKeyState(VK_MBUTTON) < 0) keys |= MK_MBUTTON;
    if (GetKeyState(VK_MENU) < 0) keys |= HVMK_ALT;
    return keys;
}

void CHvMouseHandler::RefreshCursor(HWND hwnd, POINT pt) {
    if (GetCapture() != hwnd) return;
    const POINT screen = ScreenPointOf(hwnd, pt);
    const LRESULT hit = SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(hit, WM_MOUSEMOVE));
}

// The gesture ends without a release: the state is cleared before the capture goes, so that the capture
// change this causes is not taken for a loss.
void CHvMouseHandler::ReleaseGesture(HWND hwnd) {
    ClearHookOf(this);
    m_dwState = HVMSTATE_IDLE;
    if (GetCapture() == hwnd) ReleaseCapture();
}

int CHvMouseHandler::BeginDrag(HWND hwnd, POINT pt, DWORD keys) {
    if (OnBeginDrag(hwnd, pt, keys, m_dwState)) return 1;
    ReleaseGesture(hwnd);
    OnCancelDrag(hwnd);
    return 0;
}

void CHvMouseHandler::CancelGesture(HWND hwnd) {
    if (IsWheelScrolling()) {
        EndWheelScroll(hwnd);
        return;
    }
    const bool running = !IsIdle();
    ReleaseGesture(hwnd);
    if (running) OnCancelDrag(hwnd);
}

// ---- The dispatcher ----

BOOL CHvMouseHandler::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT ignored;
    if (!result) result = &ignored;
    *result = 0;
    switch (message) {
        case WM_CREATE:
            if (!(m_dwMouseFlags & HVMOUSE_TOOLTIPS)) return FALSE;
            if (FAILED(CreateTip(hwnd))) {
                *result = -1;
                return TRUE;
            }
            return FALSE;
        case WM_DESTROY:
            ClearHookOf(this);
            if (m_toolTip.m_hWnd && IsWindow(m_toolTip.m_hWnd)) DestroyWindow(m_toolTip.m_hWnd);
            return FALSE;
        case WM_SETFOCUS:
            OnFocus(hwnd, TRUE);
            return TRUE;
        case WM_KILLFOCUS:
            CancelGesture(hwnd);
            OnFocus(hwnd, FALSE);
            return TRUE;
        case WM_CANCELMODE:
            CancelGesture(hwnd);
            return TRUE;
        case WM_CAPTURECHANGED:
            // Another window took the mouse (a menu, a message box, another program): the release will never
            // come here, so the gesture ends as cancelled.
            if (reinterpret_cast<HWND>(lParam) != hwnd && !IsIdle() &&
                (IsWheelScrolling() || (m_dwMouseFlags & HVMOUSE_CAPTURE)))
                CancelGesture(hwnd);
            return FALSE;
        case WM_KEYDOWN:
            if (IsWheelScrolling() ||
                ((m_dwMouseFlags & HVMOUSE_ESCAPECANCELS) && wParam == VK_ESCAPE && !IsIdle())) {
                CancelGesture(hwnd);
                return TRUE;
            }
            return FALSE;
        case WM_COMMAND:
            if ((m_dwMouseFlags & HVMOUSE_IDCANCELCANCELS) &&
                (IsWheelScrolling() || (!IsIdle() && LOWORD(wParam) == IDCANCEL))) {
                CancelGesture(hwnd);
                return TRUE;
            }
            return FALSE;
        case WM_SETCURSOR:
            return OnSetCursorMessage(hwnd, lParam);
        case WM_CONTEXTMENU: {
            POINT pt = PointOf(lParam);
            BOOL keyboard = FALSE;
            if (pt.x == -1 && pt.y == -1) {
                GetCursorPos(&pt);
                keyboard = TRUE;
            }
            m_fInContextMenu = 1;
            OnContextMenu(hwnd, pt, keyboard);
            m_fInContextMenu = 0;
            return TRUE;
        }
        case WM_NCHITTEST:
            return OnNcHitTestMessage(hwnd, lParam, result);
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            return OnButtonDownMessage(hwnd, message, wParam, lParam, result);
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
        case WM_NCMBUTTONDOWN:
            return OnNcButtonDownMessage(hwnd, message, wParam, lParam, result);
        case WM_MOUSEMOVE:
            return OnMouseMoveMessage(hwnd, wParam, lParam);
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            return OnButtonUpMessage(hwnd, message, wParam, lParam);
        case WM_NCLBUTTONUP:
        case WM_NCRBUTTONUP:
        case WM_NCMBUTTONUP:
            return OnNcButtonUpMessage(hwnd, message, wParam, lParam);
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            return OnDoubleClickMessage(hwnd, message, wParam, lParam, result);
        case WM_NCLBUTTONDBLCLK:
        case WM_NCRBUTTONDBLCLK:
        case WM_NCMBUTTONDBLCLK:
            return OnNcDoubleClickMessage(hwnd, message, wParam, lParam);
        case WM_MOUSEWHEEL:
            HideTip(hwnd, FALSE);
            if (m_toolTip.m_hWnd) ShowWindow(m_toolTip.m_hWnd, SW_HIDE);
            if (!IsIdle()) return TRUE;
            return OnMouseWheel(hwnd, PointOf(lParam), GET_KEYSTATE_WPARAM(wParam),
                                GET_WHEEL_DELTA_WPARAM(wParam))
                       ? TRUE
                       : FALSE;
        case WM_TIMER:
            if (wParam != reinterpret_cast<WPARAM>(&m_fTipShown)) return FALSE;
            if (m_fTipShown) UpdateTip(hwnd, m_ptTip);
            return TRUE;
        case WM_MOUSEHOVER:
            return OnMouseHoverMessage(hwnd);
        case WM_MOUSELEAVE:
            return OnMouseLeaveMessage(hwnd);
        default:
            return FALSE;
    }
}

BOOL CHvMouseHandler::OnSetCursorMessage(HWND hwnd, LPARAM lParam) {
    if (LOWORD(lParam) != HTCLIENT && IsIdle()) return FALSE;
    HCURSOR cursor = m_fInContextMenu ? HvGetUICursor(IDC_ARROW) : GetCursor(hwnd, m_nHitCode);
    if (cursor && cursor != ::GetCursor()) SetCursor(cursor);
    return TRUE;
}

BOOL CHvMouseHandler::OnNcHitTestMessage(HWND hwnd, LPARAM lParam, LRESULT* result) {
    const POINT screen = PointOf(lParam);
    POINT pt = screen;
    ScreenToClient(hwnd, &pt);
    RECT client;
    GetClientRect(hwnd, &client);
    if (PtInRect(&client, pt)) {
        if (!IsIdle() && (m_dwMouseFlags & HVMOUSE_NOCURSORREFRESH)) return FALSE;
        m_nHitCode = HitTest(hwnd, pt);
        *result = HTCLIENT;
        return TRUE;
    }
    if (m_dwMouseFlags & HVMOUSE_NONCLIENT) {
        LRESULT code = HTNOWHERE;
        int stored = m_nHitCode;
        if (!OnNcHitTest(hwnd, HvMouse_ClientToWindow(hwnd, pt), &code, &stored)) return FALSE;
        m_nHitCode = stored;
        *result = code;
        return TRUE;
    }
    if (IsIdle() || (m_dwMouseFlags & HVMOUSE_NOCURSORREFRESH)) return FALSE;
    // A running drag keeps receiving mouse messages over the frame.
    m_nHitCode = HitTest(hwnd, pt);
    *result = HTCLIENT;
    return TRUE;
}

BOOL CHvMouseHandler::OnButtonDownMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                          LRESULT* result) {
    HideTip(hwnd, TRUE);
    if (m_toolTip.m_hWnd) ShowWindow(m_toolTip.m_hWnd, SW_HIDE);
    if (IsWheelScrolling()) {
        EndWheelScroll(hwnd);
        return TRUE;
    }
    if (!IsIdle()) return TRUE;
    const POINT pt = PointOf(lParam);
    if ((m_dwMouseFlags & HVMOUSE_WHEELAUTOSCROLL) && message == WM_MBUTTONDOWN && StartWheelScroll(hwnd, pt))
        return TRUE;
    m_ptDown = pt;
    if (m_dwMouseFlags & HVMOUSE_FOCUS) SetFocus(hwnd);
    const DWORD keys = GET_KEYSTATE_WPARAM(wParam);
    const int kind = OnButtonDown(hwnd, message, pt, keys);
    const uint32_t state = LookupState(message, kind, GET_XBUTTON_WPARAM(wParam));
    (void)result;
    if (!state) return TRUE;
    m_dwState = state;
    return StartGesture(hwnd, pt, keys);
}

BOOL CHvMouseHandler::OnNcButtonDownMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT*) {
    if (!(m_dwMouseFlags & HVMOUSE_NONCLIENT)) return FALSE;
    if (!IsIdle()) return TRUE;
    POINT pt = PointOf(lParam);
    ScreenToClient(hwnd, &pt);
    pt = HvMouse_ClientToWindow(hwnd, pt);
    m_ptDown = pt;
    if (m_dwMouseFlags & HVMOUSE_FOCUS) SetFocus(hwnd);
    const DWORD keys = CurrentKeyFlags();
    const int kind = OnNcButtonDown(hwnd, message, pt, keys);
    const uint32_t state = LookupState(message, kind, 0);
    if (!state) return FALSE; // the system's own non-client action runs
    m_dwState = state;
    return StartGesture(hwnd, pt, keys);
}

BOOL CHvMouseHandler::StartGesture(HWND hwnd, POINT pt, DWORD keys) {
    if (GetPhase() == HVMSTATE_DRAGGING && !BeginDrag(hwnd, pt, keys)) return TRUE;
    if (m_dwMouseFlags & HVMOUSE_CAPTURE) SetCapture(hwnd);
    if (m_fRefreshCursor) {
        const POINT client = IsNonClient() ? HvMouse_WindowToClient(hwnd, pt) : pt;
        RefreshCursor(hwnd, client);
    }
    return TRUE;
}

BOOL CHvMouseHandler::OnMouseMoveMessage(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    MSG next;
    if (PeekMessageW(&next, hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE | PM_NOYIELD) &&
        !PeekMessageW(&next, hwnd, WM_LBUTTONDOWN, WM_MOUSELAST, PM_NOREMOVE | PM_NOYIELD))
        return TRUE; // a later move is queued: only the last one counts
    POINT pt = PointOf(lParam);
    const DWORD keys = GET_KEYSTATE_WPARAM(wParam);
    OnTipMouseMove(hwnd, pt);
    if (IsWheelScrolling()) {
        HvWheel_AutoScrollSetCursor(&m_wheel);
        UpdateAutoScroll(hwnd, false, pt, keys);
        return TRUE;
    }
    const bool nonClient = IsNonClient();
    if (m_fRefreshCursor) RefreshCursor(hwnd, pt);
    if (nonClient) pt = HvMouse_ClientToWindow(hwnd, pt);
    if (GetPhase() == HVMSTATE_PRESSED) {
        if (pt.x >= m_ptDown.x - 2 && pt.x < m_ptDown.x + 2 && pt.y >= m_ptDown.y - 2 && pt.y < m_ptDown.y + 2)
            return TRUE;
        m_dwState = (m_dwState & ~0xFFu) | HVMSTATE_DRAGGING;
        if (!BeginDrag(hwnd, pt, keys)) return TRUE;
    }
    if ((m_dwMouseFlags & HVMOUSE_AUTOSCROLL) && GetPhase() == HVMSTATE_DRAGGING) {
        UpdateAutoScroll(hwnd, nonClient, pt, keys);
    } else if (nonClient) {
        OnNcMouseMove(hwnd, pt, keys, m_dwState);
    } else {
        OnMouseMove(hwnd, pt, keys, m_dwState);
    }
    return TRUE;
}

void CHvMouseHandler::EndGesture(HWND hwnd, UINT message, POINT pt, DWORD keys, bool nonClient) {
    const uint32_t state = m_dwState;
    ReleaseGesture(hwnd);
    if (nonClient) {
        UINT ncMessage = message;
        if (message == WM_LBUTTONUP) ncMessage = WM_NCLBUTTONUP;
        else if (message == WM_RBUTTONUP) ncMessage = WM_NCRBUTTONUP;
        else if (message == WM_MBUTTONUP) ncMessage = WM_NCMBUTTONUP;
        OnNcButtonUp(hwnd, ncMessage, pt, keys, state);
    } else {
        OnButtonUp(hwnd, message, pt, keys, state);
    }
    if ((message == WM_RBUTTONUP || message == WM_NCRBUTTONUP) && m_fContextPending) {
        POINT screen = nonClient ? HvMouse_WindowToClient(hwnd, pt) : pt;
        ClientToScreen(hwnd, &screen);
        SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(screen.x, screen.y));
    }
    m_fContextPending = (m_dwMouseFlags & HVMOUSE_CONTEXTMENU) ? 1 : 0;
}

BOOL CHvMouseHandler::OnButtonUpMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    POINT pt = PointOf(lParam);
    if (IsWheelScrolling()) {
        if (message == WM_MBUTTONUP) {
            if (HvWheel_AutoScrollPtInOrigin(&m_wheel, pt))
                HvWheel_AutoScrollSetCursor(&m_wheel); // stays on: the mouse now steers freely
            else
                EndWheelScroll(hwnd);
        }
        return TRUE;
    }
    if (!(m_dwState & ReleaseButton(message, GET_XBUTTON_WPARAM(wParam)))) return TRUE;
    const bool nonClient = IsNonClient();
    if (nonClient) pt = HvMouse_ClientToWindow(hwnd, pt);
    EndGesture(hwnd, message, pt, GET_KEYSTATE_WPARAM(wParam), nonClient);
    return TRUE;
}

BOOL CHvMouseHandler::OnNcButtonUpMessage(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    if (!(m_dwMouseFlags & HVMOUSE_NONCLIENT)) return FALSE;
    if (IsWheelScrolling() || !(m_dwState & ReleaseButton(message, 0))) return TRUE;
    POINT pt = PointOf(lParam);
    ScreenToClient(hwnd, &pt);
    pt = HvMouse_ClientToWindow(hwnd, pt);
    EndGesture(hwnd, message, pt, CurrentKeyFlags(), true);
    return TRUE;
}

BOOL CHvMouseHandler::OnDoubleClickMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                           LRESULT* result) {
    if (IsWheelScrolling()) EndWheelScroll(hwnd);
    if (m_dwMouseFlags & HVMOUSE_DBLCLKASDOWN)
        return HandleMessage(hwnd, DownOfDoubleClick(message), wParam, lParam, result);
    if (!IsIdle()) return TRUE;
    m_dwState = LookupState(message, 5, GET_XBUTTON_WPARAM(wParam));
    const int handled = OnDoubleClick(hwnd, message, PointOf(lParam), GET_KEYSTATE_WPARAM(wParam));
    if (GetPhase() == HVMSTATE_DBLCLK) m_dwState = HVMSTATE_IDLE;
    if (!handled) return HandleMessage(hwnd, DownOfDoubleClick(message), wParam, lParam, result);
    return TRUE;
}

BOOL CHvMouseHandler::OnNcDoubleClickMessage(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    if (!(m_dwMouseFlags & HVMOUSE_NONCLIENT) || (m_dwMouseFlags & HVMOUSE_DBLCLKASDOWN)) return FALSE;
    if (!IsIdle()) return TRUE;
    POINT pt = PointOf(lParam);
    ScreenToClient(hwnd, &pt);
    pt = HvMouse_ClientToWindow(hwnd, pt);
    m_dwState = LookupState(message, 5, 0);
    OnNcDoubleClick(hwnd, message, pt, CurrentKeyFlags());
    if (GetPhase() == HVMSTATE_DBLCLK) m_dwState = HVMSTATE_IDLE;
    return TRUE;
}
