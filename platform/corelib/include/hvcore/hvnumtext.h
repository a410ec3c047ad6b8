// Numbers typed by the user: text to number with a fallback and limits.
#pragma once
#include "hvcore.h"

// Reads a number from text: surrounding blanks are ignored, a comma counts as the decimal point, and a
// leading
// "+" or "-" is allowed. Text that holds no number, or more than one, gives the fallback. The result is
// clamped to minimum..maximum (no clamping when minimum > maximum).
HVCORE_FN(double) HvTextToDoubleTokenEx(const wchar_t* text, double fallback, double minimum, double maximum);
