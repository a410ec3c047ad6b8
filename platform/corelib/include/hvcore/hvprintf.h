// The formatter: bounded printf over UTF-16 with the C specifiers (Windows meaning: in a wide format "%s" is
// a wide text, "%hs" and "%S" narrow) and the library's own "$" specifiers:
//   "$d" "$i" "$u"   an integer as the user's locale writes it
//   "$z"             an integer with digit grouping; "$.Nz" a double with grouping and N decimals
//   "$.Nf"           a double with N decimals and the locale's decimal separator
//   "$s"             a wide text
//   "$,"             the locale's list separator (no argument)
//   "$$"             a dollar sign
//   "$(Name)"        the text of a token: "AppName", "AppName.Full", "AppName.Title", "AppName.ForPaths"
// Length prefixes h, l, ll, I, I32, I64, z, L apply as in C. "%n" is accepted but never writes.
// The result is always terminated and cut to the room (characters including the terminator).
#pragma once
#include "hvcore.h"

// Returns the characters written, not counting the terminator; also stored in *written when given.
HVCORE_FN(int) HvNVPrintF(wchar_t* buffer, int room, int* written, const wchar_t* format, va_list args);
HVCORE_FN(int) HvCchPrintF(wchar_t* buffer, int room, int* written, const wchar_t* format, ...);
HVCORE_FN(int) HvPrintF(wchar_t* buffer, int room, const wchar_t* format, ...);

// Token values of "$(Name)". Unknown names expand to nothing. The program sets them at start-up.
HVCORE_FN(HRESULT) HvPrintF_SetToken(const wchar_t* name, const wchar_t* value);
// Copies a token's value; returns its length, 0 when unknown.
HVCORE_FN(int) HvPrintF_GetToken(const wchar_t* name, wchar_t* buffer, int room);
