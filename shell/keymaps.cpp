#include "shell/keymaps.h"

#include "shell/services/appflags.h"
#include "shell/frame.h"
#include "shell/frameres.h"
#include "shell/keyroute.h"
#include "shell/services/shelltext.h"

#include "dialogs/prefs/prefs.h"
#include "rizu/divazaz/hvexec.h"
#include "rizu/divazaz/hvkeymapcmds.h"
#include "rizu/divazaz/hvkeymapfile.h"
#include "rizu/divazaz/keysui/hvkeysdlg.h"

#include "hvcore/hverror.h"
#include "hvcore/hvwindow.h"
#include "hvcore/hvlog.h"
#include "hvcore/hvprintf.h"

#include <cwchar>

namespace {

constexpr int kMaxRows = HVKEYMAP_BUILTIN_ROWS + HVKEYMAP_MAX_EXTRA_ROWS;
constexpr int kBuiltInPageCount = 8;
constexpr int kMaxPages = kBuiltInPageCount + HVKEYMAP_MAX_EXTRA_PAGES;
constexpr int kPathRoom = 260;

// Built-in defaults of the unnamed main context; they are never written to key-map files.
const tHVKEYBINDING kMainDefaults[] = {
    {'N', 0, FHK_CTRL | FHK_NOPERSIST, 32129},      // new project
    {'O', 0, FHK_CTRL | FHK_NOPERSIST, 32130},      // open
    {'S', 0, FHK_CTRL | FHK_NOPERSIST, 32132},      // save
    {'Z', 0, FHK_CTRL | FHK_NOPERSIST, 32159},      // undo
    {'Y', 0, FHK_CTRL | FHK_NOPERSIST, 32160},      // redo
    {'X', 0, FHK_CTRL | FHK_NOPERSIST, 32162},      // cut
    {'C', 0, FHK_CTRL | FHK_NOPERSIST, 32163},      // copy
    {'V', 0, FHK_CTRL | FHK_NOPERSIST, 32164},      // paste
    {VK_DELETE, 0, FHK_NOPERSIST, 32166},           // delete
    {HVKEY_TABLE_END, 0, 0, 0},
};

// Defaults of the global context.
const tHVKEYBINDING kGlobalDefaults[] = {
    {'Q', 0, FHK_CTRL | FHK_NOPERSIST, ID_CRALE_EXIT},
    {HVKEY_TABLE_END, 0, 0, 0},
};

// The main command table: the commands every context that uses it can bind. The display texts are the
// names until the commands get texts of their own.
tHVKEYCOMMAND g_mainCommands[] = {
    {L"Edit.Copy", 32163, 0, 0, 0, nullptr},
    {L"Edit.Cut", 32162, 0, 0, 0, nullptr},
    {L"Edit.Delete", 32166, 0, 0, 0, nullptr},
    {L"Edit.Paste", 32164, 0, 0, 0, nullptr},
    {L"Edit.Redo", 32160, 0, 0, 0, nullptr},
    {L"Edit.Undo", 32159, 0, 0, 0, nullptr},
    {L"File.Close", 32131, 0, 0, 0, nullptr},
    {L"File.Exit", ID_CRALE_EXIT, 0, 0, 0, nullptr},
    {L"File.New", 32129, 0, 0, 0, nullptr},
    {L"File.Open", 32130, 0, 0, 0, nullptr},
    {L"File.Save", 32132, 0, 0, 0, nullptr},
    {L"File.SaveAs", 32133, 0, 0, 0, nullptr},
    {L"Help.About", ID_CRALE_ABOUT, 0, 0, 0, nullptr},
    {L"Options.CustomizeKeyboard", ID_CRALE_CUSTOMIZEKEYBOARD, 0, 0, 0, nullptr},
    {nullptr, 0, 0, 0, 0, nullptr},
};

// Which built-in rows have defaults and the main command table.
const tHVKEYBINDING* BuiltInDefaults(int row) {
    switch (row) {
        case 0:
            return kMainDefaults;
        case HVKEYMAP_ROW_GLOBAL:
            return kGlobalDefaults;
        default:
            return nullptr;
    }
}

tHVKEYCOMMAND* BuiltInCommands(int row) {
    switch (row) {
        case 0:
        case HVKEYMAP_ROW_GLOBAL:
        case 4:  // Explorer
        case 8:  // Transitions
        case 9:  // Filters
        case 10: // Generators
        case 11: // PlugInManager
        case 12: // Scopes
            return g_mainCommands;
        default:
            return nullptr;
    }
}

const tHVKEYMAPUICONTEXT kBuiltInPages[kBuiltInPageCount] = {
    {MAKEINTRESOURCEW(18301), L"TrackView", HVKEYMAPUI_F_PLAINKEYS},
    {MAKEINTRESOURCEW(18302), L"TrackList", HVKEYMAPUI_F_PLAINKEYS},
    {MAKEINTRESOURCEW(18303), L"Explorer", 0},
    {MAKEINTRESOURCEW(18304), L"Trimmer", HVKEYMAPUI_F_PLAINKEYS},
    {MAKEINTRESOURCEW(18305), L"Mixer", HVKEYMAPUI_F_PLAINKEYS},
    {MAKEINTRESOURCEW(18306), L"EditDetails", HVKEYMAPUI_F_PLAINKEYS},
    {MAKEINTRESOURCEW(18307), L"TrackMotion", HVKEYMAPUI_F_PLAINKEYS},
    {MAKEINTRESOURCEW(18300), L"Global", 0},
};

tHVKEYMAPCONTEXT g_rows[kMaxRows];
int g_rowCount = 0;
int g_extraRows = 0;
tHVKEYMAPCONTEXT g_extra[HVKEYMAP_MAX_EXTRA_ROWS];
tHVKEYMAPUICONTEXT g_pages[kMaxPages];
int g_pageCount = 0;
bool g_loaded = false;
// The live lists changed in this run (the customisation dialog's OK): only then are they written back, so a
// file that another instance or the user changed meanwhile, or one that could not be read, is left alone.
bool g_changed = false;
bool g_reportPending = false;

void BuildRows() {
    for (int i = 0; i < HVKEYMAP_BUILTIN_ROWS; ++i)
        g_rows[i] = {HvApp_GetKeyMapSlot(i), HvApp_GetKeyMapContextName(i), BuiltInDefaults(i), BuiltInCommands(i)};
    for (int i = 0; i < g_extraRows; ++i) g_rows[HVKEYMAP_BUILTIN_ROWS + i] = g_extra[i];
    g_rowCount = HVKEYMAP_BUILTIN_ROWS + g_extraRows;
}

// The folder of the key-map files: the preference, else (a host that has not loaded the preferences) the
// program's data folder. The key maps take their folder, file and save mode from the live preferences record
// alone: the record is what the preferences dialog edits and what is written back at shut-down.
void KeyMapFolder(wchar_t* folder) {
    lstrcpynW(folder, g_AppPrefs.keyboardMappingFolder, kPathRoom);
    if (folder[0]) return;
    if (CHvApp* app = HvGetApp()) app->GetAppDataFolder(folder, kPathRoom);
}

void StartupReport(void*) {
    if (g_reportPending) HvApp_ReportKeyMapProblems();
}

bool g_startupHandlerAdded = false;

} // namespace

void HvApp_EnsureKeyMapContexts() {
    if (g_loaded) return;
    BuildRows();
    KeyMap_SetGlobalContexts(g_rows, g_rowCount);
}

HRESULT HvApp_LoadKeyMaps() {
    if (g_loaded) HvApp_UnloadKeyMaps();
    wchar_t folder[kPathRoom], file[kPathRoom] = L"";
    KeyMapFolder(folder);
    lstrcpynW(file, g_AppPrefs.currentKeyboardMappingFile, kPathRoom);
    KeyMap_SetFolder(folder);
    KeyMap_SetFileName(file);
    BuildRows();
    KeyMap_ResetLoadReport();
    const HRESULT hr = KeyMap_Initialize(g_rowCount, g_rows);
    g_loaded = true;
    g_changed = false;
    if (FAILED(hr)) HvLog_Write(L"key maps: loading failed (0x%08X)", static_cast<unsigned>(hr));
    const tHVKEYMAPLOADREPORT* report = KeyMap_GetLoadReport();
    if (report->fileDamaged || report->unreadValues) {
        // Shown where the user sees it: at once when the frame is up, else when start-up is complete.
        g_reportPending = true;
        if (HvFrame_IsStartupComplete()) {
            HvApp_ReportKeyMapProblems();
        } else if (!g_startupHandlerAdded) {
            g_startupHandlerAdded = SUCCEEDED(HvFrame_AddStartupCompleteHandler(StartupReport, nullptr));
        }
    }
    return hr;
}

void HvApp_ReportKeyMapProblems() {
    g_reportPending = false;
    const tHVKEYMAPLOADREPORT* report = KeyMap_GetLoadReport();
    wchar_t text[1024] = L"";
    if (report->fileDamaged)
        Shell_FormatString(text, 1024, IDS_KEYMAP_FILE_DAMAGED, report->damagedFile);
    else if (report->unreadValues)
        Shell_FormatString(text, 1024, IDS_KEYMAP_ENTRIES_UNREAD,
                           static_cast<const wchar_t*>(KeyMapSet_GetPath(KeyMap_GetGlobalSet())), report->unreadValues,
                           report->firstUnread);
    else
        return;
    HvLog_Write(L"key maps: %s", text);
    CHvApp* app = HvGetApp();
    HvMsgBox_TitledNoF(HvFrame_GetWindow(), text, app ? app->GetAppText(HVAPP_TEXT_TITLE) : L"", MB_OK | MB_ICONWARNING);
}

void HvApp_UnloadKeyMaps() {
    if (!g_loaded) return;
    if (g_changed && !(HvApp_GetFlags() & HVAPPF_NOWINDOWS)) {
        const int32_t mode = g_AppPrefs.saveEvenNOPERSISTKeyBindings;
        KeyMap_Save(mode >= 0 && mode <= 2 ? static_cast<int>(mode) : 0);
    }
    KeyMap_Reset();
    KeyMap_FreeScriptCommands();
    KeyMap_FreeRegisteredCommands();
    g_loaded = false;
    g_changed = false;
}

bool HvApp_AreKeyMapsLoaded() {
    return g_loaded;
}

HRESULT HvApp_AddKeyMapContext(const tHVKEYMAPCONTEXT* row) {
    if (!row) return E_INVALIDARG;
    if (g_extraRows >= HVKEYMAP_MAX_EXTRA_ROWS) return E_OUTOFMEMORY;
    g_extra[g_extraRows++] = *row;
    return g_loaded ? HvApp_LoadKeyMaps() : S_OK;
}

HRESULT HvApp_RemoveKeyMapContext(const tHVKEYMAPCONTEXT* row) {
    if (!row) return E_INVALIDARG;
    if (g_extraRows == 0) return E_UNEXPECTED;
    int found = -1;
    for (int i = 0; i < g_extraRows && found < 0; ++i)
        if (g_extra[i].ppList == row->ppList) found = i;
    if (found < 0) return S_FALSE;
    const bool loaded = g_loaded;
    if (loaded) HvApp_UnloadKeyMaps();
    for (int i = found; i + 1 < g_extraRows; ++i) g_extra[i] = g_extra[i + 1];
    --g_extraRows;
    return loaded ? HvApp_LoadKeyMaps() : S_OK;
}

void HvApp_InitKeyboardPages() {
    for (int i = 0; i < kBuiltInPageCount; ++i) g_pages[i] = kBuiltInPages[i];
    g_pageCount = kBuiltInPageCount;
}

HRESULT HvApp_AddKeyboardPage(const tHVKEYMAPUICONTEXT* page) {
    if (!page) return S_FALSE;
    if (g_pageCount == 0) HvApp_InitKeyboardPages();
    if (g_pageCount >= kMaxPages) return E_OUTOFMEMORY;
    g_pages[g_pageCount++] = *page;
    return S_OK;
}

void HvApp_RemoveKeyboardPage(const wchar_t* contextName) {
    if (!contextName) return;
    for (int i = kBuiltInPageCount; i < g_pageCount; ++i)
        if (g_pages[i].pszName && lstrcmpiW(g_pages[i].pszName, contextName) == 0) {
            for (int j = i; j + 1 < g_pageCount; ++j) g_pages[j] = g_pages[j + 1];
            --g_pageCount;
            return;
        }
}

HRESULT HvApp_CustomizeKeyboard() {
    if (!g_loaded) return HV_S_NOTHINGDONE;
    if (g_pageCount == 0) HvApp_InitKeyboardPages();
    const int answer = HvKeysDlg_Run(HvFrame_GetWindow(), g_pageCount, g_pages);
    if (answer < 0) return static_cast<HRESULT>(answer);
    if (answer != 1) return S_FALSE;
    g_changed = true;
    // The map in use is remembered with the preferences, which are written back at shut-down.
    KeyMap_GetFileName(g_AppPrefs.currentKeyboardMappingFile, kPathRoom);
    return S_OK;
}

bool HvApp_FindCommandKey(UINT command, tHVHOTKEY* stroke) {
    if (command == 31001) command = 31017;
    for (int row : {HVKEYMAP_ROW_GLOBAL, 0}) {
        const tHVLIST* list = HvApp_GetKeyMapList(row);
        if (!list || !HvList_IsListFast(list)) continue;
        const auto* items = reinterpret_cast<const tHVKEYBINDING*>(list->pItems);
        for (int i = 0; i < list->nItems; ++i)
            if (items[i].wCommand == command) {
                if (stroke) *stroke = {items[i].wKey, items[i].wSecondKey, items[i].wModifiers};
                return true;
            }
    }
    return false;
}
