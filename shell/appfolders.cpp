#include "shell/appfolders.h"

#include "shell/craleapp.h"

#include "rizu/divazaz/hvexec.h"

#include "hvcore/hvfile.h"
#include "hvcore/hvprintf.h"

#include <shlobj.h>

#include <cwchar>

namespace {

void EndWithSlash(wchar_t* path, int capacity) {
    size_t n = std::wcslen(path);
    if (n && path[n - 1] != L'\\' && static_cast<int>(n) + 1 < capacity) {
        path[n] = L'\\';
        path[n + 1] = 0;
    }
}

} // namespace

int HvApp_IsFolderWritable(const wchar_t* folder) {
    if (!folder || !*folder) return 0;
    wchar_t name[MAX_PATH];
    if (!GetTempFileNameW(folder, L"MOO", 0, name)) return 0;
    DeleteFileW(name);
    return 1;
}

void HvApp_GetWritableSpecialFolder(wchar_t* path, int capacity, int specialFolder) {
    if (!path || capacity <= 0) return;
    if (path[0] && HvApp_IsFolderWritable(path)) {
        EndWithSlash(path, capacity);
        return;
    }
    wchar_t base[MAX_PATH];
    if (SUCCEEDED(SHGetFolderPathW(nullptr, specialFolder | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                                   base))) {
        CHvApp* app = HvGetApp();
        // Before the application object exists (the process log opens first) the same versioned name.
        wchar_t versioned[64];
        HvPrintF(versioned, 64, L"%s %d.%d", shell::kProductName, (shell::kVersionWord >> 24) & 0xFF,
                 (shell::kVersionWord >> 16) & 0xFF);
        wchar_t folder[MAX_PATH];
        HvPrintF(folder, MAX_PATH, L"%s\\%s\\%s\\", base, app ? app->GetCompanyName() : shell::kCompanyName,
                 app ? app->GetAppText(HVAPP_TEXT_VERSIONED) : versioned);
        if (SUCCEEDED(HvCreateDirectory(folder)) && HvApp_IsFolderWritable(folder)) {
            lstrcpynW(path, folder, capacity);
            return;
        }
    }
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, base)) &&
        HvApp_IsFolderWritable(base)) {
        lstrcpynW(path, base, capacity);
        EndWithSlash(path, capacity);
        return;
    }
    if (GetTempPathW(MAX_PATH, base)) {
        lstrcpynW(path, base, capacity);
        EndWithSlash(path, capacity);
        return;
    }
    path[0] = 0;
}

int HvApp_GetProjectRootFolderPath(HWND, wchar_t* buffer, int capacity, int create) {
    if (!buffer || capacity <= 0) return 0;
    buffer[0] = 0;
    wchar_t documents[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | (create ? CSIDL_FLAG_CREATE : 0), nullptr,
                                SHGFP_TYPE_CURRENT, documents)))
        return 0;
    wchar_t folder[MAX_PATH];
    if (HvPrintF(folder, MAX_PATH, L"%s\\$(AppName) Projects\\", documents) <= 0) return 0;
    if (create && FAILED(HvCreateDirectory(folder))) return 0;
    if (static_cast<int>(std::wcslen(folder)) >= capacity) return 0;
    lstrcpynW(buffer, folder, capacity);
    return 1;
}
