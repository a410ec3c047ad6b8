#include "hvcore/hvdonebar.h"

#include "corelib_module.h"

#include <new>

namespace {

constexpr UINT_PTR kRunTimer = 1;
constexpr int kBlockPercent = 20; // width of the moving block of style 2, in percent of the bar

struct DoneBar {
    int low = 0;
    int high = 100;
    int position = 0;
    int style = HVDONEBAR_STYLE_POSITION;
    int display = 0;
    int phase = 0; // style 2: the block's left edge, in percent of the bar, cycling through 0..100+block
};

DoneBar* Get(HWND window) {
    return reinterpret_cast<DoneBar*>(GetWindowLongPtrW(window, 0));
}

void Paint(HWND window, DoneBar* bar, HDC dc) {
    RECT client;
    GetClientRect(window, &client);
    RECT inner = client;
    DrawEdge(dc, &inner, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    const int width = inner.right - inner.left;
    RECT fill = inner;
    if (bar->style == HVDONEBAR_STYLE_RUNNING) {
        fill.left = inner.left + MulDiv(width, bar->phase - kBlockPercent, 100);
        fill.right = fill.left + MulDiv(width, kBlockPercent, 100);
        if (fill.left < inner.left) fill.left = inner.left;
        if (fill.right > inner.right) fill.right = inner.right;
    } else {
        const int range = bar->high - bar->low;
        fill.right = inner.left + (range > 0 ? MulDiv(width, bar->position - bar->low, range) : 0);
    }
    wchar_t text[128];
    int length = (bar->display & HVDONEBAR_SHOWTEXT) ? GetWindowTextW(window, text, 128) : 0;
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0))
                                           ?: GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    // The empty part, then the filled part, each with its own text colour so the text reads over both.
    auto part = [&](const RECT& r, int background, int foreground) {
        if (r.right <= r.left) return;
        FillRect(dc, &r, GetSysColorBrush(background));
        if (!length) return;
        HRGN clip = CreateRectRgnIndirect(&r);
        SelectClipRgn(dc, clip);
        SetTextColor(dc, GetSysColor(foreground));
        RECT t = inner;
        DrawTextW(dc, text, length, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectClipRgn(dc, nullptr);
        DeleteObject(clip);
    };
    RECT before = inner, after = inner;
    before.right = fill.left > inner.left ? fill.left : inner.left;
    after.left = fill.right > fill.left ? fill.right : before.right;
    part(before, COLOR_WINDOW, COLOR_WINDOWTEXT);
    part(fill, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT);
    part(after, COLOR_WINDOW, COLOR_WINDOWTEXT);
    SelectObject(dc, oldFont);
}

LRESULT CALLBACK DoneBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DoneBar* bar = Get(window);
    switch (message) {
        case WM_NCCREATE: {
            auto* made = new (std::nothrow) DoneBar;
            if (!made) return FALSE;
            SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(made));
            break;
        }
        case WM_NCDESTROY:
            SetWindowLongPtrW(window, 0, 0);
            delete bar;
            break;
        case WM_SETFONT:
            SetPropW(window, L"HvDoneBarFont", reinterpret_cast<HANDLE>(wParam));
            if (LOWORD(lParam)) InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(GetPropW(window, L"HvDoneBarFont"));
        case WM_SETTEXT: {
            LRESULT result = DefWindowProcW(window, message, wParam, lParam);
            InvalidateRect(window, nullptr, FALSE);
            return result;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            if (bar) Paint(window, bar, dc);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_TIMER:
            if (wParam == kRunTimer && bar) {
                bar->phase = (bar->phase + 4) % (100 + 2 * kBlockPercent);
                InvalidateRect(window, nullptr, FALSE);
                return 0;
            }
            break;
        case HVDBM_GETPOS:
            return bar ? bar->position : 0;
        case HVDBM_SETPOS: {
            if (!bar) return 0;
            int previous = bar->position;
            int value = static_cast<int>(wParam);
            bar->position = value < bar->low ? bar->low : (value > bar->high ? bar->high : value);
            if (bar->position != previous) InvalidateRect(window, nullptr, FALSE);
            return previous;
        }
        case HVDBM_SETRANGE: {
            int low = static_cast<int>(wParam), high = static_cast<int>(lParam);
            if (!bar || high <= low) return 0;
            bar->low = low;
            bar->high = high;
            if (bar->position < low) bar->position = low;
            if (bar->position > high) bar->position = high;
            InvalidateRect(window, nullptr, FALSE);
            return 1;
        }
        case HVDBM_SETDISPLAY: {
            if (!bar) return 0;
            int previous = bar->display;
            bar->display = static_cast<int>(wParam);
            InvalidateRect(window, nullptr, FALSE);
            return previous;
        }
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

ATOM HvDoneBar_RegisterClass(void) {
    static ATOM atom = 0;
    if (atom) return atom;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    // GetClassInfoEx answers the class atom when the class exists already.
    if (ATOM existing = static_cast<ATOM>(GetClassInfoExW(CoreLib_Module(), HVDONEBAR_CLASS, &wc))) {
        atom = existing;
        return atom;
    }
    wc.cbSize = sizeof wc;
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DoneBarProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = CoreLib_Module();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = HVDONEBAR_CLASS;
    atom = RegisterClassExW(&wc);
    return atom;
}

int HvDoneBar_SetStyle(HWND bar, int style, int periodMs) {
    DoneBar* state = bar ? Get(bar) : nullptr;
    if (!state) return 0;
    int previous = state->style;
    state->style = style == HVDONEBAR_STYLE_RUNNING ? HVDONEBAR_STYLE_RUNNING : HVDONEBAR_STYLE_POSITION;
    if (state->style == HVDONEBAR_STYLE_RUNNING) {
        SetTimer(bar, kRunTimer, periodMs > 0 ? static_cast<UINT>(periodMs) : 60, nullptr);
    } else {
        KillTimer(bar, kRunTimer);
        state->phase = 0;
    }
    InvalidateRect(bar, nullptr, FALSE);
    return previous;
}

int HvDoneBar_GetStyle(HWND bar) {
    DoneBar* state = bar ? Get(bar) : nullptr;
    return state ? state->style : 0;
}
