#include "hvcore/hvspread.h"

#include "corelib_module.h"
#include "hvcore/hvuifont.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

constexpr int kListId = 1;
constexpr int kEditId = 2;

struct Spread {
    HWND hwnd = nullptr;
    HWND list = nullptr;
    HWND edit = nullptr;
    uint8_t* base = nullptr;
    const uint8_t* defaults = nullptr;
    const HVFIELDITEM* items = nullptr;
    int count = 0;
    int editing = -1;
    WNDPROC editProc = nullptr;
};

Spread* Of(HWND hwnd) {
    return reinterpret_cast<Spread*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

bool IsSeparator(const HVFIELDITEM& item) {
    return !item.pszName || !item.pszName[0];
}

void ShowValues(Spread* s) {
    const int rows = static_cast<int>(SendMessageW(s->list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < rows && i < s->count; ++i) {
        wchar_t text[512] = {};
        if (!IsSeparator(s->items[i])) HvViewField_FormatValue(&s->items[i], s->base, text, 512);
        LVITEMW item = {};
        item.iSubItem = 1;
        item.pszText = text;
        SendMessageW(s->list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
}

void Fill(Spread* s) {
    SendMessageW(s->list, LVM_DELETEALLITEMS, 0, 0);
    for (int i = 0; i < s->count; ++i) {
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        const HVFIELDITEM& f = s->items[i];
        std::wstring name = IsSeparator(f) ? std::wstring(L"\x2014") : std::wstring(f.pszName);
        item.pszText = name.data();
        SendMessageW(s->list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    ShowValues(s);
}

void Notify(Spread* s, UINT code) {
    NMHDR header = {s->hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(s->hwnd)), code};
    SendMessageW(GetParent(s->hwnd), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void EndEdit(Spread* s, bool commit) {
    if (s->editing < 0) return;
    const int row = s->editing;
    s->editing = -1;
    bool changed = false;
    if (commit) {
        wchar_t text[512] = {};
        GetWindowTextW(s->edit, text, 512);
        changed = HvViewField_ParseValue(&s->items[row], s->base, text) != FALSE;
    }
    ShowWindow(s->edit, SW_HIDE);
    ShowValues(s);
    SetFocus(s->list);
    if (changed) Notify(s, HVSPREAD_N_EDITED);
}

void BeginEdit(Spread* s, int row) {
    if (row < 0 || row >= s->count || IsSeparator(s->items[row]) || s->items[row].wKind == HVFIELD_OTHER ||
        (s->items[row].wFlags & HVFIELD_FLAG_READONLY))
        return;
    EndEdit(s, true);
    RECT r = {};
    r.top = 1; // LVIR_BOUNDS of sub-item 1
    r.left = LVIR_BOUNDS;
    if (!SendMessageW(s->list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r))) return;
    MapWindowPoints(s->list, s->hwnd, reinterpret_cast<POINT*>(&r), 2);
    wchar_t text[512] = {};
    HvViewField_FormatValue(&s->items[row], s->base, text, 512);
    s->editing = row;
    SetWindowTextW(s->edit, text);
    SetWindowPos(s->edit, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
    SendMessageW(s->edit, EM_SETSEL, 0, -1);
    SetFocus(s->edit);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Spread* s = Of(GetParent(hwnd));
    if (!s) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS | CallWindowProcW(s->editProc, hwnd, message, wParam, lParam);
    if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        EndEdit(s, wParam == VK_RETURN);
        return 0;
    }
    if (message == WM_CHAR && (wParam == L'\r' || wParam == 27)) return 0;
    if (message == WM_KILLFOCUS) {
        const LRESULT r = CallWindowProcW(s->editProc, hwnd, message, wParam, lParam);
        EndEdit(s, true);
        return r;
    }
    return CallWindowProcW(s->editProc, hwnd, message, wParam, lParam);
}

LRESULT CALLBACK SpreadProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Spread* s = Of(hwnd);
    switch (message) {
        case WM_NCCREATE: {
            auto* made = new (std::nothrow) Spread;
            if (!made) return FALSE;
            made->hwnd = hwnd;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made));
            break;
        }
        case WM_CREATE: {
            RECT c;
            GetClientRect(hwnd, &c);
            s->list = CreateWindowExW(0, WC_LISTVIEWW, L"",
                                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                                          LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                                      0, 0, c.right, c.bottom, hwnd, reinterpret_cast<HMENU>(kListId),
                                      CoreLib_Module(), nullptr);
            s->edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 0, 0, hwnd,
                                      reinterpret_cast<HMENU>(kEditId), CoreLib_Module(), nullptr);
            if (!s->list || !s->edit) return -1;
            SendMessageW(s->list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
            HFONT font = HvGetUIFont(HVUIFONT_STANDARD);
            SendMessageW(s->list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            SendMessageW(s->edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            s->editProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(s->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
            const wchar_t* titles[] = {L"Name", L"Value"};
            for (int i = 0; i < 2; ++i) {
                LVCOLUMNW column = {};
                column.mask = LVCF_TEXT | LVCF_WIDTH;
                column.cx = i ? c.right - c.right / 2 - 4 : c.right / 2;
                column.pszText = const_cast<wchar_t*>(titles[i]);
                SendMessageW(s->list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
            }
            return 0;
        }
        case WM_SIZE:
            if (s && s->list) {
                MoveWindow(s->list, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
                SendMessageW(s->list, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE_USEHEADER);
            }
            return 0;
        case WM_SETFOCUS:
            if (s && s->list) SetFocus(s->list);
            return 0;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (s && header->hwndFrom == s->list) {
                if (header->code == NM_DBLCLK || header->code == LVN_ITEMACTIVATE)
                    BeginEdit(s, static_cast<int>(SendMessageW(s->list, LVM_GETNEXTITEM, -1, LVNI_SELECTED)));
                if (header->code == LVN_KEYDOWN && reinterpret_cast<NMLVKEYDOWN*>(lParam)->wVKey == VK_F2)
                    BeginEdit(s, static_cast<int>(SendMessageW(s->list, LVM_GETNEXTITEM, -1, LVNI_SELECTED)));
            }
            return 0;
        }
        case HVSPREAD_GETSEL:
            return s ? SendMessageW(s->list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) : -1;
        case HVSPREAD_SETSEL: {
            if (!s) return 0;
            LVITEMW item = {};
            item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            item.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(s->list, LVM_SETITEMSTATE, wParam, reinterpret_cast<LPARAM>(&item));
            SendMessageW(s->list, LVM_ENSUREVISIBLE, wParam, FALSE);
            return 1;
        }
        case HVSPREAD_GETTABLE:
            if (!s) return 0;
            if (wParam) *reinterpret_cast<int*>(wParam) = s->count;
            return reinterpret_cast<LRESULT>(s->items);
        case HVSPREAD_SETTABLE:
            if (!s) return 0;
            EndEdit(s, true);
            s->items = reinterpret_cast<const HVFIELDITEM*>(lParam);
            s->count = s->items ? static_cast<int>(wParam) : 0;
            Fill(s);
            return 1;
        case HVSPREAD_REFRESH:
            if (s) ShowValues(s);
            return 0;
        case HVSPREAD_ENDEDIT:
            if (s) EndEdit(s, true);
            return 0;
        case WM_NCDESTROY:
            delete s;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool RegisterSpread(const wchar_t* className) {
    WNDCLASSW existing;
    if (GetClassInfoW(CoreLib_Module(), className, &existing)) return true;
    INITCOMMONCONTROLSEX init = {sizeof init, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&init);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = SpreadProc;
    wc.hInstance = CoreLib_Module();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = className;
    return RegisterClassW(&wc) != 0;
}

template <class T>
T Read(const void* base, const HVFIELDITEM& item) {
    T v{};
    if (item.cbSize >= sizeof(T)) std::memcpy(&v, static_cast<const uint8_t*>(base) + item.nOffset, sizeof(T));
    return v;
}

template <class T>
void Store(void* base, const HVFIELDITEM& item, T v) {
    if (item.cbSize >= sizeof(T)) std::memcpy(static_cast<uint8_t*>(base) + item.nOffset, &v, sizeof(T));
}

} // namespace

void HvViewField_FormatValue(const HVFIELDITEM* item, const void* base, wchar_t* text, int room) {
    if (!text || room <= 0) return;
    text[0] = 0;
    if (!item || !base) return;
    const uint8_t* value = static_cast<const uint8_t*>(base) + item->nOffset;
    switch (item->wKind) {
        case HVFIELD_STRING: {
            const int chars = static_cast<int>(item->cbSize / 2);
            const auto* s = reinterpret_cast<const wchar_t*>(value);
            int n = 0;
            while (n < chars && n < room - 1 && s[n]) {
                text[n] = s[n];
                ++n;
            }
            text[n] = 0;
            break;
        }
        case HVFIELD_INT32: swprintf(text, room, L"%d", Read<int32_t>(base, *item)); break;
        case HVFIELD_INT64: swprintf(text, room, L"%lld", static_cast<long long>(Read<int64_t>(base, *item))); break;
        case HVFIELD_DOUBLE: swprintf(text, room, L"%.6g", Read<double>(base, *item)); break;
        case HVFIELD_BOOL: wcsncpy(text, Read<int32_t>(base, *item) ? L"TRUE" : L"FALSE", room - 1); break;
        case HVFIELD_CUSTOM:
            if (item->pfnText)
                item->pfnText(HVFIELD_OP_VALUETOTEXT, const_cast<uint8_t*>(value), static_cast<int>(item->cbSize),
                              text, room, item->pTextData);
            break;
        default: swprintf(text, room, L"(%u bytes)", item->cbSize); break;
    }
    text[room - 1] = 0;
}

BOOL HvViewField_ParseValue(const HVFIELDITEM* item, void* base, const wchar_t* text) {
    if (!item || !base || !text) return FALSE;
    uint8_t* value = static_cast<uint8_t*>(base) + item->nOffset;
    wchar_t* end = nullptr;
    switch (item->wKind) {
        case HVFIELD_STRING: {
            const size_t chars = item->cbSize / 2;
            if (!chars) return FALSE;
            auto* s = reinterpret_cast<wchar_t*>(value);
            size_t n = 0;
            for (; text[n] && n < chars - 1; ++n) s[n] = text[n];
            for (size_t i = n; i < chars; ++i) s[i] = 0;
            return TRUE;
        }
        case HVFIELD_INT32: {
            const long long v = wcstoll(text, &end, 0);
            if (end == text || *end || v < INT32_MIN || v > INT32_MAX) return FALSE;
            Store(base, *item, static_cast<int32_t>(v));
            return TRUE;
        }
        case HVFIELD_INT64: {
            const long long v = wcstoll(text, &end, 0);
            if (end == text || *end) return FALSE;
            Store(base, *item, static_cast<int64_t>(v));
            return TRUE;
        }
        case HVFIELD_DOUBLE: {
            const double v = wcstod(text, &end);
            if (end == text || *end) return FALSE;
            Store(base, *item, v);
            return TRUE;
        }
        case HVFIELD_BOOL: {
            int32_t v;
            if (!lstrcmpiW(text, L"TRUE") || !lstrcmpiW(text, L"1") || !lstrcmpiW(text, L"yes"))
                v = 1;
            else if (!lstrcmpiW(text, L"FALSE") || !lstrcmpiW(text, L"0") || !lstrcmpiW(text, L"no"))
                v = 0;
            else
                return FALSE;
            Store(base, *item, v);
            return TRUE;
        }
        case HVFIELD_CUSTOM:
            return item->pfnText && item->pfnText(HVFIELD_OP_TEXTTOVALUE, value, static_cast<int>(item->cbSize),
                                                  const_cast<wchar_t*>(text), 0, item->pTextData);
        default:
            return FALSE;
    }
}

HWND HvViewField_CreateSpread(HWND parent, const RECT* rect, int id, void* base, const void* defaults,
                              const HVFIELDITEM* items, int count, DWORD, const wchar_t* className) {
    const wchar_t* cls = className && className[0] ? className : HVSPREAD_CLASS;
    if (!parent || !rect || !RegisterSpread(cls)) return nullptr;
    HWND hwnd = CreateWindowExW(WS_EX_CLIENTEDGE, cls, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect->left,
                                rect->top, rect->right - rect->left, rect->bottom - rect->top, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), CoreLib_Module(), nullptr);
    Spread* s = hwnd ? Of(hwnd) : nullptr;
    if (!s) return hwnd;
    s->base = static_cast<uint8_t*>(base);
    s->defaults = static_cast<const uint8_t*>(defaults);
    SendMessageW(hwnd, HVSPREAD_SETTABLE, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(items));
    return hwnd;
}
