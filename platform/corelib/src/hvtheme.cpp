#include "hvcore/hvtheme.h"

#include <cstring>

namespace {

template <typename T> void Load(HMODULE module, const char* name, T& fn) {
    fn = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

HRESULT XPTheme_Initialize(tXPTHEME* theme, int, BOOL enable) {
    if (!theme) return E_POINTER;
    std::memset(theme, 0, sizeof *theme);
    theme->fEnabled = enable ? TRUE : FALSE;
    if (!enable) return S_OK;
    theme->hUxTheme = LoadLibraryW(L"uxtheme.dll");
    if (!theme->hUxTheme) return S_FALSE; // plain drawing serves
    Load(theme->hUxTheme, "OpenThemeData", theme->pfnOpenThemeData);
    Load(theme->hUxTheme, "CloseThemeData", theme->pfnCloseThemeData);
    Load(theme->hUxTheme, "DrawThemeBackground", theme->pfnDrawThemeBackground);
    Load(theme->hUxTheme, "DrawThemeParentBackground", theme->pfnDrawThemeParentBackground);
    Load(theme->hUxTheme, "IsThemeActive", theme->pfnIsThemeActive);
    Load(theme->hUxTheme, "IsAppThemed", theme->pfnIsAppThemed);
    Load(theme->hUxTheme, "GetThemeBackgroundContentRect", theme->pfnGetThemeBackgroundContentRect);
    XPTheme_Handle_WM_THEMECHANGED(theme);
    return S_OK;
}

void XPTheme_Handle_WM_THEMECHANGED(tXPTHEME* theme) {
    if (!theme) return;
    theme->fActive = theme->fEnabled && theme->pfnIsThemeActive && theme->pfnIsAppThemed &&
                     theme->pfnIsThemeActive() && theme->pfnIsAppThemed();
}

void XPTheme_Cleanup(tXPTHEME* theme) {
    if (!theme) return;
    if (theme->hUxTheme) FreeLibrary(theme->hUxTheme);
    std::memset(theme, 0, sizeof *theme);
}

HRESULT XPTheme_DrawParentBackground(const tXPTHEME* theme, HWND child, HDC dc, const RECT* rect) {
    if (!dc) return E_INVALIDARG;
    if (theme && theme->fActive && theme->pfnDrawThemeParentBackground)
        return theme->pfnDrawThemeParentBackground(child, dc, rect);
    RECT r;
    if (rect)
        r = *rect;
    else if (!child || !GetClientRect(child, &r))
        return E_INVALIDARG;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    return S_OK;
}

BOOL HvOSVersionOK(DWORD major, DWORD minor) {
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW v = {};
    v.dwOSVersionInfoSize = sizeof v;
    auto fn = reinterpret_cast<RtlGetVersionFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    if (!fn || fn(&v) != 0) return FALSE;
    return v.dwMajorVersion > major || (v.dwMajorVersion == major && v.dwMinorVersion >= minor);
}
