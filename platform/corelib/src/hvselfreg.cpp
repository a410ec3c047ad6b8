#include "hvcore/hvselfreg.h"

namespace {

typedef HRESULT(STDAPICALLTYPE* PFNREGISTER)();

} // namespace

HRESULT HvSelfRegister_IsSupported(const wchar_t* path) {
    if (!path || !path[0]) return E_INVALIDARG;
    // Only the export table is looked at: nothing of the library runs.
    HMODULE module = LoadLibraryExW(path, nullptr, DONT_RESOLVE_DLL_REFERENCES);
    if (!module) {
        const DWORD e = GetLastError();
        return HRESULT_FROM_WIN32(e ? e : ERROR_MOD_NOT_FOUND);
    }
    const bool both = GetProcAddress(module, "DllRegisterServer") && GetProcAddress(module, "DllUnregisterServer");
    FreeLibrary(module);
    return both ? S_OK : E_NOTIMPL;
}

HRESULT HvSelfRegister_Register(const wchar_t* path, BOOL unregister) {
    HRESULT hr = HvSelfRegister_IsSupported(path);
    if (FAILED(hr)) return hr;
    HMODULE module = LoadLibraryW(path);
    if (!module) return HRESULT_FROM_WIN32(GetLastError());
    auto entry = reinterpret_cast<PFNREGISTER>(
        reinterpret_cast<void*>(GetProcAddress(module, unregister ? "DllUnregisterServer" : "DllRegisterServer")));
    hr = entry ? entry() : E_NOTIMPL;
    FreeLibrary(module);
    return hr;
}
