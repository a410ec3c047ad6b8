#include "hvcore/hvpath.h"

#include "hvcore/hvfile.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"

#include <shlobj.h>

#include <cwchar>
#include <cwctype>

HVCORE_FN(const wchar_t*) HvGetFileNamePtrW(const wchar_t* path) {
    if (!path) return nullptr;
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/' || *p == L':') name = p + 1;
    return name;
}

HVCORE_FN(const wchar_t*) HvGetFileNameExtensionPtrW(const wchar_t* path) {
    if (!path) return nullptr;
    const wchar_t* name = HvGetFileNamePtrW(path);
    const wchar_t* dot = wcsrchr(name, L'.');
    return dot ? dot : name + wcslen(name);
}

HVCORE_FN(int) HvAddSlashToPathName(wchar_t* path, int size) {
    if (!path) return 0;
    int n = static_cast<int>(wcslen(path));
    if ((n == 0 || path[n - 1] != L'\\') && n + 2 <= size) {
        path[n++] = L'\\';
        path[n] = 0;
    }
    return n;
}

HVCORE_FN(DWORD) HvKernel_GetVersion(void) {
    return MAKELONG(0, 12);
}

HVCORE_FN(HRESULT)
HvGetSpecialFolderVer(wchar_t* out, int room, int csidl, const wchar_t* name, int major, int minor) {
    if (!out || room < 1) return E_INVALIDARG;
    out[0] = 0;
    wchar_t folder[MAX_PATH];
    HRESULT hr = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder);
    if (FAILED(hr)) return hr;
    wchar_t product[MAX_PATH];
    HvPrintF(product, MAX_PATH, name ? name : L"$(AppName)");
    wchar_t path[MAX_PATH + 32];
    int n = HvPrintF(path, MAX_PATH + 32, L"%s\\%s\\%d.%d", folder, product, major, minor);
    if (n >= room || n >= MAX_PATH) return HV_E_PATHTOOLONG;
    hr = HvCreateDirectory(path);
    if (FAILED(hr)) return hr;
    wcscpy(out, path);
    return S_OK;
}

HVCORE_FN(BOOL) HvValidateFileName(const wchar_t* name) {
    if (!name || !name[0]) return FALSE;
    const size_t length = std::wcslen(name);
    if (length > 255) return FALSE;
    for (size_t i = 0; i < length; ++i) {
        const wchar_t c = name[i];
        if (c < 32 || std::wcschr(L"<>:\"/\\|?*", c)) return FALSE;
    }
    if (name[length - 1] == L'.' || name[length - 1] == L' ') return FALSE;
    // Device names are refused with or without an extension.
    size_t stem = 0;
    while (stem < length && name[stem] != L'.') ++stem;
    wchar_t base[8] = {};
    if (stem <= 4) {
        for (size_t i = 0; i < stem; ++i) base[i] = static_cast<wchar_t>(towupper(name[i]));
        static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL"};
        for (const wchar_t* d : kDevices)
            if (std::wcscmp(base, d) == 0) return FALSE;
        if (stem == 4 && (std::wcsncmp(base, L"COM", 3) == 0 || std::wcsncmp(base, L"LPT", 3) == 0) &&
            base[3] >= L'1' && base[3] <= L'9')
            return FALSE;
    }
    return TRUE;
}
