#include "rizu/divazaz/hvkeymapset.h"
#include "rizu/divazaz/hvkeymapcmds.h"
#include "rizu/divazaz/hvkeymapfile.h"

#include "hvcore/hvlang.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvpath.h"

#include <cwchar>
#include <new>

namespace {

// The global set, built before the program's entry point and destroyed after it returns.
struct GlobalKeyMapSet {
    tHVKEYMAPSET set;
    GlobalKeyMapSet() { KeyMapSet_Construct(&set); }
    ~GlobalKeyMapSet() { KeyMapSet_Destroy(&set, 0); }
};
GlobalKeyMapSet g_global;

void DestroyNameList(tHVLIST* list) {
    if (!list) return;
    HvList_Destroy(list);
    HvMem_Free(list);
}

void ClearCache(tHVKEYMAPSET* set, bool destroy) {
    if (CHvKeyMapNameCache* cache = set->pNameCache) {
        for (int i = 0; i < cache->GetSize(); ++i) {
            auto* e = cache->GetEntry(i);
            if (e->state == HVSLOT_USED) DestroyNameList(e->value);
        }
        cache->Clear(destroy);
        if (destroy) {
            delete cache;
            set->pNameCache = nullptr;
        }
    }
    for (int i = 0; i < set->uncachedNames.GetCount(); ++i) DestroyNameList(set->uncachedNames[i]);
    set->uncachedNames.RemoveAll();
}

int CompareNames(void*, const void* a, const void* b) {
    const auto* ca = *static_cast<const tHVKEYCOMMAND* const*>(a);
    const auto* cb = *static_cast<const tHVKEYCOMMAND* const*>(b);
    return lstrcmpiW(ca->pszName ? ca->pszName : L"", cb->pszName ? cb->pszName : L"");
}

HRESULT AppendCatalogue(tHVLIST* names, const tHVLIST* catalogue) {
    if (!HvList_IsListFast(catalogue) || catalogue->nItems <= 0) return S_OK;
    return HvList_InsertList(names, -1, catalogue->pItems, catalogue->nItems);
}

CHvString WithSlash(const wchar_t* path) {
    wchar_t buffer[261] = L"";
    lstrcpynW(buffer, path ? path : L"", 261);
    if (buffer[0]) HvAddSlashToPathName(buffer, 261);
    return CHvString(buffer);
}

} // namespace

// ---- Set operations ----

tHVKEYMAPSET* KeyMapSet_Construct(tHVKEYMAPSET* set) {
    if (!set) return set;
    set->pContexts = nullptr;
    set->nContexts = 0;
    set->pNameCache = nullptr;
    std::memset(&set->ownContexts, 0, sizeof set->ownContexts);
    set->strFolder.Empty();
    set->strFileName = HVKEYMAP_DEFAULT_FILE;
    return set;
}

tHVKEYMAPSET* KeyMapSet_Destroy(tHVKEYMAPSET* set, int freeFlag) {
    if (!set) return set;
    KeyMapSet_Reset(set, 0);
    set->strFileName.Empty();
    set->strFolder.Empty();
    if (HvList_IsListFast(&set->ownContexts)) HvList_Destroy(&set->ownContexts);
    std::memset(&set->ownContexts, 0, sizeof set->ownContexts);
    set->ownSlots.RemoveAll();
    ClearCache(set, true);
    if (freeFlag & 1) {
        delete set;
        return nullptr;
    }
    return set;
}

void KeyMapSet_Reset(tHVKEYMAPSET* set, int always) {
    if (!set) return;
    for (int i = 0; i < set->nContexts; ++i) {
        tHVLIST** slot = set->pContexts[i].ppList;
        if (!slot || !*slot) continue;
        KeyMap_DestroyList(*slot, always);
        *slot = nullptr;
    }
    set->pContexts = nullptr;
    set->nContexts = 0;
    ClearCache(set, false);
}

void KeyMapSet_SetFolder(tHVKEYMAPSET* set, const wchar_t* path) {
    if (set) set->strFolder = WithSlash(path);
}

void KeyMapSet_SetFileName(tHVKEYMAPSET* set, const wchar_t* name) {
    if (!set || !name) return;
    set->strFileName = name[0] ? name : HVKEYMAP_DEFAULT_FILE;
}

CHvString KeyMapSet_GetPath(const tHVKEYMAPSET* set) {
    if (!set || set->strFolder.IsEmpty()) return CHvString();
    return CHvString::Concat(set->strFolder, set->strFileName);
}

CHvString KeyMapSet_ReadName(const tHVKEYMAPSET* set) {
    CHvString path = KeyMapSet_GetPath(set);
    if (path.IsEmpty()) return CHvString();
    wchar_t name[256] = L"";
    GetPrivateProfileStringW(HVKEYMAP_NAME_SECTION, HVKEYMAP_NAME_VALUE, L"", name, 256, path);
    return CHvString(name);
}

void KeyMapSet_WriteName(const tHVKEYMAPSET* set, const wchar_t* displayName) {
    CHvString path = KeyMapSet_GetPath(set);
    if (path.IsEmpty()) return;
    WritePrivateProfileStringW(HVKEYMAP_NAME_SECTION, HVKEYMAP_NAME_VALUE, displayName ? displayName : L"", path);
}

HRESULT KeyMapSet_BindContexts(tHVKEYMAPSET* set, const tHVKEYMAPUICONTEXT* descriptors, int count) {
    if (!set || (count > 0 && !descriptors) || count < 0) return E_INVALIDARG;
    if (set->ownSlots.GetCount() > 0) return S_FALSE;
    tHVKEYMAPSET* global = KeyMap_GetGlobalSet();
    HRESULT hr = set->ownSlots.InsertAt(nullptr, 0, count);
    if (SUCCEEDED(hr) && !HvList_IsListFast(&set->ownContexts))
        hr = HvList_CreateExZ(&set->ownContexts, sizeof(tHVKEYMAPCONTEXT), count > 0 ? count : 1, 4, 0x4000000C,
                              nullptr, 0, nullptr);
    if (SUCCEEDED(hr)) hr = HvList_ArrayForceItemCount(&set->ownContexts, count, 0);
    for (int i = 0; SUCCEEDED(hr) && i < count; ++i) {
        const tHVKEYMAPCONTEXT* row = KeyMapSet_FindContext(global, descriptors[i].pszName);
        if (!row) {
            hr = E_UNEXPECTED;
            break;
        }
        auto* own = reinterpret_cast<tHVKEYMAPCONTEXT*>(set->ownContexts.pItems) + i;
        *own = {set->ownSlots.GetAt(i), row->pszName, row->pDefaults, row->pCommands};
    }
    if (FAILED(hr)) {
        set->ownSlots.RemoveAll();
        if (HvList_IsListFast(&set->ownContexts)) HvList_Destroy(&set->ownContexts);
        std::memset(&set->ownContexts, 0, sizeof set->ownContexts);
        return hr;
    }
    set->pContexts = count > 0 ? reinterpret_cast<tHVKEYMAPCONTEXT*>(set->ownContexts.pItems) : nullptr;
    set->nContexts = count;
    set->strFolder = WithSlash(global->strFolder);
    return S_OK;
}

HRESULT KeyMapSet_LoadAll(tHVKEYMAPSET* set) {
    if (!set) return E_POINTER;
    CHvString path = KeyMapSet_GetPath(set);
    // A file that cannot be a key map is left out whole: the contexts keep their defaults.
    if (!path.IsEmpty() && !KeyMap_CheckFile(path)) path.Empty();
    for (int i = 0; i < set->nContexts; ++i) {
        const tHVKEYMAPCONTEXT& row = set->pContexts[i];
        if (!row.ppList) continue;
        if (*row.ppList) {
            KeyMap_DestroyList(*row.ppList, 0);
            *row.ppList = nullptr;
        }
        tHVLIST* list = nullptr;
        HRESULT hr = KeyMap_CreateFromDefaults(row.pDefaults, &list);
        if (FAILED(hr)) {
            KeyMap_DestroyList(list, 1);
            return hr;
        }
        *row.ppList = list;
        if (row.pszName && row.pszName[0] && !path.IsEmpty()) {
            if (tHVLIST* overrides = KeyMap_ReadSection(row.pszName, path)) {
                KeyMap_MergeOverrides(list, overrides);
                KeyMap_DestroyList(overrides, 1);
            }
        }
    }
    return S_OK;
}

void KeyMapSet_SaveAll(tHVKEYMAPSET* set, int defaultsMode) {
    if (!set) return;
    const CHvString path = KeyMapSet_GetPath(set);
    if (path.IsEmpty()) return;
    for (int i = 0; i < set->nContexts; ++i) {
        const tHVKEYMAPCONTEXT& row = set->pContexts[i];
        if (!row.ppList || !*row.ppList || !row.pszName || !row.pszName[0]) continue;
        KeyMap_WriteSection(*row.ppList, row.pDefaults, row.pszName, path, defaultsMode);
    }
}

const tHVLIST* KeyMapSet_GetCommandNames(tHVKEYMAPSET* set, tHVKEYCOMMAND* table) {
    if (!set) return nullptr;
    if (set->pNameCache)
        if (tHVLIST** cached = set->pNameCache->Find(table)) return *cached;
    // Display texts given as string ids become the texts themselves, once.
    if (table)
        for (tHVKEYCOMMAND* row = table; row->pszName; ++row)
            if (row->pszDisplay && reinterpret_cast<uintptr_t>(row->pszDisplay) < 0x10000)
                row->pszDisplay = HvGetString(HvLang_GetCurrent(),
                                              static_cast<UINT>(reinterpret_cast<uintptr_t>(row->pszDisplay)));
    auto* names = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
    if (!names) return nullptr;
    HRESULT hr = HvList_CreatePtrList(names, 64, 64);
    if (SUCCEEDED(hr) && table)
        for (tHVKEYCOMMAND* row = table; row->pszName && SUCCEEDED(hr); ++row) {
            tHVKEYCOMMAND* item = row;
            hr = HvList_InsertList(names, -1, &item, 1);
        }
    if (SUCCEEDED(hr)) hr = AppendCatalogue(names, KeyMap_GetScriptCommandList());
    if (SUCCEEDED(hr)) hr = AppendCatalogue(names, KeyMap_GetRegisteredCommandList());
    if (FAILED(hr)) {
        DestroyNameList(names);
        return nullptr;
    }
    HvList_Sort(names, CompareNames, nullptr);
    if (!set->pNameCache) set->pNameCache = new (std::nothrow) CHvKeyMapNameCache(0x40000004);
    if (!set->pNameCache || FAILED(set->pNameCache->Insert(table, names))) set->uncachedNames.Append(names);
    return names;
}

tHVKEYMAPCONTEXT* KeyMapSet_FindContext(const tHVKEYMAPSET* set, const wchar_t* name) {
    if (!set || !name) return nullptr;
    for (int i = 0; i < set->nContexts; ++i)
        if (set->pContexts[i].pszName && lstrcmpiW(set->pContexts[i].pszName, name) == 0) return &set->pContexts[i];
    return nullptr;
}

const tHVLIST* KeyMapSet_GetContextCommandNames(tHVKEYMAPSET* set, const wchar_t* name) {
    tHVKEYMAPCONTEXT* row = KeyMapSet_FindContext(set, name);
    return row ? KeyMapSet_GetCommandNames(set, row->pCommands) : nullptr;
}

// ---- The global set ----

tHVKEYMAPSET* KeyMap_GetGlobalSet() {
    return &g_global.set;
}

HRESULT KeyMap_Initialize(int count, tHVKEYMAPCONTEXT* rows) {
    KeyMap_SetGlobalContexts(rows, count);
    return KeyMapSet_LoadAll(&g_global.set);
}

void KeyMap_Save(int defaultsMode) {
    KeyMapSet_SaveAll(&g_global.set, defaultsMode);
}

void KeyMap_Reset() {
    KeyMapSet_Reset(&g_global.set, 1);
}

void KeyMap_SetFolder(const wchar_t* path) {
    KeyMapSet_SetFolder(&g_global.set, path);
}

void KeyMap_SetFileName(const wchar_t* name) {
    KeyMapSet_SetFileName(&g_global.set, name);
}

int KeyMap_GetFileName(wchar_t* buffer, int size) {
    const CHvString& name = g_global.set.strFileName;
    const int length = name.GetLength();
    if (!buffer) return length;
    if (size <= 0) return 0;
    lstrcpynW(buffer, name, size);
    return length < size - 1 ? length : size - 1;
}

const tHVLIST* KeyMap_GetContextCommandNames(const wchar_t* name) {
    return KeyMapSet_GetContextCommandNames(&g_global.set, name);
}

tHVKEYMAPCONTEXT* KeyMap_FindContext(const wchar_t* name) {
    return KeyMapSet_FindContext(&g_global.set, name);
}

// ---- Command-name lists ----

const tHVKEYCOMMAND* KeyMap_FindCommandByName(const tHVLIST* names, const wchar_t* name) {
    if (!name || !HvList_IsListFast(names) || names->nItems <= 0) return nullptr;
    int lo = 0, hi = names->nItems - 1;
    for (int probes = names->nItems; probes > 0 && lo <= hi; --probes) {
        const int mid = lo + (hi - lo) / 2;
        const tHVKEYCOMMAND* row = KeyMap_CommandAt(names, mid);
        const int c = lstrcmpiW(name, row->pszName ? row->pszName : L"");
        if (c == 0) return row;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}

int KeyMap_LookupCommand(const wchar_t* name, tHVKEYBINDING* binding, const tHVLIST* names) {
    const tHVKEYCOMMAND* row = KeyMap_FindCommandByName(names, name);
    if (binding) {
        binding->wCommand = row ? row->wId : 0;
        if (row) binding->wModifiers = row->wFlags;
    }
    return row ? 1 : 0;
}

const wchar_t* KeyMap_FindCommandName(const tHVLIST* names, unsigned commandId) {
    if (!HvList_IsListFast(names)) return nullptr;
    for (int i = 0; i < names->nItems; ++i) {
        const tHVKEYCOMMAND* row = KeyMap_CommandAt(names, i);
        if (row->wId == commandId) return row->pszName;
    }
    return nullptr;
}

const wchar_t* KeyMap_CommandDisplayText(const tHVKEYCOMMAND* command) {
    if (!command) return L"";
    const wchar_t* display = command->pszDisplay;
    if (display && reinterpret_cast<uintptr_t>(display) >= 0x10000 && display[0]) return display;
    return command->pszName ? command->pszName : L"";
}
