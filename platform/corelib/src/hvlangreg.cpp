#include "hvcore/hvlangreg.h"
#include "hvcore/hvmetric.h"

#include <atomic>
#include <string>

namespace {

std::atomic<LCID> g_kernelLcid{0};
const wchar_t kLanguageValue[] = L"Language";

HRESULT OpenKey(const wchar_t* application, DWORD versionWord, const wchar_t* company, HHVMETRIC* store) {
    return HvMetric_OpenRegHiveAndVersion(store, HKEY_CURRENT_USER, company, application, versionWord,
                                          nullptr);
}

} // namespace

HRESULT HvLang_LoadUserLCIDMetricAppReg(const wchar_t* application, DWORD versionWord, const wchar_t* company,
                                        LCID* lcid) {
    if (!lcid) return E_POINTER;
    *lcid = 0;
    HHVMETRIC store;
    HRESULT hr = OpenKey(application, versionWord, company, &store);
    if (FAILED(hr)) return hr;
    DWORD value = 0, size = sizeof value, type = 0;
    LSTATUS st = RegQueryValueExW(HvMetric_GetKey(store), kLanguageValue, nullptr, &type,
                                  reinterpret_cast<BYTE*>(&value), &size);
    HvMetric_Close(store);
    if (st != ERROR_SUCCESS || type != REG_DWORD || value == 0) return S_FALSE;
    *lcid = value;
    return S_OK;
}

HRESULT HvLang_SaveUserLCIDMetricAppReg(const wchar_t* application, DWORD versionWord, const wchar_t* company,
                                        LCID lcid) {
    HHVMETRIC store;
    HRESULT hr = OpenKey(application, versionWord, company, &store);
    if (FAILED(hr)) return hr;
    DWORD value = lcid;
    LSTATUS st = RegSetValueExW(HvMetric_GetKey(store), kLanguageValue, 0, REG_DWORD,
                                reinterpret_cast<const BYTE*>(&value), sizeof value);
    HvMetric_Close(store);
    return st == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(st);
}

LCID HvLang_GetConditionedLCID(LCID lcid) {
    const LCID english = 0x0409;
    if (PRIMARYLANGID(LANGIDFROMLCID(lcid)) == LANG_ENGLISH) return lcid;
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return english;
    std::wstring satellite(path, n);
    size_t dot = satellite.find_last_of(L'.');
    if (dot != std::wstring::npos) satellite.resize(dot);
    wchar_t abbrev[16];
    HvLang_GetLangAbbrev(lcid, abbrev, 16);
    satellite += abbrev;
    satellite += L".dll";
    DWORD attributes = GetFileAttributesW(satellite.c_str());
    return (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) ? lcid
                                                                                               : english;
}

HRESULT HvLang_UpdateKernelLCID(HHVLANG lang, LCID lcid, int setCurrent) {
    g_kernelLcid = lcid ? lcid : HvLang_GetLCID(lang);
    if (setCurrent) HvLang_SetCurrent(lang);
    return S_OK;
}

LCID HvLang_GetKernelLCID(void) {
    LCID lcid = g_kernelLcid;
    return lcid ? lcid : GetUserDefaultLCID();
}

HRESULT HvLang_UpdateThreadLocale(void) {
    LCID lcid = HvLang_GetKernelLCID();
    if (!SetThreadLocale(lcid)) return HRESULT_FROM_WIN32(GetLastError());
    SetThreadUILanguage(LANGIDFROMLCID(lcid));
    return S_OK;
}
