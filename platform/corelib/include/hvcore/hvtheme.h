// Visual-styles support: the theme functions of uxtheme.dll reached at run time, and whether styles are in
// use.
#pragma once
#include "hvcore.h"

typedef HANDLE HVTHEME;

typedef struct tXPTHEME {
    HMODULE hUxTheme; // null when styles are switched off or unavailable
    BOOL fEnabled;    // the program asked for styles
    BOOL fActive;     // styles are on and the program is themed
    HVTHEME(WINAPI* pfnOpenThemeData)(HWND, const wchar_t*);
    HRESULT(WINAPI* pfnCloseThemeData)(HVTHEME);
    HRESULT(WINAPI* pfnDrawThemeBackground)(HVTHEME, HDC, int, int, const RECT*, const RECT*);
    HRESULT(WINAPI* pfnDrawThemeParentBackground)(HWND, HDC, const RECT*);
    BOOL(WINAPI* pfnIsThemeActive)(void);
    BOOL(WINAPI* pfnIsAppThemed)(void);
    HRESULT(WINAPI* pfnGetThemeBackgroundContentRect)(HVTHEME, HDC, int, int, const RECT*, RECT*);
} tXPTHEME;

// Fills the record; enable 0 leaves styles off (the record then answers inactive). reserved is 0.
HVCORE_FN(HRESULT) XPTheme_Initialize(tXPTHEME* theme, int reserved, BOOL enable);
// Re-reads whether styles are active after WM_THEMECHANGED.
HVCORE_FN(void) XPTheme_Handle_WM_THEMECHANGED(tXPTHEME* theme);
HVCORE_FN(void) XPTheme_Cleanup(tXPTHEME* theme);
// Draws the parent's background behind a child through the theme, or fills with the dialog colour.
HVCORE_FN(HRESULT) XPTheme_DrawParentBackground(const tXPTHEME* theme, HWND child, HDC dc, const RECT* rect);

// Whether the system is at least version major.minor.
HVCORE_FN(BOOL) HvOSVersionOK(DWORD major, DWORD minor);
