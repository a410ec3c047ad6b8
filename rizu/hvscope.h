// Driving a scope (meter) control window of the core library: each function sends the control its message
// and returns what the control answers.
#pragma once

#include <windows.h>

#include <cstdint>

#define HVSCOPE_SETPOS 1547
#define HVSCOPE_SETRANGE 1548
#define HVSCOPE_SETCOLORS 1549
#define HVSCOPE_SETTICKS 1550
#define HVSCOPE_GETSTYLE 1551
#define HVSCOPE_SETSTYLE 1552
#define HVSCOPE_GETCOUNT 1553
#define HVSCOPE_SETCOUNT 1554
#define HVSCOPE_SETFADE 1555
#define HVSCOPE_SETENABLED 1561
#define HVSCOPE_RESET 1562

LRESULT HvScope_SetPos(HWND scope, LPARAM position);
LRESULT HvScope_SetRange(HWND scope, LPARAM range);
LRESULT HvScope_SetColors(HWND scope, uint16_t index, LPARAM colours);
LRESULT HvScope_SetTicks(HWND scope, uint16_t index, LPARAM ticks);
LRESULT HvScope_GetStyle(HWND scope);
LRESULT HvScope_SetStyle(HWND scope, uint32_t style, int32_t value);
LRESULT HvScope_GetCount(HWND scope);
LRESULT HvScope_SetCount(HWND scope, uint32_t count, uint16_t index);
LRESULT HvScope_SetFade(HWND scope, LPARAM fade);
LRESULT HvScope_SetEnabled(HWND scope, uint32_t enabled);
LRESULT HvScope_Reset(HWND scope, uint32_t value, uint16_t index);
