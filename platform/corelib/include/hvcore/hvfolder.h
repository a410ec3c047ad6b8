// Folders: creation of a whole path and the test whether files can be written into a folder.
#pragma once
#include "hvcore.h"

// Creates the folder and every missing parent; TRUE when the folder exists afterwards.
HVCORE_FN(BOOL) HvCreateDirectory(const wchar_t* path);
// Whether a file can be created in the folder (tried with a temporary file that is removed again).
HVCORE_FN(BOOL) HvIsDirectoryWritable(const wchar_t* path);
