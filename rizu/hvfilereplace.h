// Replacing files safely: the new contents go to a temporary file in the target's folder, which takes the
// target's name only once it is complete.
#pragma once

#include "rizu/hvstring.h"

#include <windows.h>

// Creates an empty temporary file beside target (same folder) and returns its name.
HRESULT HvFile_CreateSiblingTemp(const wchar_t* target, CHvString& temp);
// Moves the complete temporary file over the target; the temporary file is deleted when that fails.
HRESULT HvFile_ReplaceWithTemp(const wchar_t* temp, const wchar_t* target);
// Copies from to a temporary file beside to, then replaces to with it (or creates it).
bool HvFile_CopyReplacing(const wchar_t* from, const wchar_t* to);
