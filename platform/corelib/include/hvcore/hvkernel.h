// Process-wide services of the core library that a program starts and ends once: the handler of calls to
// pure virtual functions and the mouse-wheel support of the library's windows.
#pragma once
#include "hvcore.h"

// A call to a pure virtual function ends the process with a report instead of the run time's silent abort.
HVCORE_FN(void) HvEstablishPureVirtualCallHandler(void);
// The library's windows take wheel turns for the window under the pointer from here on; S_OK.
HVCORE_FN(HRESULT) HvWheel_Initialize(HINSTANCE instance, DWORD flags);
HVCORE_FN(void) HvWheel_Terminate(HINSTANCE instance);
HVCORE_FN(BOOL) HvWheel_IsInitialized(void);
