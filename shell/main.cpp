#include "shell/appflags.h"
#include "shell/craleapp.h"
#include "shell/mainframe.h"

#include "rizu/divazaz/hvguard.h"

#include "hvcore/hverror.h"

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
    HvApp_SetUIThreadId(GetCurrentThreadId());
    HvApp_EnableLowFragmentationHeap();
    HRESULT hr;
    shell::CHvCraleApp* app = shell::App_Start(instance, &hr);
    if (!app) {
        HvErrorHandler_MsgBox(nullptr, MB_ICONERROR, 0, hr, nullptr, 0);
        return 1;
    }
    HWND frame = shell::MainFrame_Create(instance);
    if (!frame) {
        shell::App_Shutdown(app);
        return 1;
    }
    app->SetMainWndHandle(frame);
    ShowWindow(frame, show);
    UpdateWindow(frame);
    HvErrorHandler_SetInteractive(TRUE);
    int exitCode =
        static_cast<int>(HvSeh_Guard("GUI", [] { return intptr_t(shell::MainFrame_RunMessageLoop()); }));
    HvErrorHandler_SetInteractive(FALSE);
    app->SetMainWndHandle(nullptr);
    shell::App_Shutdown(app);
    return exitCode;
}
