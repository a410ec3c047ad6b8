// Stored names: the cleaning every name of the model passes before it is kept.
#pragma once
#include "hvcore.h"

// Cleans text into buffer (room for limit characters including the terminator): control characters become
// spaces, leading and trailing white space goes and the rest is cut to limit - 1 characters. Returns buffer,
// or null for no name (a null text, or nothing left after cleaning).
HVCORE_FN(wchar_t*) HvPrepareName(const wchar_t* text, wchar_t* buffer, int limit);
