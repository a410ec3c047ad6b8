#include "dialogs/project/saveasdlg.h"

#include "dialogs/prefs/prefs.h"
#include "project/project.h"

#include "hvcore/hvfile.h"
#include "hvcore/hvlang.h"
#include "hvcore/hvpath.h"
#include "hvcore/hvresult.h"

#include <commdlg.h>

#include <cwchar>
#include <string>

namespace {

enum : unsigned {
    IDS_FILTER_PROJECT_FILE = 16005,
    IDS_UNTITLED_NAME = 16925,
};

constexpr int kFilterRoom = 780;
wchar_t g_lastFolder[MAX_PATH];

bool IsFolder(const wchar_t* path) {
    const DWORD a = GetFileAttributesW(path);
    return path[0] && a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

const wchar_t* SaveDlg_GetLastFolder() {
    return g_lastFolder;
}

void SaveDlg_RememberFolder(const wchar_t* path, int fileOffset) {
    if (!path || fileOffset <= 0) return;
    const int cut = fileOffset - 1 < MAX_PATH ? fileOffset - 1 : MAX_PATH - 1;
    lstrcpynW(g_lastFolder, path, cut + 1);
}

HRESULT SaveAsDlg_Run(HWND owner, wchar_t* path, int pathSize, int* kind) {
    if (!path || !kind || pathSize <= 0) return E_INVALIDARG;
    wchar_t filter[kFilterRoom + 2] = {};
    if (!HvLoadString(HvLang_GetCurrent(), IDS_FILTER_PROJECT_FILE, filter, kFilterRoom))
        lstrcpynW(filter, L"Project (*.crp)\t*.crp\t", kFilterRoom);
    for (wchar_t* p = filter; *p; ++p)
        if (*p == L'\t') *p = 0;
    // The folder of the path given, else the last save folder (with the legacy path behaviour), else the
    // projects folder.
    wchar_t folder[MAX_PATH] = L"";
    HvGetPathNameFromFilePath(path, folder, MAX_PATH);
    if (!IsFolder(folder)) {
        if (g_AppPrefs.legacyArvexPathBehaviorInEffect && IsFolder(g_lastFolder))
            lstrcpynW(folder, g_lastFolder, MAX_PATH);
        else
            lstrcpynW(folder, g_AppPrefs.projectsFolderPath, MAX_PATH);
    }
    wchar_t file[MAX_PATH] = L"";
    if (path[0]) {
        lstrcpynW(file, HvGetFileNamePtrW(path), MAX_PATH);
    } else if (!HvLoadString(HvLang_GetCurrent(), IDS_UNTITLED_NAME, file, MAX_PATH)) {
        lstrcpynW(file, L"Untitled", MAX_PATH);
    }
    if (_wcsicmp(HvGetFileNameExtensionPtrW(file), L".crp") != 0 && std::wcslen(file) + 4 < MAX_PATH)
        wcscat(file, L".crp");
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = static_cast<DWORD>(*kind + 1);
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = folder[0] ? folder : nullptr;
    ofn.lpstrDefExt = L"crp";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLESIZING | OFN_PATHMUSTEXIST;
    if (!GetSaveFileNameW(&ofn)) return CommDlgExtendedError() ? E_FAIL : HV_E_CANCELLED;
    *kind = static_cast<int>(ofn.nFilterIndex) - 1;
    // A save appends a backup extension to the name: it must still fit.
    const size_t length = std::wcslen(file);
    const size_t appended = _wcsicmp(HvGetFileNameExtensionPtrW(file), L".crp") != 0 ? 4 : 0;
    if (*kind == 0 && length + appended + 4 >= MAX_PATH) return HV_E_SAVEPATHTOOLONG;
    if (static_cast<int>(length) >= pathSize) return HV_E_SAVEPATHTOOLONG;
    lstrcpynW(path, file, pathSize);
    SaveDlg_RememberFolder(file, ofn.nFileOffset);
    return S_OK;
}

HRESULT ProjectSaveAsDlg_Show(HWND owner, HVPROJECT* project, wchar_t* path, int pathSize, int* kind) {
    if (project && !path[0] && !project->untitled) lstrcpynW(path, project->title, pathSize);
    *kind = 0;
    HRESULT hr = SaveAsDlg_Run(owner, path, pathSize, kind);
    return hr == HV_E_CANCELLED ? S_FALSE : hr;
}
