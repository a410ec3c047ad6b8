// Files and folders: reads, existence and size tests, folder creation and removal, module and folder names.
// Paths are Win32 wide paths; functions that fill a caller's buffer answer HV_E_PATHTOOLONG when the result
// and its terminator do not fit, and leave the buffer empty then.
#pragma once
#include "hvcore.h"

// ReadFile with the system's contract: nonzero on success, GetLastError on failure (ERROR_IO_PENDING for an
// overlapped read that was started). A null count pointer is allowed for overlapped reads.
HVCORE_FN(BOOL) HvReadFile(HANDLE file, void* buffer, DWORD bytes, DWORD* read, OVERLAPPED* overlapped);

// True when a file or a folder exists at the path.
HVCORE_FN(BOOL) HvDoesFileExist(const wchar_t* path);
// Size in bytes of the file at the path, opened for shared reading; 0 on any failure.
HVCORE_FN(uint64_t) HvGetFileSizeByName(const wchar_t* path);

// Creates the folder and every missing folder above it. S_OK when it exists already as a folder;
// HV_E_PATHTOOLONG for a path of MAX_PATH characters or more; else the system error as an HRESULT.
HVCORE_FN(HRESULT) HvCreateDirectory(const wchar_t* path);
// Deletes every file and subfolder below the folder; with removeFolder also the folder itself. Read-only
// files are deleted too. Continues past what cannot be deleted and answers the first failure (S_OK when
// everything went; a missing folder is S_OK).
HVCORE_FN(HRESULT) HvDeleteDirectoryTree(const wchar_t* path, BOOL removeFolder);

// The full file name of a module (null: the program). S_OK, HV_E_PATHTOOLONG, or the system error.
HVCORE_FN(HRESULT) HvGetModuleFileName(HMODULE module, wchar_t* buffer, int room);
// The folder part of a file path up to and including its last "\", "/" or ":"; empty when it has none.
HVCORE_FN(HRESULT) HvGetPathNameFromFilePath(const wchar_t* path, wchar_t* buffer, int room);
