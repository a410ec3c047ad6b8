// The whole run of crale.exe: the command line, start-up slot by slot, the message loop and shut-down.
#include "shell/services/appflags.h"
#include "shell/cmdline.h"
#include "shell/craleapp.h"
#include "shell/frame.h"
#include "shell/mainframe.h"
#include "shell/splash.h"
#include "shell/startup.h"
#include "shell/services/task.h"

#include "rizu/divazaz/hvcmdline.h"
#include "rizu/divazaz/hvguard.h"

#include "hvcore/hverror.h"
#include "hvcore/hvlog.h"

#include <ole2.h>

namespace {

// Start-ups of several instances run one at a time; a second instance is not refused, it waits its turn.
class StartupTurn {
public:
    StartupTurn() : mutex_(CreateMutexW(nullptr, FALSE, HVAPP_STARTUP_MUTEX)) {
        if (mutex_) {
            DWORD wait = WaitForSingleObject(mutex_, INFINITE);
            held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
        }
    }
    ~StartupTurn() {
        Release();
        if (mutex_) CloseHandle(mutex_);
    }
    StartupTurn(const StartupTurn&) = delete;
    StartupTurn& operator=(const StartupTurn&) = delete;
    void Release() {
        if (held_) ReleaseMutex(mutex_);
        held_ = false;
    }

private:
    HANDLE mutex_;
    bool held_ = false;
};

constexpr int kExitStartupFailed = 1;
constexpr int kExitFailed = 2;
constexpr int kHandOverAttempts = 40;

// A start that only names files to open hands them to a running instance with windows and ends; runs that
// work without windows or script their own end keep to themselves.
bool WantsHandOver(HRESULT parsed) {
    if (FAILED(parsed)) return false;
    const HvCmdLineState& state = HvCmdLine_Get();
    const uint32_t keepsToItself =
        HVCMDOPT_BIT(HVCMDOPT_NOWINDOW) | HVCMDOPT_BIT(HVCMDOPT_REGSERVER) | HVCMDOPT_BIT(HVCMDOPT_EXIT) |
        HVCMDOPT_BIT(HVCMDOPT_SAVEAS) | HVCMDOPT_BIT(HVCMDOPT_RENDERAS) | HVCMDOPT_BIT(HVCMDOPT_SCRIPT) |
        HVCMDOPT_BIT(HVCMDOPT_RUNSCRIPT) | HVCMDOPT_BIT(HVCMDOPT_QUESCRIPT) | HVCMDOPT_BIT(HVCMDOPT_NOTIFYWINDOW) |
        HVCMDOPT_BIT(HVCMDOPT_ONETIMEINIT) | HVCMDOPT_BIT(HVCMDOPT_CMDMODULE);
    if (state.given & keepsToItself) return false;
    return !state.openFiles.empty() || !state.openProject.empty();
}

// Offers the command line to the shown frames of other starts of the program, waiting while one is still
// starting. True when one took it (its result in *result).
bool HandOver(HRESULT* result) {
    for (int attempt = 0; attempt < kHandOverAttempts; ++attempt) {
        bool anyFrame = false;
        for (HWND frame = FindWindowExW(nullptr, nullptr, shell::kFrameClassName, nullptr); frame;
             frame = FindWindowExW(nullptr, frame, shell::kFrameClassName, nullptr)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(frame, &pid);
            if (pid == GetCurrentProcessId() || !IsWindowVisible(frame)) continue;
            anyFrame = true;
            if (!HvApp_PassCommandLineTo(frame, result)) return true;
        }
        if (!anyFrame) return false;
    }
    return false;
}

// Ends a run that did not reach its message loop.
int EndEarly(HvStartup* run, int code, HRESULT ole) {
    HvLog_Write(L"exit: %d", code);
    HvStartup_Shutdown(run);
    if (SUCCEEDED(ole)) OleUninitialize();
    return code;
}

// A box that explains why the program stops before its window appears; it waits for the user unless the
// program runs without windows.
void ShowStartupError(HvStartup* run, HRESULT hr, bool useErrorText) {
    Shell_CloseSplash();
    const bool interactive = !run->windowless;
    if (interactive) HvErrorHandler_SetInteractive(TRUE);
    if (useErrorText)
        HvCmdLine_ReportParseError();
    else
        HvErrorHandler_MsgBox(nullptr, MB_ICONERROR, 0, hr, nullptr, 0);
    if (interactive) HvErrorHandler_SetInteractive(FALSE);
}

} // namespace

int Crale_Run(HINSTANCE instance, int show) {
    HvApp_SetUIThreadId(GetCurrentThreadId());
    HvApp_EnableLowFragmentationHeap();
    const HRESULT ole = OleInitialize(nullptr);
    StartupTurn turn;

    // The command line first: it decides whether windows are shown at all, and whether a running instance
    // takes it over.
    const HRESULT parsed = HvCmdLine_Init(GetCommandLineW());
    if (WantsHandOver(parsed)) {
        HRESULT handled = S_OK;
        if (HandOver(&handled)) {
            if (SUCCEEDED(ole)) OleUninitialize();
            return SUCCEEDED(handled) ? 0 : kExitFailed;
        }
    }
    HvStartup run;
    HvStartup_Init(&run, instance, show);
    run.windowless = HvCmdLine_HasFlag(HVCMDLINE_NOWINDOW);
    if (run.windowless) HvApp_SetFlags(HVAPPF_NOWINDOWS, HVAPPF_NOWINDOWS);

    // The language module comes first: every later message needs its texts.
    HRESULT hr = HvStartup_Run(&run, HVSTARTUP_LANGUAGE);
    if (FAILED(hr)) {
        ShowStartupError(&run, hr, false);
        return EndEarly(&run, kExitStartupFailed, ole);
    }
    HvLog_Write(L"start: %s", GetCommandLineW());
    // A command line that cannot be used stops the program: running half of it could do the wrong work.
    if (FAILED(parsed)) {
        ShowStartupError(&run, parsed, true);
        return EndEarly(&run, kExitFailed, ole);
    }
    if (HvCmdLine_HasFlag(HVCMDLINE_REGSERVER)) {
        hr = HvStartup_Run(&run, HVSTARTUP_APPLICATION);
        if (SUCCEEDED(hr)) hr = HvCmdLine_RegisterServer();
        return EndEarly(&run, SUCCEEDED(hr) ? 0 : kExitFailed, ole);
    }

    hr = HvStartup_Run(&run, HVSTARTUP_SLOTS - 1);
    if (FAILED(hr) || !run.frame) {
        ShowStartupError(&run, FAILED(hr) ? hr : HV_E_WINDOWCREATE, false);
        return EndEarly(&run, kExitStartupFailed, ole);
    }

    // Last, the frame hears that start-up is complete: it logs it and runs the command line.
    PostMessageW(run.frame, WM_HVFRAME_STARTUPCOMPLETE, 0, 0);
    turn.Release();
    int exitCode =
        static_cast<int>(HvSeh_Guard("GUI", [] { return intptr_t(shell::MainFrame_RunMessageLoop()); }));

    // No task may still work on what shut-down takes apart.
    HvTask_Quiesce();
    // A scripted run tells its caller whether the command line's work was done.
    if (HvCmdLine_HasFlag(HVCMDLINE_EXIT) && HvCmdLine_GetResultKind() > exitCode)
        exitCode = HvCmdLine_GetResultKind();
    return EndEarly(&run, exitCode, ole);
}
