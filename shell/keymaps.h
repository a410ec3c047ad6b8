// The program's key maps: the key-map contexts with their live lists, built-in defaults and command tables,
// loaded from the key-map file when the frame is created and saved when the user changed them; the pages of
// the keyboard customisation dialog; and the key texts that menus show. UI thread only.
#pragma once
#include "rizu/divazaz/hvkeymapset.h"

#include "hvcore/hvhotkey.h"

#include <windows.h>

// Texts of a key-map file that could not be used.
#define IDS_KEYMAP_FILE_DAMAGED 33310
#define IDS_KEYMAP_ENTRIES_UNREAD 33311

#define HVKEYMAP_MAX_EXTRA_PAGES 12

// Makes the built-in context rows the global key-map set's rows (without loading) when nothing is loaded.
void HvApp_EnsureKeyMapContexts();
// Loads every context's list from its defaults and the key-map file (unloading first when loaded). Problems
// with the file are reported at once when the frame is shown, else once start-up is complete.
HRESULT HvApp_LoadKeyMaps();
// Saves the maps when they changed in this run (not without windows), then releases them.
void HvApp_UnloadKeyMaps();
bool HvApp_AreKeyMapsLoaded();
// Extension context rows (at most 5): appended, or removed by their list slot; loaded maps are rebuilt.
// E_INVALIDARG for no row; E_UNEXPECTED when removing with none registered; S_FALSE when it is not there.
HRESULT HvApp_AddKeyMapContext(const tHVKEYMAPCONTEXT* row);
HRESULT HvApp_RemoveKeyMapContext(const tHVKEYMAPCONTEXT* row);
// The pages of the customisation dialog: the 8 built-in ones and up to 12 registered.
void HvApp_InitKeyboardPages();
HRESULT HvApp_AddKeyboardPage(const tHVKEYMAPUICONTEXT* page);
void HvApp_RemoveKeyboardPage(const wchar_t* contextName);
// Runs the keyboard customisation dialog on the frame; on OK the chosen file becomes the key map in use.
// S_OK after OK, S_FALSE after Cancel, or the dialog's failure.
HRESULT HvApp_CustomizeKeyboard();
// The first key stroke bound to the command in the global context, then the unnamed one.
bool HvApp_FindCommandKey(UINT command, tHVHOTKEY* stroke);
// Reports what the last load found wrong with the key-map file (a clear message, nothing when all was well).
void HvApp_ReportKeyMapProblems();
