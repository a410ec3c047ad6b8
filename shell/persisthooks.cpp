// The shell's entries of the persistence hooks: task cancellation and the shared progress value.
#include "shell/startup.h"
#include "shell/services/task.h"

#include "project/persist/persist_hooks.h"

namespace {

BOOL IsCancelled(HvTask* task) {
    return HvTask_IsCancelRequested(task) ? TRUE : FALSE;
}

} // namespace

void Shell_InstallPersistHooks() {
    PersistHooks hooks = Persist_Hooks();
    hooks.isCancelled = IsCancelled;
    hooks.setProgressValue = HvApp_SetProgressValue;
    Persist_SetHooks(&hooks);
}
