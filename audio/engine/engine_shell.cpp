#include "audio/engine/engine_shell.h"

#include "project/currentproject.h"
#include "project/project.h"
#include "shell/services/appbusy.h"
#include "shell/services/appflags.h"
#include "shell/services/appframe.h"

HVPROJECT* HvEngine_CurrentProject() {
    return App_GetCurrentProject();
}

HWND HvEngine_FrameWindow() {
    return HvApp_GetFrameWindow();
}

bool HvEngine_OnUiThread() {
    const uint32_t ui = HvApp_GetUIThreadId();
    return ui == 0 || ui == GetCurrentThreadId();
}

bool HvEngine_IsBusy() {
    return HvApp_GetBusyCount() > 0;
}

bool HvEngine_Windowless() {
    return (HvApp_GetFlags() & HVAPPF_NOWINDOWS) != 0 || !HvApp_GetFrameWindow();
}

void HvEngine_SetProjectDirty(uint32_t bits) {
    if (HVPROJECT* project = App_GetCurrentProject()) Project_SetDirty(project, bits);
}
