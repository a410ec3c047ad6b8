// Files and folders: reads, existence and size tests, folder creation and removal, module and folder names,
// unique temporary files, deleting by pattern, and the base-folder pair that lets the media of a moved
// project be found again. Paths are Win32 wide paths; functions that fill a caller's buffer answer
// HV_E_PATHTOOLONG when the result and its terminator do not fit, and leave the buffer empty then.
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

// Creates a new empty file whose path is prefix, a unique part and the extension (null or "" for none), and
// writes its path. The prefix is a full path: a folder and the start of the name. HV_E_PATHTOOLONG when the
// path does not fit, HV_E_CREATEFILE (or the system error) when the file cannot be created.
HVCORE_FN(HRESULT)
HvCreateTempFileAndName(const wchar_t* prefix, const wchar_t* extension, wchar_t* path, int room);
// The same, but the new file stays open with the access asked and no sharing, so that nothing (another
// instance sweeping stale temporary files, say) can delete or take it between its creation and its use.
HVCORE_FN(HRESULT)
HvCreateTempFileOpen(const wchar_t* prefix, const wchar_t* extension, wchar_t* path, int room, DWORD access,
                     HANDLE* file);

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

// A file time as the library's DOS date and time word: the DOS date in the high and the DOS time in the low
// 16 bits, of the local time (two-second steps). 0 when the time cannot be converted.
HVCORE_FN(DWORD) HvDosGetDateTime(const FILETIME* time);
// The same of the UTC time.
HVCORE_FN(DWORD) HvDosGetDateTimeUTC(const FILETIME* time);
