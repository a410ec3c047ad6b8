// Files and paths: reading, unique temporary files, deleting by pattern, and the base-folder pair that lets
// the media of a moved project be found again.
#pragma once
#include "hvcore.h"

// ReadFile with the same arguments and result: nonzero on success, the system error otherwise.
HVCORE_FN(BOOL)
HvReadFile(HANDLE file, void* buffer, DWORD count, DWORD* bytesRead, OVERLAPPED* overlapped);

// Creates a new empty file whose path is prefix, a unique part and the extension (null or "" for none), and
// writes its path. The prefix is a full path: a folder and the start of the name. HV_E_PATHTOOLONG when the
// path does not fit, HV_E_CREATEFILE (or the system error) when the file cannot be created.
HVCORE_FN(HRESULT)
HvCreateTempFileAndName(const wchar_t* prefix, const wchar_t* extension, wchar_t* path, int room);

// Deletes every file (never a folder) that matches a wildcard path such as "C:\Temp\name*.tmp". Files that
// cannot be deleted (in use) are left; the result is the error of the first of them, S_OK otherwise.
HVCORE_FN(HRESULT) HvDeleteFiles(const wchar_t* pattern);

// The base folder of path relative to other: path's folder without the trailing folder names the two paths'
// folders share (compared without regard to case), with a trailing backslash; "" when the folders are the
// same. Called with (old path, new path) and (new path, old path) it gives the pair of base folders that
// HvReplaceBasePathRelative swaps.
HVCORE_FN(HRESULT) HvGetBasePathRelative(const wchar_t* path, const wchar_t* other, wchar_t* base, int room);
// When path starts with oldBase (without regard to case), writes newBase followed by the rest of path and
// returns S_OK; otherwise copies path and returns S_FALSE. HV_E_PATHTOOLONG when the result does not fit.
HVCORE_FN(HRESULT)
HvReplaceBasePathRelative(const wchar_t* path, const wchar_t* oldBase, const wchar_t* newBase, wchar_t* out,
                          int room);
