// Local modal loops for modeless dialogs and drop-down dialogs.
#include "shell/appstate.h"
#include "shell/frame.h"
#include "shell/mainframe.h"
#include "shell/services/shelltext.h"

#include "rizu/divazaz/hvexec.h"
#include "rizu/divazaz/hvkeymap.h"

#include "hvcore/hvwindow.h"

#include <commctrl.h>
#include <prsht.h>

namespace {

constexpr wchar_t kEndCodeProp[] = L"HvModalEndCode";
constexpr wchar_t kHidingProp[] = L"HvHidingDialog";

HWND g_loopWindow = nullptr;

bool IsButtonDown(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
           message == WM_NCLBUTTONDOWN || message == WM_NCRBUTTONDOWN || message == WM_NCMBUTTONDOWN;
}

bool InsideWindow(HWND window, HWND target) {
    return target == window || IsChild(window, target);
}

void SetEndCode(HWND window, INT_PTR code) {
    // Stored off by one so that a code of 0 differs from no code.
    SetPropW(window, kEndCodeProp, reinterpret_cast<HANDLE>(code + 1));
}

INT_PTR GetEndCode(HWND window) {
    HANDLE stored = GetPropW(window, kEndCodeProp);
    return stored ? reinterpret_cast<INT_PTR>(stored) - 1 : IDCANCEL;
}

} // namespace

bool HvApp_IsModalLoopRunning() {
    return g_loopWindow != nullptr;
}

INT_PTR HvApp_RunModalLoop(HWND window, int mode, const RECT* cancelRect, int* pressedCancelRect,
                           HWND focusAfter) {
    if (g_loopWindow) return -1;
    if (!window || !IsWindow(window)) return -1;
    if (pressedCancelRect) *pressedCancelRect = 0;
    g_loopWindow = window;
    HvApp_EnterModalState();
    HWND frame = HvFrame_GetWindow();
    const bool disableFrame = mode == 0 && frame && frame != window && IsWindowEnabled(frame);
    if (disableFrame) EnableWindow(frame, FALSE);
    HWND previousModeless = HvApp_GetModelessDialog();
    bool quit = false;
    int quitCode = 0;
    MSG msg;
    for (;;) {
        if (!IsWindow(window) || !IsWindowVisible(window)) break;
        if (mode == 1 && !PropSheet_GetCurrentPageHwnd(window)) break;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            HvApp_OnIdleUpdates();
            if (!IsWindow(window) || !IsWindowVisible(window)) break;
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        if (IsButtonDown(msg.message) && !InsideWindow(window, msg.hwnd)) {
            POINT pt;
            GetCursorPos(&pt);
            if (cancelRect && PtInRect(cancelRect, pt) && pressedCancelRect) *pressedCancelRect = 1;
            SetEndCode(window, IDCANCEL);
            // The press that closed the drop-down is not passed on when it hit the button that opened it.
            if (!(cancelRect && PtInRect(cancelRect, pt))) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            break;
        }
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST && !KeyMap_IsHotkeyWindowMessage(&msg)) {
            if (mode == 1) {
                if (SendMessageW(window, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&msg))) continue;
            } else if (IsDialogMessageW(window, &msg)) {
                continue;
            }
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    INT_PTR code = IsWindow(window) ? GetEndCode(window) : IDCANCEL;
    if (IsWindow(window)) {
        RemovePropW(window, kEndCodeProp);
        RemovePropW(window, kHidingProp);
        DestroyWindow(window);
    }
    if (disableFrame && frame && IsWindow(frame)) EnableWindow(frame, TRUE);
    if (HvApp_GetModelessDialog() == window)
        HvApp_SetModelessDialog(previousModeless == window ? nullptr : previousModeless);
    if (focusAfter && IsWindow(focusAfter)) SetFocus(focusAfter);
    g_loopWindow = nullptr;
    HvApp_LeaveModalState();
    if (quit) PostQuitMessage(quitCode); // the outer loop sees the quit too
    return code;
}

INT_PTR HvApp_RunDropDownDialog(UINT templateId, DLGPROC procedure, LPARAM parameter, int flags,
                                const RECT* buttonRect, int* pressedButton) {
    if (g_loopWindow) return -1;
    HWND frame = HvFrame_GetWindow();
    HWND dialog = HvCreateDialogParam(Shell_GetLanguage(), templateId, frame, procedure, parameter);
    if (!dialog) return -1;
    if (buttonRect) {
        SetWindowPos(dialog, HWND_TOP, buttonRect->left, buttonRect->bottom + 2, 0, 0,
                     SWP_NOSIZE | SWP_NOACTIVATE);
    }
    ShowWindow(dialog, SW_SHOW);
    HWND focus = GetFocus();
    (void)flags; // no flag changes how a drop-down runs
    // The frame stays enabled: a press on it closes the drop-down.
    return HvApp_RunModalLoop(dialog, 2, buttonRect, pressedButton, focus);
}

void HvApp_SetHidingDialog(HWND window, bool hiding) {
    if (!window) return;
    if (hiding)
        SetPropW(window, kHidingProp, reinterpret_cast<HANDLE>(1));
    else
        RemovePropW(window, kHidingProp);
}

void HvApp_EndDialogOrHide(HWND window, INT_PTR code) {
    if (!window || !IsWindow(window)) return;
    if (window == g_loopWindow || GetPropW(window, kHidingProp)) {
        SetEndCode(window, code);
        ShowWindow(window, SW_HIDE);
        return;
    }
    EndDialog(window, code);
}
