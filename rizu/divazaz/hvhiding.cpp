#include "rizu/divazaz/hvhiding.h"
#include "rizu/divazaz/hvexec.h"

#include "hvcore/hvuifont.h"

#include <richedit.h>

#include <cstring>
#include <vector>

namespace {

bool IsClick(UINT message) {
    switch (message) {
        case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK: case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK:
        case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK:
            return true;
        default:
            return false;
    }
}

bool IsRelease(UINT message) {
    return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP;
}

bool ClassIs(HWND hwnd, const wchar_t* name) {
    wchar_t cls[64] = {};
    return hwnd && GetClassNameW(hwnd, cls, 64) && lstrcmpiW(cls, name) == 0;
}

} // namespace

// ---- CHvHidingHelper ----

BOOL CHvHidingHelper::IsWindowOrChild(HWND window, HWND container) {
    return window && container && (window == container || IsChild(container, window));
}

BOOL CHvHidingHelper::BelongsToPopup(HWND window) {
    HWND popup = GetPopupWindow();
    if (IsWindowOrChild(window, popup)) return TRUE;
    HWND parent = window ? GetParent(window) : nullptr;
    if (ClassIs(window, L"ComboLBox") && (!parent || parent == GetDesktopWindow())) return TRUE;
    return ClassIs(window, L"SysMonthCal32") && ClassIs(parent, L"DropDown");
}

void CHvHidingHelper::PostEnd(int reason) {
    if (HWND w = GetPopupWindow()) PostMessageW(w, WM_HVHIDE_END, static_cast<WPARAM>(reason), 0);
}

void CHvHidingHelper::OnDestroyed(HWND hwnd) {
    m_fActive = 0;
    CHvApp* app = HvGetApp();
    if (app && app->GetActiveDialog() == hwnd) app->SetActiveDialog(m_hwndPrevDialog, nullptr);
}

BOOL CHvHidingHelper::HandleDestroy(HWND hwnd, UINT message, LRESULT* result) {
    if (message == WM_DESTROY) OnDestroyed(hwnd);
    if (result) *result = 0;
    return FALSE;
}

int CHvHidingHelper::RunLoop() {
    CHvApp* app = HvGetApp();
    if (!app || !GetPopupWindow()) return 0;
    m_hwndPrevDialog = app->GetActiveDialog();
    app->SetActiveDialog(GetPopupWindow(), nullptr);
    return app->RunMessageLoop(0, LoopFilter, this, HVLOOP_F_NOACCELERATORS);
}

int CHvHidingHelper::LoopFilter(MSG* msg, int code, void* user) {
    return static_cast<CHvHidingHelper*>(user)->Filter(msg, code);
}

int CHvHidingHelper::End(MSG* msg, int code) {
    m_dwEndTime = msg->time;
    Hide();
    if (code == HVLOOP_DISPATCH) {
        TranslateMessage(msg);
        DispatchMessageW(msg);
    }
    return 0;
}

int CHvHidingHelper::Filter(MSG* msg, int code) {
    HWND popup = GetPopupWindow();
    if (!popup || !IsWindow(popup)) return 0;
    CHvApp* app = HvGetApp();
    HWND active = app ? app->GetActiveDialog() : nullptr;
    const bool inPopup = IsWindowOrChild(msg->hwnd, popup) && IsWindowOrChild(popup, active);
    if (code == HVLOOP_DIALOG || code == HVLOOP_DISPATCH) {
        if (msg->message == WM_DESTROY && IsWindowOrChild(msg->hwnd, popup)) return End(msg, code);
        if (msg->message == WM_KEYDOWN && inPopup && msg->wParam == VK_TAB && (m_dwHideFlags & HVHIDE_F_TAB) &&
            GetKeyState(VK_CONTROL) >= 0) {
            m_nEndReason = GetKeyState(VK_SHIFT) < 0 ? HVHIDE_END_SHIFTTAB : HVHIDE_END_TAB;
            if (m_hwndPrevFocus && IsWindow(m_hwndPrevFocus)) SetFocus(m_hwndPrevFocus);
            return End(msg, code);
        }
        if (msg->message == WM_HVHIDE_END && msg->hwnd == popup) {
            m_nEndReason = static_cast<int>(msg->wParam);
            return End(msg, code);
        }
        return 1;
    }
    if (code != HVLOOP_WAITING) return 1;
    if (msg->message == WM_KEYDOWN && inPopup) {
        int reason = -1;
        if (msg->wParam == VK_RETURN && (m_dwHideFlags & HVHIDE_F_ENTER)) reason = HVHIDE_END_ENTER;
        if (msg->wParam == VK_ESCAPE && (m_dwHideFlags & HVHIDE_F_ESCAPE)) reason = HVHIDE_END_ESCAPE;
        if (reason < 0) return 1;
        m_nEndReason = reason;
        MSG removed;
        PeekMessageW(&removed, msg->hwnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
        if (m_hwndPrevFocus && IsWindow(m_hwndPrevFocus)) SetFocus(m_hwndPrevFocus);
        m_dwEndTime = msg->time;
        Hide();
        return 0;
    }
    if (msg->message == WM_FW_ACTIVATEAPP && LOWORD(msg->wParam) == 0) {
        m_nEndReason = HVHIDE_END_CLICK;
        m_dwEndTime = msg->time;
        Hide();
        return 0;
    }
    if (IsRelease(msg->message)) {
        if (m_dwHideFlags & HVHIDE_F_IGNORENEXTRELEASE) {
            m_dwHideFlags &= ~HVHIDE_F_IGNORENEXTRELEASE;
            return 1;
        }
        if (m_dwHideFlags & HVHIDE_F_KEEPONRELEASE) return 1;
    } else if (!IsClick(msg->message)) {
        return 1;
    }
    if (BelongsToPopup(msg->hwnd)) return 1;
    // A click elsewhere ends the pop-up and still reaches what was clicked.
    m_nEndReason = HVHIDE_END_CLICK;
    m_dwEndTime = msg->time;
    HWND formerParent = GetParent(popup) ? GetParent(popup) : m_hwndOwner;
    Hide();
    if (formerParent && IsWindow(formerParent)) UpdateWindow(formerParent);
    return 0;
}

// ---- CHvHidingDialog ----

void CHvHidingDialog::AfterCreate(HRESULT hr, HWND owner) {
    if (FAILED(hr) || !m_hWnd) return;
    m_fActive = 1;
    if (!owner) {
        LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
        SetWindowLongW(m_hWnd, GWL_STYLE, (style & ~(WS_CHILD | WS_POPUP)) | WS_POPUP);
    }
}

HRESULT CHvHidingDialog::Create(UINT templateId, HWND owner, int childId) {
    m_hwndOwner = owner;
    m_hwndPrevFocus = GetFocus();
    const HRESULT hr = CHvDialog::Create(templateId, owner, childId);
    AfterCreate(hr, owner);
    return hr;
}

HRESULT CHvHidingDialog::CreateIndirect(const DLGTEMPLATE* dialogTemplate, HWND owner, int childId) {
    m_hwndOwner = owner;
    m_hwndPrevFocus = GetFocus();
    const HRESULT hr = CHvDialog::CreateIndirect(dialogTemplate, owner, childId);
    AfterCreate(hr, owner);
    return hr;
}

int CHvHidingDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) OnDestroyed(hwnd);
    return CHvDialog::DialogProc(hwnd, message, wParam, lParam);
}

// ---- CHvInPlaceTextDlg ----

namespace {

// A dialog template in memory: a pop-up with one control.
std::vector<WORD> EditorTemplate(DWORD dialogStyle, const wchar_t* controlClass, WORD id, DWORD controlStyle) {
    std::vector<WORD> t;
    auto dword = [&t](DWORD v) {
        t.push_back(LOWORD(v));
        t.push_back(HIWORD(v));
    };
    auto text = [&t](const wchar_t* s) {
        for (; *s; ++s) t.push_back(*s);
        t.push_back(0);
    };
    dword(dialogStyle);
    dword(0);      // extended style
    t.push_back(1); // one control
    for (int i = 0; i < 4; ++i) t.push_back(0); // x, y, cx, cy
    t.push_back(0); // no menu
    t.push_back(0); // default class
    t.push_back(0); // no title
    if (t.size() % 2) t.push_back(0); // items start on a DWORD
    dword(controlStyle);
    dword(0);
    for (int i = 0; i < 4; ++i) t.push_back(0);
    t.push_back(id);
    text(controlClass);
    t.push_back(0); // no text
    t.push_back(0); // no creation data
    return t;
}

HMODULE RichEditLibrary() {
    static HMODULE module = LoadLibraryW(L"RICHED20.DLL");
    return module;
}

} // namespace

HRESULT CHvInPlaceTextDlg::Edit(const RECT& rect, HWND parent, wchar_t* text, int maxLength, HFONT font,
                                DWORD editStyle, BOOL bordered) {
    m_nFontMode = 0;
    m_hFont = font ? font : HvGetUIFont(HVUIFONT_STANDARD);
    SIZE size = {0, 0};
    HvGetFontSize(m_hFont, &size);
    m_pText = text;
    m_nMaxLength = maxLength;
    return Run(rect, parent, size.cy, editStyle, bordered);
}

HRESULT CHvInPlaceTextDlg::Run(const RECT& rect, HWND parent, int fontHeight, DWORD editStyle, BOOL bordered) {
    if (!RichEditLibrary()) return E_FAIL;
    const std::vector<WORD> t = EditorTemplate(bordered ? 0x90800000 : 0x90000000, L"RichEdit20W", 1001,
                                               editStyle | WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL);
    RECT r = rect;
    r.top = (rect.top + rect.bottom - fontHeight - 4) / 2;
    r.bottom = r.top + fontHeight + 4;
    MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&r), 2);
    m_rcScreen = r;
    const HRESULT hr = CreateIndirect(reinterpret_cast<const DLGTEMPLATE*>(t.data()), parent, 0);
    if (FAILED(hr)) return hr;
    return RunLoop();
}

int CHvInPlaceTextDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            HWND edit = GetDlgItem(hwnd, 1001);
            SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(m_nMaxLength), 0);
            if (m_hFont) SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
            if (m_pText) SetWindowTextW(edit, m_pText);
            SendMessageW(edit, EM_SETSEL, 0, m_nMaxLength + 2);
            SetWindowPos(hwnd, nullptr, m_rcScreen.left, m_rcScreen.top, m_rcScreen.right - m_rcScreen.left,
                         m_rcScreen.bottom - m_rcScreen.top, SWP_NOACTIVATE | SWP_NOZORDER);
            return 1; // the edit, the first control, takes the focus
        }
        case WM_SIZE: {
            RECT c;
            GetClientRect(hwnd, &c);
            if (HDWP batch = BeginDeferWindowPos(1)) {
                batch = DeferWindowPos(batch, GetDlgItem(hwnd, 1001), nullptr, 0, 0, c.right, c.bottom,
                                       SWP_NOZORDER | SWP_SHOWWINDOW);
                if (batch) EndDeferWindowPos(batch);
            }
            return 1;
        }
        case WM_DESTROY:
            if (m_pText && (m_nEndReason == HVHIDE_END_CLICK || m_nEndReason == HVHIDE_END_ENTER))
                GetWindowTextW(GetDlgItem(hwnd, 1001), m_pText, m_nMaxLength + 1);
            break;
        default:
            break;
    }
    return CHvHidingDialog::DialogProc(hwnd, message, wParam, lParam);
}
