#include "hvcore/hvabout.h"
#include "hvcore/hvdib.h"
#include "hvcore/hvuifont.h"

#include "corelib_module.h"

#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr int kMargin = 12;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;

struct AboutState {
    const tHVABOUTINFO* info;
    std::vector<std::wstring> lines;
    HWND ok;
    int lineHeight;
    bool done;
};

void CollectLines(const tHVABOUTINFO* info, std::vector<std::wstring>* lines) {
    auto add = [&](const wchar_t* text) {
        if (text && text[0]) lines->emplace_back(text);
    };
    add(info->szTitle);
    add(info->szVersion);
    if (info->szBuildYear[0]) lines->push_back(std::wstring(L"\u00A9 ") + info->szBuildYear);
    add(info->szText8);
    add(info->szText10);
    add(info->szText11);
    if (!(info->dwFlags & HVABOUT_F_HIDETEXT9)) add(info->szText9);
    add(info->szText12);
    add(info->szWebAddressText[0] ? info->szWebAddressText : info->szWebAddress);
}

void PaintAbout(HWND window, AboutState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    int y = kMargin;
    const tHVABOUTINFO* info = s->info;
    if (info->pPicture && info->cxPicture > 0 && info->cyPicture > 0) {
        const int x = (client.right - info->cxPicture) / 2;
        StretchDIBits(dc, x, y, info->cxPicture, info->cyPicture, 0, 0, info->cxPicture, info->cyPicture,
                      HvDibGetBits(info->pPicture), reinterpret_cast<const BITMAPINFO*>(info->pPicture),
                      DIB_RGB_COLORS, SRCCOPY);
        y += info->cyPicture + kMargin;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (size_t i = 0; i < s->lines.size(); ++i) {
        HGDIOBJ old = SelectObject(dc, HvGetUIFont(i == 0 ? HVUIFONT_BOLD : HVUIFONT_STANDARD));
        RECT r = {kMargin, y, client.right - kMargin, y + s->lineHeight};
        DrawTextW(dc, s->lines[i].c_str(), -1, &r, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, old);
        y += s->lineHeight;
    }
    EndPaint(window, &ps);
}

LRESULT CALLBACK AboutProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<AboutState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_NCCREATE:
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
            break;
        case WM_PAINT:
            if (s) {
                PaintAbout(window, s);
                return 0;
            }
            break;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                DestroyWindow(window);
                return 0;
            }
            break;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            if (s) s->done = true;
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterAboutClass() {
    WNDCLASSW wc = {};
    if (GetClassInfoW(CoreLib_Module(), HVABOUT_CLASSNAME, &wc)) return true;
    wc.lpfnWndProc = AboutProc;
    wc.hInstance = CoreLib_Module();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = HVABOUT_CLASSNAME;
    return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace

HVCORE_FN(int) HvAboutBox(HWND owner, const tHVABOUTINFO* info, int textWidth) {
    if (!info || !RegisterAboutClass()) return 0;
    AboutState state = {};
    state.info = info;
    CollectLines(info, &state.lines);
    SIZE font = {7, 15};
    HvGetUIFontSize(HVUIFONT_STANDARD, &font);
    state.lineHeight = font.cy + 4;
    int width = textWidth > 0 ? textWidth : 200;
    HDC screen = GetDC(nullptr);
    for (size_t i = 0; i < state.lines.size(); ++i) {
        HGDIOBJ old = SelectObject(screen, HvGetUIFont(i == 0 ? HVUIFONT_BOLD : HVUIFONT_STANDARD));
        SIZE size = {};
        GetTextExtentPoint32W(screen, state.lines[i].c_str(), static_cast<int>(state.lines[i].size()), &size);
        SelectObject(screen, old);
        if (size.cx > width) width = size.cx;
    }
    ReleaseDC(nullptr, screen);
    if (width > 800) width = 800;
    if (info->pPicture && info->cxPicture > width) width = info->cxPicture;
    const int pictureHeight = info->pPicture && info->cyPicture > 0 ? info->cyPicture + kMargin : 0;
    const int clientWidth = width + 2 * kMargin;
    const int clientHeight = kMargin + pictureHeight + static_cast<int>(state.lines.size()) * state.lineHeight +
                             kMargin + kButtonHeight + kMargin;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    RECT frame = {0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    std::wstring caption = std::wstring(L"About ") + info->szTitle;
    HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, HVABOUT_CLASSNAME, caption.c_str(), style, CW_USEDEFAULT,
                                  CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, owner,
                                  nullptr, CoreLib_Module(), &state);
    if (!window) return 0;
    state.ok = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                               (clientWidth - kButtonWidth) / 2, clientHeight - kMargin - kButtonHeight,
                               kButtonWidth, kButtonHeight, window, reinterpret_cast<HMENU>(IDOK),
                               CoreLib_Module(), nullptr);
    SendMessageW(state.ok, WM_SETFONT, reinterpret_cast<WPARAM>(HvGetUIFont(HVUIFONT_STANDARD)), TRUE);
    // Centred on the owner.
    RECT self, around;
    GetWindowRect(window, &self);
    if (owner && IsWindow(owner) && !IsIconic(owner))
        GetWindowRect(owner, &around);
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
    SetWindowPos(window, nullptr, around.left + (around.right - around.left - (self.right - self.left)) / 2,
                 around.top + (around.bottom - around.top - (self.bottom - self.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    const bool disableOwner = owner && IsWindowEnabled(owner);
    if (disableOwner) EnableWindow(owner, FALSE);
    ShowWindow(window, SW_SHOW);
    SetFocus(state.ok);
    MSG msg;
    while (!state.done) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // A quit message belongs to the loop outside the box.
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!IsDialogMessageW(window, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (disableOwner) EnableWindow(owner, TRUE);
    if (IsWindow(window)) DestroyWindow(window);
    if (owner && IsWindow(owner)) SetActiveWindow(owner);
    return IDOK;
}
