// The shell's own start-up steps: the language module and the settings store, the application object, the
// media file I/O manager, the task queue, the project and the main frame.
#include "shell/appfolders.h"
#include "shell/audiostart.h"
#include "shell/craleapp.h"
#include "project/currentproject.h"
#include "shell/frame.h"
#include "shell/mainframe.h"
#include "shell/maintimeline.h"
#include "shell/maintoolbar.h"
#include "shell/prefscommand.h"
#include "shell/projpropscommand.h"
#include "shell/rendercommands.h"
#include "shell/splash.h"
#include "shell/videofxcommands.h"
#include "shell/startup.h"
#include "shell/openservices.h"
#include "shell/services/bgservice.h"
#include "shell/services/task.h"
#include "shell/videopreviewdock.h"
#include "shell/windowlayout.h"

#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "media/pseudo/pseudomedia.h"
#include "project/persist/project_file_save.h"
#include "project/persist/undo_log.h"
#include "project/project.h"
#include "project/envelopehooks.h"
#include "video2/render/videoservices.h"
#include "audio/transport.h"
#include "qvfxengine/qvfxstartup.h"

#include "hvcore/hverror.h"
#include "hvcore/hvlog.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"

#include <shlobj.h>

namespace {

// The process log, replaced at each start, in the versioned per-user local application-data folder.
void OpenProcessLog() {
    wchar_t folder[MAX_PATH] = L"";
    HvApp_GetWritableSpecialFolder(folder, MAX_PATH, CSIDL_LOCAL_APPDATA);
    if (!folder[0]) return;
    wchar_t path[MAX_PATH];
    HvPrintF(path, MAX_PATH, L"%scrale_x64.log", folder);
    HvLog_Open(path, TRUE);
}

HRESULT StartLanguage(HvStartup* run, void*) {
    HRESULT hr = HvLang_Open(run->instance, 0, &run->language);
    if (FAILED(hr)) return hr;
    HvLang_SetCurrent(run->language);
    // The application's key of the settings store, as the application object opens it after this.
    HHVMETRIC hive = nullptr;
    hr = HvMetric_OpenRegHiveAndVersion(&hive, HKEY_CURRENT_USER, shell::kCompanyName, shell::kProductName,
                                        shell::kVersionWord, L"");
    if (SUCCEEDED(hr)) {
        hr = HvMetric_OpenSubKey(&run->settings, hive, L"Application");
        HvMetric_Close(hive);
    }
    if (FAILED(hr)) {
        HvLang_SetCurrent(nullptr);
        HvLang_Close(run->language);
        run->language = nullptr;
        return hr;
    }
    if (!HvMetric_GetDefault()) HvMetric_SetDefault(run->settings);
    OpenProcessLog();
    return S_OK;
}

void StopLanguage(HvStartup* run, void*) {
    HvLog_Close();
    if (HvMetric_GetDefault() == run->settings) HvMetric_SetDefault(nullptr);
    HvMetric_Close(run->settings);
    run->settings = nullptr;
    if (HvLang_GetCurrent() == run->language) HvLang_SetCurrent(nullptr);
    HvLang_Close(run->language);
    run->language = nullptr;
}

HRESULT StartApplication(HvStartup* run, void*) {
    HRESULT hr = E_FAIL;
    run->app = shell::App_Start(run->instance, run->language, &hr);
    if (run->app) Shell_StartSplash(run);
    return run->app ? S_OK : hr;
}

void StopApplication(HvStartup* run, void*) {
    Shell_CloseSplash();
    shell::App_Shutdown(run->app);
    run->app = nullptr;
}

HRESULT StartMediaIo(HvStartup* run, void*) {
    PseudoMedia_Install();
    // Without the manager no media opens, but projects still load with their media offline.
    HRESULT hr = S_OK;
    if (!Media_GetFileIOManager()) {
        HvLog_Write(L"start-up: the media file I/O manager is not available");
        hr = S_FALSE;
    }
    wchar_t program[MAX_PATH];
    if (!GetModuleFileNameW(nullptr, program, MAX_PATH)) return HRESULT_FROM_WIN32(GetLastError());
    QvfxStartupInfo video = {program, run->language ? HvLang_GetLCID(run->language) : GetUserDefaultLCID(),
                             run->settings ? HvMetric_GetKey(run->settings) : nullptr, FALSE};
    const HRESULT discovered = QvfxEngine_Startup(&video);
    if (FAILED(discovered)) {
        HvLog_Write(L"start-up: the video plug-in engine failed (hr=0x%08X)", static_cast<unsigned>(discovered));
        return discovered;
    }
    return hr;
}

// The program-wide media pool lives from its first use to here, after every project has closed.
void StopMediaIo(HvStartup*, void*) {
    MediaPool_Shutdown();
    QvfxEngine_Shutdown();
    PseudoMedia_Uninstall();
}

HRESULT StartTaskQueue(HvStartup*, void*) {
    // Project files report their progress and see cancellation through the queue.
    Shell_InstallPersistHooks();
    Shell_InstallOpenHooks();
    return HvTask_Startup() ? S_OK : HV_E_THREADCREATE;
}

void StopTaskQueue(HvStartup*, void*) {
    HvTask_Shutdown();
}

// Another instance runs when its frame exists, shown or, without windows, message-only.
bool AnotherInstanceRuns() {
    return FindWindowW(shell::kFrameClassName, nullptr) ||
           FindWindowExW(HWND_MESSAGE, nullptr, shell::kFrameClassName, nullptr);
}

// The undo store's files and the temporary files of saves that an earlier run left behind (killed midway),
// unless another instance may still use them.
void DeleteStaleTempFiles() {
    if (AnotherInstanceRuns()) return;
    wchar_t folder[MAX_PATH];
    if (!GetTempPathW(MAX_PATH, folder)) return;
    UndoLog_DeleteStaleTempFiles(folder);
    ProjectFile_DeleteStaleTempFiles(folder);
}

HRESULT StartVideoServices(HvStartup*, void*) {
    return VideoServices_Startup();
}

void StopVideoServices(HvStartup*, void*) {
    VideoServices_Stop();
}

bool TransportPlays() {
    return HvTransport_IsPlaying() != 0;
}

HRESULT StartBgService(HvStartup*, void*) {
    HvBgService_SetPlayingQuery(TransportPlays);
    return HvBgService_Start();
}

void StopBgService(HvStartup*, void*) {
    HvBgService_Stop();
    HvBgService_SetPlayingQuery(nullptr);
}

HRESULT StartProject(HvStartup* run, void*) {
    DeleteStaleTempFiles();
    // Envelopes raise their change bits in the current project from here on.
    Project_InstallEnvelopeHooks();
    // The views follow the current project from here on.
    App_SetProjectSwitchHook(Shell_OnProjectSwitched);
    run->project = Project_Create(1, 0);
    if (!run->project) {
        // The program runs on without a project; opening one later makes it current.
        HvLog_Write(L"start-up: no project could be created");
        return S_FALSE;
    }
    App_SetCurrentProject(run->project);
    return S_OK;
}

// The project that is current at the end is closed, whichever was opened meanwhile.
void StopProject(HvStartup* run, void*) {
    HVPROJECT* current = App_GetCurrentProject();
    App_SetCurrentProject(nullptr);
    if (current) Project_Close(current, 0, 1);
    run->project = nullptr;
    App_SetProjectSwitchHook(nullptr);
}

HRESULT StartFrame(HvStartup* run, void*) {
    run->frame = shell::MainFrame_Create(run->instance, run->windowless);
    if (!run->frame) return HV_E_WINDOWCREATE;
    run->frameCreated = true;
    FileMenu_Install(run->frame);
    HvFrame_RefreshTitle();
    Shell_InstallCommandLineHandlers();
    if (run->app) run->app->SetMainWndHandle(run->frame);
    shell::PrefsCommand_Register();
    ProjPropsCommand_Register();
    Shell_InstallTimelineServices();
    Shell_InstallRendering();
    if (FAILED(MainTimeline_Create(run->frame))) HvLog_Write(L"start-up: the timeline could not be created");
    Shell_InstallVideoPreview(); // after the timeline: its command outranks the timeline's range
    Shell_InstallVideoFxCommands();
    Shell_InstallMainToolbar(!run->windowless);
    WindowLayout_RegisterCommands();
    if (!run->windowless) {
        ShowWindow(run->frame, shell::MainFrame_GetShowCommand(run->show));
        UpdateWindow(run->frame);
        HvErrorHandler_SetInteractive(TRUE);
    }
    return S_OK;
}

void StopFrame(HvStartup* run, void*) {
    HvErrorHandler_SetInteractive(FALSE);
    HvFrame_UnregisterCommands(WindowLayout_OnFrameCommand, nullptr);
    Shell_UninstallMainToolbar();
    Shell_UninstallRendering();
    Shell_UninstallVideoPreview();
    Shell_UninstallVideoFxCommands();
    MainTimeline_Destroy();
    shell::PrefsCommand_Unregister();
    ProjPropsCommand_Unregister();
    if (run->frame && IsWindow(run->frame)) DestroyWindow(run->frame);
    if (run->app) run->app->SetMainWndHandle(nullptr);
    run->frame = nullptr;
}

} // namespace

HvStartupStep HvStartup_GetShellStep(int slot) {
    switch (slot) {
        case HVSTARTUP_LANGUAGE:
            return {StartLanguage, StopLanguage, nullptr};
        case HVSTARTUP_PREFERENCES:
            return Shell_PreferencesStep();
        case HVSTARTUP_APPLICATION:
            return {StartApplication, StopApplication, nullptr};
        case HVSTARTUP_MEDIAIO:
            return {StartMediaIo, StopMediaIo, nullptr};
        case HVSTARTUP_TASKQUEUE:
            return {StartTaskQueue, StopTaskQueue, nullptr};
        case HVSTARTUP_AUDIOHOST:
            return Shell_GetAudioHostStep();
        case HVSTARTUP_VIDEOSERVICES:
            return {StartVideoServices, StopVideoServices, nullptr};
        case HVSTARTUP_BGSERVICE:
            return {StartBgService, StopBgService, nullptr};
        case HVSTARTUP_AUDIOENGINE:
            return Shell_GetAudioEngineStep();
        case HVSTARTUP_PROJECT:
            return {StartProject, StopProject, nullptr};
        case HVSTARTUP_FRAME:
            return {StartFrame, StopFrame, nullptr};
        default:
            return {};
    }
}
