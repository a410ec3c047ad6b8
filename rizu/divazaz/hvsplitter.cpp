#include "rizu/divazaz/hvsplitter.h"

#include "hvcore/hvcursor.h"

#include <windowsx.h>

#include <algorithm>

void CHvSplitter::Construct(int position, uint32_t flags) {
    m_nPos = position;
    m_dRatio = 0.5;
    m_nDragStartPos = position;
    m_dwSplitFlags = flags;
    m_nDragState = 0;
    m_fOverBar = 0;
    m_ptDown = {0, 0};
    m_hwndFirst = nullptr;
    m_hwndSecond = nullptr;
    m_nMinPos = INT_MIN;
    m_nMaxPos = INT_MAX;
    m_nMinFirst = INT_MIN;
    m_nMinSecond = INT_MIN;
    m_fCaptured = 0;
    m_rcBar = {-2, -2, 2, 2};
}

void CHvSplitter::Extent(HWND owner, int* nearEnd, int* farEnd) const {
    RECT c = {};
    if (owner) GetClientRect(owner, &c);
    *nearEnd = SideBySide() ? c.left : c.top;
    *farEnd = SideBySide() ? c.right : c.bottom;
}

void CHvSplitter::GetLimits(HWND owner, int* minimum, int* maximum) const {
    if (m_nMinSecond < 0) {
        *minimum = INT_MIN;
        *maximum = INT_MAX;
        return;
    }
    int n, f;
    Extent(owner, &n, &f);
    *minimum = m_nMinFirst;
    *maximum = std::max(f - n - m_nMinSecond, 0);
}

int CHvSplitter::ClampToLimits(HWND owner, int position) const {
    int lo, hi;
    GetLimits(owner, &lo, &hi);
    return position < lo ? lo : std::min(position, hi);
}

int CHvSplitter::PositionFromRatio(HWND owner, double ratio) const {
    int n, f;
    Extent(owner, &n, &f);
    const int p = static_cast<int>((f - n) * ratio + 0.5);
    return std::clamp(p, n, std::max(n, f));
}

double CHvSplitter::RatioFromPosition(HWND owner, int position) const {
    int n, f;
    Extent(owner, &n, &f);
    if (f - n <= 0) return 0.5;
    return static_cast<double>(std::clamp(position, n, f)) / (f - n);
}

int CHvSplitter::GetBarPos(HWND owner) const {
    const int p = (m_dwSplitFlags & HVSPLIT_RATIO) ? PositionFromRatio(owner, m_dRatio) : ClampToLimits(owner, m_nPos);
    if (!(m_dwSplitFlags & HVSPLIT_FROMFAR)) return p;
    int n, f;
    Extent(owner, &n, &f);
    return (f - n) - p;
}

void CHvSplitter::GetBarRect(HWND owner, RECT* rect) const {
    RECT c = {};
    if (owner) GetClientRect(owner, &c);
    const int pos = GetBarPos(owner);
    if (SideBySide())
        *rect = {pos + m_rcBar.left, c.top, pos + m_rcBar.right, c.bottom};
    else
        *rect = {c.left, pos + m_rcBar.top, c.right, pos + m_rcBar.bottom};
}

BOOL CHvSplitter::IsOnBar(HWND owner, POINT pt) const {
    RECT r;
    GetBarRect(owner, &r);
    return PtInRect(&r, pt);
}

void CHvSplitter::SetPosition(HWND owner, int position, BOOL raw) {
    if (!owner || raw) {
        m_nPos = position;
    } else {
        int n, f;
        Extent(owner, &n, &f);
        if (f > n) m_nPos = std::clamp(position, 0, f - n);
    }
    m_nPos = std::max(m_nPos, m_nMinPos);
    m_nPos = std::min(m_nPos, m_nMaxPos); // the maximum wins when the limits cross
    if (m_dwSplitFlags & HVSPLIT_RATIO) {
        int n, f;
        Extent(owner, &n, &f);
        const int fromNear = (m_dwSplitFlags & HVSPLIT_FROMFAR) ? (f - n) - m_nPos : m_nPos;
        m_dRatio = RatioFromPosition(owner, fromNear);
    }
}

void CHvSplitter::SetPositionAndLayout(HWND owner, int position, BOOL layout, BOOL raw) {
    SetPosition(owner, position, raw);
    if (owner && layout) Layout(owner);
}

void CHvSplitter::SetPaneExtentNear(HWND owner, int size, BOOL layout, BOOL raw) {
    const int offset = SideBySide() ? m_rcBar.left : m_rcBar.top;
    int n, f;
    Extent(owner, &n, &f);
    const int position = (m_dwSplitFlags & HVSPLIT_FROMFAR) ? (f - n) - size - offset : size + offset;
    SetPositionAndLayout(owner, position, layout, raw);
}

void CHvSplitter::SetPaneExtentFar(HWND owner, int size, BOOL layout, BOOL raw) {
    const int offset = SideBySide() ? m_rcBar.right : m_rcBar.bottom;
    int n, f;
    Extent(owner, &n, &f);
    const int position = (m_dwSplitFlags & HVSPLIT_FROMFAR) ? size + offset : (f - n) - size - offset;
    SetPositionAndLayout(owner, position, layout, raw);
}

void CHvSplitter::Layout(HWND owner) {
    if (m_dwSplitFlags & HVSPLIT_OWNERLAYOUT) {
        RECT c;
        GetClientRect(owner, &c);
        const WPARAM state = IsIconic(owner) ? SIZE_MINIMIZED : IsZoomed(owner) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessageW(owner, WM_HVSPLIT_LAYOUT, state, MAKELPARAM(c.right - c.left, c.bottom - c.top));
        return;
    }
    RECT c;
    GetClientRect(owner, &c);
    const int pos = GetBarPos(owner);
    RECT first = c, second = c;
    if (SideBySide()) {
        first.right = pos + m_rcBar.left;
        second.left = pos + m_rcBar.right;
    } else {
        first.bottom = pos + m_rcBar.top;
        second.top = pos + m_rcBar.bottom;
    }
    HDWP batch = BeginDeferWindowPos(2);
    for (auto [pane, r] : {std::pair{m_hwndFirst, first}, std::pair{m_hwndSecond, second}}) {
        if (!pane || !batch) continue;
        batch = DeferWindowPos(batch, pane, nullptr, r.left, r.top, std::max(0L, r.right - r.left),
                               std::max(0L, r.bottom - r.top), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    if (batch) EndDeferWindowPos(batch);
    if (!(m_dwSplitFlags & HVSPLIT_NOREDRAW))
        for (HWND pane : {m_hwndFirst, m_hwndSecond})
            if (pane) RedrawWindow(pane, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CHvSplitter::SendPaneRects(HWND owner, UINT message) {
    RECT first = {}, second = {};
    if (m_hwndFirst) GetClientRect(m_hwndFirst, &first);
    if (m_hwndSecond) GetClientRect(m_hwndSecond, &second);
    SendMessageW(owner, message, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&second));
}

void CHvSplitter::EndDrag(HWND owner) {
    m_fCaptured = 0; // before the release, whose capture change must not look like a loss
    if (GetCapture() == owner) ReleaseCapture();
}

BOOL CHvSplitter::HandleMessage(HWND owner, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (result) *result = 0;
    if (!m_hwndFirst && !m_hwndSecond && !(m_dwSplitFlags & HVSPLIT_OWNERLAYOUT)) return FALSE;
    const bool locked = (m_dwSplitFlags & HVSPLIT_LOCKED) != 0;
    switch (message) {
        case WM_SIZE: {
            if (m_dwSplitFlags & HVSPLIT_OWNERSIZE) return FALSE;
            RECT c;
            GetClientRect(owner, &c);
            if (IsRectEmpty(&c)) return TRUE;
            const int pos = m_nPos;
            const double ratio = m_dRatio;
            SetPosition(owner, (m_dwSplitFlags & HVSPLIT_RATIO) ? PositionFromRatio(owner, m_dRatio) : m_nPos, locked);
            if (m_dwSplitFlags & HVSPLIT_OWNERLAYOUT)
                SendMessageW(owner, WM_HVSPLIT_LAYOUT, wParam, lParam);
            else
                Layout(owner);
            // A resize during a drag must not move the stored position.
            if (GetCapture()) {
                m_nPos = pos;
                m_dRatio = ratio;
            }
            return TRUE;
        }
        case WM_ERASEBKGND: {
            if (!(m_dwSplitFlags & HVSPLIT_PAINTBAR)) return FALSE;
            RECT bar;
            GetBarRect(owner, &bar);
            FillRect(reinterpret_cast<HDC>(wParam), &bar, GetSysColorBrush(COLOR_BTNFACE));
            return TRUE;
        }
        case WM_CANCELMODE:
            if (m_nDragState) {
                m_nPos = m_nDragStartPos;
                if (m_dwSplitFlags & HVSPLIT_RATIO) m_dRatio = RatioFromPosition(owner, m_nPos);
            }
            if (m_fCaptured) {
                EndDrag(owner);
                m_nDragState = 0;
                Layout(owner);
            }
            m_nDragState = 0;
            return FALSE;
        case WM_SETCURSOR: {
            if (locked) return FALSE;
            const bool dragging = IsDragging(owner);
            if (GetCapture() && !dragging) return FALSE;
            if (!dragging) {
                const int hit = LOWORD(lParam);
                if (hit != HTCLIENT && hit != HTNOWHERE) return FALSE;
                POINT pt;
                GetCursorPos(&pt);
                ScreenToClient(owner, &pt);
                UpdateOverBar(owner, pt);
                if (!m_fOverBar) return FALSE;
            }
            HCURSOR cursor = HvGetUICursor(MAKEINTRESOURCEW(SideBySide() ? HVUICURSOR_SPLIT_SIDEBYSIDE
                                                                         : HVUICURSOR_SPLIT_STACKED));
            if (cursor != GetCursor()) SetCursor(cursor);
            if (result) *result = TRUE;
            return TRUE;
        }
        case WM_NCHITTEST:
            if (!locked) {
                POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                ScreenToClient(owner, &pt);
                UpdateOverBar(owner, pt);
            }
            return FALSE;
        case WM_KEYDOWN:
        case WM_COMMAND:
            if (IsDragging(owner) &&
                ((message == WM_KEYDOWN && wParam == VK_ESCAPE) || (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL))) {
                SendMessageW(owner, WM_CANCELMODE, 0, 0);
                return TRUE;
            }
            return FALSE;
        case WM_LBUTTONDOWN: {
            if (!(m_dwSplitFlags & HVSPLIT_NOFOCUS)) SetFocus(owner);
            const POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (m_nDragState || locked || !IsOnBar(owner, pt)) return FALSE;
            m_ptDown = pt;
            m_nDragStartPos = m_nPos;
            m_nDragState = (m_dwSplitFlags & HVSPLIT_DRAGTHRESHOLD) ? 1 : 2;
            SetCapture(owner);
            m_fCaptured = 1;
            return TRUE;
        }
        case WM_LBUTTONUP: {
            if (!IsDragging(owner)) return FALSE;
            EndDrag(owner);
            if (m_nDragState == 2) SendPaneRects(owner, WM_HVSPLIT_DRAGEND);
            m_nDragState = 0;
            return TRUE;
        }
        case WM_CAPTURECHANGED:
            // Another window took the mouse: the drag ends where the user left it.
            if (m_fCaptured && reinterpret_cast<HWND>(lParam) != owner) {
                m_fCaptured = 0;
                if (m_nDragState == 2) SendPaneRects(owner, WM_HVSPLIT_DRAGEND);
                m_nDragState = 0;
            }
            return FALSE;
        case WM_MOUSEMOVE: {
            if (!IsDragging(owner) || !m_nDragState) return FALSE;
            const POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            SendMessageW(owner, WM_SETCURSOR, reinterpret_cast<WPARAM>(owner), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            if (m_nDragState == 1) {
                if (pt.x >= m_ptDown.x - 2 && pt.x < m_ptDown.x + 2 && pt.y >= m_ptDown.y - 2 && pt.y < m_ptDown.y + 2)
                    return TRUE;
                SendPaneRects(owner, WM_HVSPLIT_DRAGBEGIN);
                m_nDragState = 2;
            }
            int n, f;
            Extent(owner, &n, &f);
            const int coordinate = SideBySide() ? pt.x : pt.y;
            m_nPos = (m_dwSplitFlags & HVSPLIT_FROMFAR) ? (f - n) - coordinate : coordinate;
            if (m_dwSplitFlags & HVSPLIT_RATIO) m_dRatio = RatioFromPosition(owner, coordinate);
            SetPosition(owner, (m_dwSplitFlags & HVSPLIT_RATIO) ? PositionFromRatio(owner, m_dRatio) : ClampToLimits(owner, m_nPos),
                        FALSE);
            Layout(owner);
            return TRUE;
        }
        default:
            return FALSE;
    }
}
