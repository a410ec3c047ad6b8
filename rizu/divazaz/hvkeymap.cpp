#include "rizu/divazaz/hvkeymap.h"
#include "rizu/divazaz/hvkeymapset.h"

#include "hvcore/hvmem.h"

namespace {

HWND g_hotkeyWindow = nullptr;

constexpr int kListCapacity = 64;
constexpr int kListGrowth = 32;
constexpr uint32_t kKeyMapListFlags = 0x4000000C;

const tHVKEYBINDING* Items(const tHVLIST* list) {
    return reinterpret_cast<const tHVKEYBINDING*>(list->pItems);
}
tHVKEYBINDING* Items(tHVLIST* list) {
    return reinterpret_cast<tHVKEYBINDING*>(list->pItems);
}

uint16_t SortedSecond(uint16_t second) {
    return second ? second : 0xFFFF;
}

int Sign(int d) {
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// The stroke's modifiers against an entry: the entry's required bits minus the held bits that the entry does
// not ignore. Zero means the modifiers match.
int ModifierDifference(uint16_t entryModifiers, uint16_t stroke) {
    return (entryModifiers & FHK_MODIFIERS) - (stroke & ~(entryModifiers >> 4) & FHK_MODIFIERS);
}

// Binary search, then back to the first entry of the matching run. No allocation: this runs for every key
// press.
const tHVKEYBINDING* Find(const tHVLIST* list, uint16_t key, uint16_t second, uint16_t modifiers) {
    if (!HvList_IsListFast(list) || list->nItems <= 0) return nullptr;
    const tHVKEYBINDING* items = Items(list);
    const uint16_t m = modifiers & FHK_MODIFIERS;
    int lo = 0, hi = list->nItems - 1;
    int found = -1;
    for (int probes = list->nItems; probes > 0 && lo <= hi; --probes) {
        int mid = lo + (hi - lo) / 2;
        const tHVKEYBINDING& e = items[mid];
        if (e.wKey != key) {
            if (e.wKey < key)
                lo = mid + 1;
            else
                hi = mid - 1;
            continue;
        }
        int d = ModifierDifference(e.wModifiers, m);
        if (d != 0) {
            if (d < 0)
                lo = mid + 1;
            else
                hi = mid - 1;
            continue;
        }
        if (second != 0 && e.wSecondKey != second) {
            if (e.wSecondKey < second)
                lo = mid + 1;
            else
                hi = mid - 1;
            continue;
        }
        found = mid;
        break;
    }
    if (found < 0) return nullptr;
    while (found > 0) {
        const tHVKEYBINDING& prev = items[found - 1];
        if (prev.wKey != key || ModifierDifference(prev.wModifiers, m) != 0) break;
        if (second != 0 && prev.wSecondKey != second) break;
        --found;
    }
    return &items[found];
}

// Orders equal records after the key so that the core library's insert search (the first item that sorts
// after the key) gives the first record not ordered before it.
int CompareForLowerBound(void*, const void* key, const void* item) {
    int c = KeyMap_CompareBindings(static_cast<const tHVKEYBINDING*>(key),
                                   static_cast<const tHVKEYBINDING*>(item));
    return c <= 0 ? -1 : 1;
}

int InsertPosition(const tHVLIST* list, const tHVKEYBINDING* b) {
    return HvList_FindSortedInsertIndexRange(list, b, 0, -1, CompareForLowerBound, nullptr);
}

// The record at i is the one a binding b replaces or removes: same key, same effective modifiers, and a
// single key or the same chord.
bool Replaces(const tHVLIST* list, int i, const tHVKEYBINDING* b) {
    if (i >= list->nItems) return false;
    const tHVKEYBINDING& e = Items(list)[i];
    return e.wKey == b->wKey &&
           KeyMap_EffectiveModifiers(e.wModifiers) == KeyMap_EffectiveModifiers(b->wModifiers) &&
           (e.wSecondKey == 0 || e.wSecondKey == b->wSecondKey);
}

// Inserts b at i; a new single key drops the chords before it that start with the same key and modifiers.
HRESULT InsertAt(tHVLIST* list, int i, const tHVKEYBINDING* b) {
    HRESULT hr = HvList_InsertList(list, i, b, 1);
    if (FAILED(hr)) return hr;
    if (b->wSecondKey != 0) return S_OK;
    const uint16_t effective = KeyMap_EffectiveModifiers(b->wModifiers);
    int first = i;
    while (first > 0) {
        const tHVKEYBINDING& e = Items(list)[first - 1];
        if (e.wKey != b->wKey || KeyMap_EffectiveModifiers(e.wModifiers) != effective) break;
        --first;
    }
    return first < i ? HvList_DeleteList(list, first, i - first, 0) : S_OK;
}

HRESULT NewList(tHVLIST** out, int capacity) {
    auto* list = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
    if (!list) return E_OUTOFMEMORY;
    HRESULT hr =
        HvList_CreateExZ(list, sizeof(tHVKEYBINDING), capacity, kListGrowth, kKeyMapListFlags, nullptr, 0, nullptr);
    if (FAILED(hr)) {
        HvMem_Free(list);
        return hr;
    }
    *out = list;
    return S_OK;
}

} // namespace

const tHVKEYBINDING* KeyMap_FindBinding(const tHVLIST* list, uint16_t key, uint16_t second,
                                        uint16_t modifiers) {
    return Find(list, key, second, modifiers);
}

int KeyMap_HasAppCommandBinding(const tHVLIST* list, WPARAM, LPARAM lParam) {
    if (g_hotkeyWindow && GetFocus() == g_hotkeyWindow) return 1;
    unsigned cmd = (static_cast<unsigned>(lParam) >> 16) & 0x0FFF;
    if (cmd < APPCOMMAND_BROWSER_BACKWARD || cmd > APPCOMMAND_LAUNCH_APP2) return 0;
    uint16_t key = static_cast<uint16_t>(cmd + 165);
    uint16_t keys = LOWORD(lParam);
    uint16_t modifiers = 0;
    if (keys & MK_SHIFT) modifiers |= FHK_SHIFT;
    if (keys & MK_CONTROL) modifiers |= FHK_CTRL;
    if (GetKeyState(VK_MENU) < 0) modifiers |= FHK_ALT;
    return Find(list, key, 0, modifiers) ? 1 : 0;
}

int KeyMap_CompareBindings(const tHVKEYBINDING* a, const tHVKEYBINDING* b) {
    if (a->wKey != b->wKey) return a->wKey < b->wKey ? -1 : 1;
    int d = KeyMap_RequiredModifiers(a->wModifiers) - KeyMap_RequiredModifiers(b->wModifiers);
    if (d) return Sign(d);
    return Sign(static_cast<int>(SortedSecond(a->wSecondKey)) - SortedSecond(b->wSecondKey));
}

HRESULT KeyMap_CreateFromDefaults(const tHVKEYBINDING* table, tHVLIST** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    int count = 0;
    if (table)
        while (table[count].wKey != HVKEY_TABLE_END) ++count;
    HRESULT hr = NewList(out, count > kListCapacity ? count : kListCapacity);
    if (FAILED(hr)) return hr;
    for (int i = 0; i < count; ++i) {
        hr = HvList_InsertList(*out, InsertPosition(*out, &table[i]), &table[i], 1);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT KeyMap_CopyList(const tHVLIST* source, tHVLIST** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    int count = HvList_IsListFast(source) ? source->nItems : 0;
    tHVLIST* list;
    HRESULT hr = NewList(&list, count > kListCapacity ? count : kListCapacity);
    if (FAILED(hr)) return hr;
    if (count > 0) {
        hr = HvList_InsertList(list, 0, source->pItems, count);
        if (FAILED(hr)) {
            KeyMap_DestroyList(list, 1);
            return hr;
        }
    }
    *out = list;
    return S_OK;
}

HRESULT KeyMap_MergeOverrides(tHVLIST* list, const tHVLIST* overrides) {
    if (!HvList_IsListFast(list)) return E_INVALIDARG;
    if (!HvList_IsListFast(overrides)) return S_OK;
    for (int k = 0; k < overrides->nItems; ++k) {
        const tHVKEYBINDING o = Items(overrides)[k];
        if (o.wKey == HVKEY_TABLE_END) continue;
        int i = InsertPosition(list, &o);
        if (i < 0) continue;
        HRESULT hr = S_OK;
        if (Replaces(list, i, &o)) {
            if (o.wCommand)
                Items(list)[i] = o;
            else
                hr = HvList_DeleteList(list, i, 1, 0);
        } else if (o.wCommand) {
            hr = InsertAt(list, i, &o);
        }
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT KeyMap_ApplyBinding(const tHVKEYBINDING* binding, tHVLIST** listRef, const tHVLIST* base,
                            int remove) {
    if (!binding || !listRef || !*listRef) return E_POINTER;
    if (*listRef == base) {
        tHVLIST* copy;
        HRESULT hr = KeyMap_CopyList(base, &copy);
        if (FAILED(hr)) return hr;
        *listRef = copy;
    }
    tHVLIST* list = *listRef;
    int i = InsertPosition(list, binding);
    if (i < 0) return S_FALSE;
    if (Replaces(list, i, binding)) {
        if (remove) return HvList_DeleteList(list, i, 1, 0);
        Items(list)[i] = *binding;
        return S_OK;
    }
    return InsertAt(list, i, binding);
}

void KeyMap_DestroyList(tHVLIST* list, int always) {
    if (!list) return;
    if (!always && KeyMap_IsGlobalLiveList(list)) return;
    HvList_Destroy(list);
    HvMem_Free(list);
}

void KeyMap_SetGlobalContexts(tHVKEYMAPCONTEXT* rows, int count) {
    tHVKEYMAPSET* set = KeyMap_GetGlobalSet();
    set->pContexts = count > 0 ? rows : nullptr;
    set->nContexts = rows ? count : 0;
}

bool KeyMap_IsGlobalLiveList(const tHVLIST* list) {
    if (!list) return false;
    const tHVKEYMAPSET* set = KeyMap_GetGlobalSet();
    for (int i = 0; i < set->nContexts; ++i) {
        tHVLIST** slot = set->pContexts[i].ppList;
        if (slot && *slot == list) return true;
    }
    return false;
}

int KeyMap_SetHotkeyWindow(HWND window) {
    g_hotkeyWindow = window;
    return 1;
}

HWND KeyMap_GetHotkeyWindow() {
    return g_hotkeyWindow;
}

int KeyMap_IsHotkeyWindowMessage(const MSG* msg) {
    if (!g_hotkeyWindow || !msg || msg->hwnd != g_hotkeyWindow) return 0;
    switch (msg->message) {
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
            return 1;
        case WM_KEYDOWN:
        case WM_KEYUP: {
            LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(msg));
            return (code & DLGC_WANTALLKEYS) ? 1 : 0;
        }
        default:
            return 0;
    }
}
