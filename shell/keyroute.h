// Key routing: every key press of the application passes the key maps before normal window processing. A key
// goes to the focused docked window's own map first, then to the global map; two-key chords wait for their
// second key; a match becomes a command for the docked window or for the frame. UI thread only.
#pragma once
#include "hvcore/hvlist.h"

#include <windows.h>

#include <stdint.h>

struct HvDockWindow;

// Returns 1 when the message was consumed by the key maps.
int KeyMap_RouteMessage(HvDockWindow* window, const MSG* message);

// Translation for windows that read keys themselves, with their own map and pending prefix (key in bits 0-15,
// modifiers in bits 16-31). Each output may be null. Returns 1 when a binding matched (command 0: a chord
// began).
int KeyMap_TranslateKey(const tHVLIST* map, UINT key, LPARAM keyData, uint64_t* pending, UINT* command,
                        int* shift, int* ctrl, int* alt, int* repeat);

// The pending chord of the routed keys; every change raises update bit 0x800000.
void KeyMap_SetPendingChord(uint64_t prefix, const tHVLIST* map, HWND windowHandle, HvDockWindow* window);
uint64_t KeyMap_GetPendingChord();

// The key-map context rows: 15 built-in rows (the unnamed main context, "Global", "TrackView", "TrackList",
// "Explorer", "Trimmer", "Mixer", "EditDetails", "Transitions", "Filters", "Generators", "PlugInManager",
// "Scopes", "TrackMotion", "ScriptEditor") and up to 5 registered ones.
#define HVKEYMAP_BUILTIN_ROWS 15
#define HVKEYMAP_MAX_EXTRA_ROWS 5
#define HVKEYMAP_ROW_GLOBAL 1
// The slot that holds a built-in row's live list.
tHVLIST** HvApp_GetKeyMapSlot(int row);
// The live list of a built-in row (null when none is loaded).
tHVLIST* HvApp_GetKeyMapList(int row);
// Makes list the live list of a built-in row; the previous list is returned to the caller, who owns it.
tHVLIST* HvApp_SetKeyMapList(int row, tHVLIST* list);
// The context name of a built-in row.
const wchar_t* HvApp_GetKeyMapContextName(int row);
