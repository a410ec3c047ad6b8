// The names of the keys bound to a command, as menus, tooltips and texts show them. UI thread only.
#pragma once
#include "hvcore/hvlist.h"

#include <windows.h>

// The character that separates a menu item's text from its key part.
#define HVMENU_KEY_SEPARATOR L'\b'

// Writes the names of every key bound to command in the maps (in map order, then binding order), each name
// once, joined with "; ". Names are written only while they fit with the terminator. Returns the length of
// the whole text, whether written or not.
int HvApp_GetKeyNamesForCommand(wchar_t* buffer, int size, const tHVLIST* const* maps, int mapCount,
                                UINT command);
// Replaces the key part of a menu text (after the first U+0008) with the command's key names; without a
// binding the text is left cut at the separator. Returns 1 when key names were appended.
int HvMenu_SetItemKeyText(wchar_t* text, int size, UINT command, const tHVLIST* const* maps, int mapCount);
// Rewrites the key part of every item of a menu that has a bound command (descending into sub-menus when
// recurse is set).
void HvMenu_AddKeyNames(HMENU menu, const tHVLIST* const* maps, int mapCount, int recurse);
// Appends " (keys)" after a non-empty text, "(keys)" after an empty one. Returns the length the whole text
// needs; nothing is written when fewer than 3 characters remain or the command has no binding.
int HvApp_AppendKeyNamesInParens(wchar_t* text, int size, UINT command, const tHVLIST* const* maps,
                                 int mapCount);

// The maps of the main menu: the unnamed main context, the timeline's and the global one. Returns their
// number (3); a map that is not loaded is null and finds nothing.
int HvApp_GetMainMenuKeyMaps(const tHVLIST* maps[3]);
