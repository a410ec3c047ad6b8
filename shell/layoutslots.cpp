// The ten window-layout slots of the View menu: their paths and the active slot, the menu texts and states,
// the save-layout-as dialog and the commands that tie them to the frame.
#include "shell/windowlayout.h"

#include "shell/docklayout.h"
#include "shell/frame.h"
#include "shell/keynames.h"
#include "shell/services/shelltext.h"

#include "dialogs/prefs/prefs.h"

#include "hvcore/hvpath.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"
#include "hvcore/hvwindow.h"

#include <cstddef>
#include <cwchar>
#include <initializer_list>

namespace {

constexpr int kLayoutPathRoom = 260;
constexpr int kItemRoom = 400;

enum : UINT {
    kCmdSaveSlot = 32250,
    kCmdLoadSlot = 32260,
    kCmdOrganize = 33470,
    kCmdSaveActive = 33471,
    kCmdSaveAs = 33472,
    kCmdDefault = 33473,
    kCmdReload = 33474,
    kCmdStandard = 44770,
    kStandardPlaceholders = 10,
};

// Dialog 33504.
enum : int {
    kSaveAsDialog = 33504,
    kSaveAsSlotCombo = 33166,
    kSaveAsName = 33168,
    kSaveAsFolder = 33170,
};

const UINT kStandardMenuText[WindowLayout_StandardCount] = {44781, 44782};

// The slots and the active one are preferences: they are kept with the others between runs.
wchar_t (&LayoutSlotPaths())[WindowLayout_SlotCount][kLayoutPathRoom] {
    static_assert(offsetof(tHVAPPPREFS, windowLayoutPath9) - offsetof(tHVAPPPREFS, windowLayoutPath0) ==
                      9 * sizeof(g_AppPrefs.windowLayoutPath0),
                  "the ten slot paths follow each other in the preferences");
    return *reinterpret_cast<wchar_t(*)[WindowLayout_SlotCount][kLayoutPathRoom]>(g_AppPrefs.windowLayoutPath0);
}

bool LayoutFileExists(const wchar_t* path) {
    const DWORD attributes = path && *path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The file name without folder and extension.
void LayoutName(const wchar_t* path, wchar_t* name, int room) {
    const wchar_t* slash = wcsrchr(path, L'\\');
    lstrcpynW(name, slash ? slash + 1 : path, room);
    if (wchar_t* dot = wcsrchr(name, L'.')) *dot = 0;
}

void RewriteItem(HMENU menu, UINT id, wchar_t* text, bool enabled, bool checked) {
    const tHVLIST* maps[3];
    const int count = HvApp_GetMainMenuKeyMaps(maps);
    HvMenu_SetItemKeyText(text, kItemRoom, id, maps, count);
    MENUITEMINFOW info = {sizeof info};
    info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_CHECKMARKS | MIIM_ID | MIIM_STATE;
    info.fType = checked ? MFT_RADIOCHECK : 0;
    info.fState = (enabled ? MFS_ENABLED : MFS_GRAYED) | (checked ? MFS_CHECKED : 0);
    info.wID = id;
    info.dwTypeData = text;
    SetMenuItemInfoW(menu, id, FALSE, &info);
}

// ---- Save-layout-as dialog ----

struct SaveAsState {
    int preselectedSlot;
    wchar_t folder[kLayoutPathRoom];
};

void FillSlotCombo(HWND dialog, int preselected) {
    HWND combo = GetDlgItem(dialog, kSaveAsSlotCombo);
    int firstEmpty = -1;
    for (int i = 0; i < WindowLayout_SlotCount; ++i) {
        wchar_t name[kLayoutPathRoom], item[kLayoutPathRoom + 8];
        if (LayoutSlotPaths()[i][0])
            LayoutName(LayoutSlotPaths()[i], name, kLayoutPathRoom);
        else
            Shell_LoadString(IDS_LAYOUT_EMPTY, name, kLayoutPathRoom);
        if (!LayoutSlotPaths()[i][0] && firstEmpty < 0) firstEmpty = i;
        HvPrintF(item, kLayoutPathRoom + 8, L"%d %s", i, name);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    const int selection = preselected >= 0 && preselected < WindowLayout_SlotCount ? preselected
                          : firstEmpty >= 0                                          ? firstEmpty
                                                                                     : 0;
    SendMessageW(combo, CB_SETCURSEL, selection, 0);
}

bool CommitSaveAs(HWND dialog, SaveAsState* state) {
    wchar_t name[kLayoutPathRoom] = L"";
    GetDlgItemTextW(dialog, kSaveAsName, name, kLayoutPathRoom);
    if (!name[0] || !HvValidateFileName(name)) {
        wchar_t text[512];
        Shell_FormatString(text, 512, IDS_LAYOUT_INVALID_NAME, name);
        wchar_t caption[128] = L"";
        GetWindowTextW(dialog, caption, 128);
        HvMsgBox_TitledNoF(dialog, text, caption, MB_OK | MB_ICONWARNING);
        return false;
    }
    const int slot = static_cast<int>(SendDlgItemMessageW(dialog, kSaveAsSlotCombo, CB_GETCURSEL, 0, 0));
    if (slot < 0 || slot >= WindowLayout_SlotCount) return false;
    wchar_t path[kLayoutPathRoom];
    const int length = HvPrintF(path, kLayoutPathRoom, L"%s%s.%s", state->folder, name, HVLAYOUT_FILE_EXTENSION);
    if (length <= 0 || length >= kLayoutPathRoom - 1) return false;
    lstrcpynW(LayoutSlotPaths()[slot], path, kLayoutPathRoom);
    g_AppPrefs.lastWindowLayout = slot;
    return true;
}

INT_PTR CALLBACK SaveAsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<SaveAsState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            state = reinterpret_cast<SaveAsState*>(lParam);
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            FillSlotCombo(dialog, state->preselectedSlot);
            SetDlgItemTextW(dialog, kSaveAsFolder, state->folder);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                if (CommitSaveAs(dialog, state)) EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

bool ActiveSlotUsable() {
    const int active = WindowLayout_GetActiveSlot();
    return active >= 0 && LayoutSlotPaths()[active][0];
}

int SaveToSlotCommand(int slot) {
    if (LayoutFileExists(WindowLayout_GetSlotPath(slot))) {
        HvFrame_SaveLayoutToSlot(slot);
        return 1;
    }
    if (WindowLayout_RunSaveAsDialog(HvFrame_GetWindow(), slot) == IDOK && ActiveSlotUsable())
        HvFrame_SaveLayoutToSlot(WindowLayout_GetActiveSlot());
    return 1;
}

} // namespace

int WindowLayout_RunSaveAsDialog(HWND owner, int preselectedSlot) {
    SaveAsState state = {preselectedSlot, L""};
    // The folder is a preference that starts as the per-user layout folder; paths are formed by plain
    // concatenation, so it ends with a separator.
    wchar_t* folder = g_AppPrefs.lastSaveLayoutAsDir;
    if (!folder[0]) WindowLayout_GetUserFolder(folder, kLayoutPathRoom);
    if (folder[0]) HvAddSlashToPathName(folder, kLayoutPathRoom);
    lstrcpynW(state.folder, folder, kLayoutPathRoom);
    const INT_PTR result = HvDialogBoxParam(Shell_GetLanguage(), kSaveAsDialog, owner, SaveAsProc,
                                            reinterpret_cast<LPARAM>(&state));
    return static_cast<int>(result);
}

wchar_t* WindowLayout_GetSlotPath(int slot) {
    return slot >= 0 && slot < WindowLayout_SlotCount ? LayoutSlotPaths()[slot] : nullptr;
}

int WindowLayout_GetActiveSlot() {
    // A stored index out of range (an edited settings store) means no active layout.
    const int active = g_AppPrefs.lastWindowLayout;
    return active >= 0 && active < WindowLayout_SlotCount ? active : -1;
}

void WindowLayout_SetActiveSlot(int slot) {
    g_AppPrefs.lastWindowLayout = slot >= 0 && slot < WindowLayout_SlotCount ? slot : -1;
}

HRESULT WindowLayout_WriteSlot(int slot, const void* block, uint32_t size) {
    const wchar_t* path = WindowLayout_GetSlotPath(slot);
    if (!path) return E_INVALIDARG;
    if (!*path) return HV_E_OPENFILE;
    return WindowLayout_WriteFile(path, block, size);
}

HRESULT WindowLayout_ReadSlot(int slot, WindowLayoutFileInfo* result, void* block, uint32_t size,
                              uint32_t* bytesRead) {
    const wchar_t* path = WindowLayout_GetSlotPath(slot);
    if (!path || !bytesRead) return E_INVALIDARG;
    *bytesRead = 0;
    if (!*path) return HV_E_OPENFILE;
    return WindowLayout_ReadFile(path, result, block, size, bytesRead);
}

HRESULT WindowLayout_ReadSlotVersion(int slot, int32_t* version) {
    const wchar_t* path = WindowLayout_GetSlotPath(slot);
    if (!path || !version) return E_INVALIDARG;
    *version = 0;
    if (!*path) return HV_E_OPENFILE;
    return WindowLayout_ReadVersion(path, version);
}

void WindowLayout_UpdateStandardMenu(HMENU menu) {
    for (int i = 0; i < WindowLayout_StandardCount; ++i) {
        const UINT id = kCmdStandard + i;
        if (GetMenuState(menu, id, MF_BYCOMMAND) == static_cast<UINT>(-1)) continue;
        wchar_t path[kLayoutPathRoom], text[kItemRoom];
        WindowLayout_GetStandardPath(i, path, kLayoutPathRoom);
        const bool exists = LayoutFileExists(path);
        if (exists) {
            Shell_LoadString(kStandardMenuText[i], text, kItemRoom);
        } else {
            wchar_t name[kLayoutPathRoom];
            LayoutName(path, name, kLayoutPathRoom);
            Shell_FormatString(text, kItemRoom, IDS_LAYOUT_FILE_NOT_FOUND, name);
        }
        RewriteItem(menu, id, text, exists, false);
    }
    for (UINT id = kCmdStandard + WindowLayout_StandardCount; id < kCmdStandard + kStandardPlaceholders; ++id)
        DeleteMenu(menu, id, MF_BYCOMMAND);
}

void WindowLayout_UpdateUserMenu(HMENU menu) {
    const int active = WindowLayout_GetActiveSlot();
    for (int i = 0; i < WindowLayout_SlotCount; ++i) {
        const UINT id = kCmdLoadSlot + i;
        if (GetMenuState(menu, id, MF_BYCOMMAND) == static_cast<UINT>(-1)) continue;
        wchar_t text[kItemRoom], name[kLayoutPathRoom];
        bool enabled = true;
        if (!LayoutSlotPaths()[i][0]) {
            Shell_LoadString(IDS_LAYOUT_EMPTY, name, kLayoutPathRoom);
            HvPrintF(text, kItemRoom, L"&%d %s", i, name);
            enabled = false;
        } else {
            LayoutName(LayoutSlotPaths()[i], name, kLayoutPathRoom);
            const bool exists = LayoutFileExists(LayoutSlotPaths()[i]);
            if (i == active && exists && HvFrame_IsLayoutModified(i))
                HvPrintF(text, kItemRoom, L"&%d %s *", i, name);
            else
                HvPrintF(text, kItemRoom, L"&%d %s", i, name);
            if (i == active && !exists) enabled = false;
        }
        RewriteItem(menu, id, text, enabled, i == active && LayoutSlotPaths()[i][0]);
    }
    const bool activeUsable = active >= 0 && LayoutSlotPaths()[active][0];
    for (UINT id : {static_cast<UINT>(kCmdSaveActive), static_cast<UINT>(kCmdReload)})
        EnableMenuItem(menu, id, MF_BYCOMMAND | (activeUsable ? MF_ENABLED : MF_GRAYED));
}

int WindowLayout_OnFrameCommand(void*, UINT id, UINT, HWND) {
    if (id >= kCmdLoadSlot && id < kCmdLoadSlot + WindowLayout_SlotCount) {
        HvFrame_LoadLayoutSlot(static_cast<int>(id - kCmdLoadSlot));
        return 1;
    }
    if (id >= kCmdSaveSlot && id < kCmdSaveSlot + WindowLayout_SlotCount)
        return SaveToSlotCommand(static_cast<int>(id - kCmdSaveSlot));
    if (id >= kCmdStandard && id < kCmdStandard + WindowLayout_StandardCount) {
        wchar_t path[kLayoutPathRoom];
        g_AppPrefs.lastWindowLayout = -1;
        if (WindowLayout_GetStandardPath(static_cast<int>(id - kCmdStandard), path, kLayoutPathRoom))
            HvFrame_LoadWindowLayout(path, 1);
        return 1;
    }
    switch (id) {
        case kCmdSaveActive:
            if (ActiveSlotUsable()) HvFrame_SaveLayoutToSlot(WindowLayout_GetActiveSlot());
            return 1;
        case kCmdSaveAs:
            if (WindowLayout_RunSaveAsDialog(HvFrame_GetWindow(), -1) == IDOK && ActiveSlotUsable())
                HvFrame_SaveLayoutToSlot(WindowLayout_GetActiveSlot());
            return 1;
        case kCmdDefault:
            g_AppPrefs.lastWindowLayout = -1;
            HvFrame_ResetLayout();
            return 1;
        case kCmdReload:
            if (ActiveSlotUsable()) HvFrame_LoadLayoutSlot(WindowLayout_GetActiveSlot());
            return 1;
        default:
            return 0;
    }
}

HRESULT WindowLayout_RegisterCommands() {
    HRESULT hr = HvFrame_RegisterCommands(kCmdSaveSlot, kCmdLoadSlot + WindowLayout_SlotCount - 1,
                                          WindowLayout_OnFrameCommand, nullptr);
    if (SUCCEEDED(hr)) hr = HvFrame_RegisterCommands(kCmdSaveActive, kCmdReload, WindowLayout_OnFrameCommand, nullptr);
    if (SUCCEEDED(hr))
        hr = HvFrame_RegisterCommands(kCmdStandard, kCmdStandard + WindowLayout_StandardCount - 1,
                                      WindowLayout_OnFrameCommand, nullptr);
    return hr;
}
