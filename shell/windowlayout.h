// Window layouts: ".CraleWindowLayout" files that carry the frame's docked-window layout block to and from
// disk, the ten layout slots of the View menu and the two standard layouts shipped with the program.
#pragma once
#include <windows.h>

#include <stdint.h>

#define HVLAYOUT_FILE_EXTENSION L"CraleWindowLayout"
#define HVLAYOUT_FILE_VERSION 9
#define HVLAYOUT_MIN_VERSION 2
#define WindowLayout_SlotCount 10

// What a layout file holds besides its block: the block's version and the work area it was saved on.
struct WindowLayoutFileInfo {
    int32_t version;
    int32_t width;
    int32_t height;
};

// The block size of each version (0 for versions not read).
uint32_t WindowLayout_BlockSizeOfVersion(int32_t version);

// Reads a layout file's block into block (at most blockSize bytes; *bytesRead its length). E_INVALIDARG
// without bytesRead; 0x8004E007 when the file does not exist; the preference object's failure when the file
// cannot be read; 0x8004E00B without a version or block; 0x8004E0B0 (nothing read) for a version outside 2
// to 9. A file without "width" or "height" gives the current work area's.
HRESULT WindowLayout_ReadFile(const wchar_t* path, WindowLayoutFileInfo* result, void* block, uint32_t blockSize,
                              uint32_t* bytesRead);
// Reads only the version (0 on failure): E_INVALIDARG without version; 0x8004E00D for an empty path;
// 0x8004E007 when the file does not exist; 0x8004E00B when no version can be read.
HRESULT WindowLayout_ReadVersion(const wchar_t* path, int32_t* version);
// Creates or updates the file with the block, version 9 and the work area's height and width.
HRESULT WindowLayout_WriteFile(const wchar_t* path, const void* block, uint32_t size);

// "<folder><name>.CraleWindowLayout" with the program's "Standard Layouts" folder (standard) or the per-user
// layout folder. Returns the length, 0 when it does not fit.
int WindowLayout_BuildPath(const wchar_t* name, int standard, wchar_t* out, int size);
// The per-user layout folder, ending with a separator (created when missing).
int WindowLayout_GetUserFolder(wchar_t* out, int size);

// The standard layouts: command 44770 + i, file name, menu string.
#define WindowLayout_StandardCount 2
int WindowLayout_GetStandardPath(int index, wchar_t* out, int size);

// Slots: the paths kept in the preferences "Window Layout Path 0" to "9" (empty: an empty slot) and the
// active slot "Last Window Layout" (-1 none).
wchar_t* WindowLayout_GetSlotPath(int slot); // null for a slot out of range
int WindowLayout_GetActiveSlot();
void WindowLayout_SetActiveSlot(int slot);
HRESULT WindowLayout_WriteSlot(int slot, const void* block, uint32_t size);
HRESULT WindowLayout_ReadSlot(int slot, WindowLayoutFileInfo* result, void* block, uint32_t size, uint32_t* bytesRead);
HRESULT WindowLayout_ReadSlotVersion(int slot, int32_t* version);

// The frame's side: capture and write, read and apply.
// Captures the current block and writes it to a file; string 33510 reports a failure.
HRESULT HvFrame_SaveLayoutToFile(const wchar_t* path);
// Reads a file, converts an older block, optionally scales it to the saved work area, and applies it.
HRESULT HvFrame_LoadWindowLayout(const wchar_t* path, int applySizes);
// Saves to slot n (asking before overwriting an older-version file or an existing file); n becomes active.
HRESULT HvFrame_SaveLayoutToSlot(int slot);
// Loads slot n and makes it active; 1 for an empty slot.
HRESULT HvFrame_LoadLayoutSlot(int slot);
// Whether slot n's file differs from the current arrangement.
bool HvFrame_IsLayoutModified(int slot);
// The frame's default arrangement.
void HvFrame_ResetLayout();

// Dialog 33504: a name, the slot and the per-user folder; on OK the slot holds the new path and becomes the
// active layout. IDOK or IDCANCEL.
int WindowLayout_RunSaveAsDialog(HWND owner, int preselectedSlot);

// The menu: the standard layouts (items 44770 and up) and the slots (32260 to 32269, 33471, 33474).
void WindowLayout_UpdateStandardMenu(HMENU menu);
void WindowLayout_UpdateUserMenu(HMENU menu);
// The frame's handler of the layout commands (32250 to 32269, 33470 to 33474, 44770 to 44779).
int WindowLayout_OnFrameCommand(void* context, UINT id, UINT code, HWND control);
HRESULT WindowLayout_RegisterCommands();

// Layout strings.
enum : UINT {
    IDS_LAYOUT_OLDER_OVERWRITE = 33225,
    IDS_LAYOUT_FILE_NOT_FOUND = 33509,
    IDS_LAYOUT_SAVE_FAILED = 33510,
    IDS_LAYOUT_INVALID_NAME = 33511,
    IDS_LAYOUT_EMPTY = 33514,
    IDS_LAYOUT_NEWER_VERSION = 33516,
    IDS_LAYOUT_OVERWRITE = 33517,
};
