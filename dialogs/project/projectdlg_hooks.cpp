#include "dialogs/project/projectdlg_hooks.h"

namespace {

int GoOn(int) {
    return 1;
}

void NoText(const wchar_t*) {}

HWND NoWindow() {
    return nullptr;
}

ProjectDialogHooks g_hooks = {GoOn, NoText, NoText, NoWindow};

} // namespace

void ProjectDialog_SetHooks(const ProjectDialogHooks* hooks) {
    g_hooks.querySaveProject = hooks && hooks->querySaveProject ? hooks->querySaveProject : GoOn;
    g_hooks.sendNotifyText = hooks && hooks->sendNotifyText ? hooks->sendNotifyText : NoText;
    g_hooks.addRecentFile = hooks && hooks->addRecentFile ? hooks->addRecentFile : NoText;
    g_hooks.mainWindow = hooks && hooks->mainWindow ? hooks->mainWindow : NoWindow;
}

const ProjectDialogHooks& ProjectDialog_Hooks() {
    return g_hooks;
}
