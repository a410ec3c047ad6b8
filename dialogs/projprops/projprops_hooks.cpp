#include "dialogs/projprops/projprops_hooks.h"

namespace {

int NoBegin(HVPROJECT*, uint32_t, const wchar_t*) {
    return 0;
}
int NoEnd(HVPROJECT*, int) {
    return 0;
}
void NoMark(HVPROJECT*) {}
int NoSave(HVPROJECT*, int, int) {
    return 1;
}
bool NotRecording() {
    return false;
}
void NoStatus() {}

const ProjPropsHooks kDefaults = {NoBegin, NoEnd, NoMark, NoSave, NotRecording, NoStatus};
ProjPropsHooks g_hooks = kDefaults;

template <typename T> void Take(T& to, T from, T fallback) {
    to = from ? from : fallback;
}

} // namespace

void ProjProps_SetHooks(const ProjPropsHooks* hooks) {
    if (!hooks) {
        g_hooks = kDefaults;
        return;
    }
    Take(g_hooks.undoBegin, hooks->undoBegin, kDefaults.undoBegin);
    Take(g_hooks.undoEnd, hooks->undoEnd, kDefaults.undoEnd);
    Take(g_hooks.undoMarkModified, hooks->undoMarkModified, kDefaults.undoMarkModified);
    Take(g_hooks.undoSaveProjectPart, hooks->undoSaveProjectPart, kDefaults.undoSaveProjectPart);
    Take(g_hooks.isRecording, hooks->isRecording, kDefaults.isRecording);
    Take(g_hooks.statusBarUpdate, hooks->statusBarUpdate, kDefaults.statusBarUpdate);
}

const ProjPropsHooks& ProjProps_Hooks() {
    return g_hooks;
}
