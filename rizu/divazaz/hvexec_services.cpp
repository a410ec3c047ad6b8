#include "rizu/divazaz/hvexec_services.h"

#include "rizu/divazaz/hvanimator.h"
#include "rizu/divazaz/hvfilelock.h"
#include "rizu/divazaz/hvtaskbar.h"
#include "rizu/divazaz/hvuisignal.h"

#include "rizu/hvdrawdib.h"
#include "rizu/hvfwprefs.h"

#include <new>

namespace {

// The preference store reaches the application object through this host: the folder its files live in,
// whether the preferences were reset at this start-up, and the main window that hears of changes. It forwards
// to the global application object, so a derived application's folder (or main window) is the one used.
class CHvAppPrefsHost : public IHvPrefsHost {
public:
    HRESULT GetAppDataFolder(wchar_t* buffer, int size) override {
        CHvApp* app = HvGetApp();
        return app ? app->GetAppDataFolder(buffer, size) : E_UNEXPECTED;
    }
    DWORD GetStartupFlags() override {
        CHvApp* app = HvGetApp();
        return app && (app->GetStartupFlags() & HVAPP_SF_PREFSRESET) ? HVPREFS_STARTUP_RESET : 0;
    }
    HWND GetMainWnd() override {
        CHvApp* app = HvGetApp();
        return app ? app->GetMainWnd() : nullptr;
    }
};

CHvAppPrefsHost g_prefsHost;

// Save-at-exit mark cleared, table registered, file loaded. The set is handed out even when a step fails, so
// that shut-down frees what was built.
HRESULT StartPrefs(CHvPrefs* prefs) {
    prefs->SetSaveEnabled(FALSE);
    HRESULT hr = prefs->RegisterTable();
    if (SUCCEEDED(hr)) hr = prefs->Load();
    return hr;
}

void EndPrefs(CHvPrefs** slot) {
    CHvPrefs* prefs = *slot;
    *slot = nullptr;
    if (!prefs) return;
    if (prefs->IsSaveEnabled()) prefs->Save();
    prefs->FreeData();
    delete prefs;
}

} // namespace

HRESULT HvAppServices_InitFrameworkPrefs(CHvApp*, CHvFRMWRKPrefs** out) {
    *out = nullptr;
    HvPrefs_SetHost(&g_prefsHost);
    auto* prefs = new (std::nothrow) CHvFRMWRKPrefs;
    if (!prefs) return E_OUTOFMEMORY;
    *out = prefs;
    return StartPrefs(prefs);
}

HRESULT HvAppServices_InitAppPrefs(CHvApp*, CHvPrefs* prefs, CHvPrefs** out) {
    *out = prefs;
    return prefs ? StartPrefs(prefs) : S_OK;
}

void HvAppServices_TermPrefs(CHvApp*, CHvFRMWRKPrefs** framework, CHvPrefs** application) {
    CHvPrefs* fw = *framework;
    *framework = nullptr;
    EndPrefs(&fw);
    EndPrefs(application);
    if (HvPrefs_GetHost() == &g_prefsHost) HvPrefs_SetHost(nullptr);
}

int32_t HvAppServices_ThemesEnabled(CHvApp* app) {
    CHvFRMWRKPrefs* prefs = app ? app->GetFrameworkPrefs() : nullptr;
    return prefs && prefs->GetPrefs() ? prefs->GetPrefs()->fEnableXPThemes : 1;
}

void HvAppServices_GetCurrentSkin(CHvApp* app, wchar_t* buffer, int size) {
    if (!buffer || size <= 0) return;
    buffer[0] = 0;
    CHvFRMWRKPrefs* prefs = app ? app->GetFrameworkPrefs() : nullptr;
    if (prefs && prefs->GetPrefs()) lstrcpynW(buffer, prefs->GetPrefs()->szCurrentSkyn, size);
}

HRESULT HvAppServices_InitDrawDibPool(CHvApp*, CHvDrawDibManager** out) {
    *out = new (std::nothrow) CHvDrawDibManager;
    if (!*out) return E_OUTOFMEMORY;
    return (*out)->Init();
}

void HvAppServices_TermDrawDibPool(CHvApp*, CHvDrawDibManager** pool) {
    CHvDrawDibManager* p = *pool;
    *pool = nullptr;
    if (!p) return;
    p->Clear();
    delete p;
}

HRESULT HvAppServices_InitAnimator(CHvApp*, CHvUIAnimatorManager** out) {
    *out = new (std::nothrow) CHvUIAnimatorManager;
    if (!*out) return E_OUTOFMEMORY;
    return (*out)->Init(nullptr);
}

void HvAppServices_TermAnimator(CHvApp*, CHvUIAnimatorManager** animator) {
    CHvUIAnimatorManager* a = *animator;
    *animator = nullptr;
    if (!a) return;
    a->Clear();
    delete a;
}

HRESULT HvAppServices_InitSignals(CHvApp*, CHvUISignalManager** out) {
    *out = new (std::nothrow) CHvUISignalManager;
    if (!*out) return E_OUTOFMEMORY;
    return (*out)->Init();
}

void HvAppServices_TermSignals(CHvApp*, CHvUISignalManager** signals) {
    CHvUISignalManager* s = *signals;
    *signals = nullptr;
    if (!s) return;
    s->Term();
    delete s;
}

HRESULT HvAppServices_InitFileLocks(CHvApp*, CHvFileLockManager** out) {
    *out = new (std::nothrow) CHvFileLockManager;
    if (!*out) return E_OUTOFMEMORY;
    return (*out)->Init();
}

void HvAppServices_TermFileLocks(CHvApp*, CHvFileLockManager** locks) {
    CHvFileLockManager* l = *locks;
    *locks = nullptr;
    if (!l) return;
    l->Term();
    delete l;
}

HRESULT HvAppServices_InitTaskbar(CHvApp*, CHvTaskbarManager* taskbar) {
    return taskbar ? taskbar->Init() : E_OUTOFMEMORY;
}

void HvAppServices_TermTaskbar(CHvApp*, CHvTaskbarManager** taskbar) {
    CHvTaskbarManager* t = *taskbar;
    *taskbar = nullptr;
    if (!t) return;
    t->Term();
    delete t;
}
