// In-process server registration of the library's classes under HKEY_CLASSES_ROOT.
#include "media/qmcom.h"

#include <stdio.h>

namespace Quenmark {

namespace {

HRESULT FromStatus(LONG status) {
    return status > 0 ? static_cast<HRESULT>(0x80070000L | (status & 0xFFFF)) : static_cast<HRESULT>(status);
}

bool ClsidKeyName(REFCLSID clsid, wchar_t (&name)[128]) {
    wchar_t text[128];
    if (!StringFromGUID2(clsid, text, 128)) return false;
    _snwprintf(name, 128, L"CLSID\\%s", text);
    name[127] = 0;
    return true;
}

HRESULT SetDefaultText(HKEY key, const wchar_t* name, const wchar_t* value) {
    DWORD bytes = static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t));
    return FromStatus(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), bytes));
}

} // namespace

HRESULT RegisterInprocServer(HINSTANCE instance, REFCLSID clsid, const wchar_t* description) {
    if (!description) return E_POINTER;
    wchar_t name[128];
    if (!ClsidKeyName(clsid, name)) return E_INVALIDARG;
    HKEY classKey = nullptr, serverKey = nullptr;
    HRESULT hr = FromStatus(
        RegCreateKeyExW(HKEY_CLASSES_ROOT, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &classKey, nullptr));
    if (SUCCEEDED(hr)) hr = SetDefaultText(classKey, nullptr, description);
    if (SUCCEEDED(hr))
        hr = FromStatus(RegCreateKeyExW(classKey, L"InprocServer32", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                        &serverKey, nullptr));
    if (SUCCEEDED(hr)) {
        wchar_t module[260];
        DWORD n = GetModuleFileNameW(instance, module, 260);
        if (n == 0 || n >= 260)
            hr = FromStatus(n == 0 ? static_cast<LONG>(GetLastError()) : ERROR_INSUFFICIENT_BUFFER);
        if (SUCCEEDED(hr)) hr = SetDefaultText(serverKey, nullptr, module);
    }
    if (SUCCEEDED(hr)) hr = SetDefaultText(serverKey, L"ThreadingModel", L"Both");
    if (serverKey) RegCloseKey(serverKey);
    if (classKey) RegCloseKey(classKey);
    if (FAILED(hr)) UnregisterServer(clsid);
    return hr;
}

HRESULT UnregisterServer(REFCLSID clsid) {
    wchar_t name[128];
    if (ClsidKeyName(clsid, name)) DeleteRegistryKeyTree(HKEY_CLASSES_ROOT, name);
    return S_OK;
}

HRESULT DeleteRegistryKeyTree(HKEY parent, const wchar_t* name) {
    if (!parent || !name) return E_POINTER;
    if (!*name) return E_INVALIDARG;
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, name, 0, MAXIMUM_ALLOWED, &key) != ERROR_SUCCESS) return S_OK;
    wchar_t sub[260];
    for (;;) {
        DWORD chars = 260;
        if (RegEnumKeyExW(key, 0, sub, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        // A subkey that will not go would be enumerated at index 0 for ever.
        HKEY probe = nullptr;
        DeleteRegistryKeyTree(key, sub);
        if (RegOpenKeyExW(key, sub, 0, KEY_READ, &probe) == ERROR_SUCCESS) {
            RegCloseKey(probe);
            break;
        }
    }
    RegCloseKey(key);
    RegDeleteKeyW(parent, name);
    return S_OK;
}

} // namespace Quenmark
