#include "rizu/hvscope.h"

LRESULT HvScope_SetPos(HWND scope, LPARAM position) {
    return SendMessageW(scope, HVSCOPE_SETPOS, 0, position);
}

LRESULT HvScope_SetRange(HWND scope, LPARAM range) {
    return SendMessageW(scope, HVSCOPE_SETRANGE, 0, range);
}

LRESULT HvScope_SetColors(HWND scope, uint16_t index, LPARAM colours) {
    return SendMessageW(scope, HVSCOPE_SETCOLORS, static_cast<WPARAM>(index) << 16, colours);
}

LRESULT HvScope_SetTicks(HWND scope, uint16_t index, LPARAM ticks) {
    return SendMessageW(scope, HVSCOPE_SETTICKS, static_cast<WPARAM>(index) << 16, ticks);
}

LRESULT HvScope_GetStyle(HWND scope) {
    return SendMessageW(scope, HVSCOPE_GETSTYLE, 0, 0);
}

LRESULT HvScope_SetStyle(HWND scope, uint32_t style, int32_t value) {
    return SendMessageW(scope, HVSCOPE_SETSTYLE, style, static_cast<LPARAM>(value));
}

LRESULT HvScope_GetCount(HWND scope) {
    return SendMessageW(scope, HVSCOPE_GETCOUNT, 0, 0);
}

LRESULT HvScope_SetCount(HWND scope, uint32_t count, uint16_t index) {
    return SendMessageW(scope, HVSCOPE_SETCOUNT, static_cast<WPARAM>(index) | 0x10000u, count);
}

LRESULT HvScope_SetFade(HWND scope, LPARAM fade) {
    return SendMessageW(scope, HVSCOPE_SETFADE, 0, fade);
}

LRESULT HvScope_SetEnabled(HWND scope, uint32_t enabled) {
    return SendMessageW(scope, HVSCOPE_SETENABLED, 0, enabled);
}

LRESULT HvScope_Reset(HWND scope, uint32_t value, uint16_t index) {
    return SendMessageW(scope, HVSCOPE_RESET, index, value);
}
