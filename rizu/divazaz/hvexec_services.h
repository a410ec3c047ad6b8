// The start-up and shut-down steps of the application object that create services built elsewhere in the
// framework: preferences, the DrawDib pool, the UI animator, UI signals, file locks and the taskbar manager.
// Each Init step stores the object it made (null when the step made none) and returns the step's result.
#pragma once

#include "rizu/divazaz/hvexec.h"

HRESULT HvAppServices_InitFrameworkPrefs(CHvApp* app, CHvFRMWRKPrefs** out);
HRESULT HvAppServices_InitAppPrefs(CHvApp* app, CHvPrefs* prefs, CHvPrefs** out);
void HvAppServices_TermPrefs(CHvApp* app, CHvFRMWRKPrefs** framework, CHvPrefs** application);
// The framework preference fEnableXPThemes (1 without preferences).
int32_t HvAppServices_ThemesEnabled(CHvApp* app);
// The framework preference szCurrentSkyn (empty without preferences).
void HvAppServices_GetCurrentSkin(CHvApp* app, wchar_t* buffer, int size);

HRESULT HvAppServices_InitDrawDibPool(CHvApp* app, CHvDrawDibManager** out);
void HvAppServices_TermDrawDibPool(CHvApp* app, CHvDrawDibManager** pool);
HRESULT HvAppServices_InitAnimator(CHvApp* app, CHvUIAnimatorManager** out);
void HvAppServices_TermAnimator(CHvApp* app, CHvUIAnimatorManager** animator);
HRESULT HvAppServices_InitSignals(CHvApp* app, CHvUISignalManager** out);
void HvAppServices_TermSignals(CHvApp* app, CHvUISignalManager** signals);
HRESULT HvAppServices_InitFileLocks(CHvApp* app, CHvFileLockManager** out);
void HvAppServices_TermFileLocks(CHvApp* app, CHvFileLockManager** locks);
HRESULT HvAppServices_InitTaskbar(CHvApp* app, CHvTaskbarManager* taskbar);
void HvAppServices_TermTaskbar(CHvApp* app, CHvTaskbarManager** taskbar);
