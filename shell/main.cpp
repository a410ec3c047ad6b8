#include "shell/appflags.h"
#include "shell/mainframe.h"

#include <cstdio>

namespace {

// Until the crash reporter arrives, an unhandled exception ends the process with a visible non-zero code.
LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* info) {
    std::fprintf(stderr, "crale: unhandled exception 0x%08lX\n", info->ExceptionRecord->ExceptionCode);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    SetUnhandledExceptionFilter(OnUnhandled);
    HvApp_SetUIThreadId(GetCurrentThreadId());
    HWND frame = shell::MainFrame_Create(instance);
    if (!frame) return 1;
    ShowWindow(frame, show);
    UpdateWindow(frame);
    return shell::MainFrame_RunMessageLoop();
}
