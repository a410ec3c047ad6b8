#include "project/persist/persist_hooks.h"

namespace {

HRESULT NoWriteSettings(HVPROJECT*, IStream*, int) {
    return E_NOTIMPL;
}
HRESULT NoReadSettings(IStream*, int, HVPROJECT*, DWORD*) {
    return E_NOTIMPL;
}
void IgnoreKind(HVPROJECT*, BOOL, BOOL) {}
int NoKind(HVPROJECT*) {
    return 0;
}
BOOL Never(HvTask*) {
    return FALSE;
}
void IgnoreProgress(HvTask*, int) {}
void IgnoreTask(HvTask*) {}
void IgnoreBits(int, uint32_t) {}
int NoDaoFile() {
    return 1;
}

const PersistHooks kDefaults = {
    NoWriteSettings, NoReadSettings, IgnoreKind, NoKind,     Never,
    IgnoreProgress,  IgnoreTask,     Never,      IgnoreBits, NoDaoFile,
};

PersistHooks g_hooks = kDefaults;

template <typename Fn> void Take(Fn& into, Fn given, Fn fallback) {
    into = given ? given : fallback;
}

} // namespace

void Persist_SetHooks(const PersistHooks* hooks) {
    if (!hooks) {
        g_hooks = kDefaults;
        return;
    }
    Take(g_hooks.writeSettings, hooks->writeSettings, kDefaults.writeSettings);
    Take(g_hooks.readSettings, hooks->readSettings, kDefaults.readSettings);
    Take(g_hooks.setOpenedKind, hooks->setOpenedKind, kDefaults.setOpenedKind);
    Take(g_hooks.openedKind, hooks->openedKind, kDefaults.openedKind);
    Take(g_hooks.isCancelled, hooks->isCancelled, kDefaults.isCancelled);
    Take(g_hooks.setProgressValue, hooks->setProgressValue, kDefaults.setProgressValue);
    Take(g_hooks.setMediaOffline, hooks->setMediaOffline, kDefaults.setMediaOffline);
    Take(g_hooks.wantsHalfProgress, hooks->wantsHalfProgress, kDefaults.wantsHalfProgress);
    Take(g_hooks.raiseUpdateBits, hooks->raiseUpdateBits, kDefaults.raiseUpdateBits);
    Take(g_hooks.deleteDaoTempFile, hooks->deleteDaoTempFile, kDefaults.deleteDaoTempFile);
}

const PersistHooks& Persist_Hooks() {
    return g_hooks;
}
