#include "dialogs/prefs/prefs_machine.h"

#include "dialogs/prefs/prefs.h"
#include "dialogs/prefs/prefs_hooks.h"

#include "hvcore/hvfile.h"
#include "hvcore/hvpath.h"

#include <cwchar>

namespace {


// The maker's audio editor in its successive versions, newest first: the class ids under which its local
// server is registered, and its executable names with the kind each gives (the second is the other edition).
const wchar_t* const kAudioEditorClasses[] = {
    L"{6C9B7D4E-52A1-4F0B-9E63-1D2A7C8B5E01}", L"{6C9B7D4E-52A1-4F0B-9E63-1D2A7C8B5E02}",
    L"{6C9B7D4E-52A1-4F0B-9E63-1D2A7C8B5E03}", L"{6C9B7D4E-52A1-4F0B-9E63-1D2A7C8B5E04}",
    L"{6C9B7D4E-52A1-4F0B-9E63-1D2A7C8B5E05}", L"{6C9B7D4E-52A1-4F0B-9E63-1D2A7C8B5E06}",
    L"{6C9B7D4E-52A1-4F0B-9E63-1D2A7C8B5E07}", L"{6C9B7D4E-52A1-4F0B-9E63-1D2A7C8B5E08}",
    L"{6C9B7D4E-52A1-4F0B-9E63-1D2A7C8B5E09}", L"{6C9B7D4E-52A1-4F0B-9E63-1D2A7C8B5E0A}",
    L"{6C9B7D4E-52A1-4F0B-9E63-1D2A7C8B5E09}", L"{6C9B7D4E-52A1-4F0B-9E63-1D2A7C8B5E0A}",
    L"{6C9B7D4E-52A1-4F0B-9E63-1D2A7C8B5E0A}",
};
struct Executable {
    const wchar_t* name;
    int kind;
};
const Executable kAudioEditorExecutables[] = {
    {L"Pellor110.exe", 1}, {L"PellorStudio110.exe", 2}, {L"Pellor100.exe", 1}, {L"Pellor90.exe", 1},
    {L"Pellor80.exe", 1},  {L"Pellor70.exe", 1},        {L"Pellor60.exe", 1},  {L"Pellor50.exe", 1},
    {L"Pellor45.exe", 1},  {L"Pellor40.exe", 1},
};
const wchar_t* const kCaptureExecutables[] = {L"Captor60.EXE", L"Captor70.EXE"};
const wchar_t* const kImageEditorClass = L"{A3E1C7F2-0B94-4D6E-8F15-72C4B9D03A61}";
const wchar_t* const kImageEditorComponent = L"OmbrelShell.dll";
const wchar_t* const kImageEditorExecutable = L"Ombrel.exe";

bool FileExists(const wchar_t* path) {
    const DWORD a = GetFileAttributesW(path);
    return path[0] && a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool SameName(const wchar_t* path, const wchar_t* name) {
    return lstrcmpiW(HvGetFileNamePtrW(path), name) == 0;
}

// The default value of a class registration's server key, at most 260 characters.
bool ReadServerPath(const wchar_t* classId, const wchar_t* server, wchar_t* path) {
    wchar_t key[128];
    swprintf(key, 128, L"CLSID\\%ls\\%ls", classId, server);
    DWORD bytes = MAX_PATH * sizeof(wchar_t);
    path[0] = 0;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key, nullptr, RRF_RT_REG_SZ, nullptr, path, &bytes) != ERROR_SUCCESS) {
        path[0] = 0;
        return false;
    }
    path[MAX_PATH - 1] = 0;
    return true;
}

void EndWithSlash(wchar_t* path, int capacity) {
    HvAddSlashToPathName(path, capacity);
}

bool ProgramFolder(wchar_t* folder) {
    wchar_t module[MAX_PATH];
    if (FAILED(HvGetModuleFileName(nullptr, module, MAX_PATH))) return false;
    return SUCCEEDED(HvGetPathNameFromFilePath(module, folder, MAX_PATH));
}

} // namespace

void Prefs_DefaultProjectsFolder(wchar_t* path, int capacity) {
    const PrefsHooks& hooks = Prefs_Hooks();
    if (hooks.isFolderWritable(path)) return;
    wchar_t folder[MAX_PATH] = L"";
    bool rooted = false;
    if (!g_AppPrefs.legacyArvexPathBehaviorInEffect) {
        path[0] = 0;
        if (hooks.getProjectRootFolderPath(nullptr, folder, MAX_PATH, 1)) {
            EndWithSlash(folder, MAX_PATH);
            rooted = hooks.isFolderWritable(folder) != 0;
        }
    }
    if (!rooted && !ProgramFolder(folder)) folder[0] = 0;
    EndWithSlash(folder, MAX_PATH);
    if (folder[0] && hooks.isFolderWritable(folder)) {
        lstrcpynW(path, folder, capacity);
        return;
    }
    wchar_t temp[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, temp);
    if (!n || n >= MAX_PATH) return;
    wchar_t longForm[MAX_PATH];
    n = GetLongPathNameW(temp, longForm, MAX_PATH);
    lstrcpynW(path, n && n < MAX_PATH ? longForm : temp, capacity);
}

uint32_t Prefs_RamPreviewMBFor(uint64_t physicalBytes) {
    uint64_t m = (physicalBytes + (1u << 19)) >> 20;
    if (m > 2048) m = 2048;
    const int64_t quarter = static_cast<int64_t>(m) / 4;
    const int64_t half = (static_cast<int64_t>(m) - 384) / 2;
    int64_t size = quarter < half ? quarter : half;
    if (size < 64) size = 64;
    if (size > 200) size = 200;
    return static_cast<uint32_t>(size);
}

uint32_t Prefs_DefaultRamPreviewMB() {
    MEMORYSTATUSEX status = {sizeof status};
    return Prefs_RamPreviewMBFor(GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0);
}

int Prefs_DetectAudioEditor(tHVAPPPREFS* prefs) {
    wchar_t* path = prefs->soundEditor;
    if (!path[0] || !FileExists(path)) {
        path[0] = 0;
        for (const wchar_t* classId : kAudioEditorClasses) {
            if (ReadServerPath(classId, L"LocalServer32", path) && FileExists(path)) break;
            path[0] = 0;
        }
    }
    if (!path[0]) return 0;
    int kind = 0;
    for (const Executable& e : kAudioEditorExecutables)
        if (SameName(path, e.name)) {
            kind = e.kind;
            break;
        }
    wchar_t longForm[MAX_PATH];
    const DWORD n = GetLongPathNameW(path, longForm, MAX_PATH);
    if (n && n < MAX_PATH) lstrcpynW(path, longForm, MAX_PATH);
    return kind;
}

int Prefs_DetectCaptureApp(tHVAPPPREFS* prefs) {
    wchar_t* path = prefs->videoCaptureApp;
    int kind = 0;
    if (path[0]) {
        for (const wchar_t* name : kCaptureExecutables)
            if (SameName(path, name)) kind = 1;
        if (FileExists(path)) return kind;
    }
    wchar_t candidate[MAX_PATH];
    if (ProgramFolder(candidate)) {
        EndWithSlash(candidate, MAX_PATH);
        if (std::wcslen(candidate) + std::wcslen(kCaptureExecutables[0]) < MAX_PATH) {
            wcscat(candidate, kCaptureExecutables[0]);
            if (FileExists(candidate)) {
                lstrcpynW(path, candidate, MAX_PATH);
                return 1;
            }
        }
    }
    return kind;
}

int Prefs_FindImageEditor(wchar_t* path, int capacity) {
    wchar_t server[MAX_PATH];
    if (!ReadServerPath(kImageEditorClass, L"InprocServer32", server)) return 2;
    if (!SameName(server, kImageEditorComponent) || !FileExists(server)) return 2;
    wchar_t folder[MAX_PATH];
    if (FAILED(HvGetPathNameFromFilePath(server, folder, MAX_PATH))) return 2;
    if (std::wcslen(folder) + std::wcslen(kImageEditorExecutable) >= MAX_PATH) return 2;
    wcscat(folder, kImageEditorExecutable);
    if (!FileExists(folder)) return 2;
    lstrcpynW(path, folder, capacity);
    return 1;
}

int Prefs_DetectImageEditor(tHVAPPPREFS* prefs) {
    wchar_t* path = prefs->ombrelPath;
    if (FileExists(path)) return SameName(path, kImageEditorExecutable) ? 1 : 2;
    wchar_t found[MAX_PATH];
    if (Prefs_FindImageEditor(found, MAX_PATH) != 1) return 2;
    lstrcpynW(path, found, MAX_PATH);
    return 1;
}
