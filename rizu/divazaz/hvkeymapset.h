// Key-map sets and key-map files. A set ties the key-map contexts (one binding list per context) to their
// built-in defaults, their command tables and one key-map file, an INI file with one section per context. The
// framework keeps one global set whose lists are the live lists that key routing looks keys up in; the
// keyboard customisation dialog makes further sets that share the contexts but keep lists of their own.
// UI thread only.
#pragma once

#include "rizu/divazaz/hvkeymap.h"
#include "rizu/hvlistex.h"
#include "rizu/hvslothash.h"
#include "rizu/hvstring.h"

#include <cstdint>

// One row of a command table. A table ends at the first row whose name is null.
struct tHVKEYCOMMAND {
    const wchar_t* pszName; // the command's key in key-map files, dotted words such as "Edit.Copy"
    uint16_t wId;
    uint16_t wFlags; // FHK_USES_* bits every binding of the command carries
    uint16_t wValue1;
    uint16_t wValue2;
    // A text, a language string id below 0x10000 (replaced in place by the text on first use), or null (the
    // name is shown).
    const wchar_t* pszDisplay;
};

// A context offered by the customisation dialog: its display text (a string id below 0x10000, a text, or
// null for the context name), the context name, and flags.
#define HVKEYMAPUI_F_PLAINKEYS 0x1 // keys without Ctrl or Alt may be bound
struct tHVKEYMAPUICONTEXT {
    const wchar_t* pszDisplay;
    const wchar_t* pszName;
    uint32_t dwFlags;
};

struct tHVKEYMAPSET;
typedef CHvSlotHash<const void*, tHVLIST*, CHvSlotHashPointerTraits> CHvKeyMapNameCache;

// The file every set starts with, and the file of the default key map.
#define HVKEYMAP_DEFAULT_FILE L"keyboard.ini"
// The section and value of a key map's display name.
#define HVKEYMAP_NAME_SECTION L"HvKeyMap"
#define HVKEYMAP_NAME_VALUE L"Name"

struct tHVKEYMAPSET {
    tHVKEYMAPCONTEXT* pContexts;
    int32_t nContexts;
    CHvKeyMapNameCache* pNameCache; // command-table address to command-name list
    tHVLIST ownContexts;            // context rows of a copy (KeyMapSet_BindContexts)
    CHvString strFolder;            // ends with a backslash once set
    CHvString strFileName;
    CHvListEx<tHVLIST*> ownSlots; // the list slots of a copy
    CHvListEx<tHVLIST*> uncachedNames; // command-name lists the cache had no room for
};

// Set operations.
tHVKEYMAPSET* KeyMapSet_Construct(tHVKEYMAPSET* set);
tHVKEYMAPSET* KeyMapSet_Destroy(tHVKEYMAPSET* set, int freeFlag);
// Destroys every context's list (with always 0 the global set's live lists are kept) and empties the slots,
// the rows and the command-name cache.
void KeyMapSet_Reset(tHVKEYMAPSET* set, int always);
void KeyMapSet_SetFolder(tHVKEYMAPSET* set, const wchar_t* path);
void KeyMapSet_SetFileName(tHVKEYMAPSET* set, const wchar_t* name);
CHvString KeyMapSet_GetPath(const tHVKEYMAPSET* set);
CHvString KeyMapSet_ReadName(const tHVKEYMAPSET* set);
void KeyMapSet_WriteName(const tHVKEYMAPSET* set, const wchar_t* displayName);
// Makes the set a copy of the global set's contexts named by the descriptors, with slots of its own (1 when
// it is one already; E_UNEXPECTED for a context the global set does not have).
HRESULT KeyMapSet_BindContexts(tHVKEYMAPSET* set, const tHVKEYMAPUICONTEXT* descriptors, int count);
// Builds every context's list from its defaults and the set's file. The first failing list creation stops
// the load.
HRESULT KeyMapSet_LoadAll(tHVKEYMAPSET* set);
// Writes every named context's list to the set's file. Defaults mode: 0 the user's bindings and removed
// defaults, 1 also every default into "<context>.Default", 2 the defaults into the context sections.
void KeyMapSet_SaveAll(tHVKEYMAPSET* set, int defaultsMode);
// The command-name list of a command table: the table's rows, then the script and registered commands,
// sorted by name without regard to case; built once per table and cached.
const tHVLIST* KeyMapSet_GetCommandNames(tHVKEYMAPSET* set, tHVKEYCOMMAND* table);
tHVKEYMAPCONTEXT* KeyMapSet_FindContext(const tHVKEYMAPSET* set, const wchar_t* name);
const tHVLIST* KeyMapSet_GetContextCommandNames(tHVKEYMAPSET* set, const wchar_t* name);

// The global set.
tHVKEYMAPSET* KeyMap_GetGlobalSet();
// Stores the rows in the global set and loads every context's list; 0 or the load's failure.
HRESULT KeyMap_Initialize(int count, tHVKEYMAPCONTEXT* rows);
void KeyMap_Save(int defaultsMode);
void KeyMap_Reset();
void KeyMap_SetFolder(const wchar_t* path);
void KeyMap_SetFileName(const wchar_t* name);
// With a null buffer the length of the file name; else copies at most size - 1 characters and returns the
// smaller of size - 1 and the length.
int KeyMap_GetFileName(wchar_t* buffer, int size);
const tHVLIST* KeyMap_GetContextCommandNames(const wchar_t* name);
tHVKEYMAPCONTEXT* KeyMap_FindContext(const wchar_t* name);

// Command-name lists (tHVLIST of tHVKEYCOMMAND pointers).
inline const tHVKEYCOMMAND* KeyMap_CommandAt(const tHVLIST* names, int i) {
    return reinterpret_cast<const tHVKEYCOMMAND* const*>(names->pItems)[i];
}
const tHVKEYCOMMAND* KeyMap_FindCommandByName(const tHVLIST* names, const wchar_t* name);
// 1 with the binding's command and modifier word set from the row (id and default flags); 0 and command 0
// when the name is unknown.
int KeyMap_LookupCommand(const wchar_t* name, tHVKEYBINDING* binding, const tHVLIST* names);
const wchar_t* KeyMap_FindCommandName(const tHVLIST* names, unsigned commandId);
// The text a command shows: its display text, else its name.
const wchar_t* KeyMap_CommandDisplayText(const tHVKEYCOMMAND* command);

// Key-map file sections.
// The override list of a section (unsorted; command 0 removes a default), or null when the file, the section
// or its values give nothing.
tHVLIST* KeyMap_ReadSection(const wchar_t* section, const wchar_t* path);
// 1 when the list is null or empty (the section stays as it was), else 0.
int KeyMap_WriteSection(const tHVLIST* list, const tHVKEYBINDING* defaults, const wchar_t* section,
                        const wchar_t* path, int defaultsMode);
HRESULT KeyMap_LoadContextList(tHVLIST** out, const tHVKEYBINDING* defaults, const wchar_t* section,
                               const wchar_t* path);
// Key strokes as text: the modifier names and the key's name; keys 184 to 226 (punctuation that differs
// between layouts) as the modifier names followed by "VK_" and the key's number. The length.
int KeyMap_FormatKey(wchar_t* buffer, int size, unsigned key, unsigned modifiers);
// The first key with the binding's modifiers, then "," and the second key.
int KeyMap_FormatBinding(wchar_t* buffer, int size, const tHVKEYBINDING* binding);
// Reads one key stroke (skipping one leading "," ":" or ";" and white space): the modifier bits of *binding
// are replaced (its flag bits kept) and its key set. 1 on success, 0 when the text holds no key; *end points
// at the delimiter after the stroke.
int KeyMap_ParseKey(const wchar_t* text, tHVKEYBINDING* binding, const wchar_t** end);
