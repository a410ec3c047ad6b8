#include "shell/startup.h"

#include "shell/appfolders.h"
#include "shell/appflags.h"
#include "shell/cmdline.h"
#include "shell/craleapp.h"
#include "shell/currentproject.h"
#include "shell/frame.h"
#include "shell/mainframe.h"
#include "shell/task.h"

#include "project/persist/undo_log.h"
#include "project/project.h"

#include "rizu/divazaz/hvguard.h"

#include "hvcore/hverror.h"
#include "hvcore/hvlog.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"

#include <ole2.h>
#include <shlobj.h>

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

// The process log, replaced at each start, in the versioned per-user local application-data folder.
void OpenProcessLog() {
    wchar_t folder[MAX_PATH] = L"";
    HvApp_GetWritableSpecialFolder(folder, MAX_PATH, CSIDL_LOCAL_APPDATA);
    if (!folder[0]) return;
    wchar_t path[MAX_PATH];
    HvPrintF(path, MAX_PATH, L"%scrale_x64.log", folder);
    HvLog_Open(path, TRUE);
}

// The undo store's files that an earlier run left behind, unless another instance may still use them.
void DeleteStaleUndoFiles() {
    if (FindWindowW(shell::kFrameClassName, nullptr)) return;
    wchar_t folder[MAX_PATH];
    if (GetTempPathW(MAX_PATH, folder)) UndoLog_DeleteStaleTempFiles(folder);
}

} // namespace

int Crale_Run(HINSTANCE instance, int show) {
    HvApp_SetUIThreadId(GetCurrentThreadId());
    HvApp_EnableLowFragmentationHeap();
    const HRESULT ole = OleInitialize(nullptr);
    StartupTurn turn;

    // The command line first: it decides whether windows are shown at all.
    HvCmdLine_Init(GetCommandLineW());
    const bool windowless = HvCmdLine_HasFlag(HVCMDLINE_NOWINDOW);
    if (windowless) HvApp_SetFlags(HVAPPF_NOWINDOWS, HVAPPF_NOWINDOWS);

    // The language module, the settings store and the framework application object with its services.
    HRESULT hr;
    shell::CHvCraleApp* app = shell::App_Start(instance, &hr);
    if (!app) {
        HvErrorHandler_MsgBox(nullptr, MB_ICONERROR, 0, hr, nullptr, 0);
        if (SUCCEEDED(ole)) OleUninitialize();
        return 1;
    }
    OpenProcessLog();
    HvLog_Write(L"start: %s", GetCommandLineW());

    if (HvCmdLine_HasFlag(HVCMDLINE_REGSERVER)) {
        hr = HvCmdLine_RegisterServer();
        shell::App_Shutdown(app);
        HvLog_Close();
        if (SUCCEEDED(ole)) OleUninitialize();
        return SUCCEEDED(hr) ? 0 : 1;
    }

    // The background task queue thread; project files report their progress and see cancellation through it.
    Shell_InstallPersistHooks();
    if (!HvTask_Startup()) {
        HvErrorHandler_MsgBox(nullptr, MB_ICONERROR, 0, HV_E_THREADCREATE, nullptr, 0);
        shell::App_Shutdown(app);
        HvLog_Close();
        if (SUCCEEDED(ole)) OleUninitialize();
        return 1;
    }

    // The project.
    DeleteStaleUndoFiles();
    HVPROJECT* project = Project_Create(1, 0);
    if (project)
        App_SetCurrentProject(project);
    else
        HvLog_Write(L"start: no project could be created");

    // The main frame with its docked-window area.
    HWND frame = shell::MainFrame_Create(instance);
    int exitCode = 1;
    if (frame) {
        app->SetMainWndHandle(frame);
        if (!windowless) {
            ShowWindow(frame, show);
            UpdateWindow(frame);
            HvErrorHandler_SetInteractive(TRUE);
        }
        PostMessageW(frame, WM_HVFRAME_STARTUPCOMPLETE, 0, 0);
        turn.Release();
        exitCode =
            static_cast<int>(HvSeh_Guard("GUI", [] { return intptr_t(shell::MainFrame_RunMessageLoop()); }));
        HvErrorHandler_SetInteractive(FALSE);
        app->SetMainWndHandle(nullptr);
    } else {
        HvErrorHandler_MsgBox(nullptr, MB_ICONERROR, 0, HV_E_WINDOWCREATE, nullptr, 0);
    }
    turn.Release();

    // Shut-down, roughly in the reverse order; the task queue goes first so that no task outlives what it
    // works on.
    HvTask_Shutdown();
    App_SetCurrentProject(nullptr);
    if (project) Project_Close(project, 0, 1);
    HvLog_Write(L"exit: %d", exitCode);
    shell::App_Shutdown(app);
    HvLog_Close();
    if (SUCCEEDED(ole)) OleUninitialize();
    return exitCode;
}
