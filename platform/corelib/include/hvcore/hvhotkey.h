// Key strokes as text, and the shortcut-entry control "HvHotkey2". A stroke is a key, an optional second key
// of a two-key chord and a modifier word (Shift 0x2, Ctrl 0x4, Alt 0x8; other bits are kept and not shown).
// Key names are the program's own, independent of the keyboard layout, so that texts written into files read
// back the same on any machine; every name of a key other than a digit or a letter is unique.
#pragma once
#include "hvcore.h"

#define HVHOTKEY_SHIFT 0x0002
#define HVHOTKEY_CTRL 0x0004
#define HVHOTKEY_ALT 0x0008

// One key stroke, the layout of the key maps' bindings without their command.
typedef struct tHVHOTKEY {
    WORD wKey;
    WORD wSecondKey;
    WORD wModifiers;
} tHVHOTKEY;

// The text of a stroke: the modifier names ("Ctrl+", "Alt+", "Shift+", in that order), the key's name, and for
// a chord ", " and the second key's name. Key 0 gives the modifier names alone. A key without a name of its
// own is written "VK_" and its number in three digits. Always terminated and cut to the room; the length.
HVCORE_FN(int) Hotkey2_GetKeyName(wchar_t* buffer, int room, UINT key, UINT secondKey, UINT modifiers);

// The shortcut-entry control. Messages:
#define HVHOTKEY_GETKEY 1546 // lParam: tHVHOTKEY* filled; nonzero when a stroke is present
#define HVHOTKEY_SETKEY 1547 // lParam: const tHVHOTKEY* (all zero or null clears it)
// Notifications to the parent: WM_COMMAND with code HVHOTKEY_CHANGED when the stroke changed; WM_NOTIFY
// NM_KEYDOWN (tHVHOTKEYNMKEY) before a key is taken, whose accept bit the parent may clear; NM_KILLFOCUS.
#define HVHOTKEY_CHANGED 3
#define HVHOTKEY_ACCEPT 0x1
typedef struct tHVHOTKEYNMKEY {
    NMHDR hdr;
    UINT key;       // the virtual key pressed
    UINT modifiers; // the modifiers held
    UINT flags;     // HVHOTKEY_ACCEPT: the control takes the key
} tHVHOTKEYNMKEY;
// Control styles: HVHOTKEYS_CHORDS lets a key without modifiers after a stroke with Ctrl or Alt become the
// stroke's second key.
#define HVHOTKEYS_CHORDS 0x0001

// Registers the window class "HvHotkey2" for the instance (once; later calls succeed at once).
HVCORE_FN(HRESULT) Hotkey2Class_Initialize(HINSTANCE instance);
