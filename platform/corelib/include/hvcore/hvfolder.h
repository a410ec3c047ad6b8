// Folders: the test whether files can be written into a folder (creation is in hvfile.h).
#pragma once
#include "hvcore.h"

// Whether a file can be created in the folder (tried with a temporary file that is removed again).
HVCORE_FN(BOOL) HvIsDirectoryWritable(const wchar_t* path);

// Free bytes available to the caller on the disk that holds the path (a folder or a drive root); FALSE with
// *freeBytes 0 when the disk cannot be asked.
HVCORE_FN(BOOL) HvGetDiskFreeSpace(const wchar_t* path, uint64_t* freeBytes);
