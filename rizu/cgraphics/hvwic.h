// The process-wide Windows Imaging Component factory.
#pragma once

#include <windows.h>

struct IWICImagingFactory;

// Creates the factory (COM is initialised on the calling thread for as long as the factory lives). Calls
// nest; each needs its HvDeInitWIC.
HRESULT HvInitWIC();
// Releases the factory when the last HvInitWIC is matched.
void HvDeInitWIC();
// The factory, or null before HvInitWIC. Not counted: callers that keep it add their own reference.
IWICImagingFactory* HvGetWICFactory();
