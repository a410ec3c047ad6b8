// Self-registering libraries: a DirectX plug-in file that registers its own COM classes.
#pragma once
#include "hvcore.h"

// S_OK when the file is a library that exports DllRegisterServer and DllUnregisterServer; E_NOTIMPL for an
// executable image without them; the failure of loading it otherwise.
HVCORE_FN(HRESULT) HvSelfRegister_IsSupported(const wchar_t* path);
// Calls the library's DllRegisterServer (or, with unregister, DllUnregisterServer); its result.
HVCORE_FN(HRESULT) HvSelfRegister_Register(const wchar_t* path, BOOL unregister);
