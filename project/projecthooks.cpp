#include "project/persist/persist_hooks.h"
#include "project/persist/undo_tags.h"
#include "project/project.h"
#include "shell/appupdate.h"

namespace {

void RaiseUpdateBits(int index, uint32_t bits) {
    HvApp_OrUpdateWord(index, bits);
}

BOOL CALLBACK Install(PINIT_ONCE, PVOID, PVOID*) {
    PersistHooks hooks = Persist_Hooks();
    hooks.raiseUpdateBits = RaiseUpdateBits;
    Persist_SetHooks(&hooks);
    UndoTags_RegisterPersistTags();
    return TRUE;
}

INIT_ONCE g_installed = INIT_ONCE_STATIC_INIT;

} // namespace

void Project_InstallPersistHooks() {
    InitOnceExecuteOnce(&g_installed, Install, nullptr, nullptr);
}
