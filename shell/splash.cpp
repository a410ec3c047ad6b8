#include "shell/splash.h"

#include "shell/cmdline.h"
#include "shell/craleapp.h"
#include "shell/frameres.h"
#include "shell/services/shelltext.h"
#include "shell/startup.h"

#include "rizu/divazaz/hvsplash.h"

#include "hvcore/hvmetric.h"
#include "hvcore/hvwndutil.h"

#include <new>

namespace {

CHvSplashWnd* g_splash = nullptr;

bool Wanted(const HvStartup* run) {
    if (run->windowless || HvCmdLine_HasFlag(HVCMDLINE_NOLOGO)) return false;
    if (HvCmdLine_HasFlag(HVCMDLINE_LOGO)) return true;
    HHVMETRIC store = run->app ? run->app->GetSettings() : run->settings;
    return !(store && HvGetMetricBool(store, HVPREF_HIDE_SPLASH, FALSE));
}

} // namespace

void Shell_StartSplash(HvStartup* run) {
    // The splash reads LOGO and NOLOGO itself.
    HvCmdLine_SetServed(HVCMDOPT_BIT(HVCMDOPT_LOGO) | HVCMDOPT_BIT(HVCMDOPT_NOLOGO), true);
    if (g_splash || !run || !run->app || !Wanted(run)) return;
    HvSplashInfo info;
    HvSplashInfo_InitFromApp(&info, run->app, HVSPLASH_PNG, IDP_CRALE_SPLASH);
    // LOGO asks for the splash even when the preferences say otherwise.
    if (HvCmdLine_HasFlag(HVCMDLINE_LOGO)) info.fShow = 1;
    info.fShowProgress = 1;
    info.nTotalId = HVSPLASH_TOTAL_RECORD;
    info.nPlacementId = 100; // the frame's own placement record
    auto* splash = new (std::nothrow) CHvSplashWnd;
    if (!splash) return;
    splash->AddRef();
    if (FAILED(splash->Start(&info)) || !splash->GetSplashWindow()) {
        splash->Close();
        splash->Release();
        return;
    }
    g_splash = splash;
    HvKernel_SetSplash(splash->GetSplashWindow());
}

void Shell_StepSplash(int slot) {
    if (!g_splash) return;
    wchar_t text[260] = L"";
    Shell_LoadString(static_cast<unsigned>(IDS_SPLASH_SLOT_FIRST + slot), text, 260);
    g_splash->Step(text[0] ? text : nullptr);
}

void Shell_ArmSplash() {
    if (!g_splash) return;
    g_splash->End();
    g_splash->StartCloseTimer();
}

void Shell_CloseSplash() {
    CHvSplashWnd* splash = g_splash;
    g_splash = nullptr;
    if (!splash) return;
    HvKernel_SetSplash(nullptr);
    splash->Close();
    splash->Release();
}

bool Shell_IsSplashShown() {
    return g_splash && g_splash->GetSplashWindow() && IsWindow(g_splash->GetSplashWindow());
}
