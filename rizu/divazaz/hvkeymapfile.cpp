// Key-map files: one INI section per context, each value a command's bindings ("Ctrl+K,A;F5"), and
// "Null.n" values for removed defaults. Files come from users and other machines, so reading is bounded and
// anything that does not read as a binding is left out and counted.
#include "rizu/divazaz/hvkeymapfile.h"
#include "rizu/divazaz/hvkeymapset.h"

#include "hvcore/hvhotkey.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvtext.h"

#include <cwchar>
#include <cwctype>

namespace {

constexpr int kNamesRoom = 32000;
constexpr int kValueRoom = 260;
constexpr int kWrittenRoom = 520;
constexpr int kTokenRoom = 260;
constexpr int kModifierRoom = 32;
constexpr unsigned kFirstLayoutKey = 184;
constexpr unsigned kLastLayoutKey = 226;
// A key map is a few kilobytes; anything far larger is not one.
constexpr DWORD kMaxFileBytes = 1 << 20;

tHVKEYMAPLOADREPORT g_report;

// The modifier prefixes of the key-name texts, built once.
struct ModifierNames {
    wchar_t shift[kModifierRoom], ctrl[kModifierRoom], alt[kModifierRoom];
    int shiftLength, ctrlLength, altLength;
    ModifierNames() {
        shiftLength = Hotkey2_GetKeyName(shift, kModifierRoom, 0, 0, FHK_SHIFT);
        ctrlLength = Hotkey2_GetKeyName(ctrl, kModifierRoom, 0, 0, FHK_CTRL);
        altLength = Hotkey2_GetKeyName(alt, kModifierRoom, 0, 0, FHK_ALT);
    }
};

const ModifierNames& Modifiers() {
    static const ModifierNames names;
    return names;
}

bool IsDelimiter(wchar_t c) {
    return c == L',' || c == L':' || c == L';';
}

bool StartsWithNoCase(const wchar_t* text, const wchar_t* prefix, int length) {
    return length > 0 && _wcsnicmp(text, prefix, static_cast<size_t>(length)) == 0;
}

HRESULT NewOverrideList(tHVLIST** out) {
    auto* list = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
    if (!list) return E_OUTOFMEMORY;
    HRESULT hr = HvList_CreateExZ(list, sizeof(tHVKEYBINDING), 16, 16, 0x4000000C, nullptr, 0, nullptr);
    if (FAILED(hr)) {
        HvMem_Free(list);
        return hr;
    }
    *out = list;
    return S_OK;
}

void NoteUnread(const wchar_t* section, const wchar_t* name) {
    if (g_report.unreadValues++ == 0)
        _snwprintf(g_report.firstUnread, 260, L"[%ls] %ls", section ? section : L"", name ? name : L"");
    g_report.firstUnread[259] = 0;
}

// Parses one value into bindings of the command (or removal records). false when something in it did not read.
bool ParseValue(const wchar_t* value, uint16_t command, uint16_t flags, tHVLIST* list) {
    const wchar_t* at = value;
    bool damaged = false;
    for (;;) {
        tHVKEYBINDING b = {0, 0, flags, command};
        const wchar_t* end = at;
        if (!KeyMap_ParseKey(at, &b, &end)) {
            // Nothing more than white space is the end of the value, not damage.
            while (*at && (std::iswspace(*at) || IsDelimiter(*at))) ++at;
            return *at == 0 && !damaged;
        }
        bool secondUnread = false;
        if (*end == L',') {
            tHVKEYBINDING second = {};
            const wchar_t* afterSecond = end;
            if (KeyMap_ParseKey(end, &second, &afterSecond))
                b.wSecondKey = second.wKey;
            else
                secondUnread = true;
            end = afterSecond;
        }
        if (FAILED(HvList_InsertList(list, -1, &b, 1))) return false;
        if (*end != L';' && *end != L':') {
            while (*end && std::iswspace(*end)) ++end;
            return *end == 0 && !secondUnread;
        }
        if (secondUnread) damaged = true;
        at = end;
    }
}

// Damage that makes a whole file unusable: too large to be a key map, or binary.
bool FileIsDamaged(const wchar_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false; // a missing file is no damage
    LARGE_INTEGER size = {};
    bool damaged = !GetFileSizeEx(file, &size) || size.QuadPart > kMaxFileBytes;
    if (!damaged && size.QuadPart > 0) {
        auto* bytes = static_cast<unsigned char*>(HvMem_AllocZ(static_cast<size_t>(size.QuadPart)));
        DWORD got = 0;
        if (bytes && ReadFile(file, bytes, static_cast<DWORD>(size.QuadPart), &got, nullptr)) {
            const bool utf16 = got >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
            if (utf16) {
                for (DWORD i = 2; i + 1 < got && !damaged; i += 2) damaged = bytes[i] == 0 && bytes[i + 1] == 0;
            } else {
                for (DWORD i = 0; i < got && !damaged; ++i) damaged = bytes[i] == 0;
            }
        }
        if (bytes) HvMem_Free(bytes);
    }
    CloseHandle(file);
    return damaged;
}

} // namespace

void KeyMap_ResetLoadReport() {
    g_report = tHVKEYMAPLOADREPORT{};
}

const tHVKEYMAPLOADREPORT* KeyMap_GetLoadReport() {
    return &g_report;
}

bool KeyMap_CheckFile(const wchar_t* path) {
    if (!path || !path[0] || !FileIsDamaged(path)) return true;
    g_report.fileDamaged = 1;
    lstrcpynW(g_report.damagedFile, path, 260);
    return false;
}

int KeyMap_FormatKey(wchar_t* buffer, int size, unsigned key, unsigned modifiers) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (key == 0) return 0;
    if (key >= kFirstLayoutKey && key <= kLastLayoutKey) {
        int length = Hotkey2_GetKeyName(buffer, size, 0, 0, modifiers);
        if (length < size - 1) {
            _snwprintf(buffer + length, static_cast<size_t>(size - length), L"VK_%03u", key);
            buffer[size - 1] = 0;
        }
        return static_cast<int>(std::wcslen(buffer));
    }
    return Hotkey2_GetKeyName(buffer, size, key, 0, modifiers);
}

int KeyMap_FormatBinding(wchar_t* buffer, int size, const tHVKEYBINDING* binding) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (!binding) return 0;
    int length = KeyMap_FormatKey(buffer, size, binding->wKey, binding->wModifiers);
    if (length > 0 && binding->wSecondKey && size - length > 1) {
        buffer[length++] = L',';
        buffer[length] = 0;
        length += KeyMap_FormatKey(buffer + length, size - length, binding->wSecondKey, 0);
    }
    return length;
}

int KeyMap_ParseKey(const wchar_t* text, tHVKEYBINDING* binding, const wchar_t** end) {
    if (end) *end = text;
    if (!text || !binding) return 0;
    const wchar_t* p = text;
    if (IsDelimiter(*p)) ++p;
    while (*p && std::iswspace(*p)) ++p;
    // Modifier names, in any order.
    const ModifierNames& names = Modifiers();
    binding->wModifiers &= static_cast<uint16_t>(~FHK_MODIFIERS);
    for (bool matched = true; matched;) {
        matched = false;
        if (StartsWithNoCase(p, names.shift, names.shiftLength)) {
            binding->wModifiers |= FHK_SHIFT;
            p += names.shiftLength;
            matched = true;
        }
        if (StartsWithNoCase(p, names.ctrl, names.ctrlLength)) {
            binding->wModifiers |= FHK_CTRL;
            p += names.ctrlLength;
            matched = true;
        }
        if (StartsWithNoCase(p, names.alt, names.altLength)) {
            binding->wModifiers |= FHK_ALT;
            p += names.altLength;
            matched = true;
        }
    }
    // The key token runs to the next delimiter.
    const wchar_t* tokenEnd = p;
    while (*tokenEnd && !IsDelimiter(*tokenEnd)) ++tokenEnd;
    if (end) *end = tokenEnd;
    wchar_t token[kTokenRoom];
    size_t length = static_cast<size_t>(tokenEnd - p);
    if (length > kTokenRoom - 1) length = kTokenRoom - 1;
    std::wmemcpy(token, p, length);
    token[length] = 0;
    HvStripWhiteSpace(token);
    const wchar_t* t = token;
    if ((t[0] == L'v' || t[0] == L'V') && (t[1] == L'k' || t[1] == L'K')) {
        t += 2;
        if (*t == L'_') ++t;
    }
    unsigned key = 0;
    if (t[0] && !t[1]) {
        const wchar_t c = t[0];
        if ((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z'))
            key = c;
        else if (c >= L'a' && c <= L'z')
            key = c - L'a' + L'A';
        else
            return 0;
    } else if (t[0] >= L'0' && t[0] <= L'9') {
        wchar_t* after = nullptr;
        const unsigned long value = std::wcstoul(t, &after, 10);
        // Only virtual-key codes: anything else in a file is damage, not a key.
        if (value == 0 || value > 254 || (after && *after)) return 0;
        key = static_cast<unsigned>(value);
    } else if (t[0]) {
        wchar_t name[64];
        for (unsigned i = 0; i < 256 && !key; ++i) {
            if ((i >= '0' && i <= '9') || (i >= 'A' && i <= 'Z')) continue;
            if (Hotkey2_GetKeyName(name, 64, i, 0, 0) > 0 && lstrcmpiW(name, t) == 0) key = i;
        }
        if (!key) return 0;
    } else {
        return 0;
    }
    binding->wKey = static_cast<uint16_t>(key);
    return 1;
}

tHVLIST* KeyMap_ReadSection(const wchar_t* section, const wchar_t* path) {
    if (!section || !section[0] || !path || !path[0]) return nullptr;
    auto* names = static_cast<wchar_t*>(HvMem_AllocZ(kNamesRoom * sizeof(wchar_t)));
    if (!names) return nullptr;
    const DWORD got = GetPrivateProfileStringW(section, nullptr, L"", names, kNamesRoom, path);
    tHVLIST* list = nullptr;
    if (got > 0 && SUCCEEDED(NewOverrideList(&list))) {
        const tHVLIST* commands = KeyMap_GetContextCommandNames(section);
        for (const wchar_t* name = names; *name && name < names + got; name += std::wcslen(name) + 1) {
            wchar_t value[kValueRoom] = L"";
            GetPrivateProfileStringW(section, name, L"", value, kValueRoom, path);
            uint16_t command = 0, flags = 0;
            if (const tHVKEYCOMMAND* row = KeyMap_FindCommandByName(commands, name)) {
                command = row->wId;
                flags = row->wFlags;
            } else if (_wcsnicmp(name, L"Null.", 5) != 0) {
                continue; // a command this program does not have (any more)
            }
            if (!ParseValue(value, command, flags, list)) NoteUnread(section, name);
        }
        if (list->nItems == 0) {
            KeyMap_DestroyList(list, 1);
            list = nullptr;
        }
    }
    HvMem_Free(names);
    return list;
}

int KeyMap_WriteSection(const tHVLIST* list, const tHVKEYBINDING* defaults, const wchar_t* section,
                        const wchar_t* path, int defaultsMode) {
    if (!HvList_IsListFast(list) || list->nItems <= 0 || !section || !path) return 1;
    WritePrivateProfileStringW(section, nullptr, nullptr, path);
    wchar_t defaultsSection[kValueRoom];
    const wchar_t* defaultsTarget = nullptr;
    if (defaultsMode == 2) {
        defaultsTarget = section;
    } else if (defaultsMode != 0) {
        _snwprintf(defaultsSection, kValueRoom, L"%ls.Default", section);
        defaultsSection[kValueRoom - 1] = 0;
        WritePrivateProfileStringW(defaultsSection, nullptr, nullptr, path);
        defaultsTarget = defaultsSection;
    }
    const tHVLIST* commands = KeyMap_GetContextCommandNames(section);
    const auto* items = reinterpret_cast<const tHVKEYBINDING*>(list->pItems);
    for (int i = 0; i < list->nItems; ++i) {
        const tHVKEYBINDING& b = items[i];
        const wchar_t* target = section;
        if (b.wModifiers & FHK_NOPERSIST) {
            if (!defaultsTarget) continue;
            target = defaultsTarget;
        }
        const wchar_t* name = KeyMap_FindCommandName(commands, b.wCommand);
        if (!name || !name[0]) continue;
        wchar_t formatted[kValueRoom];
        if (KeyMap_FormatBinding(formatted, kValueRoom, &b) <= 0) continue;
        wchar_t value[kWrittenRoom] = L"";
        GetPrivateProfileStringW(target, name, L"", value, kWrittenRoom, path);
        if (value[0]) {
            const size_t used = std::wcslen(value);
            _snwprintf(value + used, kWrittenRoom - used, L";%ls", formatted);
            value[kWrittenRoom - 1] = 0;
        } else {
            lstrcpynW(value, formatted, kWrittenRoom);
        }
        WritePrivateProfileStringW(target, name, value, path);
    }
    if (defaults) {
        unsigned n = 0;
        for (const tHVKEYBINDING* d = defaults; d->wKey != HVKEY_TABLE_END; ++d) {
            bool kept = false;
            for (int i = 0; i < list->nItems && !kept; ++i) kept = KeyMap_CompareBindings(&items[i], d) == 0;
            if (kept) continue;
            wchar_t formatted[kValueRoom];
            if (KeyMap_FormatBinding(formatted, kValueRoom, d) <= 0) continue;
            wchar_t name[32];
            _snwprintf(name, 32, L"Null.%u", n++);
            name[31] = 0;
            WritePrivateProfileStringW(section, name, formatted, path);
        }
    }
    return 0;
}

HRESULT KeyMap_LoadContextList(tHVLIST** out, const tHVKEYBINDING* defaults, const wchar_t* section,
                               const wchar_t* path) {
    if (!out) return E_POINTER;
    *out = nullptr;
    tHVLIST* list = nullptr;
    HRESULT hr = KeyMap_CreateFromDefaults(defaults, &list);
    if (FAILED(hr)) {
        KeyMap_DestroyList(list, 1);
        return hr;
    }
    if (tHVLIST* overrides = KeyMap_ReadSection(section, path)) {
        KeyMap_MergeOverrides(list, overrides);
        KeyMap_DestroyList(overrides, 1);
    }
    *out = list;
    return S_OK;
}
