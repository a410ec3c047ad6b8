// The volume that holds a path.
#pragma once
#include "hvcore.h"

// The root folder (with a trailing backslash) of the volume that holds a path; nonzero on success.
HVCORE_FN(BOOL) HvGetRootPathFromFilePath(const wchar_t* path, wchar_t* root, int rootChars);
