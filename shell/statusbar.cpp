#include "shell/statusbar.h"

#include "shell/frame.h"
#include "shell/services/shelltext.h"
#include "shell/services/task.h"

#include "hvcore/hvdonebar.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvtext.h"
#include "hvcore/hvuifont.h"

#include <cstdarg>
#include <cwchar>

namespace {

enum : unsigned {
    IDS_STATUS_CANCEL = 16592,
    IDS_STATUS_DONE_OF = 1925,
    IDS_STATUS_TASK_OF = 18367,
    IDS_PANE_RECORD = 16302,
    IDS_PANE_MEMORY = 16303,
    IDS_PANE_DISK = 16304,
    IDS_PANE_RECORD_SAMPLE = 16298,
};

struct Pane {
    RECT rect;
    int fillWidth;
    int fillPercent;
    wchar_t text[HVSTATUSBAR_PANE_TEXT_ROOM];
    COLORREF fill;
    int width;
};

struct StatusBar {
    HWND window;
    int cancelWidth;
    int progressWidth;
    int fontHeight;
    SIZE buttonSize;
    int doneBarWidth;
    int ellipsisWidth;
    RECT textRect;
    wchar_t text[HVSTATUSBAR_TEXT_ROOM];
    int progressShown;
    HWND cancelButton;
    HWND doneBar;
    const wchar_t* paneFormats[3];
    int paneCount;
    Pane panes[HVSTATUSBAR_MAX_PANES];
};

StatusBar g_bar;
ATOM g_class = 0;

int TextWidth(HDC dc, const wchar_t* text) {
    SIZE size = {};
    HvGetTextExtent(dc, text, -1, &size);
    return size.cx;
}

void Measure(StatusBar& bar) {
    HDC dc = GetDC(bar.window);
    HGDIOBJ old = SelectObject(dc, HvGetUIFont(HVUIFONT_STATUS));
    SIZE font = {};
    HvGetUIFontSize(HVUIFONT_STATUS, &font);
    bar.fontHeight = font.cy;
    wchar_t text[HVSTATUSBAR_TEXT_ROOM];
    Shell_LoadString(IDS_STATUS_CANCEL, text, HVSTATUSBAR_TEXT_ROOM);
    SIZE cancel = {};
    HvGetTextExtent(dc, text, -1, &cancel);
    bar.cancelWidth = cancel.cx + 7;
    bar.buttonSize.cx = cancel.cx + 12;
    bar.buttonSize.cy = cancel.cy + 4;
    if (bar.buttonSize.cy > bar.cancelWidth) bar.buttonSize.cy = bar.cancelWidth;
    HvPrintF(text, HVSTATUSBAR_TEXT_ROOM, L"$d %% (MMMMMMMMMMMMMMMMMMMMMMMMMM)", 100);
    bar.doneBarWidth = TextWidth(dc, text) + 4;
    bar.ellipsisWidth = TextWidth(dc, L"...");
    Shell_LoadString(IDS_PANE_RECORD_SAMPLE, text, HVSTATUSBAR_TEXT_ROOM);
    bar.panes[0].width = TextWidth(dc, text) + 7;
    SelectObject(dc, old);
    ReleaseDC(bar.window, dc);
}

void Layout(StatusBar& bar) {
    RECT client;
    GetClientRect(bar.window, &client);
    RECT area = {client.left + 1, client.top + 2, client.right - (bar.paneCount ? 1 : 0), client.bottom - 1};
    int right = area.right;
    for (int i = 0; i < bar.paneCount; ++i) {
        Pane& pane = bar.panes[i];
        int left = right - pane.width;
        if (left < area.left) left = area.left;
        pane.rect = {left, area.top, right, area.bottom};
        pane.fillWidth = (right - left) * pane.fillPercent / 100;
        right = left - 3;
    }
    bar.textRect = area;
    bar.textRect.right = right < area.left ? area.left : right;
    if (bar.progressShown) bar.textRect.left = area.left + bar.progressWidth;
    if (bar.textRect.left > bar.textRect.right) bar.textRect.left = bar.textRect.right;
    InvalidateRect(bar.window, nullptr, FALSE);
}

void Paint(StatusBar& bar, HDC dc) {
    RECT client;
    GetClientRect(bar.window, &client);
    // Drawn in one pass over a cleared bar; the background is never erased separately, so nothing flickers.
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ oldFont = SelectObject(dc, HvGetUIFont(HVUIFONT_STANDARD));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT text = bar.textRect;
    DrawTextW(dc, bar.text, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    for (int i = 0; i < bar.paneCount; ++i) {
        const Pane& pane = bar.panes[i];
        RECT r = pane.rect;
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        RECT filled = r;
        filled.right = r.left + (r.right - r.left) * pane.fillPercent / 100;
        if (filled.right > filled.left) {
            HBRUSH brush = CreateSolidBrush(pane.fill);
            FillRect(dc, &filled, brush);
            DeleteObject(brush);
        }
        RECT t = r;
        t.left += 2;
        SetTextColor(dc, GetSysColor(pane.fillPercent ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
        DrawTextW(dc, pane.text, -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
}

void OnCreate(StatusBar& bar) {
    Measure(bar);
    wchar_t cancel[64];
    Shell_LoadString(IDS_STATUS_CANCEL, cancel, 64);
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(bar.window, GWLP_HINSTANCE));
    bar.cancelButton = CreateWindowExW(0, L"BUTTON", cancel, WS_CHILD | BS_PUSHBUTTON | BS_CENTER, 3, 1,
                                       bar.buttonSize.cx, bar.buttonSize.cy, bar.window,
                                       reinterpret_cast<HMENU>(HVSTATUSBAR_CANCEL_ID), instance, nullptr);
    HvDoneBar_RegisterClass();
    bar.doneBar =
        CreateWindowExW(0, HVDONEBAR_CLASS, L"", WS_CHILD, bar.buttonSize.cx + 6, 2, bar.doneBarWidth,
                        bar.buttonSize.cy, bar.window, reinterpret_cast<HMENU>(-1), instance, nullptr);
    HFONT font = HvGetUIFont(HVUIFONT_STATUS);
    if (bar.cancelButton) SendMessageW(bar.cancelButton, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    if (bar.doneBar) {
        SendMessageW(bar.doneBar, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        SendMessageW(bar.doneBar, HVDBM_SETRANGE, 0, 100);
        SendMessageW(bar.doneBar, HVDBM_SETPOS, 0, 0);
        SendMessageW(bar.doneBar, HVDBM_SETDISPLAY, HVDONEBAR_SHOWTEXT, 0);
    }
    bar.progressWidth = bar.buttonSize.cx + 9 + bar.doneBarWidth + 4;
    static wchar_t formats[3][128];
    Shell_LoadString(IDS_PANE_RECORD, formats[0], 128);
    Shell_LoadString(IDS_PANE_DISK, formats[1], 128);
    Shell_LoadString(IDS_PANE_MEMORY, formats[2], 128);
    bar.paneFormats[0] = formats[0];
    bar.paneFormats[1] = formats[1];
    bar.paneFormats[2] = formats[2];
    bar.paneCount = 1;
}

LRESULT CALLBACK StatusBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    StatusBar* bar = reinterpret_cast<StatusBar*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_CREATE: {
            bar = static_cast<StatusBar*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(bar));
            bar->window = window;
            OnCreate(*bar);
            return 0;
        }
        case WM_SIZE:
            if (bar) Layout(*bar);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            if (bar) Paint(*bar, dc);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_CTLCOLORBTN: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_COMMAND:
            if (bar && LOWORD(wParam) == HVSTATUSBAR_CANCEL_ID && bar->progressShown &&
                !HvProgress_IsCancelled())
                HvProgress_CancelAll();
            return 0;
        case WM_NCHITTEST: {
            LRESULT hit = DefWindowProcW(window, message, wParam, lParam);
            if (hit == HTCLIENT && HvFrame_IsCollapsedLayout()) HvFrame_SetCollapsedLayout(false);
            return hit;
        }
        case WM_DESTROY:
            if (bar) {
                bar->window = bar->cancelButton = bar->doneBar = nullptr;
                bar->progressShown = 0;
            }
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

void SetText(StatusBar& bar, const wchar_t* text) {
    if (!text) return;
    if (std::wcsncmp(bar.text, text, HVSTATUSBAR_TEXT_ROOM - 1) == 0) return;
    lstrcpynW(bar.text, text, HVSTATUSBAR_TEXT_ROOM);
    if (bar.window) InvalidateRect(bar.window, &bar.textRect, FALSE);
}

} // namespace

HWND HvStatusBar_Create(HWND frame, int controlId) {
    if (!frame) return nullptr;
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(frame, GWLP_HINSTANCE));
    if (!g_class) {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = StatusBarProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = HVSTATUSBAR_CLASS;
        g_class = RegisterClassExW(&wc);
        if (!g_class) return nullptr;
    }
    if (g_bar.window) return nullptr; // one bar per process
    g_bar = StatusBar{};
    return CreateWindowExW(WS_EX_NOPARENTNOTIFY, HVSTATUSBAR_CLASS, L"",
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, frame,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)), instance, &g_bar);
}

void HvStatusBar_Destroy(HWND window) {
    if (!window) return;
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
    DestroyWindow(window);
    if (g_class && UnregisterClassW(HVSTATUSBAR_CLASS, instance)) g_class = 0;
}

HWND HvStatusBar_GetWindow() {
    return g_bar.window;
}

int HvStatusBar_GetHeight() {
    SIZE font = {};
    HvGetUIFontSize(HVUIFONT_STANDARD, &font);
    int height = font.cy + 7;
    int buttonRow = g_bar.buttonSize.cy + 4;
    return buttonRow > height ? buttonRow : height;
}

void HvStatusBar_ShowProgress(int shown, const wchar_t* text) {
    StatusBar& bar = g_bar;
    if (!bar.window) return;
    const int show = shown ? 1 : 0;
    if (show != bar.progressShown) {
        bar.progressShown = show;
        if (show) {
            SetWindowPos(bar.cancelButton, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
            SetWindowPos(bar.doneBar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        } else {
            ShowWindow(bar.cancelButton, SW_HIDE);
            ShowWindow(bar.doneBar, SW_HIDE);
            SendMessageW(bar.doneBar, HVDBM_SETPOS, 0, 0);
            HvDoneBar_SetStyle(bar.doneBar, HVDONEBAR_STYLE_POSITION, 60);
            SetWindowTextW(bar.doneBar, L"");
        }
        Layout(bar);
    }
    SetText(bar, text);
}

bool HvStatusBar_IsProgressShown() {
    return g_bar.window && g_bar.progressShown;
}

void HvStatusBar_SetProgressText(const wchar_t* text) {
    if (g_bar.progressShown) SetText(g_bar, text);
}

void HvStatusBar_SetIdleText(const wchar_t* text) {
    if (!g_bar.progressShown) SetText(g_bar, text);
}

const wchar_t* HvStatusBar_GetText() {
    return g_bar.text;
}

void HvStatusBar_SetDoneBar(int value, int index, int count) {
    HWND done = g_bar.doneBar;
    if (!done) return;
    int style = value >= 0 ? HVDONEBAR_STYLE_POSITION : HVDONEBAR_STYLE_RUNNING;
    if (HvDoneBar_GetStyle(done) != style) HvDoneBar_SetStyle(done, style, 60);
    if (value >= 0 && SendMessageW(done, HVDBM_GETPOS, 0, 0) != value)
        SendMessageW(done, HVDBM_SETPOS, value, 0);
    wchar_t text[128];
    text[0] = 0;
    if (value >= 0 && count < 2)
        HvPrintF(text, 128, L"$d %%", value);
    else if (value >= 0)
        Shell_FormatString(text, 128, IDS_STATUS_DONE_OF, value, index + 1, count);
    else if (count > 1)
        Shell_FormatString(text, 128, IDS_STATUS_TASK_OF, index + 1, count);
    wchar_t current[128];
    GetWindowTextW(done, current, 128);
    if (std::wcscmp(current, text) != 0) SetWindowTextW(done, text);
}

void HvStatusBar_SetPane(int index, int fillPercent, COLORREF colour, const wchar_t* format, ...) {
    StatusBar& bar = g_bar;
    if (index < 0 || index >= bar.paneCount || !format) return;
    wchar_t text[HVSTATUSBAR_PANE_TEXT_ROOM];
    va_list args;
    va_start(args, format);
    HvNVPrintF(text, HVSTATUSBAR_PANE_TEXT_ROOM, nullptr, format, args);
    va_end(args);
    Pane& pane = bar.panes[index];
    if (fillPercent < 0) fillPercent = 0;
    if (fillPercent > 100) fillPercent = 100;
    if (std::wcscmp(pane.text, text) == 0 && pane.fill == colour && pane.fillPercent == fillPercent) return;
    lstrcpynW(pane.text, text, HVSTATUSBAR_PANE_TEXT_ROOM);
    pane.fill = colour;
    pane.fillPercent = fillPercent;
    pane.fillWidth = (pane.rect.right - pane.rect.left) * fillPercent / 100;
    if (bar.window) InvalidateRect(bar.window, &pane.rect, FALSE);
}

int HvStatusBar_GetPaneCount() {
    return g_bar.paneCount;
}

bool HvStatusBar_GetPane(int index, wchar_t* text, int room, int* fillPercent, COLORREF* colour) {
    if (index < 0 || index >= g_bar.paneCount) return false;
    const Pane& pane = g_bar.panes[index];
    if (text && room > 0) lstrcpynW(text, pane.text, room);
    if (fillPercent) *fillPercent = pane.fillPercent;
    if (colour) *colour = pane.fill;
    return true;
}
