#include "shell/startup.h"

#include <cstdio>

namespace {

// The last-chance report of an exception that no guarded region took: the process ends with a visible code.
LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* info) {
    std::fprintf(stderr, "crale: unhandled exception 0x%08lX\n", info->ExceptionRecord->ExceptionCode);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    SetUnhandledExceptionFilter(OnUnhandled);
    return Crale_Run(instance, show);
}
