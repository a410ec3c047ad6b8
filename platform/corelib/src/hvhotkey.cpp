#include "hvcore/hvhotkey.h"
#include "hvcore/hvuifont.h"

#include <commctrl.h>
#include <cwchar>

namespace {

struct KeyName {
    UINT key;
    const wchar_t* name;
};

// Names of the keys that are neither digits nor letters. Each name belongs to one key only.
const KeyName kNames[] = {
    {VK_CANCEL, L"Break"},
    {VK_BACK, L"Backspace"},
    {VK_TAB, L"Tab"},
    {VK_CLEAR, L"Clear"},
    {VK_RETURN, L"Enter"},
    {VK_PAUSE, L"Pause"},
    {VK_CAPITAL, L"Caps Lock"},
    {VK_ESCAPE, L"Esc"},
    {VK_SPACE, L"Space"},
    {VK_PRIOR, L"Page Up"},
    {VK_NEXT, L"Page Down"},
    {VK_END, L"End"},
    {VK_HOME, L"Home"},
    {VK_LEFT, L"Left"},
    {VK_UP, L"Up"},
    {VK_RIGHT, L"Right"},
    {VK_DOWN, L"Down"},
    {VK_SELECT, L"Select"},
    {VK_PRINT, L"Print"},
    {VK_EXECUTE, L"Execute"},
    {VK_SNAPSHOT, L"Print Screen"},
    {VK_INSERT, L"Insert"},
    {VK_DELETE, L"Delete"},
    {VK_HELP, L"Help"},
    {VK_LWIN, L"Left Windows"},
    {VK_RWIN, L"Right Windows"},
    {VK_APPS, L"Applications"},
    {VK_SLEEP, L"Sleep"},
    {VK_NUMPAD0, L"Num 0"},
    {VK_NUMPAD1, L"Num 1"},
    {VK_NUMPAD2, L"Num 2"},
    {VK_NUMPAD3, L"Num 3"},
    {VK_NUMPAD4, L"Num 4"},
    {VK_NUMPAD5, L"Num 5"},
    {VK_NUMPAD6, L"Num 6"},
    {VK_NUMPAD7, L"Num 7"},
    {VK_NUMPAD8, L"Num 8"},
    {VK_NUMPAD9, L"Num 9"},
    {VK_MULTIPLY, L"Num *"},
    {VK_ADD, L"Num +"},
    {VK_SEPARATOR, L"Num Separator"},
    {VK_SUBTRACT, L"Num -"},
    {VK_DECIMAL, L"Num Del"},
    {VK_DIVIDE, L"Num /"},
    {VK_NUMLOCK, L"Num Lock"},
    {VK_SCROLL, L"Scroll Lock"},
    {VK_BROWSER_BACK, L"Browser Back"},
    {VK_BROWSER_FORWARD, L"Browser Forward"},
    {VK_BROWSER_REFRESH, L"Browser Refresh"},
    {VK_BROWSER_STOP, L"Browser Stop"},
    {VK_BROWSER_SEARCH, L"Browser Search"},
    {VK_BROWSER_FAVORITES, L"Browser Favorites"},
    {VK_BROWSER_HOME, L"Browser Home"},
    {VK_VOLUME_MUTE, L"Volume Mute"},
    {VK_VOLUME_DOWN, L"Volume Down"},
    {VK_VOLUME_UP, L"Volume Up"},
    {VK_MEDIA_NEXT_TRACK, L"Next Track"},
    {VK_MEDIA_PREV_TRACK, L"Previous Track"},
    {VK_MEDIA_STOP, L"Stop Media"},
    {VK_MEDIA_PLAY_PAUSE, L"Play/Pause Media"},
    {VK_LAUNCH_MAIL, L"Mail"},
    {VK_LAUNCH_MEDIA_SELECT, L"Select Media"},
    {VK_LAUNCH_APP1, L"Launch App 1"},
    {VK_LAUNCH_APP2, L"Launch App 2"},
};

// The name of one key without modifiers, written into buffer; its length.
int NameOfKey(wchar_t* buffer, int room, UINT key) {
    if (room <= 0) return 0;
    buffer[0] = 0;
    if (key == 0) return 0;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
        if (room < 2) return 0;
        buffer[0] = static_cast<wchar_t>(key);
        buffer[1] = 0;
        return 1;
    }
    if (key >= VK_F1 && key <= VK_F24) {
        _snwprintf(buffer, room, L"F%u", key - VK_F1 + 1);
        buffer[room - 1] = 0;
        return static_cast<int>(std::wcslen(buffer));
    }
    for (const KeyName& k : kNames)
        if (k.key == key) {
            lstrcpynW(buffer, k.name, room);
            return static_cast<int>(std::wcslen(buffer));
        }
    // Punctuation and other keys that differ between layouts carry their number.
    _snwprintf(buffer, room, L"VK_%03u", key & 0xFFFF);
    buffer[room - 1] = 0;
    return static_cast<int>(std::wcslen(buffer));
}

void Append(wchar_t* buffer, int room, int* length, const wchar_t* text) {
    if (*length >= room - 1) return;
    lstrcpynW(buffer + *length, text, room - *length);
    *length += static_cast<int>(std::wcslen(buffer + *length));
}

// ---- The shortcut-entry control ----

const wchar_t kClassName[] = L"HvHotkey2";

struct HotkeyState {
    tHVHOTKEY stroke;
    bool chordOpen; // the stroke has Ctrl or Alt and may still take a second key
};

HotkeyState* StateOf(HWND window) {
    return reinterpret_cast<HotkeyState*>(GetWindowLongPtrW(window, 0));
}

UINT HeldModifiers() {
    UINT m = 0;
    if (GetKeyState(VK_SHIFT) < 0) m |= HVHOTKEY_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) m |= HVHOTKEY_CTRL;
    if (GetKeyState(VK_MENU) < 0) m |= HVHOTKEY_ALT;
    return m;
}

void NotifyChanged(HWND window) {
    HWND parent = GetParent(window);
    if (parent)
        SendMessageW(parent, WM_COMMAND,
                     MAKEWPARAM(static_cast<UINT>(GetDlgCtrlID(window)), HVHOTKEY_CHANGED),
                     reinterpret_cast<LPARAM>(window));
}

bool AskAccept(HWND window, UINT key, UINT modifiers) {
    HWND parent = GetParent(window);
    if (!parent) return true;
    tHVHOTKEYNMKEY nm = {};
    nm.hdr.hwndFrom = window;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
    nm.hdr.code = NM_KEYDOWN;
    nm.key = key;
    nm.modifiers = modifiers;
    nm.flags = HVHOTKEY_ACCEPT;
    SendMessageW(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    return (nm.flags & HVHOTKEY_ACCEPT) != 0;
}

void TakeKey(HWND window, HotkeyState* s, UINT key) {
    if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_LWIN || key == VK_RWIN) return;
    const UINT modifiers = HeldModifiers();
    const bool second = s->chordOpen && modifiers == 0 && (GetWindowLongW(window, GWL_STYLE) & HVHOTKEYS_CHORDS);
    if (!AskAccept(window, key, second ? s->stroke.wModifiers : modifiers)) return;
    if (second) {
        s->stroke.wSecondKey = static_cast<WORD>(key);
        s->chordOpen = false;
    } else {
        s->stroke.wKey = static_cast<WORD>(key);
        s->stroke.wSecondKey = 0;
        s->stroke.wModifiers = static_cast<WORD>(modifiers);
        s->chordOpen = (modifiers & (HVHOTKEY_CTRL | HVHOTKEY_ALT)) != 0;
    }
    InvalidateRect(window, nullptr, TRUE);
    NotifyChanged(window);
}

void Paint(HWND window, HotkeyState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT rc;
    GetClientRect(window, &rc);
    const bool enabled = IsWindowEnabled(window) != FALSE;
    FillRect(dc, &rc, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    wchar_t text[128];
    Hotkey2_GetKeyName(text, 128, s->stroke.wKey, s->stroke.wSecondKey, s->stroke.wModifiers);
    HGDIOBJ old = SelectObject(dc, HvGetUIFont(HVUIFONT_STANDARD));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    RECT textRect = rc;
    textRect.left += 3;
    DrawTextW(dc, text, -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (GetFocus() == window) {
        SIZE size = {};
        GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &size);
        SetCaretPos(textRect.left + size.cx, (rc.bottom - size.cy) / 2 > 0 ? (rc.bottom - size.cy) / 2 : 0);
    }
    SelectObject(dc, old);
    EndPaint(window, &ps);
}

LRESULT CALLBACK HotkeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HotkeyState* s = StateOf(window);
    switch (message) {
        case WM_NCCREATE: {
            auto* state = static_cast<HotkeyState*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(HotkeyState)));
            if (!state) return FALSE;
            SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(state));
            break;
        }
        case WM_NCDESTROY:
            if (s) HeapFree(GetProcessHeap(), 0, s);
            SetWindowLongPtrW(window, 0, 0);
            break;
        case WM_GETDLGCODE:
            return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTTAB;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (s) TakeKey(window, s, static_cast<UINT>(wParam));
            return 0;
        case WM_CHAR:
        case WM_SYSCHAR:
        case WM_KEYUP:
        case WM_SYSKEYUP:
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(window);
            return 0;
        case WM_SETFOCUS: {
            TEXTMETRICW tm = {};
            HDC dc = GetDC(window);
            HGDIOBJ old = SelectObject(dc, HvGetUIFont(HVUIFONT_STANDARD));
            GetTextMetricsW(dc, &tm);
            SelectObject(dc, old);
            ReleaseDC(window, dc);
            CreateCaret(window, nullptr, 1, tm.tmHeight > 0 ? tm.tmHeight : 13);
            ShowCaret(window);
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        }
        case WM_KILLFOCUS: {
            DestroyCaret();
            if (s) s->chordOpen = false;
            HWND parent = GetParent(window);
            if (parent) {
                NMHDR nm = {window, static_cast<UINT_PTR>(GetDlgCtrlID(window)), static_cast<UINT>(NM_KILLFOCUS)};
                SendMessageW(parent, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
            }
            return 0;
        }
        case WM_ENABLE:
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_PAINT:
            if (s) {
                Paint(window, s);
                return 0;
            }
            break;
        case HVHOTKEY_GETKEY: {
            if (!s) return 0;
            auto* out = reinterpret_cast<tHVHOTKEY*>(lParam);
            if (out) *out = s->stroke;
            return s->stroke.wKey != 0;
        }
        case HVHOTKEY_SETKEY: {
            if (!s) return 0;
            const auto* in = reinterpret_cast<const tHVHOTKEY*>(lParam);
            tHVHOTKEY next = in ? *in : tHVHOTKEY{};
            if (next.wKey == 0) next = tHVHOTKEY{};
            const bool changed = next.wKey != s->stroke.wKey || next.wSecondKey != s->stroke.wSecondKey ||
                                 next.wModifiers != s->stroke.wModifiers;
            s->stroke = next;
            s->chordOpen = false;
            InvalidateRect(window, nullptr, TRUE);
            if (changed && wParam == 0) NotifyChanged(window);
            return 1;
        }
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

HVCORE_FN(int) Hotkey2_GetKeyName(wchar_t* buffer, int room, UINT key, UINT secondKey, UINT modifiers) {
    if (!buffer || room <= 0) return 0;
    buffer[0] = 0;
    int length = 0;
    if (modifiers & HVHOTKEY_CTRL) Append(buffer, room, &length, L"Ctrl+");
    if (modifiers & HVHOTKEY_ALT) Append(buffer, room, &length, L"Alt+");
    if (modifiers & HVHOTKEY_SHIFT) Append(buffer, room, &length, L"Shift+");
    wchar_t name[64];
    if (NameOfKey(name, 64, key & 0xFFFF) > 0) Append(buffer, room, &length, name);
    if (key && secondKey && NameOfKey(name, 64, secondKey & 0xFFFF) > 0) {
        Append(buffer, room, &length, L", ");
        Append(buffer, room, &length, name);
    }
    return length;
}

HVCORE_FN(HRESULT) Hotkey2Class_Initialize(HINSTANCE instance) {
    WNDCLASSW wc = {};
    if (GetClassInfoW(instance, kClassName, &wc)) return S_OK;
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = HotkeyProc;
    wc.cbWndExtra = sizeof(void*);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    wc.lpszClassName = kClassName;
    if (RegisterClassW(&wc)) return S_OK;
    const DWORD error = GetLastError();
    return error == ERROR_CLASS_ALREADY_EXISTS ? S_OK : HRESULT_FROM_WIN32(error);
}
