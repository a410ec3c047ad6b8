// What the preferences ask of code that lives above them: the shell's per-user folders, the track list's
// group header height, the effect-graph id map and the skin engine's colour scheme. The shell fills the table
// at start-up (Prefs_SetHooks); an entry left null keeps the default named beside it.
#pragma once
#include <windows.h>

#include <stdint.h>

struct tHVAPPPREFS;

struct PrefsHooks {
    // Keeps a path that names a writable folder, else fills the product's versioned folder under the special
    // folder (5 documents, 28 local application data), else the local application-data folder, else the
    // temporary folder. Default: the path is left as it is.
    void (*getWritableSpecialFolder)(wchar_t* path, int capacity, int specialFolder);
    // The default project root folder under the user's documents, created when asked; nonzero on success.
    // Default: 0.
    int (*getProjectRootFolderPath)(HWND owner, wchar_t* buffer, int capacity, int create);
    // 1 when a temporary file can be created in the folder and deleted again. Default: the core library's
    // writability test.
    int (*isFolderWritable)(const wchar_t* folder);
    // The group header height that the track list draws for a desired height. Default: the desired height,
    // at least 23.
    uint32_t (*groupHeaderHeight)(uint32_t desired);
    // The current id of an effect that older versions knew under another id; TRUE when mapped. Default: none.
    BOOL (*mapLegacyEffectId)(const GUID* legacy, GUID* current);
    // The colour scheme: whether the system's high-contrast mode is on (default FALSE); loading the scheme
    // (wish for the custom scheme, out: the custom scheme is active, "Use Skins File"; default E_NOTIMPL);
    // copying between the active colour fields and the stored scheme (direction 1 into the fields, 0 out of
    // them; default: nothing).
    BOOL (*isHighContrast)();
    HRESULT (*loadUIColors)(int wantCustom, int* customActive, int useSkinsFile);
    void (*swapColorSet)(tHVAPPPREFS* prefs, int scheme, int direction);
    // Switches the application's classic drawing mode on. Default: nothing.
    void (*setClassicDrawMode)();
    // Whether the application runs without its main window. Default: FALSE.
    BOOL (*isWindowless)();
    // An OK-only notice over the main window: text and caption string ids. Default: nothing.
    void (*showNotice)(unsigned textId, unsigned captionId);
    // Prefs_Apply's steps in the running program: before the copy (the live record still holds the old
    // values) and after it, with the groups that changed (PREFS_CHANGED_ bits). Default: nothing.
    void (*beforeApply)(uint32_t changed);
    void (*afterApply)(uint32_t changed);
};

// Copies the table; null entries keep their defaults. A null table restores every default.
void Prefs_SetHooks(const PrefsHooks* hooks);
// The table in use, every entry set.
const PrefsHooks& Prefs_Hooks();
