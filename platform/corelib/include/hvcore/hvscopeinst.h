// Windowless scope (meter) instances: the owner keeps the storage (ScopeInst_GetSize bytes), and drives the
// instance with the same messages a scope control window takes (the HvScope_/ScopeInst_ functions of the
// program send them).
#pragma once
#include "hvcore.h"

enum : UINT {
    HVSCM_SETPOS = 1547,     // lParam position; answers the previous one
    HVSCM_SETRANGE = 1548,   // lParam range; answers the previous one
    HVSCM_SETCOLORS = 1549,  // HIWORD(wParam) index, lParam colours; answers the previous ones
    HVSCM_SETTICKS = 1550,   // HIWORD(wParam) index, lParam ticks; answers the previous ones
    HVSCM_GETSTYLE = 1551,
    HVSCM_SETSTYLE = 1552,   // wParam style bits, lParam nonzero sets them, 0 clears them; answers the old style
    HVSCM_GETCOUNT = 1553,
    HVSCM_SETCOUNT = 1554,   // wParam index with bit 16 set, lParam count; answers the previous count
    HVSCM_SETFADE = 1555,    // lParam fade; answers the previous one
    HVSCM_SETENABLED = 1561, // lParam nonzero enables; answers the previous state
    HVSCM_RESET = 1562,      // wParam channel index, lParam the value its held peak restarts from
};

// The slots a scope keeps colours, ticks and channels in.
#define HVSCOPE_MAXSLOTS 8

HVCORE_FN(int) ScopeInst_GetSize();
HVCORE_FN(BOOL) ScopeInst_Init(void* scope, uint32_t style);
HVCORE_FN(void) ScopeInst_Deinit(void* scope);
// 0 for a message the scope does not know or an instance that was never initialised.
HVCORE_FN(LRESULT) ScopeInst_Message(void* scope, UINT message, WPARAM wParam, LPARAM lParam);
