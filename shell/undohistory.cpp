// The drop-down edit history under the toolbar's Undo and Redo buttons: a list of the steps of one half of the
// history, newest first, that behaves like a drop-down menu. The selection always runs from the newest step to
// the item under the caret, so choosing an item undoes or redoes every step above it too.
#include "shell/undocommands.h"

#include "shell/frame.h"
#include "shell/mainframe.h"
#include "shell/services/shelltext.h"

#include "hvcore/hverror.h"
#include "hvcore/hvhelp.h"
#include "hvcore/hvuifont.h"
#include "project/currentproject.h"
#include "project/persist/undo_log.h"
#include "project/projectaccess.h"

#include <windowsx.h>

namespace undohistory {

constexpr UINT kDialogId = 196;
constexpr int kListId = 1232;
constexpr int kTextId = 1436;
constexpr UINT_PTR kScrollTimer = 1919;
constexpr UINT kScrollMs = 200;
constexpr UINT kHelpId = 99049;
constexpr int kNameRoom = 128;
constexpr wchar_t kStateProp[] = L"HvUndoHistoryList";

struct ListState {
    UINT command;
    UndoLog* log;
    WNDPROC listProc;
    bool capturing;
    int scrollDirection; // -1 up, 1 down, 0 none, while the pointer is held outside the list
};

HWND g_shown = nullptr;

UndoLogFile* SourceOf(UndoLog* log, UINT command) {
    return command == HVUNDO_CMD_REDO ? &log->redo : &log->undo;
}

ListState* StateOf(HWND window) {
    return static_cast<ListState*>(GetPropW(window, kStateProp));
}

// Selects items 0 to caret and names the count below the list.
void SelectThrough(HWND dialog, HWND list, int caret) {
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    if (count <= 0) return;
    if (caret < 0) caret = 0;
    if (caret >= count) caret = count - 1;
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_SELITEMRANGEEX, 0, caret);
    if (caret + 1 < count) SendMessageW(list, LB_SELITEMRANGE, FALSE, MAKELPARAM(caret + 1, count - 1));
    SendMessageW(list, LB_SETCARETINDEX, caret, FALSE);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, FALSE);
    const ListState* state = StateOf(dialog);
    const bool redo = state && state->command == HVUNDO_CMD_REDO;
    const int steps = caret + 1;
    wchar_t text[128] = L"";
    if (steps == 1)
        Shell_LoadString(redo ? IDS_REDO_LIST_ONE : IDS_UNDO_LIST_ONE, text, 128);
    else
        Shell_FormatString(text, 128, redo ? IDS_REDO_LIST_SEVERAL : IDS_UNDO_LIST_SEVERAL, steps);
    SetDlgItemTextW(dialog, kTextId, text);
}

int Caret(HWND list) {
    return static_cast<int>(SendMessageW(list, LB_GETCARETINDEX, 0, 0));
}

void Finish(HWND dialog, INT_PTR code) {
    HWND list = GetDlgItem(dialog, kListId);
    if (GetCapture() == list) ReleaseCapture();
    KillTimer(list, kScrollTimer);
    HvApp_EndDialogOrHide(dialog, code);
}

// The chosen steps: the command with the number of steps in the high word.
void Choose(HWND dialog) {
    const ListState* state = StateOf(dialog);
    HWND list = GetDlgItem(dialog, kListId);
    const int caret = Caret(list);
    if (!state || caret < 0) return Finish(dialog, IDCANCEL);
    Finish(dialog, static_cast<INT_PTR>(MAKEWPARAM(state->command, caret + 1)));
}

// The item under a point of the list's client area, or -1 when the point lies outside the items.
int ItemAt(HWND list, POINT point) {
    RECT client;
    GetClientRect(list, &client);
    if (!PtInRect(&client, point)) return -1;
    const LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    if (HIWORD(hit)) return -1;
    return LOWORD(hit);
}

void TrackPointer(HWND dialog, HWND list, ListState* state, POINT point) {
    const int item = ItemAt(list, point);
    if (item >= 0) {
        state->scrollDirection = 0;
        KillTimer(list, kScrollTimer);
        if (item != Caret(list)) SelectThrough(dialog, list, item);
        return;
    }
    if (!state->capturing) return;
    RECT client;
    GetClientRect(list, &client);
    const int direction = point.y < client.top ? -1 : point.y >= client.bottom ? 1 : 0;
    if (direction != state->scrollDirection) {
        state->scrollDirection = direction;
        if (direction)
            SetTimer(list, kScrollTimer, kScrollMs, nullptr);
        else
            KillTimer(list, kScrollTimer);
    }
}

// One item further toward the pointer, the list scrolled to show it.
void ScrollTick(HWND dialog, HWND list, const ListState* state) {
    if (!state->scrollDirection) return;
    const int caret = Caret(list) + state->scrollDirection;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    if (caret < 0 || caret >= count) return;
    SelectThrough(dialog, list, caret);
    const int top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    RECT client;
    GetClientRect(list, &client);
    const int itemHeight = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    const int visible = itemHeight > 0 ? (client.bottom - client.top) / itemHeight : 1;
    if (caret < top)
        SendMessageW(list, LB_SETTOPINDEX, caret, 0);
    else if (visible > 0 && caret >= top + visible)
        SendMessageW(list, LB_SETTOPINDEX, caret - visible + 1, 0);
}

void ShowContextMenu(HWND dialog, HWND list, POINT screen) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    wchar_t text[128] = L"";
    HMENU mainMenu = GetMenu(HvFrame_GetWindow());
    if (!mainMenu || !GetMenuStringW(mainMenu, HVUNDO_CMD_CLEAR, text, 128, MF_BYCOMMAND))
        Shell_LoadString(HVUNDO_CMD_CLEAR, text, 128);
    const ListState* state = StateOf(dialog);
    const bool any = state && state->log && UndoLog_GetRecordCount(state->log) > 0;
    AppendMenuW(menu, MF_STRING | (any ? MF_ENABLED : MF_GRAYED), HVUNDO_CMD_CLEAR, text);
    const UINT chosen =
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0, list, nullptr);
    DestroyMenu(menu);
    if (chosen == HVUNDO_CMD_CLEAR) Finish(dialog, HVUNDO_CMD_CLEAR);
}

LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND dialog = GetParent(list);
    ListState* state = StateOf(dialog);
    if (!state) return DefWindowProcW(list, message, wParam, lParam);
    const WNDPROC base = state->listProc;
    switch (message) {
        case WM_LBUTTONDOWN: {
            SetFocus(list);
            SetCapture(list);
            state->capturing = true;
            TrackPointer(dialog, list, state, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
        case WM_MOUSEMOVE:
            TrackPointer(dialog, list, state, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_LBUTTONUP:
            if (!state->capturing) return 0;
            state->capturing = false;
            Choose(dialog);
            return 0;
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            return 0;
        case WM_RBUTTONUP:
            if (!state->capturing) {
                POINT screen = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                ClientToScreen(list, &screen);
                ShowContextMenu(dialog, list, screen);
            }
            return 0;
        case WM_RBUTTONDOWN:
            return 0;
        case WM_TIMER:
            if (wParam == kScrollTimer) {
                ScrollTick(dialog, list, state);
                return 0;
            }
            break;
        case WM_CAPTURECHANGED:
            state->capturing = false;
            state->scrollDirection = 0;
            KillTimer(list, kScrollTimer);
            break;
        case WM_CANCELMODE:
            if (GetCapture() == list) ReleaseCapture();
            break;
        case WM_GETDLGCODE:
            return DLGC_WANTALLKEYS;
        case WM_KEYDOWN: {
            const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
            const int caret = Caret(list);
            const int page = [&] {
                RECT client;
                GetClientRect(list, &client);
                const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
                return height > 0 && client.bottom / height > 1 ? client.bottom / height - 1 : 1;
            }();
            int next = -1;
            switch (wParam) {
                case VK_UP: next = caret - 1; break;
                case VK_DOWN: next = caret + 1; break;
                case VK_PRIOR: next = caret - page; break;
                case VK_NEXT: next = caret + page; break;
                case VK_HOME: next = 0; break;
                case VK_END: next = count - 1; break;
                case VK_RETURN: Choose(dialog); return 0;
                case VK_ESCAPE: Finish(dialog, IDCANCEL); return 0;
                case VK_F1:
                    HvHelp_ContextHelp(0, list, kHelpId, 0, 0);
                    return 0;
                default: return 0;
            }
            if (next < 0) next = 0;
            if (next >= count) next = count - 1;
            SelectThrough(dialog, list, next);
            SendMessageW(list, LB_SETCARETINDEX, next, FALSE); // scrolls it into view
            return 0;
        }
        case WM_CHAR:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSCHAR:
            return 0;
        case WM_MOUSEWHEEL:
            break; // the list scrolls itself
        default:
            break;
    }
    return CallWindowProcW(base, list, message, wParam, lParam);
}

// Widens the dialog, the list and the text when the widest name does not fit.
void FitWidestName(HWND dialog, HWND list, int widest) {
    SIZE fontSize = {};
    HvGetUIFontSize(HVUIFONT_STANDARD, &fontSize);
    RECT listRect;
    GetClientRect(list, &listRect);
    const int needed = widest + 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL) + fontSize.cx;
    const int grow = needed - (listRect.right - listRect.left);
    if (grow <= 0) return;
    auto widen = [grow](HWND window, HWND parent) {
        RECT r;
        GetWindowRect(window, &r);
        if (parent) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        SetWindowPos(window, nullptr, 0, 0, r.right - r.left + grow, r.bottom - r.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    widen(dialog, nullptr);
    widen(list, dialog);
    if (HWND text = GetDlgItem(dialog, kTextId)) widen(text, dialog);
}

// Fills the list with the names of the half's steps, newest first; the failure of a name that cannot be read.
HRESULT Fill(HWND list, UndoLog* log, UINT command, int* widest) {
    UndoLogFile* half = SourceOf(log, command);
    const int count = UndoLog_HasRecords(half);
    HDC dc = GetDC(list);
    HGDIOBJ oldFont = SelectObject(dc, HvGetUIFont(HVUIFONT_STANDARD));
    HRESULT hr = S_OK;
    *widest = 0;
    for (int i = 0; i < count; ++i) {
        wchar_t name[kNameRoom] = L"";
        hr = UndoLogFile_GetRecordName(half, i, name, kNameRoom);
        if (FAILED(hr)) break;
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        SIZE size = {};
        if (GetTextExtentPoint32W(dc, name, lstrlenW(name), &size) && size.cx > *widest) *widest = size.cx;
    }
    SelectObject(dc, oldFont);
    ReleaseDC(list, dc);
    return FAILED(hr) ? hr : S_OK;
}

BOOL OnInit(HWND dialog, ListState* state) {
    SetPropW(dialog, kStateProp, state);
    g_shown = dialog;
    HWND list = GetDlgItem(dialog, kListId);
    if (!list || !state->log) {
        Finish(dialog, IDCANCEL);
        return FALSE;
    }
    UndoLog_DropStateSnapshot(state->log);
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(HvGetUIFont(HVUIFONT_STANDARD)), FALSE);
    int widest = 0;
    if (const HRESULT hr = Fill(list, state->log, state->command, &widest); FAILED(hr)) {
        HvUndo_AddBufferPathDetails(state->log);
        UndoLog_ClearHistory(state->log);
        HvErrorHandler_MsgBox(HvFrame_GetWindow(), MB_ICONWARNING, 0, hr, nullptr, 1);
        Finish(dialog, IDCANCEL);
        return FALSE;
    }
    FitWidestName(dialog, list, widest);
    state->listProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListProc)));
    SelectThrough(dialog, list, 0);
    SetFocus(list);
    HvApp_SetModelessDialog(dialog);
    return FALSE; // the focus is set
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInit(dialog, reinterpret_cast<ListState*>(lParam));
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                Choose(dialog);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                Finish(dialog, IDCANCEL);
                return TRUE;
            }
            break;
        case WM_HELP:
            HvHelp_ContextHelp(0, dialog, kHelpId, 0, 0);
            return TRUE;
        case WM_DESTROY: {
            HWND list = GetDlgItem(dialog, kListId);
            if (ListState* state = StateOf(dialog); state && state->listProc && list)
                SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state->listProc));
            RemovePropW(dialog, kStateProp);
            if (g_shown == dialog) g_shown = nullptr;
            break;
        }
        default:
            break;
    }
    return FALSE;
}

} // namespace undohistory

HRESULT HvUndo_ShowHistoryList(UINT command, const RECT* buttonRect) {
    if (command != HVUNDO_CMD_UNDO && command != HVUNDO_CMD_REDO) return E_INVALIDARG;
    if (undohistory::g_shown) {
        undohistory::Finish(undohistory::g_shown, IDCANCEL);
        return S_FALSE;
    }
    HVPROJECT* project = App_GetCurrentProject();
    UndoLog* log = project ? Project_GetUndoLog(project) : nullptr;
    if (!log || UndoLog_HasRecords(undohistory::SourceOf(log, command)) <= 0) return S_FALSE;
    undohistory::ListState state = {command, log, nullptr, false, 0};
    const INT_PTR code = HvApp_RunDropDownDialog(undohistory::kDialogId, undohistory::DialogProc,
                                                 reinterpret_cast<LPARAM>(&state), 0, buttonRect, nullptr);
    undohistory::g_shown = nullptr;
    if (code == IDOK || code == IDCANCEL || code == -1) return S_FALSE;
    // The frame runs the command with its count; the frame's own window stands for the list as the sender.
    HWND frame = HvFrame_GetWindow();
    SendMessageW(frame, WM_COMMAND, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(frame));
    return S_OK;
}
