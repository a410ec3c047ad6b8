// Colour arithmetic of the track area: muted, blended and highlighted colours.
#pragma once
#include <windows.h>

// Half way towards a dark grey: each channel v becomes v + floor((4240 - 128 v - floor(v / 2)) / 256).
COLORREF HvColor_Dim(COLORREF c);
// Per channel a + ((d + (d >> 8)) >> 8) with d = alpha x (b - a) + 128, clamped to 0..255.
COLORREF HvColor_Blend(COLORREF a, COLORREF b, int alpha);
COLORREF HvColor_LightenHalf(COLORREF c);
COLORREF HvColor_DarkenHalf(COLORREF c);
