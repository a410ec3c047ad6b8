// The preferences slot of start-up: the shell's services for the preferences, the reset question when Shift
// and Ctrl are held, and the load; at shut-down the save, when the frame was created and the program runs
// with its windows.
#include "shell/services/appflags.h"
#include "shell/appfolders.h"
#include "shell/services/shelltext.h"
#include "shell/startup.h"
#include "shell/frame.h"
#include "shell/openservices.h"

#include "dialogs/prefs/prefs.h"
#include "dialogs/prefs/prefs_apply.h"
#include "dialogs/prefs/prefs_hooks.h"
#include "timeline/tracklistmetrics.h"

#include "hvcore/hvlog.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvwindow.h"

namespace {

enum : unsigned {
    IDS_ASK_RESET_PREFERENCES = 33034,
};

BOOL IsWindowless() {
    return (HvApp_GetFlags() & HVAPPF_NOWINDOWS) ? TRUE : FALSE;
}

void ShowNotice(unsigned textId, unsigned captionId) {
    HWND frame = HvFrame_GetWindow();
    if (!frame || IsWindowless()) return;
    wchar_t text[1024], caption[128];
    if (!Shell_LoadString(textId, text, 1024) || !Shell_LoadString(captionId, caption, 128)) return;
    HvMsgBox_TitledNoF(frame, text, caption, MB_OK | MB_ICONINFORMATION);
}

void BeforeApply(uint32_t changed) {
    if (changed & PREFS_CHANGED_RECENT_FILES) FileMenu_StoreRecentFiles();
}

void AfterApply(uint32_t changed) {
    if (changed & PREFS_CHANGED_RECENT_FILES) FileMenu_ReloadRecentFiles();
    if (HWND frame = HvFrame_GetWindow()) InvalidateRect(frame, nullptr, TRUE);
}

void InstallHooks() {
    PrefsHooks hooks = {};
    hooks.getWritableSpecialFolder = HvApp_GetWritableSpecialFolder;
    hooks.getProjectRootFolderPath = HvApp_GetProjectRootFolderPath;
    hooks.isFolderWritable = HvApp_IsFolderWritable;
    hooks.groupHeaderHeight = TrackList_GetGroupHeaderHeight;
    hooks.isWindowless = IsWindowless;
    hooks.showNotice = ShowNotice;
    hooks.beforeApply = BeforeApply;
    hooks.afterApply = AfterApply;
    Prefs_SetHooks(&hooks);
}

// Holding Shift and Ctrl while the program starts offers to reset the preferences.
int AskReset(const HvStartup* run) {
    if (run->windowless) return 0;
    if (!(GetAsyncKeyState(VK_SHIFT) & 0x8000) || !(GetAsyncKeyState(VK_CONTROL) & 0x8000)) return 0;
    wchar_t format[512], text[512], caption[128];
    if (!Shell_LoadString(IDS_ASK_RESET_PREFERENCES, format, 512)) return 0;
    HvPrintF(text, 512, format, L"$(AppName)");
    HvPrintF(caption, 128, L"$(AppName.Title)");
    return HvMsgBox_TitledNoF(nullptr, text, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

HRESULT StartPreferences(HvStartup* run, void*) {
    InstallHooks();
    int reset = AskReset(run);
    Prefs_Load(&g_AppPrefs, &reset);
    if (reset) HvLog_Write(L"start-up: the preferences were reset to their defaults");
    return S_OK;
}

void StopPreferences(HvStartup* run, void*) {
    if (run->frameCreated && !run->windowless) Prefs_Save(&g_AppPrefs);
}

} // namespace

HvStartupStep Shell_PreferencesStep() {
    return {StartPreferences, StopPreferences, nullptr};
}
