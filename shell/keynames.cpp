#include "shell/keynames.h"

#include "shell/keyroute.h"

#include "hvcore/hvhotkey.h"
#include "rizu/divazaz/hvkeymapset.h"

#include <cwchar>

namespace {

constexpr int kNameRoom = 128;
constexpr int kMenuTextRoom = 520;

// Both "Edit Details" commands are bound under one id.
UINT BoundCommand(UINT command) {
    return command == 31001 ? 31017 : command;
}

// The n-th binding of the command, counting through the maps in order.
const tHVKEYBINDING* NthBinding(const tHVLIST* const* maps, int mapCount, UINT command, int n) {
    for (int m = 0; m < mapCount; ++m) {
        const tHVLIST* list = maps[m];
        if (!list || !HvList_IsListFast(list)) continue;
        const auto* items = reinterpret_cast<const tHVKEYBINDING*>(list->pItems);
        for (int i = 0; i < list->nItems; ++i)
            if (items[i].wCommand == command && n-- == 0) return &items[i];
    }
    return nullptr;
}

// Whether name is already one of the "; "-joined names of text.
bool HasName(const wchar_t* text, const wchar_t* name) {
    const size_t length = wcslen(name);
    for (const wchar_t* part = text; *part;) {
        while (*part == L' ') ++part;
        const wchar_t* end = wcschr(part, L';');
        const size_t partLength = end ? static_cast<size_t>(end - part) : wcslen(part);
        if (partLength == length && wcsncmp(part, name, length) == 0) return true;
        if (!end) break;
        part = end + 1;
    }
    return false;
}

} // namespace

int HvApp_GetKeyNamesForCommand(wchar_t* buffer, int size, const tHVLIST* const* maps, int mapCount,
                                UINT command) {
    if (buffer && size > 0) buffer[0] = 0;
    command = BoundCommand(command);
    // The names seen so far, for the duplicate check also after the buffer stopped taking them.
    wchar_t seen[1024] = L"";
    int total = 0, written = 0;
    bool full = !buffer || size <= 0;
    for (int n = 0;; ++n) {
        const tHVKEYBINDING* binding = NthBinding(maps, mapCount, command, n);
        if (!binding) break;
        wchar_t name[kNameRoom];
        Hotkey2_GetKeyName(name, kNameRoom, binding->wKey, binding->wSecondKey, binding->wModifiers);
        if (HasName(seen, name)) continue;
        const int separator = n == 0 ? 0 : 2;
        const int length = static_cast<int>(wcslen(name));
        total += separator + length;
        if (wcslen(seen) + wcslen(name) + 3 < sizeof seen / sizeof *seen) {
            if (seen[0]) wcscat(seen, L"; ");
            wcscat(seen, name);
        }
        if (full) continue;
        if (written + separator + length + 1 > size) {
            full = true;
            continue;
        }
        if (separator) wcscpy(buffer + written, L"; ");
        wcscpy(buffer + written + separator, name);
        written += separator + length;
    }
    return total;
}

int HvMenu_SetItemKeyText(wchar_t* text, int size, UINT command, const tHVLIST* const* maps, int mapCount) {
    if (!text || size <= 0) return 0;
    // A tab also starts a key part: resource texts written with the system's convention are rewritten too.
    text[wcscspn(text, L"\b\t")] = 0;
    const int length = static_cast<int>(wcslen(text));
    // Room for the separator, at least one character of a name and the terminator.
    if (size - length < 3) return 0;
    if (!NthBinding(maps, mapCount, BoundCommand(command), 0)) return 0;
    wchar_t* names = text + length + 1;
    HvApp_GetKeyNamesForCommand(names, size - length - 1, maps, mapCount, command);
    if (!names[0]) return 0;
    text[length] = HVMENU_KEY_SEPARATOR;
    return 1;
}

void HvMenu_AddKeyNames(HMENU menu, const tHVLIST* const* maps, int mapCount, int recurse) {
    const int count = menu ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        wchar_t text[kMenuTextRoom];
        MENUITEMINFOW info = {sizeof info};
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = kMenuTextRoom;
        if (!GetMenuItemInfoW(menu, i, TRUE, &info) || (info.fType & MFT_SEPARATOR)) continue;
        if (info.hSubMenu) {
            if (recurse) HvMenu_AddKeyNames(info.hSubMenu, maps, mapCount, recurse);
            continue;
        }
        if (!(info.fType & MFT_OWNERDRAW) && info.cch == 0) continue;
        text[kMenuTextRoom - 1] = 0;
        if (!HvMenu_SetItemKeyText(text, kMenuTextRoom, info.wID, maps, mapCount)) continue;
        MENUITEMINFOW update = {sizeof update};
        update.fMask = MIIM_STRING;
        update.dwTypeData = text;
        SetMenuItemInfoW(menu, i, TRUE, &update);
    }
}

int HvApp_AppendKeyNamesInParens(wchar_t* text, int size, UINT command, const tHVLIST* const* maps,
                                 int mapCount) {
    if (!text || size <= 0) return 0;
    const int length = static_cast<int>(wcslen(text));
    const int lead = length ? 1 : 0;
    const int names = HvApp_GetKeyNamesForCommand(nullptr, 0, maps, mapCount, command);
    if (names == 0) return length;
    const int needed = length + lead + names + 2;
    if (size - length < 3) return needed;
    wchar_t* at = text + length;
    if (lead) *at++ = L' ';
    *at++ = L'(';
    const int room = size - static_cast<int>(at - text) - 1;
    HvApp_GetKeyNamesForCommand(at, room > 0 ? room : 0, maps, mapCount, command);
    at += wcslen(at);
    if (at - text < size - 1) *at++ = L')';
    *at = 0;
    return needed;
}

int HvApp_GetMainMenuKeyMaps(const tHVLIST* maps[3]) {
    maps[0] = HvApp_GetKeyMapList(0);
    maps[1] = HvApp_GetKeyMapList(2); // TrackView
    maps[2] = HvApp_GetKeyMapList(HVKEYMAP_ROW_GLOBAL);
    return 3;
}
