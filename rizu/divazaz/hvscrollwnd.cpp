#include "rizu/divazaz/hvscrollwnd.h"

#include <algorithm>

// ---- CHvScroller ----

void CHvScroller::Construct(int minimum, int maximum, int page, int line, int pageStep, int granularity,
                            int disableNoScroll) {
    m_nMin = minimum;
    m_nMax = maximum;
    m_nPage = page;
    m_nLine = line;
    m_nPageStep = pageStep;
    m_nGranularity = granularity;
    m_fDisableNoScroll = disableNoScroll;
    m_nPos = 0;
    m_nBar = SB_HORZ;
    m_pParent = nullptr;
}

void CHvScroller::SetRange(int minimum, int maximum, int page, int line, int pageStep, int granularity,
                           BOOL redraw) {
    m_nMin = minimum;
    m_nMax = maximum;
    m_nPage = page;
    m_nLine = line;
    m_nPageStep = pageStep;
    m_nGranularity = granularity;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | (m_fDisableNoScroll ? SIF_DISABLENOSCROLL : 0);
    info.nMin = minimum;
    info.nMax = maximum;
    info.nPage = static_cast<UINT>(std::max(page, 0));
    if (!m_pParent) return;
    m_pParent->OnSetScrollInfo(m_nBar, &info);
    if (HWND hwnd = GetWindow()) SetScrollInfo(hwnd, m_nBar, &info, redraw);
}

int CHvScroller::GetMaxPos() const {
    return std::max(m_nMin, LastPos());
}

int CHvScroller::Normalise(int position) const {
    const int last = GetMaxPos();
    position = std::clamp(position, m_nMin, last);
    if (position >= LastPos())
        position = m_nMax;
    else if (position < m_nMin + m_nGranularity)
        position = m_nMin;
    else if (m_nGranularity)
        position = SnapDown(position);
    return std::clamp(position, m_nMin, last);
}

int CHvScroller::SetPos(int position, BOOL redraw) {
    const int old = m_nPos;
    m_nPos = Normalise(position);
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    info.nPos = m_nPos;
    if (m_pParent) {
        m_pParent->OnSetScrollInfo(m_nBar, &info);
        m_nPos = std::clamp(info.nPos, m_nMin, GetMaxPos());
        if (HWND hwnd = GetWindow()) SetScrollInfo(hwnd, m_nBar, &info, redraw);
    }
    return m_nPos - old;
}

int CHvScroller::TargetFromBar(int code, const SCROLLINFO& bar) const {
    const int barLast = bar.nMax - (bar.nPage >= 2 ? static_cast<int>(bar.nPage) - 1 : 0);
    switch (code) {
        case SB_LINEUP:
            return bar.nPos - m_nLine;
        case SB_LINEDOWN:
            return bar.nPos + m_nLine;
        case SB_PAGEUP:
            return bar.nPos - m_nPageStep;
        case SB_PAGEDOWN:
            return bar.nPos + m_nPageStep;
        case SB_TOP:
            return bar.nMin;
        case SB_BOTTOM:
            return bar.nMax;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            if (bar.nTrackPos >= barLast) return bar.nMax;
            if (bar.nTrackPos < bar.nMin + m_nGranularity) return bar.nMin;
            return SnapDown(bar.nTrackPos);
        default:
            return bar.nPos;
    }
}

void CHvScroller::OnScroll(int code, BOOL redraw) {
    HWND hwnd = GetWindow();
    SCROLLINFO bar = {};
    bar.cbSize = sizeof bar;
    bar.fMask = SIF_ALL;
    if (!hwnd || !GetScrollInfo(hwnd, m_nBar, &bar)) return;
    int target = TargetFromBar(code, bar);
    const int upper = bar.nMax - static_cast<int>(bar.nPage) + 1;
    target = std::max(bar.nMin, std::min(target, upper));
    SetPos(target, redraw);
    ScrollBy(bar.nPos - m_nPos, redraw);
}

void CHvScroller::ScrollLines(int lines) {
    HWND hwnd = GetWindow();
    SCROLLINFO bar = {};
    bar.cbSize = sizeof bar;
    bar.fMask = SIF_ALL;
    if (!hwnd || !GetScrollInfo(hwnd, m_nBar, &bar)) return;
    const int upper = bar.nMax - static_cast<int>(bar.nPage) + 1;
    const int target = std::max(bar.nMin, std::min(bar.nPos + lines * m_nLine, upper));
    SetPos(target, TRUE);
    const int delta = bar.nPos - m_nPos;
    if (!delta) return;
    if (m_nBar == SB_HORZ)
        ScrollWindow(hwnd, delta, 0, nullptr, nullptr);
    else
        ScrollWindow(hwnd, 0, delta, nullptr, nullptr);
    m_pParent->OnScrolled(m_nBar, m_nPos);
    UpdateWindow(hwnd);
}

void CHvScroller::ScrollBy(int delta, BOOL update) {
    HWND hwnd = GetWindow();
    if (!delta || !hwnd) return;
    if (m_nBar == SB_HORZ)
        ScrollWindow(hwnd, delta, 0, nullptr, nullptr);
    else
        ScrollWindow(hwnd, 0, delta, nullptr, nullptr);
    m_pParent->OnScrolled(m_nBar, m_nPos);
    if (update) UpdateWindow(hwnd);
}

void CHvScroller::SetDisableNoScroll(int flag) {
    m_fDisableNoScroll = flag;
    HWND hwnd = GetWindow();
    if (!hwnd) return;
    if (flag)
        ShowScrollBar(hwnd, m_nBar, TRUE);
    else if (m_nMax == 0)
        ShowScrollBar(hwnd, m_nBar, FALSE);
}

// ---- CHvScrollWnd ----

void CHvScrollWnd::Construct() {
    m_horz.Construct(0, 100, 1, 1, 10, 1, 0);
    m_vert.Construct(0, 100, 1, 1, 10, 1, 0);
    m_nReserved1 = 0;
    m_nReserved2 = 0;
    m_nWheelRemainder = 0;
    m_fInLayout = 0;
}

HRESULT CHvScrollWnd::GetContentSize(SIZE*) {
    return E_NOTIMPL;
}

int CHvScrollWnd::GetScrollSteps(const RECT& client, HVSCROLLSTEPS* steps) {
    steps->nHorzPage = (client.right - client.left) / 2;
    steps->nVertPage = (client.bottom - client.top) / 2;
    steps->nHorzLine = 1;
    steps->nVertLine = 1;
    steps->nHorzGranularity = 1;
    steps->nVertGranularity = 1;
    return 0;
}

void CHvScrollWnd::OnSetScrollInfo(int bar, SCROLLINFO* info) {
    if (m_hWnd) SendMessageW(m_hWnd, HVSCROLL_MSG_SETSCROLLINFO, bar, reinterpret_cast<LPARAM>(info));
}

void CHvScrollWnd::OnScrolled(int bar, int) {
    if (m_hWnd) SendMessageW(m_hWnd, HVSCROLL_MSG_SCROLLED, bar, 0);
}

LRESULT CHvScrollWnd::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            m_horz.Attach(SB_HORZ, this);
            m_vert.Attach(SB_VERT, this);
            return 0;
        case WM_SIZE:
            UpdateScrollBars();
            return 0;
        case WM_HSCROLL:
            m_horz.OnScroll(LOWORD(wParam), TRUE);
            return 0;
        case WM_VSCROLL:
            m_vert.OnScroll(LOWORD(wParam), TRUE);
            return 0;
        case WM_MOUSEWHEEL: {
            m_nWheelRemainder -= static_cast<short>(HIWORD(wParam));
            const int lines = m_nWheelRemainder / WHEEL_DELTA;
            m_nWheelRemainder -= lines * WHEEL_DELTA;
            if (lines) m_vert.ScrollLines(lines);
            return 0;
        }
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void CHvScrollWnd::UpdateScrollBars() {
    if (m_fInLayout || !m_hWnd) return;
    m_fInLayout = 1;
    SIZE content = {};
    RECT client;
    GetClientRect(m_hWnd, &client);
    if (FAILED(GetContentSize(&content))) {
        for (CHvScroller* s : {&m_horz, &m_vert}) {
            s->SetRange(0, 0, 0, 0, 0, 1, TRUE);
            s->SetPos(0, TRUE);
        }
    } else {
        const LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
        const int cxBar = GetSystemMetrics(SM_CXVSCROLL);
        const int cyBar = GetSystemMetrics(SM_CYHSCROLL);
        const int fullW = client.right + ((style & WS_VSCROLL) ? cxBar : 0);
        const int fullH = client.bottom + ((style & WS_HSCROLL) ? cyBar : 0);
        bool needV = content.cy > fullH;
        const bool needH = content.cx > (needV ? fullW - cxBar : fullW);
        if (needH && !needV) needV = content.cy > fullH - cyBar;
        (void)needV;

        HVSCROLLSTEPS steps = {0, 0, 0, 0, 1, 1};
        GetScrollSteps(client, &steps);
        if (needH) {
            m_horz.SetRange(0, content.cx - 1, client.right, steps.nHorzLine, steps.nHorzPage,
                            steps.nHorzGranularity, FALSE);
            m_horz.SetPos(std::clamp(m_horz.m_nPos, 0, std::max(0, m_horz.GetMaxPos())), TRUE);
        } else {
            m_horz.SetRange(0, 0, 0, 0, 0, 1, FALSE);
            m_horz.SetPos(0, TRUE);
        }
        // The horizontal bar may have changed the client area.
        GetClientRect(m_hWnd, &client);
        GetContentSize(&content);
        steps = {0, 0, 0, 0, 1, 1};
        GetScrollSteps(client, &steps);
        const bool vertical = content.cy > client.bottom;
        if (vertical) {
            m_vert.SetRange(0, content.cy - 1, client.bottom, steps.nVertLine, steps.nVertPage,
                            steps.nVertGranularity, FALSE);
            m_vert.SetPos(std::clamp(m_vert.m_nPos, 0, std::max(0, m_vert.GetMaxPos())), TRUE);
        } else {
            m_vert.SetRange(0, 0, 0, 0, 0, 1, FALSE);
            m_vert.SetPos(0, TRUE);
        }
        GetClientRect(m_hWnd, &client);
        const bool empty = client.right <= 0 || client.bottom <= 0;
        if ((!needH && !vertical && !m_horz.m_fDisableNoScroll && !m_vert.m_fDisableNoScroll) || empty)
            ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
    }
    m_fInLayout = 0;
}

BOOL CHvScrollWnd::ScrollTo(int x, int y, UINT flags) {
    const int dy = m_vert.SetPos(y, TRUE);
    const int dx = m_horz.SetPos(x, TRUE);
    if (!m_hWnd) return FALSE;
    return ScrollWindowEx(m_hWnd, -dx, -dy, nullptr, nullptr, nullptr, nullptr, flags) != ERROR;
}

void CHvScrollWnd::GetScrollInfoOf(const CHvScroller& s, DWORD styleBit, int* minimum, int* last, int* page,
                                   int* pos) const {
    const bool has = m_hWnd && (GetWindowLongW(m_hWnd, GWL_STYLE) & styleBit);
    if (minimum) *minimum = has ? s.m_nMin : 0;
    if (last) *last = has ? s.GetMaxPos() : 0;
    if (page) *page = has ? s.m_nPage : 0;
    if (pos) *pos = has ? s.m_nPos : 0;
}

void CHvScrollWnd::GetHorzScrollInfo(int* minimum, int* last, int* page, int* pos) const {
    GetScrollInfoOf(m_horz, WS_HSCROLL, minimum, last, page, pos);
}

void CHvScrollWnd::GetVertScrollInfo(int* minimum, int* last, int* page, int* pos) const {
    GetScrollInfoOf(m_vert, WS_VSCROLL, minimum, last, page, pos);
}

void CHvScrollWnd::ResetHorzScroller(int value) {
    m_horz.SetRange(0, 0, 0, 0, 0, value, TRUE);
    m_horz.SetPos(0, value);
}

void CHvScrollWnd::ResetVertScroller(int value) {
    m_vert.SetRange(0, 0, 0, 0, 0, value, TRUE);
    m_vert.SetPos(0, value);
}
