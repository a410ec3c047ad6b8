// The process-wide Windows Imaging Component factory. The application creates it at start-up (HvInitWIC)
// and releases it at shutdown (HvDeInitWIC); the image loaders borrow it. Calls nest: each successful
// HvInitWIC needs one HvDeInitWIC, and the last one releases the factory.
#pragma once

#include <windows.h>
#include <wincodec.h>

// Creates the factory (COM must be initialised on the calling thread); S_OK when it exists already.
HRESULT HvInitWIC();
// Releases one initialisation; the factory goes with the last.
void HvDeInitWIC();
// The factory with a reference added for the caller, or null when it was not initialised.
IWICImagingFactory* HvWIC_GetFactory();
