#include "dialogs/prefs/prefs_hooks.h"

#include "hvcore/hvfolder.h"

namespace {

void KeepPath(wchar_t*, int, int) {}

int NoProjectRoot(HWND, wchar_t* buffer, int capacity, int) {
    if (buffer && capacity > 0) buffer[0] = 0;
    return 0;
}

int CoreWritable(const wchar_t* folder) {
    return folder && *folder && HvIsDirectoryWritable(folder) ? 1 : 0;
}

uint32_t AtLeastMinimum(uint32_t desired) {
    return desired < 23 ? 23 : desired;
}

BOOL NoMapping(const GUID*, GUID*) {
    return FALSE;
}

BOOL No() {
    return FALSE;
}

HRESULT NoColors(int, int* customActive, int) {
    if (customActive) *customActive = 0;
    return E_NOTIMPL;
}

void NoSwap(tHVAPPPREFS*, int, int) {}

void Nothing() {}

void NoNotice(unsigned, unsigned) {}

void NoStep(uint32_t) {}

PrefsHooks Defaults() {
    return {KeepPath, NoProjectRoot, CoreWritable, AtLeastMinimum, NoMapping, No, NoColors, NoSwap, Nothing, No, NoNotice, NoStep, NoStep};
}

PrefsHooks g_hooks = Defaults();

} // namespace

void Prefs_SetHooks(const PrefsHooks* hooks) {
    const PrefsHooks d = Defaults();
    if (!hooks) {
        g_hooks = d;
        return;
    }
    g_hooks.getWritableSpecialFolder =
        hooks->getWritableSpecialFolder ? hooks->getWritableSpecialFolder : d.getWritableSpecialFolder;
    g_hooks.getProjectRootFolderPath =
        hooks->getProjectRootFolderPath ? hooks->getProjectRootFolderPath : d.getProjectRootFolderPath;
    g_hooks.isFolderWritable = hooks->isFolderWritable ? hooks->isFolderWritable : d.isFolderWritable;
    g_hooks.groupHeaderHeight = hooks->groupHeaderHeight ? hooks->groupHeaderHeight : d.groupHeaderHeight;
    g_hooks.mapLegacyEffectId = hooks->mapLegacyEffectId ? hooks->mapLegacyEffectId : d.mapLegacyEffectId;
    g_hooks.isHighContrast = hooks->isHighContrast ? hooks->isHighContrast : d.isHighContrast;
    g_hooks.loadUIColors = hooks->loadUIColors ? hooks->loadUIColors : d.loadUIColors;
    g_hooks.swapColorSet = hooks->swapColorSet ? hooks->swapColorSet : d.swapColorSet;
    g_hooks.setClassicDrawMode = hooks->setClassicDrawMode ? hooks->setClassicDrawMode : d.setClassicDrawMode;
    g_hooks.isWindowless = hooks->isWindowless ? hooks->isWindowless : d.isWindowless;
    g_hooks.showNotice = hooks->showNotice ? hooks->showNotice : d.showNotice;
    g_hooks.beforeApply = hooks->beforeApply ? hooks->beforeApply : d.beforeApply;
    g_hooks.afterApply = hooks->afterApply ? hooks->afterApply : d.afterApply;
}

const PrefsHooks& Prefs_Hooks() {
    return g_hooks;
}
