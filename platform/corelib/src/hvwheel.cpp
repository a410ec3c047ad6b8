#include "hvcore/hvwheel.h"

#include "corelib_module.h"
#include "hvcore/hvcursor.h"

namespace {

constexpr wchar_t kMarkClass[] = L"HvWheelOriginMark";
constexpr int kMarkSize = 2 * HVWHEEL_ORIGIN_HALF + 1;

// The mark: a ring with arrow heads on the axes that can scroll.
void PaintMark(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const int state = static_cast<int>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    RECT r = {0, 0, kMarkSize, kMarkSize};
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, 0, 0, kMarkSize, kMarkSize);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    const int c = HVWHEEL_ORIGIN_HALF;
    Ellipse(dc, c - 2, c - 2, c + 3, c + 3);
    auto arrow = [dc](POINT a, POINT b, POINT d) {
        POINT p[3] = {a, b, d};
        Polygon(dc, p, 3);
    };
    if (state != HVWHEEL_MARK_SHOW_VERT) {
        arrow({3, c}, {7, c - 4}, {7, c + 4});
        arrow({kMarkSize - 4, c}, {kMarkSize - 8, c - 4}, {kMarkSize - 8, c + 4});
    }
    if (state != HVWHEEL_MARK_SHOW_HORZ) {
        arrow({c, 3}, {c - 4, 7}, {c + 4, 7});
        arrow({c, kMarkSize - 4}, {c - 4, kMarkSize - 8}, {c + 4, kMarkSize - 8});
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK MarkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            PaintMark(hwnd);
            return 0;
        case WM_NCHITTEST:
            return HTTRANSPARENT; // the mark never takes the mouse from the scrolled window
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

bool RegisterMarkClass() {
    static const ATOM atom = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = MarkProc;
        wc.hInstance = CoreLib_Module();
        wc.hCursor = LoadCursorW(nullptr, IDC_SIZEALL);
        wc.lpszClassName = kMarkClass;
        return RegisterClassW(&wc);
    }();
    return atom != 0;
}

void RemoveMark(HVWHEELAUTOSCROLL* record) {
    if (record->hwndMark && IsWindow(record->hwndMark)) DestroyWindow(record->hwndMark);
    record->hwndMark = nullptr;
    record->nMarkState = HVWHEEL_MARK_HIDE;
}

} // namespace

HRESULT HvWheel_AutoScrollInit(HVWHEELAUTOSCROLL* record) {
    if (!record || !record->hwnd || !IsWindow(record->hwnd)) return E_INVALIDARG;
    if (!record->fCanScrollH && !record->fCanScrollV) return E_INVALIDARG;
    const POINT p = record->ptStart;
    record->rcOrigin = {p.x - HVWHEEL_ORIGIN_HALF, p.y - HVWHEEL_ORIGIN_HALF, p.x + HVWHEEL_ORIGIN_HALF + 1,
                        p.y + HVWHEEL_ORIGIN_HALF + 1};
    record->hwndMark = nullptr;
    record->nMarkState = HVWHEEL_MARK_HIDE;
    return S_OK;
}

BOOL HvWheel_AutoScrollPtInOrigin(const HVWHEELAUTOSCROLL* record, POINT client) {
    return record && PtInRect(&record->rcOrigin, client);
}

void HvWheel_AutoScrollSetCursor(const HVWHEELAUTOSCROLL* record) {
    if (!record || !record->hwnd) return;
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(record->hwnd, &p);
    const wchar_t* id = IDC_SIZEALL;
    if (!HvWheel_AutoScrollPtInOrigin(record, p)) {
        const int dx = record->fCanScrollH ? p.x - record->ptStart.x : 0;
        const int dy = record->fCanScrollV ? p.y - record->ptStart.y : 0;
        const int ax = dx < 0 ? -dx : dx;
        const int ay = dy < 0 ? -dy : dy;
        if (ax > 2 * ay)
            id = IDC_SIZEWE;
        else if (ay > 2 * ax)
            id = IDC_SIZENS;
        else if ((dx < 0) == (dy < 0))
            id = IDC_SIZENWSE;
        else
            id = IDC_SIZENESW;
    } else if (!record->fCanScrollV) {
        id = IDC_SIZEWE;
    } else if (!record->fCanScrollH) {
        id = IDC_SIZENS;
    }
    HCURSOR cursor = HvGetUICursor(id);
    if (GetCursor() != cursor) SetCursor(cursor);
}

void HvWheel_AutoScrollOriginIcon(HVWHEELAUTOSCROLL* record, int state) {
    if (!record) return;
    if (state == HVWHEEL_MARK_HIDE) {
        RemoveMark(record);
        return;
    }
    if (!record->hwnd || !RegisterMarkClass()) return;
    if (state == HVWHEEL_MARK_SHOW) {
        if (!record->fCanScrollV) state = HVWHEEL_MARK_SHOW_HORZ;
        if (!record->fCanScrollH) state = HVWHEEL_MARK_SHOW_VERT;
    }
    POINT p = {record->ptStart.x - HVWHEEL_ORIGIN_HALF, record->ptStart.y - HVWHEEL_ORIGIN_HALF};
    ClientToScreen(record->hwnd, &p);
    if (!record->hwndMark) {
        record->hwndMark = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kMarkClass,
                                           L"", WS_POPUP, p.x, p.y, kMarkSize, kMarkSize, record->hwnd,
                                           nullptr, CoreLib_Module(), nullptr);
        if (!record->hwndMark) return;
        HRGN round = CreateEllipticRgn(0, 0, kMarkSize + 1, kMarkSize + 1);
        if (round && !SetWindowRgn(record->hwndMark, round, FALSE)) DeleteObject(round);
    }
    SetWindowLongPtrW(record->hwndMark, GWLP_USERDATA, state);
    record->nMarkState = state;
    SetWindowPos(record->hwndMark, HWND_TOPMOST, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(record->hwndMark, nullptr, TRUE);
}

void HvWheel_AutoScrollTerminate(HVWHEELAUTOSCROLL* record) {
    if (!record) return;
    RemoveMark(record);
    SetRectEmpty(&record->rcOrigin);
}
