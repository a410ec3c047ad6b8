#include "hvcore/hvmetricenum.h"

#include <cstdio>
#include <cwchar>
#include <string>

struct HVMETRIC {
    HKEY key;
};

namespace {

HHVMETRIC g_default = nullptr;

HKEY KeyOf(HHVMETRIC store) {
    HHVMETRIC s = store ? store : g_default;
    return s ? s->key : nullptr;
}

void ValueName(UINT id, wchar_t (&name)[16]) { swprintf(name, 16, L"%u", id); }

HRESULT FromWin32(LSTATUS status) { return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status); }

HRESULT Wrap(HKEY key, HHVMETRIC* out) {
    auto* s = new (std::nothrow) HVMETRIC{key};
    if (!s) {
        RegCloseKey(key);
        return E_OUTOFMEMORY;
    }
    *out = s;
    return S_OK;
}

// Reads a value of one registry type; size in and out in bytes.
HRESULT Query(HHVMETRIC store, UINT id, DWORD type, void* data, DWORD* size) {
    HKEY key = KeyOf(store);
    if (!key) return E_HANDLE;
    wchar_t name[16];
    ValueName(id, name);
    DWORD actualType = 0;
    LSTATUS st = RegQueryValueExW(key, name, nullptr, &actualType, static_cast<BYTE*>(data), size);
    if (st != ERROR_SUCCESS && st != ERROR_MORE_DATA) return FromWin32(st);
    if (actualType != type) return HRESULT_FROM_WIN32(ERROR_DATATYPE_MISMATCH);
    return st == ERROR_MORE_DATA ? S_FALSE : S_OK;
}

HRESULT Store(HHVMETRIC store, UINT id, DWORD type, const void* data, DWORD size) {
    HKEY key = KeyOf(store);
    if (!key) return E_HANDLE;
    wchar_t name[16];
    ValueName(id, name);
    return FromWin32(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size));
}

// "Software\<company>\<application>[\<major>.<minor>][\<extra key>]"
std::wstring HiveKeyPath(const wchar_t* company, const wchar_t* application, DWORD versionWord,
                         const wchar_t* extraKey) {
    std::wstring path = L"Software\\";
    path += company;
    path += L"\\";
    path += application;
    if (versionWord) {
        wchar_t version[32];
        swprintf(version, 32, L"\\%u.%u", (versionWord >> 24) & 0xFF, (versionWord >> 16) & 0xFF);
        path += version;
    }
    if (extraKey && *extraKey) {
        path += L"\\";
        path += extraKey;
    }
    return path;
}

} // namespace

HRESULT HvMetric_OpenRegHiveAndVersion(HHVMETRIC* out, HKEY hive, const wchar_t* company, const wchar_t* application,
                                       DWORD versionWord, const wchar_t* extraKey) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!company || !*company || !application || !*application) return E_INVALIDARG;
    const std::wstring path = HiveKeyPath(company, application, versionWord, extraKey);
    HKEY key;
    LSTATUS st = RegCreateKeyExW(hive ? hive : HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE,
                                 nullptr, &key, nullptr);
    if (st != ERROR_SUCCESS) return FromWin32(st);
    return Wrap(key, out);
}

HRESULT HvMetric_DeleteKeyHiveAndVersion(const wchar_t* application, DWORD versionWord, const wchar_t* company,
                                         const wchar_t* extraKey) {
    if (!company || !*company || !application || !*application) return E_INVALIDARG;
    const std::wstring path = HiveKeyPath(company, application, versionWord, extraKey);
    LSTATUS st = RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    if (st == ERROR_SUCCESS || st == ERROR_FILE_NOT_FOUND) {
        RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
        return S_OK;
    }
    return FromWin32(st);
}

HRESULT HvMetric_Open(HHVMETRIC* out, const wchar_t* company, const wchar_t* application, DWORD versionWord) {
    return HvMetric_OpenRegHiveAndVersion(out, HKEY_CURRENT_USER, company, application, versionWord, nullptr);
}

HRESULT HvMetric_OpenSubKey(HHVMETRIC* out, HHVMETRIC parent, const wchar_t* path) {
    if (!out) return E_POINTER;
    *out = nullptr;
    HKEY base = KeyOf(parent);
    if (!base) return E_HANDLE;
    if (!path) return E_INVALIDARG;
    HKEY key;
    LSTATUS st = RegCreateKeyExW(base, path, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
    if (st != ERROR_SUCCESS) return FromWin32(st);
    return Wrap(key, out);
}

void HvMetric_Close(HHVMETRIC store) {
    if (!store) return;
    if (g_default == store) g_default = nullptr;
    RegCloseKey(store->key);
    delete store;
}

void HvMetric_SetDefault(HHVMETRIC store) { g_default = store; }

HHVMETRIC HvMetric_GetDefault(void) { return g_default; }

HKEY HvMetric_GetKey(HHVMETRIC store) { return KeyOf(store); }

HRESULT HvGetMetric(HHVMETRIC store, UINT id, DWORD* value) {
    if (!value) return E_POINTER;
    DWORD v = 0, size = sizeof v;
    HRESULT hr = Query(store, id, REG_DWORD, &v, &size);
    if (hr != S_OK || size != sizeof v) return FAILED(hr) ? hr : HV_E_MALFORMED;
    *value = v;
    return S_OK;
}

int HvGetMetricEx(HHVMETRIC store, UINT id, int minimum, int maximum, int def) {
    DWORD v;
    if (FAILED(HvGetMetric(store, id, &v))) return def;
    int value = static_cast<int>(v);
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
    return value;
}

BOOL HvGetMetricBool(HHVMETRIC store, UINT id, BOOL def) {
    DWORD v;
    if (FAILED(HvGetMetric(store, id, &v))) return def;
    return v != 0;
}

HRESULT HvSetMetric(HHVMETRIC store, UINT id, DWORD value) { return Store(store, id, REG_DWORD, &value, sizeof value); }

int HvGetMetricBinary(HHVMETRIC store, UINT id, void* buffer, int size) {
    DWORD stored = 0;
    HRESULT hr = Query(store, id, REG_BINARY, nullptr, &stored);
    if (FAILED(hr)) return hr;
    if (buffer && size > 0) {
        if (stored <= static_cast<DWORD>(size)) {
            DWORD n = stored;
            hr = Query(store, id, REG_BINARY, buffer, &n);
            if (FAILED(hr)) return hr;
        } else {
            // Only the head fits: read the whole value aside and copy what the caller has room for.
            std::string whole(stored, '\0');
            DWORD n = stored;
            hr = Query(store, id, REG_BINARY, whole.data(), &n);
            if (FAILED(hr)) return hr;
            memcpy(buffer, whole.data(), size);
        }
    }
    return static_cast<int>(stored);
}

int HvGetMetricBinaryEx(HHVMETRIC store, UINT id, void* buffer, int size) {
    return HvGetMetricBinary(store, id, buffer, size);
}

HRESULT HvSetMetricBinary(HHVMETRIC store, UINT id, const void* data, int size) {
    if (size < 0 || (!data && size)) return E_INVALIDARG;
    return Store(store, id, REG_BINARY, data, static_cast<DWORD>(size));
}

int HvGetMetricString(HHVMETRIC store, UINT id, wchar_t* buffer, int room) {
    if (!buffer || room <= 0) return E_INVALIDARG;
    buffer[0] = 0;
    DWORD stored = 0;
    HRESULT hr = Query(store, id, REG_SZ, nullptr, &stored);
    if (FAILED(hr)) return hr;
    std::wstring text(stored / sizeof(wchar_t) + 1, L'\0');
    DWORD n = stored;
    hr = Query(store, id, REG_SZ, text.data(), &n);
    if (FAILED(hr)) return hr;
    text.resize(wcsnlen(text.c_str(), n / sizeof(wchar_t)));
    int length = static_cast<int>(text.size());
    if (length > room - 1) length = room - 1;
    wmemcpy(buffer, text.data(), length);
    buffer[length] = 0;
    return length;
}

int HvGetMetricStringEx(HHVMETRIC store, UINT id, wchar_t* buffer, int room) {
    return HvGetMetricString(store, id, buffer, room);
}

HRESULT HvSetMetricString(HHVMETRIC store, UINT id, const wchar_t* text) {
    if (!text) text = L"";
    return Store(store, id, REG_SZ, text, static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
}

HRESULT HvDoesMetricExist(HHVMETRIC store, UINT id, int kind) {
    DWORD size = 0;
    HRESULT hr = Query(store, id, static_cast<DWORD>(kind), nullptr, &size);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT HvDeleteMetric(HHVMETRIC store, UINT id, int kind) {
    HRESULT hr = HvDoesMetricExist(store, id, kind);
    if (FAILED(hr)) return hr;
    wchar_t name[16];
    ValueName(id, name);
    return FromWin32(RegDeleteValueW(KeyOf(store), name));
}

HRESULT HvMetric_EnumValues(HHVMETRIC store, PFNHVMETRICVISIT visit, void* context) {
    HKEY key = KeyOf(store);
    if (!key) return E_HANDLE;
    if (!visit) return E_POINTER;
    DWORD count = 0, longestData = 0;
    LSTATUS st = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr,
                                  &longestData, nullptr, nullptr);
    if (st != ERROR_SUCCESS) return FromWin32(st);
    std::string data(longestData + sizeof(wchar_t), '\0');
    for (DWORD i = 0;; ++i) {
        wchar_t name[32];
        DWORD nameLength = 32, type = 0, size = static_cast<DWORD>(data.size());
        st = RegEnumValueW(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
        if (st == ERROR_NO_MORE_ITEMS) break;
        if (st == ERROR_MORE_DATA) {
            // A value grew since the size was asked for: read it again with room for it.
            data.resize(static_cast<size_t>(size) + sizeof(wchar_t));
            nameLength = 32;
            size = static_cast<DWORD>(data.size());
            st = RegEnumValueW(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                               &size);
        }
        if (st != ERROR_SUCCESS) continue; // a name longer than any id
        wchar_t* end = nullptr;
        const unsigned long id = wcstoul(name, &end, 10);
        // Only the canonical decimal form of an id is one.
        if (!nameLength || *end || name[0] < L'0' || name[0] > L'9' || (name[0] == L'0' && nameLength > 1)) continue;
        if (!visit(context, static_cast<UINT>(id), static_cast<int>(type), data.data(), size)) break;
    }
    return S_OK;
}
