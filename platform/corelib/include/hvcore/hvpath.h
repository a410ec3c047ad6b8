// Path parts and the program's versioned folders.
#pragma once
#include "hvcore.h"

// The file-name part of a path (after its last "\", "/" or ":"); the path itself when it has none.
HVCORE_FN(const wchar_t*) HvGetFileNamePtrW(const wchar_t* path);
// The extension of the file-name part with its dot, or the end of the text when there is none.
HVCORE_FN(const wchar_t*) HvGetFileNameExtensionPtrW(const wchar_t* path);
// Appends a backslash when the text does not end with one and it fits in size characters; the new length.
HVCORE_FN(int) HvAddSlashToPathName(wchar_t* path, int size);
// The program's versioned folder under a special folder (CSIDL): "<folder>\<name>\<major>.<minor>", the name
// formatted by the library's formatter (so "$(AppName)" gives the program's name). The folder is created.
// S_OK, HV_E_PATHTOOLONG, or the failure of the shell or of the folder's creation.
HVCORE_FN(HRESULT)
HvGetSpecialFolderVer(wchar_t* out, int room, int csidl, const wchar_t* name, int major, int minor);
// The library's version: major in the high word, minor in the low word.
HVCORE_FN(DWORD) HvKernel_GetVersion(void);
// Compares two paths as Windows file systems do: ordinally, character by character after upper-casing each
// (no locale rules). Negative, 0 or positive. The second form compares at most count characters.
HVCORE_FN(int) HvPath_Compare(const wchar_t* a, const wchar_t* b);
HVCORE_FN(int) HvPath_CompareN(const wchar_t* a, const wchar_t* b, size_t count);
// TRUE when the text can be the name of a file: not empty, at most 255 characters, none of the characters
// < > : " / \ | ? * or below 32, not ending in a dot or a space, and not a reserved device name (CON, PRN,
// AUX, NUL, COM1-9, LPT1-9, also with an extension).
HVCORE_FN(BOOL) HvValidateFileName(const wchar_t* name);
