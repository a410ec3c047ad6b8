#include "hvcore/hvkernel.h"
#include "hvcore/hvlog.h"

#include <cstdio>
#include <cstdlib>

namespace {

LONG g_wheelUsers = 0;

void OnPureCall() {
    std::fprintf(stderr, "crale: a pure virtual function was called\n");
    std::fflush(stderr);
    HvLog_Write(L"a pure virtual function was called");
    TerminateProcess(GetCurrentProcess(), 0x8004E017u);
}

} // namespace

HVCORE_FN(void) HvEstablishPureVirtualCallHandler(void) {
    _set_purecall_handler(OnPureCall);
}

HVCORE_FN(HRESULT) HvWheel_Initialize(HINSTANCE, DWORD) {
    InterlockedIncrement(&g_wheelUsers);
    return S_OK;
}

HVCORE_FN(void) HvWheel_Terminate(HINSTANCE) {
    if (InterlockedDecrement(&g_wheelUsers) < 0) InterlockedExchange(&g_wheelUsers, 0);
}

HVCORE_FN(BOOL) HvWheel_IsInitialized(void) {
    return InterlockedCompareExchange(&g_wheelUsers, 0, 0) > 0;
}
