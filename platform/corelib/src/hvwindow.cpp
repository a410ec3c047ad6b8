#include "hvcore/hvwindow.h"
#include "hvcore/hverror.h"
#include "hvcore/hvlog.h"

#include <commctrl.h>
#include <cstdio>
#include <cwchar>
#include <shellapi.h>
#include <string>

namespace {

// The module that holds a dialog template: the language module, else the program itself.
HINSTANCE TemplateModule(HHVLANG lang, UINT templateId) {
    HINSTANCE module = HvLang_GetModule(lang);
    if (module && FindResourceW(module, MAKEINTRESOURCEW(templateId), reinterpret_cast<LPCWSTR>(RT_DIALOG)))
        return module;
    return GetModuleHandleW(nullptr);
}

int DefaultButton(UINT flags) {
    UINT buttons = flags & MB_TYPEMASK;
    int def = (flags & MB_DEFMASK) >> 8; // 0 first, 1 second, 2 third
    switch (buttons) {
        case MB_OKCANCEL:
            return def == 1 ? IDCANCEL : IDOK;
        case MB_YESNO:
            return def == 1 ? IDNO : IDYES;
        case MB_YESNOCANCEL:
            return def == 0 ? IDYES : (def == 1 ? IDNO : IDCANCEL);
        case MB_RETRYCANCEL:
            return def == 1 ? IDCANCEL : IDRETRY;
        case MB_ABORTRETRYIGNORE:
            return def == 0 ? IDABORT : (def == 1 ? IDRETRY : IDIGNORE);
        default:
            return IDOK;
    }
}

void ReportHeadless(const wchar_t* caption, const wchar_t* text) {
    std::wstring line = std::wstring(caption ? caption : L"") + L": " + (text ? text : L"");
    for (auto& c : line)
        if (c == L'\r' || c == L'\n') c = L' ';
    std::fprintf(stderr, "%ls\n", line.c_str());
    std::fflush(stderr);
    HvLog_Write(L"%s", line.c_str());
}

TASKDIALOG_COMMON_BUTTON_FLAGS CommonButtons(UINT flags) {
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON;
        case MB_YESNO:
            return TDCBF_YES_BUTTON | TDCBF_NO_BUTTON;
        case MB_YESNOCANCEL:
            return TDCBF_YES_BUTTON | TDCBF_NO_BUTTON | TDCBF_CANCEL_BUTTON;
        case MB_RETRYCANCEL:
            return TDCBF_RETRY_BUTTON | TDCBF_CANCEL_BUTTON;
        default:
            return TDCBF_OK_BUTTON;
    }
}

PCWSTR Icon(UINT flags) {
    switch (flags & MB_ICONMASK) {
        case MB_ICONERROR:
            return TD_ERROR_ICON;
        case MB_ICONWARNING:
            return TD_WARNING_ICON;
        case MB_ICONINFORMATION:
            return TD_INFORMATION_ICON;
        default:
            return nullptr;
    }
}

} // namespace

ATOM HvRegisterClass(const WNDCLASSW* wc) {
    if (!wc || !wc->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return RegisterClassW(wc);
}

BOOL HvUnregisterClass(const wchar_t* className, HINSTANCE instance) {
    if (!className || !*className) return FALSE;
    return UnregisterClassW(className, instance);
}

HWND HvCreateDialogParam(HHVLANG lang, UINT templateId, HWND parent, DLGPROC proc, LPARAM param) {
    return CreateDialogParamW(TemplateModule(lang, templateId), MAKEINTRESOURCEW(templateId), parent, proc,
                              param);
}

HWND HvCreateDialogIndirectParam(HHVLANG lang, const DLGTEMPLATE* dialogTemplate, HWND parent, DLGPROC proc,
                                 LPARAM param) {
    if (!dialogTemplate) return nullptr;
    return CreateDialogIndirectParamW(HvLang_GetModule(lang), dialogTemplate, parent, proc, param);
}

INT_PTR HvDialogBoxParam(HHVLANG lang, UINT templateId, HWND parent, DLGPROC proc, LPARAM param) {
    return DialogBoxParamW(TemplateModule(lang, templateId), MAKEINTRESOURCEW(templateId), parent, proc,
                           param);
}

BOOL HvIsHighColor(void) {
    HDC dc = GetDC(nullptr);
    if (!dc) return TRUE;
    int bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    ReleaseDC(nullptr, dc);
    return bits > 8;
}

namespace {
BOOL CALLBACK HvWindowMonitorDepth(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFOEXW info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    HDC dc = CreateDCW(L"DISPLAY", info.szDevice, nullptr, nullptr);
    if (!dc) return TRUE;
    const int bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    DeleteDC(dc);
    if (bits > 8) return TRUE;
    *reinterpret_cast<BOOL*>(data) = FALSE;
    return FALSE;
}
} // namespace

BOOL HvIsAllMonitorsHighColor(void) {
    BOOL all = TRUE;
    EnumDisplayMonitors(nullptr, nullptr, HvWindowMonitorDepth, reinterpret_cast<LPARAM>(&all));
    return all && HvIsHighColor();
}

int HvMsgBox_TitledNoF(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) {
    if (!HvErrorHandler_IsInteractive()) {
        ReportHeadless(caption, text);
        return DefaultButton(flags);
    }
    return MessageBoxW(owner, text ? text : L"", caption ? caption : L"", flags);
}

int HvMsgBox_CustomExNoF(HWND owner, UINT style, const wchar_t* text, const wchar_t* caption,
                         const wchar_t* checkText, BOOL* checked) {
    if (checked) *checked = FALSE;
    if (!HvErrorHandler_IsInteractive()) {
        ReportHeadless(caption, text);
        return DefaultButton(style);
    }
    // The task dialog offers the check box; where the common controls lack it, a plain box without one
    // serves.
    using TaskDialogFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
    HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
    if (!comctl) comctl = LoadLibraryW(L"comctl32.dll");
    auto taskDialog = comctl ? reinterpret_cast<TaskDialogFn>(
                                   reinterpret_cast<void*>(GetProcAddress(comctl, "TaskDialogIndirect")))
                             : nullptr;
    if (taskDialog) {
        TASKDIALOGCONFIG config = {};
        config.cbSize = sizeof config;
        config.hwndParent = owner;
        config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
        config.dwCommonButtons = CommonButtons(style);
        config.pszWindowTitle = caption;
        config.pszMainIcon = Icon(style);
        config.pszContent = text;
        config.pszVerificationText = checkText;
        config.nDefaultButton = DefaultButton(style);
        int button = 0;
        BOOL ticked = FALSE;
        if (SUCCEEDED(taskDialog(&config, &button, nullptr, &ticked))) {
            if (checked) *checked = ticked;
            return button;
        }
    }
    return MessageBoxW(owner, text ? text : L"", caption ? caption : L"", style);
}

HRESULT Internet_BrowseWebPage(HWND owner, const wchar_t* url) {
    if (!url || !*url) return E_INVALIDARG;
    // Only web addresses: a text from elsewhere must not start a program or open a file.
    if (_wcsnicmp(url, L"https://", 8) != 0 && _wcsnicmp(url, L"http://", 7) != 0) return E_INVALIDARG;
    HINSTANCE r = ShellExecuteW(owner, L"open", url, nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(r) > 32
               ? S_OK
               : HRESULT_FROM_WIN32(GetLastError() ? GetLastError() : ERROR_NO_ASSOCIATION);
}
