#include "shell/prefscommand.h"
#include "shell/frame.h"

#include "rizu/divazaz/hvexec.h"
#include "rizu/divazaz/hvprefsheet.h"
#include "rizu/hvfwprefs.h"

namespace {

int OnPreferences(void*, UINT, UINT, HWND) {
    CHvApp* app = HvGetApp();
    if (!app) return 0;
    CHvPrefs* sets[2];
    int count = 0;
    if (app->GetFrameworkPrefs()) sets[count++] = app->GetFrameworkPrefs();
    if (app->GetAppPrefs()) sets[count++] = app->GetAppPrefs();
    // The program's own pages come with its preferences dialog; until then the sheet has only the internal
    // page, which Ctrl+Shift adds.
    HvPrefs_ShowSheet(sets, count, nullptr, 0, 0, HvFrame_GetWindow());
    return 1;
}

} // namespace

namespace shell {

HRESULT PrefsCommand_Register() {
    return HvFrame_RegisterCommands(HVCMD_PREFERENCES, HVCMD_PREFERENCES, OnPreferences, nullptr);
}

void PrefsCommand_Unregister() {
    HvFrame_UnregisterCommands(OnPreferences, nullptr);
}

} // namespace shell
