// Plain file reads and volume lookup used by the media library's files.
#pragma once
#include "hvcore.h"

// ReadFile with its exact contract: nonzero on success; on failure GetLastError tells why, ERROR_IO_PENDING
// meaning that an overlapped read was started.
HVCORE_FN(BOOL) HvReadFile(HANDLE file, void* buffer, DWORD bytes, DWORD* bytesRead, OVERLAPPED* overlapped);
// The root folder (with a trailing backslash) of the volume that holds a path; nonzero on success.
HVCORE_FN(BOOL) HvGetRootPathFromFilePath(const wchar_t* path, wchar_t* root, int rootChars);
