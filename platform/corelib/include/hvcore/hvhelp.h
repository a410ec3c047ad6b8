// Help: the program's help files and the context help that windows ask for. The program installs the handler
// that opens a help topic; without one a request does nothing.
#pragma once
#include "hvcore.h"

// kind 0: a topic by help id; kind 1: the window's own help (id 0). flags as the caller gives them.
typedef HRESULT (*PFNHVHELPHANDLER)(int kind, HWND window, UINT id, UINT flags);
HVCORE_FN(void) HvHelp_SetHandler(PFNHVHELPHANDLER handler);
// S_FALSE when no handler is installed.
HVCORE_FN(HRESULT) HvHelp_ContextHelp(int kind, HWND window, UINT id, UINT flags, int reserved);

// The help file of a kind beside the module: kind 0 "<module>.chm", kind 1 "<module>_tutorial.chm".
HVCORE_FN(HRESULT) HvHelp_CreateHelpFilePathEX(int kind, HINSTANCE module, wchar_t* buffer, int reserved1,
                                               int reserved2);
HVCORE_FN(HRESULT) HvHelp_SetHelpFilePath(int kind, const wchar_t* path);
HVCORE_FN(const wchar_t*) HvHelp_GetHelpFilePath(int kind);
