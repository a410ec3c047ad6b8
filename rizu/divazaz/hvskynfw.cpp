#include "rizu/divazaz/hvskynfw.h"
#include "rizu/divazaz/hverrorlogdlg.h"
#include "rizu/divazaz/hvexec.h"

#include "rizu/hverrorlog.h"
#include "rizu/hvfwprefs.h"

namespace {

struct RefreshWalk {
    HWND main;
};

BOOL CALLBACK RefreshTopWindow(HWND window, LPARAM param) {
    HWND main = reinterpret_cast<RefreshWalk*>(param)->main;
    for (HWND w = window; w; w = GetWindow(w, GW_OWNER)) {
        if (w != main) continue;
        SendMessageW(window, WM_WININICHANGE, 0, 0);
        RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
        break;
    }
    return TRUE;
}

} // namespace

void CHvWSkynManagerFramework::RefreshTopWindows(int, int flag) {
    CHvApp* app = HvGetApp();
    if (!app || !flag) return;
    HWND main = app->GetMainWnd();
    if (!main || main == reinterpret_cast<HWND>(-1) || !IsWindow(main)) return;
    RefreshWalk walk = {main};
    EnumWindows(RefreshTopWindow, reinterpret_cast<LPARAM>(&walk));
}

HRESULT CHvWSkynManagerFramework::LoadSkin(const wchar_t* name, CHvErrorLog* log) {
    CHvApp* app = HvGetApp();
    CHvFRMWRKPrefs* prefs = app ? app->GetFrameworkPrefs() : nullptr;
    if (log || !prefs || !prefs->GetPrefs() || !prefs->GetPrefs()->fShowSkynLoadErrors)
        return CHvWSkynManager::LoadSkin(name, log);
    CHvErrorLog problems;
    problems.Create();
    const HRESULT hr = CHvWSkynManager::LoadSkin(name, &problems);
    // The dialog needs someone to answer it: a program without a shown main window only logs the problems.
    HWND main = app->GetMainWnd();
    if (problems.Count(0xFFFFFFFFu) >= 1 && main && IsWindow(main) && IsWindowVisible(main)) {
        HvErrorLogConfig config;
        InitLogConfigSkinLoad(&config);
        CHvErrorLogDlg dialog(&problems, config);
        dialog.DoModal(main, nullptr);
    }
    problems.Destroy();
    return hr;
}

LONG CHvWSkynManagerFramework::FilterSubclassedCtlException(EXCEPTION_POINTERS* exception) {
    CHvApp* app = HvGetApp();
    return app ? app->ReportException(exception, "CHvWSkynSubclassedCtl") : EXCEPTION_EXECUTE_HANDLER;
}
