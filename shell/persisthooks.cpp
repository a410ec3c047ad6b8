// The shell's entries of the persistence hooks: task cancellation, the shared progress value, and the flags
// of the project-file task record.
#include "shell/projectfiletask.h"
#include "shell/startup.h"

#include "project/persist/persist_hooks.h"
#include "project/project.h"

namespace {

BOOL IsCancelled(HvTask* task) {
    return HvTask_IsCancelRequested(task) ? TRUE : FALSE;
}

void SetMediaOffline(HvTask* task) {
    if (HvProjectFileTask* file = HvProjectFileTask_From(task)) file->mediaOffline = 1;
}

BOOL WantsHalfProgress(HvTask* task) {
    HvProjectFileTask* file = HvProjectFileTask_From(task);
    return file && file->halfProgress ? TRUE : FALSE;
}

} // namespace

void Shell_InstallPersistHooks() {
    // The model's own entries first (its settings record, the opened-file family, its undo tags).
    Project_InstallPersistHooks();
    PersistHooks hooks = Persist_Hooks();
    hooks.isCancelled = IsCancelled;
    hooks.setProgressValue = HvApp_SetProgressValue;
    hooks.setMediaOffline = SetMediaOffline;
    hooks.wantsHalfProgress = WantsHalfProgress;
    Persist_SetHooks(&hooks);
}
