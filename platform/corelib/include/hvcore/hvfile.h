// Files and folders: whole-file reads, folder creation and path splitting.
#pragma once
#include "hvcore.h"

// Reads exactly bytes bytes from the file's current position into buffer (in pieces, so any size works).
// HV_E_READ on a system failure or when the file ends first; *read (optional) gets the bytes read.
HVCORE_FN(HRESULT) HvReadFile(HANDLE file, void* buffer, uint64_t bytes, uint64_t* read);
// Creates a folder and every missing folder above it. S_OK when it exists afterwards (also when it existed
// before); a path naming an existing file, or a folder that cannot be made, gives HV_E_CREATEFILE.
HVCORE_FN(HRESULT) HvCreateDirectory(const wchar_t* path);
// Copies the folder part of a file path (everything before the last '\\' or '/', without it; "C:\\" keeps its
// backslash) into buffer, cut to room - 1 characters. Returns the length; 0 (empty text) for a bare name.
HVCORE_FN(int) HvGetPathNameFromFilePath(const wchar_t* path, wchar_t* buffer, int room);
// TRUE when the path names an existing folder.
HVCORE_FN(BOOL) HvDoesDirectoryExist(const wchar_t* path);
