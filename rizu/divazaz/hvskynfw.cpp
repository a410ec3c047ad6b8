#include "rizu/divazaz/hvskynfw.h"
#include "rizu/divazaz/hvexec.h"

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
    // Showing the collected problems in the error-log dialog (preference fShowSkynLoadErrors) needs the error
    // log and its dialog, which this framework build does not contain; problems go to the process log.
    return CHvWSkynManager::LoadSkin(name, log);
}

LONG CHvWSkynManagerFramework::FilterSubclassedCtlException(EXCEPTION_POINTERS* exception) {
    CHvApp* app = HvGetApp();
    return app ? app->ReportException(exception, "CHvWSkynSubclassedCtl") : EXCEPTION_EXECUTE_HANDLER;
}
