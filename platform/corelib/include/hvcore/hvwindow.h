// Windows and dialogs of the program: class registration, dialogs from the language module's templates, the
// display colour depth and titled message boxes. When the program runs without windows (see hverror.h) a
// message box never blocks: its text goes to standard error and the process log and its default button is
// the answer.
#pragma once
#include "hvcore.h"
#include "hvlang.h"

// Registers a window class; the class atom, or 0 with the system error set.
HVCORE_FN(ATOM) HvRegisterClass(const WNDCLASSW* wc);
HVCORE_FN(BOOL) HvUnregisterClass(const wchar_t* className, HINSTANCE instance);

// Dialogs from template id of the language module (the program's own module when the language module has no
// such template). They return as CreateDialogParamW, CreateDialogIndirectParamW and DialogBoxParamW.
HVCORE_FN(HWND)
HvCreateDialogParam(HHVLANG lang, UINT templateId, HWND parent, DLGPROC proc, LPARAM param);
HVCORE_FN(HWND)
HvCreateDialogIndirectParam(HHVLANG lang, const DLGTEMPLATE* dialogTemplate, HWND parent, DLGPROC proc,
                            LPARAM param);
HVCORE_FN(INT_PTR)
HvDialogBoxParam(HHVLANG lang, UINT templateId, HWND parent, DLGPROC proc, LPARAM param);

// Whether the screen shows more than 256 colours.
HVCORE_FN(BOOL) HvIsHighColor(void);
// TRUE when every monitor of the desktop runs with more than 256 colours (per-pixel alpha windows need it).
HVCORE_FN(BOOL) HvIsAllMonitorsHighColor(void);

// A message box captioned with the given title; returns the button pressed.
HVCORE_FN(int) HvMsgBox_TitledNoF(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags);
// A message box with a check box under its text (checkText null: none); *checked (may be null) tells whether
// the user ticked it. style holds MB_* flags. Returns the button pressed.
HVCORE_FN(int)
HvMsgBox_CustomExNoF(HWND owner, UINT style, const wchar_t* text, const wchar_t* caption,
                     const wchar_t* checkText, BOOL* checked);

// Opens a web address in the user's browser; S_OK, or the failure of the shell.
HVCORE_FN(HRESULT) Internet_BrowseWebPage(HWND owner, const wchar_t* url);
