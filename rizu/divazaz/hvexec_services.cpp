#include "rizu/divazaz/hvexec_services.h"

// The preference classes, the DrawDib pool, the UI animator, UI signals, file locks and the taskbar manager
// are not part of this framework build yet. Until they are, start-up makes no preference set (every
// preference keeps its default) and no DrawDib pool; asking for the animator, UI signals, file locks or the
// taskbar manager fails start-up with E_NOTIMPL rather than leaving a feature silently absent.

HRESULT HvAppServices_InitFrameworkPrefs(CHvApp*, CHvFRMWRKPrefs** out) {
    *out = nullptr;
    return S_OK;
}

HRESULT HvAppServices_InitAppPrefs(CHvApp*, CHvPrefs* prefs, CHvPrefs** out) {
    *out = prefs;
    return S_OK;
}

void HvAppServices_TermPrefs(CHvApp*, CHvFRMWRKPrefs** framework, CHvPrefs** application) {
    *framework = nullptr;
    *application = nullptr;
}

int32_t HvAppServices_ThemesEnabled(CHvApp*) {
    return 1;
}

void HvAppServices_GetCurrentSkin(CHvApp*, wchar_t* buffer, int size) {
    if (buffer && size > 0) buffer[0] = 0;
}

HRESULT HvAppServices_InitDrawDibPool(CHvApp*, CHvDrawDibManager** out) {
    *out = nullptr;
    return S_OK;
}

void HvAppServices_TermDrawDibPool(CHvApp*, CHvDrawDibManager** pool) {
    *pool = nullptr;
}

HRESULT HvAppServices_InitAnimator(CHvApp*, CHvUIAnimatorManager** out) {
    *out = nullptr;
    return E_NOTIMPL;
}

void HvAppServices_TermAnimator(CHvApp*, CHvUIAnimatorManager** animator) {
    *animator = nullptr;
}

HRESULT HvAppServices_InitSignals(CHvApp*, CHvUISignalManager** out) {
    *out = nullptr;
    return E_NOTIMPL;
}

void HvAppServices_TermSignals(CHvApp*, CHvUISignalManager** signals) {
    *signals = nullptr;
}

HRESULT HvAppServices_InitFileLocks(CHvApp*, CHvFileLockManager** out) {
    *out = nullptr;
    return E_NOTIMPL;
}

void HvAppServices_TermFileLocks(CHvApp*, CHvFileLockManager** locks) {
    *locks = nullptr;
}

HRESULT HvAppServices_InitTaskbar(CHvApp*, CHvTaskbarManager*) {
    return E_NOTIMPL;
}

void HvAppServices_TermTaskbar(CHvApp*, CHvTaskbarManager** taskbar) {
    *taskbar = nullptr;
}
