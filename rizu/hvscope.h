// Driving a scope (meter) of the core library: each HvScope_ function sends a scope control window its
// message, each ScopeInst_ function hands the same message to a windowless scope instance, and both return
// what the scope answers. The program exports them by name for plug-ins that show meters.
#pragma once

#include <windows.h>

#include <cstdint>

#include "hvcore/hvscopeinst.h"

extern "C" {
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

LRESULT ScopeInst_SetPos(void* scope, LPARAM position);
LRESULT ScopeInst_SetRange(void* scope, LPARAM range);
LRESULT ScopeInst_SetColors(void* scope, uint16_t index, LPARAM colours);
LRESULT ScopeInst_SetTicks(void* scope, uint16_t index, LPARAM ticks);
LRESULT ScopeInst_GetStyle(void* scope);
LRESULT ScopeInst_SetStyle(void* scope, uint32_t style, int32_t value);
LRESULT ScopeInst_GetCount(void* scope);
LRESULT ScopeInst_SetCount(void* scope, uint32_t count, uint16_t index);
LRESULT ScopeInst_SetFade(void* scope, LPARAM fade);
LRESULT ScopeInst_SetEnabled(void* scope, uint32_t enabled);
LRESULT ScopeInst_Reset(void* scope, uint32_t value, uint16_t index);
}
