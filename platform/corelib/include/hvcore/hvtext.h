// Small text services: character replacement and text measurement.
#pragma once
#include "hvcore.h"

// Replaces every occurrence of a character in a zero-terminated text; returns the number replaced.
HVCORE_FN(int) HvStringReplaceChars(wchar_t* text, wchar_t oldChar, wchar_t newChar);
// Measures count characters (-1: to the terminator) in the device context's font.
HVCORE_FN(BOOL) HvGetTextExtent(HDC dc, const wchar_t* text, int count, SIZE* size);
// Removes white space from both ends of a zero-terminated text in place; the new length.
HVCORE_FN(int) HvStripWhiteSpace(wchar_t* text);
