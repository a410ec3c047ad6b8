#include "shell/windowlayout.h"

#include "hvcore/hvpath.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"
#include "hvcore/hvxmlprefs.h"

#include <shlobj.h>

#include <cwchar>
#include <memory>
#include <new>

namespace {

const wchar_t kVersionName[] = L"WindowLayoutVersion";
const wchar_t kBlockName[] = L"WindowLayout";
const wchar_t kWidthName[] = L"width";
const wchar_t kHeightName[] = L"height";

struct StandardLayout {
    UINT command;
    const wchar_t* fileName;
    UINT menuText;
};
const StandardLayout kStandardLayouts[WindowLayout_StandardCount] = {
    {44770, L"Audio Mixing", 44781},
    {44771, L"Color Correction", 44782},
};

bool FileExists(const wchar_t* path) {
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool WorkArea(RECT* area) {
    return SystemParametersInfoW(SPI_GETWORKAREA, 0, area, 0) != FALSE;
}

std::unique_ptr<CXMLPrefs> NewPrefs() {
    try {
        return std::unique_ptr<CXMLPrefs>(new CXMLPrefs);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

uint32_t WindowLayout_BlockSizeOfVersion(int32_t version) {
    static const uint32_t kSizes[] = {1072, 1112, 1168, 1208, 1264, 1304, 1512, 3592};
    return version >= HVLAYOUT_MIN_VERSION && version <= HVLAYOUT_FILE_VERSION ? kSizes[version - HVLAYOUT_MIN_VERSION]
                                                                                : 0;
}

HRESULT WindowLayout_ReadFile(const wchar_t* path, WindowLayoutFileInfo* result, void* block, uint32_t blockSize,
                              uint32_t* bytesRead) {
    if (!bytesRead) return E_INVALIDARG;
    *bytesRead = 0;
    if (result) *result = {};
    if (!path || !FileExists(path)) return HV_E_OPENFILE;
    auto prefs = NewPrefs();
    if (!prefs) return E_OUTOFMEMORY;
    HRESULT hr = prefs->Init(path);
    if (SUCCEEDED(hr)) hr = prefs->LoadPrefFile();
    if (FAILED(hr)) return hr;
    int32_t version = 0;
    if (prefs->GetPref(kVersionName, &version, 0) != S_OK) return HV_E_MALFORMED;
    if (!WindowLayout_BlockSizeOfVersion(version)) return HV_E_METAITEMBAD;
    if (prefs->GetPrefBinaryEx(kBlockName, block, blockSize, bytesRead) != S_OK) return HV_E_MALFORMED;
    RECT area = {};
    WorkArea(&area);
    WindowLayoutFileInfo info = {version, 0, 0};
    prefs->GetPref(kWidthName, &info.width, area.right - area.left);
    prefs->GetPref(kHeightName, &info.height, area.bottom - area.top);
    if (result) *result = info;
    return S_OK;
}

HRESULT WindowLayout_ReadVersion(const wchar_t* path, int32_t* version) {
    if (!version) return E_INVALIDARG;
    *version = 0;
    if (!path || !*path) return HV_E_VOLUMEROOT;
    if (!FileExists(path)) return HV_E_OPENFILE;
    auto prefs = NewPrefs();
    if (!prefs) return E_OUTOFMEMORY;
    HRESULT hr = prefs->Init(path);
    if (SUCCEEDED(hr)) hr = prefs->LoadPrefFile();
    if (FAILED(hr)) return hr;
    if (prefs->GetPref(kVersionName, version, 0) != S_OK) {
        *version = 0;
        return HV_E_MALFORMED;
    }
    return S_OK;
}

HRESULT WindowLayout_WriteFile(const wchar_t* path, const void* block, uint32_t size) {
    auto prefs = NewPrefs();
    if (!prefs) return E_OUTOFMEMORY;
    HRESULT hr = prefs->Init(path);
    if (SUCCEEDED(hr)) hr = prefs->LoadPrefFile();
    // A damaged file is replaced as a whole rather than refusing the save.
    if (hr == HV_E_MALFORMED) hr = prefs->Init(path);
    if (SUCCEEDED(hr)) hr = prefs->SetPrefBinary(kBlockName, block, size);
    if (SUCCEEDED(hr)) hr = prefs->SetPref(kVersionName, HVLAYOUT_FILE_VERSION);
    RECT area = {};
    if (SUCCEEDED(hr) && WorkArea(&area)) {
        hr = prefs->SetPref(kHeightName, area.bottom - area.top);
        if (SUCCEEDED(hr)) hr = prefs->SetPref(kWidthName, area.right - area.left);
    }
    return hr;
}

int WindowLayout_GetUserFolder(wchar_t* out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    if (FAILED(HvGetSpecialFolderVer(out, size, CSIDL_APPDATA, L"Crale Raz", 12, 0))) return 0;
    return HvAddSlashToPathName(out, size);
}

namespace {

int ModuleFolder(wchar_t* out, int size) {
    const DWORD n = GetModuleFileNameW(nullptr, out, static_cast<DWORD>(size));
    if (!n || n >= static_cast<DWORD>(size)) return 0;
    wchar_t* slash = wcsrchr(out, L'\\');
    if (!slash) return 0;
    slash[1] = 0;
    return static_cast<int>(slash + 1 - out);
}

} // namespace

int WindowLayout_BuildPath(const wchar_t* name, int standard, wchar_t* out, int size) {
    if (!name || !out || size <= 0) return 0;
    wchar_t folder[MAX_PATH];
    const int n = standard ? ModuleFolder(folder, MAX_PATH) : WindowLayout_GetUserFolder(folder, MAX_PATH);
    if (!n) return 0;
    const int length = standard ? HvPrintF(out, size, L"%sStandard Layouts\\%s.%s", folder, name, HVLAYOUT_FILE_EXTENSION)
                                : HvPrintF(out, size, L"%s%s.%s", folder, name, HVLAYOUT_FILE_EXTENSION);
    if (length <= 0 || length >= size) {
        out[0] = 0;
        return 0;
    }
    return length;
}

int WindowLayout_GetStandardPath(int index, wchar_t* out, int size) {
    if (index < 0 || index >= WindowLayout_StandardCount) return 0;
    return WindowLayout_BuildPath(kStandardLayouts[index].fileName, 1, out, size);
}
