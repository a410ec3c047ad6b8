// Commands that every key-map context offers besides its command table: script commands found by scanning a
// folder tree of scripts (ids from a range), and commands registered one by one at run time (by the scripting
// host). Both catalogues are pointer lists whose items begin with a command row (tHVKEYCOMMAND), so command-
// name lists point at them like at table rows. UI thread only.
#pragma once

#include "rizu/divazaz/hvkeymapset.h"

// A script command: a command row, then what a script menu is built from; its strings follow in the same
// allocation.
struct tHVSCRIPTCOMMAND {
    tHVKEYCOMMAND cmd;
    const wchar_t* pszTitle;        // the file name without its extension (inside the name)
    const wchar_t* pszSubFolder;    // the innermost sub-folder's name, a dot and the title; null at the root
    int32_t nDepth;                 // 0 for the root folder, one more per sub-folder level
    int32_t nClosingDepth;          // the level a menu built from the list continues at after this item
    const wchar_t* pszShortcutPath; // the shortcut file the script came through, else null
    const wchar_t* pszShortcutText; // the shortcut's description (an empty text when none)
    const wchar_t* pszPath;         // the script's full path (a shortcut's target)
    // The enclosing folders without scripts of their own, innermost first: zero-terminated names ended by an
    // empty one.
    const wchar_t* pszInherited;
};

// Appends a registered command (copies of the name and display text are kept with it).
HRESULT KeyMap_RegisterCommand(const wchar_t* name, unsigned commandId, unsigned flags, unsigned value1,
                               unsigned value2, const wchar_t* display);
void KeyMap_FreeRegisteredCommands();
const tHVLIST* KeyMap_GetRegisteredCommandList();

// Scans the folder tree for scripts (".js", ".vb", ".cs", ".dll", also through shortcuts) and numbers them
// from firstId. E_UNEXPECTED when a script list exists already; 1 for a null root or one shorter than 3
// characters.
HRESULT KeyMap_ScanScriptFolder(const wchar_t* root, const wchar_t* prefix, unsigned firstId, unsigned lastId);
void KeyMap_FreeScriptCommands();
const tHVLIST* KeyMap_GetScriptCommandList();
// The script's path (null outside the list) and through *shortcutText its shortcut's description.
const wchar_t* KeyMap_GetScriptCommandPath(unsigned commandId, const wchar_t** shortcutText);
// The shortcut's own path when the script came through one, else the script's path; null outside the list.
const wchar_t* KeyMap_GetScriptCommandFile(unsigned commandId);
// The script's title, or an empty text outside the list.
const wchar_t* KeyMap_GetScriptCommandTitle(unsigned commandId);
