// The done bar: a progress bar control of the class "HvKrn_DoneBar_Class" that shows a filled part for the
// position within its range and its window text over it. Style 1 shows the position; style 2 shows that work
// runs without a known amount (a block moves through the bar on a timer).
#pragma once
#include "hvcore.h"

#define HVDONEBAR_CLASS L"HvKrn_DoneBar_Class"

// Messages.
#define HVDBM_GETPOS 1546     // returns the position
#define HVDBM_SETPOS 1548     // wParam the position (clamped to the range); returns the previous one
#define HVDBM_SETRANGE 1549   // wParam the low, lParam the high end (high > low); returns 1, 0 when refused
#define HVDBM_SETDISPLAY 1552 // wParam the display option bits; returns the previous bits

// Display option bits.
#define HVDONEBAR_SHOWTEXT 0x1 // the window text is drawn centred over the bar

#define HVDONEBAR_STYLE_POSITION 1
#define HVDONEBAR_STYLE_RUNNING 2

// Registers the class (global to the process) once; the class atom.
HVCORE_FN(ATOM) HvDoneBar_RegisterClass(void);
// Sets the style; periodMs paces the moving block of style 2. Returns the previous style (0 for no done bar).
HVCORE_FN(int) HvDoneBar_SetStyle(HWND bar, int style, int periodMs);
HVCORE_FN(int) HvDoneBar_GetStyle(HWND bar);
