// Folders: the test whether files can be written into a folder (creation is in hvfile.h).
#pragma once
#include "hvcore.h"

// Whether a file can be created in the folder (tried with a temporary file that is removed again).
HVCORE_FN(BOOL) HvIsDirectoryWritable(const wchar_t* path);
