// Small window services: centring a window on another, icons of the language module, the application data
// of the library's message boxes, the splash window the library reports to, and shortcut files.
#pragma once
#include "hvcore.h"
#include "hvlang.h"

// Centres the window on the other window (null: its owner or parent, else the primary work area), kept on
// the work area of the monitor it lands on.
HVCORE_FN(BOOL) HvWndCenter(HWND window, HWND other);
// Icon id of the language module (the program's module when the language module has none), in the system's
// large icon size; null when neither has it. The caller destroys it.
HVCORE_FN(HICON) HvLoadIcon(HHVLANG lang, UINT id);
// The module and caption of the library's titled message boxes and the window that owns them.
HVCORE_FN(void) HvMsgBoxSetAppData(HINSTANCE instance, HWND owner, const wchar_t* caption);
HVCORE_FN(HWND) HvMsgBoxGetOwner(void);
// The splash window while start-up shows one (null: none); the library's long start-up work keeps it in
// front.
HVCORE_FN(void) HvKernel_SetSplash(HWND splash);
HVCORE_FN(HWND) HvKernel_GetSplash(void);

// What a shortcut file holds: its target path, arguments, description, working folder and icon location.
typedef struct tHVSHORTCUTINFO {
    wchar_t szTarget[520];
    wchar_t szArguments[260];
    wchar_t szDescription[1024];
    wchar_t szWorkingDir[260];
    wchar_t szIconLocation[260];
} tHVSHORTCUTINFO;
// TRUE when path is a shortcut (".lnk") that resolves: target (room characters) and, when info is given,
// the rest of its information.
HVCORE_FN(BOOL) HvIsLnkFile(const wchar_t* path, wchar_t* target, int room, tHVSHORTCUTINFO* info);
