// Keyboard shortcuts: sorted binding lists, the lookup of a key stroke (single keys and two-key chords), the
// lookup of application-command keys, and the editing of a list one binding at a time with copy on write.
// Lists and the hotkey-entry window are used on the UI thread only.
#pragma once

#include "hvcore/hvlist.h"

#include <cstdint>

// One shortcut. The same record forms the built-in default tables and the items of a binding list.
struct tHVKEYBINDING {
    uint16_t wKey;       // virtual key, or the first key of a chord; 0xFFFF ends a default table
    uint16_t wSecondKey; // second key of a two-key chord; 0 for a single key
    uint16_t wModifiers; // FHK_* bits
    uint16_t wCommand;   // command id; 0 in an override list removes the binding
};
static_assert(sizeof(tHVKEYBINDING) == 8, "four 16-bit fields");

// Modifier word.
#define FHK_SHIFT 0x0002
#define FHK_CTRL 0x0004
#define FHK_ALT 0x0008
#define FHK_MODIFIERS 0x000E
#define FHK_USES_REPEAT 0x0010
#define FHK_USES_SHIFT 0x0020
#define FHK_USES_CTRL 0x0040
#define FHK_USES_ALT 0x0080
#define FHK_NOPERSIST 0x0100

#define HVKEY_TABLE_END 0xFFFF

// Modifiers that must be held: the required bits.
inline uint16_t KeyMap_RequiredModifiers(uint16_t modifiers) {
    return modifiers & FHK_MODIFIERS;
}
// Required bits that are not at the same time marked as ignored (used).
inline uint16_t KeyMap_EffectiveModifiers(uint16_t modifiers) {
    return modifiers & ~(modifiers >> 4) & FHK_MODIFIERS;
}

struct tHVKEYCOMMAND;

// One key-map context row: the slot holding the context's binding list, its name (the key-map file's
// section; empty: never read from or written to a file), its default table and its command table.
struct tHVKEYMAPCONTEXT {
    tHVLIST** ppList;
    const wchar_t* pszName;
    const tHVKEYBINDING* pDefaults;
    tHVKEYCOMMAND* pCommands;
};

// The binding matching a stroke: key, second key (0 when none) and the modifiers held (Shift 0x2 | Ctrl 0x4 |
// Alt 0x8). With second key 0 a key that starts a chord answers the chord's first binding; the caller tells a
// pending chord from a firing binding by comparing the result's second key with the one it asked for.
// Null when nothing matches. The pointer is valid until the list changes.
const tHVKEYBINDING* KeyMap_FindBinding(const tHVLIST* list, uint16_t key, uint16_t second,
                                        uint16_t modifiers);
// 1 when the application command of a WM_APPCOMMAND (or the hotkey-entry window being typed into) is bound.
int KeyMap_HasAppCommandBinding(const tHVLIST* list, WPARAM wParam, LPARAM lParam);
// The list order: key, then required modifiers, then second key with 0 counting as 0xFFFF. -1, 0 or 1.
int KeyMap_CompareBindings(const tHVKEYBINDING* a, const tHVKEYBINDING* b);

// A new list holding every record of a default table (null: an empty list) at its sorted place. On failure
// *out may hold a partly filled list that the caller still owns.
HRESULT KeyMap_CreateFromDefaults(const tHVKEYBINDING* table, tHVLIST** out);
HRESULT KeyMap_CopyList(const tHVLIST* source, tHVLIST** out);
// Applies the records of an override list read from a key-map file.
HRESULT KeyMap_MergeOverrides(tHVLIST* list, const tHVLIST* overrides);
// Adds, replaces or removes one binding in *listRef; a list that is still the base list is copied first.
// 1 when the binding has no place in the list.
HRESULT KeyMap_ApplyBinding(const tHVKEYBINDING* binding, tHVLIST** listRef, const tHVLIST* base, int remove);
// Frees a list; with always 0 a list that is a live list of the global key-map contexts is kept.
void KeyMap_DestroyList(tHVLIST* list, int always);

// Makes the rows the global key-map set's contexts without loading anything (KeyMap_Initialize loads); their
// lists are the live ones. The rows stay owned by the caller.
void KeyMap_SetGlobalContexts(tHVKEYMAPCONTEXT* rows, int count);
// Whether the list is at this moment the live list of a global context.
bool KeyMap_IsGlobalLiveList(const tHVLIST* list);

// The shortcut-entry window of the customisation dialog while it exists, else null. Always 1.
int KeyMap_SetHotkeyWindow(HWND window);
HWND KeyMap_GetHotkeyWindow();
// 1 when a message loop must pass the message to the hotkey-entry window without dialog processing.
int KeyMap_IsHotkeyWindowMessage(const MSG* msg);
