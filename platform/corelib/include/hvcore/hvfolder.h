// Small file-system tests on paths.
#pragma once
#include "hvcore.h"

// TRUE when the path names an existing file (not a folder).
HVCORE_FN(BOOL) HvDoesFileExist(const wchar_t* path);
// TRUE when the path names an existing folder in which a file can be created.
HVCORE_FN(BOOL) HvIsDirectoryWritable(const wchar_t* path);
