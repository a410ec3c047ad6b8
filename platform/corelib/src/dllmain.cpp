#include "corelib_module.h"

namespace {
HINSTANCE g_module = nullptr;
}

HINSTANCE CoreLib_Module() { return g_module; }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
    } else if (reason == DLL_THREAD_DETACH || reason == DLL_PROCESS_DETACH) {
        HvError_ThreadDetach();
    }
    return TRUE;
}
