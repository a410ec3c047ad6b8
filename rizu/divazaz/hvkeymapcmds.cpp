#include "rizu/divazaz/hvkeymapcmds.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvwndutil.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

tHVLIST g_registered;
tHVLIST g_scripts;
unsigned g_firstScriptId = 0;
unsigned g_lastScriptId = 0;

constexpr int kPathRoom = 520;

void FreeItems(tHVLIST* list) {
    if (!HvList_IsListFast(list)) return;
    for (int i = 0; i < list->nItems; ++i) HvMem_Free(reinterpret_cast<void**>(list->pItems)[i]);
    HvList_Destroy(list);
    std::memset(list, 0, sizeof *list);
}

// Copies text into the block at *cursor and advances it; the copy's address.
wchar_t* Place(wchar_t** cursor, const wchar_t* text, size_t length) {
    wchar_t* at = *cursor;
    std::wmemcpy(at, text, length);
    at[length] = 0;
    *cursor = at + length + 1;
    return at;
}

bool HasScriptExtension(const wchar_t* path) {
    const wchar_t* dot = std::wcsrchr(path, L'.');
    const wchar_t* slash = std::wcsrchr(path, L'\\');
    if (!dot || (slash && dot < slash)) return false;
    return lstrcmpiW(dot, L".js") == 0 || lstrcmpiW(dot, L".vb") == 0 || lstrcmpiW(dot, L".cs") == 0 ||
           lstrcmpiW(dot, L".dll") == 0;
}

struct ScanFile {
    std::wstring fileName;     // as found in the folder
    std::wstring path;         // the script (a shortcut's target)
    std::wstring shortcutPath; // empty unless a shortcut
    std::wstring shortcutText;
};

HRESULT AppendScript(const ScanFile& file, const std::wstring& levelPrefix, const wchar_t* subFolder,
                     int depth, const std::vector<std::wstring>& inherited) {
    std::wstring title = file.fileName;
    const size_t dot = title.rfind(L'.');
    if (dot != std::wstring::npos) title.resize(dot);
    const std::wstring name = levelPrefix + title;
    size_t inheritedChars = 1;
    for (const std::wstring& n : inherited) inheritedChars += n.size() + 1;
    const size_t chars = file.path.size() + 1 + name.size() + 1 +
                         (file.shortcutPath.empty() ? 0 : file.shortcutPath.size() + 1) +
                         file.shortcutText.size() + 1 + inheritedChars;
    auto* item = static_cast<tHVSCRIPTCOMMAND*>(HvMem_AllocZ(sizeof(tHVSCRIPTCOMMAND) + chars * sizeof(wchar_t)));
    if (!item) return E_OUTOFMEMORY;
    wchar_t* cursor = reinterpret_cast<wchar_t*>(item + 1);
    item->pszPath = Place(&cursor, file.path.c_str(), file.path.size());
    wchar_t* storedName = Place(&cursor, name.c_str(), name.size());
    item->cmd.pszName = storedName;
    item->pszTitle = storedName + (name.size() - title.size());
    if (subFolder) {
        const size_t sub = std::wcslen(subFolder);
        item->pszSubFolder = item->pszTitle - sub - 1;
    }
    item->pszShortcutPath =
        file.shortcutPath.empty() ? nullptr : Place(&cursor, file.shortcutPath.c_str(), file.shortcutPath.size());
    item->pszShortcutText = Place(&cursor, file.shortcutText.c_str(), file.shortcutText.size());
    wchar_t* names = cursor;
    for (const std::wstring& n : inherited) Place(&cursor, n.c_str(), n.size());
    *cursor = 0;
    item->pszInherited = names;
    item->nDepth = depth;
    item->nClosingDepth = depth;
    item->cmd.wId = static_cast<uint16_t>(g_firstScriptId + static_cast<unsigned>(g_scripts.nItems));
    HRESULT hr = HvList_InsertList(&g_scripts, -1, &item, 1);
    if (FAILED(hr)) HvMem_Free(item);
    return hr;
}

bool ListIsFull() {
    return static_cast<unsigned>(g_scripts.nItems) >= g_lastScriptId - g_firstScriptId;
}

tHVSCRIPTCOMMAND* ScriptAt(int index) {
    return reinterpret_cast<tHVSCRIPTCOMMAND**>(g_scripts.pItems)[index];
}

HRESULT ScanLevel(const std::wstring& folder, const wchar_t* subName, const std::wstring& prefix, int depth,
                  const std::vector<std::wstring>& inherited) {
    std::wstring path = folder;
    if (path.empty() || path.back() != L'\\') path += L'\\';
    std::wstring levelPrefix = prefix;
    if (subName) {
        path += subName;
        path += L'\\';
        levelPrefix += subName;
        levelPrefix += L'.';
    }
    if (path.size() >= kPathRoom) return S_OK;
    const int firstIndex = g_scripts.nItems;
    std::vector<std::wstring> subFolders;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((path + L"*.*").c_str(), &found);
    HRESULT hr = S_OK;
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (ListIsFull()) break;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (std::wcscmp(found.cFileName, L".") != 0 && std::wcscmp(found.cFileName, L"..") != 0)
                    subFolders.emplace_back(found.cFileName);
                continue;
            }
            ScanFile file;
            file.fileName = found.cFileName;
            file.path = path + found.cFileName;
            const wchar_t* dot = std::wcsrchr(found.cFileName, L'.');
            if (dot && lstrcmpiW(dot, L".lnk") == 0) {
                wchar_t target[kPathRoom];
                tHVSHORTCUTINFO info;
                if (!HvIsLnkFile(file.path.c_str(), target, kPathRoom, &info)) continue;
                file.shortcutPath = file.path;
                file.path = target;
                file.shortcutText = info.szDescription;
            }
            if (!HasScriptExtension(file.path.c_str())) continue;
            hr = AppendScript(file, levelPrefix, subName, depth, inherited);
        } while (SUCCEEDED(hr) && FindNextFileW(find, &found));
        FindClose(find);
    }
    if (FAILED(hr)) return hr;
    const bool added = g_scripts.nItems > firstIndex;
    if (added) {
        auto** items = reinterpret_cast<tHVSCRIPTCOMMAND**>(g_scripts.pItems);
        std::stable_sort(items + firstIndex, items + g_scripts.nItems,
                         [](const tHVSCRIPTCOMMAND* a, const tHVSCRIPTCOMMAND* b) {
                             return lstrcmpiW(a->pszTitle, b->pszTitle) < 0;
                         });
        for (int i = firstIndex; i < g_scripts.nItems; ++i)
            items[i]->cmd.wId = static_cast<uint16_t>(g_firstScriptId + static_cast<unsigned>(i));
    }
    std::sort(subFolders.begin(), subFolders.end(),
              [](const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) < 0; });
    std::vector<std::wstring> passed;
    if (!added) {
        if (subName) passed.emplace_back(subName);
        passed.insert(passed.end(), inherited.begin(), inherited.end());
    }
    for (const std::wstring& sub : subFolders) {
        if (ListIsFull()) break;
        const int before = g_scripts.nItems;
        hr = ScanLevel(path, sub.c_str(), levelPrefix, depth + 1, passed);
        if (FAILED(hr)) return hr;
        if (g_scripts.nItems > 0) ScriptAt(g_scripts.nItems - 1)->nClosingDepth = depth;
        if (g_scripts.nItems > before) passed.clear();
    }
    return S_OK;
}

tHVSCRIPTCOMMAND* ScriptOf(unsigned commandId) {
    if (!HvList_IsListFast(&g_scripts) || commandId < g_firstScriptId) return nullptr;
    const unsigned index = commandId - g_firstScriptId;
    if (index >= static_cast<unsigned>(g_scripts.nItems)) return nullptr;
    return ScriptAt(static_cast<int>(index));
}

} // namespace

HRESULT KeyMap_RegisterCommand(const wchar_t* name, unsigned commandId, unsigned flags, unsigned value1,
                               unsigned value2, const wchar_t* display) {
    if (!HvList_IsListFast(&g_registered)) {
        HRESULT hr = HvList_CreatePtrList(&g_registered, 16, 16);
        if (FAILED(hr)) return hr;
    }
    const size_t nameChars = name ? std::wcslen(name) + 1 : 0;
    const size_t displayChars = display ? std::wcslen(display) + 1 : 0;
    auto* item = static_cast<tHVKEYCOMMAND*>(
        HvMem_AllocZ(sizeof(tHVKEYCOMMAND) + (nameChars + displayChars) * sizeof(wchar_t)));
    if (!item) return E_OUTOFMEMORY;
    wchar_t* cursor = reinterpret_cast<wchar_t*>(item + 1);
    if (name) item->pszName = Place(&cursor, name, nameChars - 1);
    if (display) item->pszDisplay = Place(&cursor, display, displayChars - 1);
    item->wId = static_cast<uint16_t>(commandId);
    item->wFlags = static_cast<uint16_t>(flags);
    item->wValue1 = static_cast<uint16_t>(value1);
    item->wValue2 = static_cast<uint16_t>(value2);
    HRESULT hr = HvList_InsertList(&g_registered, -1, &item, 1);
    if (FAILED(hr)) HvMem_Free(item);
    return hr;
}

void KeyMap_FreeRegisteredCommands() {
    FreeItems(&g_registered);
}

const tHVLIST* KeyMap_GetRegisteredCommandList() {
    return HvList_IsListFast(&g_registered) ? &g_registered : nullptr;
}

HRESULT KeyMap_ScanScriptFolder(const wchar_t* root, const wchar_t* prefix, unsigned firstId, unsigned lastId) {
    if (HvList_IsListFast(&g_scripts)) return E_UNEXPECTED;
    if (!root || std::wcslen(root) < 3) return S_FALSE;
    HRESULT hr = HvList_CreatePtrList(&g_scripts, 16, 16);
    if (FAILED(hr)) return hr;
    g_firstScriptId = firstId;
    g_lastScriptId = lastId > firstId ? lastId : firstId;
    try {
        return ScanLevel(root, nullptr, prefix ? prefix : L"", 0, {});
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

void KeyMap_FreeScriptCommands() {
    FreeItems(&g_scripts);
}

const tHVLIST* KeyMap_GetScriptCommandList() {
    return HvList_IsListFast(&g_scripts) ? &g_scripts : nullptr;
}

const wchar_t* KeyMap_GetScriptCommandPath(unsigned commandId, const wchar_t** shortcutText) {
    tHVSCRIPTCOMMAND* item = ScriptOf(commandId);
    if (shortcutText) *shortcutText = item ? item->pszShortcutText : nullptr;
    return item ? item->pszPath : nullptr;
}

const wchar_t* KeyMap_GetScriptCommandFile(unsigned commandId) {
    tHVSCRIPTCOMMAND* item = ScriptOf(commandId);
    if (!item) return nullptr;
    return item->pszShortcutPath ? item->pszShortcutPath : item->pszPath;
}

const wchar_t* KeyMap_GetScriptCommandTitle(unsigned commandId) {
    tHVSCRIPTCOMMAND* item = ScriptOf(commandId);
    return item ? item->pszTitle : L"";
}
