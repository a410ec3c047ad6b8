// The calling thread's last Win32 error as an HRESULT, for the file functions that report it.
#pragma once
#include "hvcore/hvresult.h"

#include <windows.h>

namespace hvcore_internal {

// A failed call that left no error code still fails.
inline HRESULT LastErrorResult() {
    DWORD e = GetLastError();
    return e ? HV_HRESULT_FROM_WIN32(e) : E_FAIL;
}

} // namespace hvcore_internal
