#include "dialogs/open/recentfiles.h"

#include "dialogs/open/openlist.h"
#include "dialogs/prefs/prefs.h"

#include "hvcore/hvlang.h"
#include "hvcore/hvmetric.h"
#include "hvcore/hvpath.h"
#include "hvcore/hvresult.h"
#include "hvcore/hvwindow.h"

#include <shlobj.h>

#include <cwchar>
#include <string>

namespace {

enum : unsigned {
    IDS_NOT_ENOUGH_MEMORY = 1891,
};

constexpr UINT kFirstValue = 1000;

UINT CommandOf(int i) {
    return HVRECENTFILES_FIRST_COMMAND + static_cast<UINT>(i);
}

HMENU FileMenu(HWND frame) {
    HMENU bar = frame ? GetMenu(frame) : nullptr;
    return bar ? GetSubMenu(bar, 0) : nullptr;
}

void FreeEntries(tHVRECENTFILES* list) {
    if (list->entries) GlobalFree(list->entries);
    list->entries = nullptr;
    list->count = 0;
}

void SetItemText(HMENU menu, int i, const tHVRECENTFILES* list) {
    if (!menu) return;
    wchar_t text[HVRECENTFILE_MENUTEXT];
    RecentFiles_FormatMenuText(i + 1, list->entries[i].path, text, HVRECENTFILE_MENUTEXT);
    ModifyMenuW(menu, CommandOf(i), MF_BYCOMMAND | MF_STRING, CommandOf(i), text);
}

void AppendItem(HMENU menu, int i, const tHVRECENTFILES* list) {
    if (!menu) return;
    wchar_t text[HVRECENTFILE_MENUTEXT];
    RecentFiles_FormatMenuText(i + 1, list->entries[i].path, text, HVRECENTFILE_MENUTEXT);
    AppendMenuW(menu, MF_STRING, CommandOf(i), text);
}

// A separator that ends the menu after its recent items are gone.
void DropTrailingSeparator(HMENU menu) {
    if (!menu) return;
    const int last = GetMenuItemCount(menu) - 1;
    if (last >= 0 && (GetMenuState(menu, static_cast<UINT>(last), MF_BYPOSITION) & MF_SEPARATOR))
        DeleteMenu(menu, static_cast<UINT>(last), MF_BYPOSITION);
}

// Moves entries 0..k-1 one place down and puts entry at the top.
void MoveToTop(tHVRECENTFILES* list, int k, const tHVRECENTFILE& entry) {
    for (int i = k; i > 0; --i) list->entries[i] = list->entries[i - 1];
    list->entries[0] = entry;
}

} // namespace

void RecentFiles_FormatMenuText(int number, const wchar_t* path, wchar_t* text, int size) {
    if (!text || size <= 0) return;
    std::wstring out = L"&" + std::to_wstring(number) + L" ";
    const wchar_t* shown = g_AppPrefs.showFullPathsForRecentFiles ? path : HvGetFileNamePtrW(path);
    for (const wchar_t* p = shown; p && *p; ++p) {
        out += *p;
        if (*p == L'&') out += L'&';
    }
    lstrcpynW(text, out.c_str(), size);
}

HRESULT RecentFiles_Find(const wchar_t* path, int* index, const tHVRECENTFILES* list) {
    if (index) *index = -1;
    for (int i = 0; path && list && i < list->count; ++i)
        if (lstrcmpiW(list->entries[i].path, path) == 0) {
            if (index) *index = i;
            return S_OK;
        }
    return E_FAIL;
}

void RecentFiles_Reload(HWND frame, tHVRECENTFILES* list) {
    if (!list) return;
    HMENU menu = FileMenu(frame);
    FreeEntries(list);
    list->capacity = static_cast<int32_t>(g_AppPrefs.maximumRecentFilesInMenu);
    if (list->capacity > HVRECENTFILES_MAX) list->capacity = HVRECENTFILES_MAX;
    if (!g_AppPrefs.enableRecentFilesMenu || list->capacity <= 0) return;
    list->entries = static_cast<tHVRECENTFILE*>(
        GlobalAlloc(GPTR, sizeof(tHVRECENTFILE) * static_cast<size_t>(list->capacity)));
    if (!list->entries) {
        g_AppPrefs.enableRecentFilesMenu = 0;
        wchar_t text[256] = L"";
        HvLoadString(HvLang_GetCurrent(), IDS_NOT_ENOUGH_MEMORY, text, 256);
        MessageBoxW(frame, text, nullptr, MB_ICONSTOP);
        return;
    }
    HHVMETRIC store = HvMetric_GetDefault();
    for (int i = 0; i < list->capacity; ++i) {
        tHVRECENTFILE entry = {};
        DWORD marker = 0;
        const UINT id = kFirstValue + 2 * static_cast<UINT>(i);
        if (HvGetMetricBinary(store, id + 1, &marker, sizeof marker) != static_cast<int>(sizeof marker) ||
            marker != HVRECENTFILE_MARKER)
            break;
        if (HvGetMetricString(store, id, entry.path, 260) <= 0) continue;
        entry.marker = HVRECENTFILE_MARKER;
        if (list->count == 0 && menu) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        list->entries[list->count] = entry;
        AppendItem(menu, list->count, list);
        ++list->count;
    }
}

void RecentFiles_Store(HWND frame, tHVRECENTFILES* list) {
    if (!list) return;
    HHVMETRIC store = HvMetric_GetDefault();
    for (int i = 0; i < list->capacity; ++i) HvSetMetricString(store, kFirstValue + 2 * static_cast<UINT>(i), L"");
    if (g_AppPrefs.enableRecentFilesMenu) {
        HMENU menu = FileMenu(frame);
        for (int i = 0; i < list->count; ++i) {
            const UINT id = kFirstValue + 2 * static_cast<UINT>(i);
            HvSetMetricString(store, id, list->entries[i].path);
            const DWORD marker = static_cast<DWORD>(list->entries[i].marker);
            HvSetMetricBinary(store, id + 1, &marker, sizeof marker);
            if (menu) DeleteMenu(menu, CommandOf(i), MF_BYCOMMAND);
        }
        if (list->count) DropTrailingSeparator(menu);
    }
    FreeEntries(list);
}

int RecentFiles_Add(HWND frame, const wchar_t* path, tHVRECENTFILES* list) {
    if (!path || !path[0]) return 0;
    SHAddToRecentDocs(SHARD_PATHW, path);
    if (!list || !g_AppPrefs.enableRecentFilesMenu || !list->entries || list->capacity <= 0) return 0;
    HMENU menu = FileMenu(frame);
    tHVRECENTFILE entry = {};
    entry.marker = HVRECENTFILE_MARKER;
    lstrcpynW(entry.path, path, 260);
    int found = -1;
    RecentFiles_Find(path, &found, list);
    if (found == 0) return 0;
    if (found > 0) {
        MoveToTop(list, found, entry);
    } else {
        if (list->count == 0 && menu) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        if (list->count < list->capacity) {
            ++list->count;
            // The new item's text is written below with the others.
            if (menu) AppendMenuW(menu, MF_STRING, CommandOf(list->count - 1), L"");
        }
        MoveToTop(list, list->count - 1, entry);
    }
    for (int i = 0; i < list->count; ++i) SetItemText(menu, i, list);
    return 0;
}

HRESULT RecentFiles_Remove(HWND frame, const wchar_t* path, tHVRECENTFILES* list) {
    int at = -1;
    if (FAILED(RecentFiles_Find(path, &at, list))) return E_FAIL;
    HMENU menu = FileMenu(frame);
    for (int i = at; i < list->count; ++i)
        if (menu) DeleteMenu(menu, CommandOf(i), MF_BYCOMMAND);
    for (int i = at; i + 1 < list->count; ++i) list->entries[i] = list->entries[i + 1];
    --list->count;
    for (int i = at; i < list->count; ++i) AppendItem(menu, i, list);
    if (list->count == 0) DropTrailingSeparator(menu);
    return S_OK;
}

HRESULT RecentFiles_Open(HWND frame, int index, tHVRECENTFILES* list) {
    if (!g_AppPrefs.enableRecentFilesMenu || !list || index < 0 || index >= list->count) {
        MessageBeep(MB_OK);
        return E_FAIL;
    }
    const tHVRECENTFILE entry = list->entries[index];
    const HRESULT hr = OpenList_OpenFile(entry.path, 0, -1, 0);
    if (hr == HV_E_CANCELLED) return hr;
    if (hr != S_OK) {
        RecentFiles_Remove(frame, entry.path, list);
        return hr;
    }
    MoveToTop(list, index, entry);
    HMENU menu = FileMenu(frame);
    for (int i = 0; i <= index; ++i) SetItemText(menu, i, list);
    return hr;
}
