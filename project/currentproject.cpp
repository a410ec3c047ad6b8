#include "project/currentproject.h"

#include "audio/transport.h"
#include "project/project.h"
#include "project/tracklist.h"
#include "shell/services/appupdate.h"

#include <cstring>
#include <windows.h>

namespace {

HVPROJECT* volatile g_current = nullptr;
HVPROJECT* volatile g_loading = nullptr;
volatile uint32_t g_loadingThread = 0;
HVTIMEDISPLAYSETTINGS g_timeDisplay = {0, 48000, 30000.0 / 1001.0, 120.0, 0, 4, 4, 24576};
wchar_t g_lastProjectPath[260];

bool DeferFlushWhileEdited() {
    return Project_DeferUiFlushIfLocked(App_GetCurrentProject());
}

void BeforeApplyUpdates(uint64_t, uint64_t second) {
    // Deleted tracks may still be read by the audio engine until playback stops.
    if ((second & HVDIRTY_TRACKLIST) && !HvTransport_IsRunning()) {
        if (HVPROJECT* project = App_GetCurrentProject()) Project_FreeDeletedTracks(project);
    }
}

} // namespace

void App_SetCurrentProject(HVPROJECT* project) {
    static const HvAppProjectUpdateHooks hooks = {DeferFlushWhileEdited, BeforeApplyUpdates};
    HvApp_SetProjectUpdateHooks(&hooks);
    HVPROJECT* previous = g_current;
    if (previous && previous != project) previous->dirtyWordPtr = &previous->ownDirtyWord;
    if (project) {
        project->dirtyWordPtr = HvApp_GetUpdateWord(HVUPDATE_PROJECT);
        project->ownDirtyWord = 0;
        project->timeFormatSampleRate = project->audio.sampleRate;
        static_assert(sizeof(g_timeDisplay) == 40);
        std::memcpy(&g_timeDisplay, &project->timeFormat, sizeof(g_timeDisplay));
    }
    g_current = project;
    HvTransport_CurrentProjectChanged(project);
}

HVPROJECT* App_GetCurrentProject() {
    HVPROJECT* loading = g_loading;
    if (loading && g_loadingThread == GetCurrentThreadId()) return loading;
    return g_current;
}

void App_SetLoadingProject(HVPROJECT* project, uint32_t threadId) {
    g_loadingThread = project ? threadId : 0;
    g_loading = project;
}

HVPROJECT* App_GetLoadingProject(uint32_t* threadId) {
    if (threadId) *threadId = g_loadingThread;
    return g_loading;
}

HVTIMEDISPLAYSETTINGS* HvApp_GetTimeDisplaySettings() {
    return &g_timeDisplay;
}

wchar_t* HvApp_GetLastProjectPath() {
    return g_lastProjectPath;
}
