#include "hvcore/hvhelp.h"

#include <cwchar>

namespace {

PFNHVHELPHANDLER g_handler = nullptr;
wchar_t g_paths[2][MAX_PATH] = {};

} // namespace

HVCORE_FN(void) HvHelp_SetHandler(PFNHVHELPHANDLER handler) {
    g_handler = handler;
}

HVCORE_FN(HRESULT) HvHelp_ContextHelp(int kind, HWND window, UINT id, UINT flags, int) {
    return g_handler ? g_handler(kind, window, id, flags) : S_FALSE;
}

HVCORE_FN(HRESULT) HvHelp_CreateHelpFilePathEX(int kind, HINSTANCE module, wchar_t* buffer, int, int) {
    if (!buffer || kind < 0 || kind > 1) return E_INVALIDARG;
    buffer[0] = 0;
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return E_FAIL;
    wchar_t* dot = std::wcsrchr(path, L'.');
    wchar_t* slash = std::wcsrchr(path, L'\\');
    if (dot && (!slash || dot > slash)) *dot = 0;
    const size_t used = std::wcslen(path);
    const wchar_t* ending = kind == 0 ? L".chm" : L"_tutorial.chm";
    if (used + std::wcslen(ending) >= MAX_PATH) return E_FAIL;
    std::wcscat(path, ending);
    lstrcpynW(buffer, path, MAX_PATH);
    return S_OK;
}

HVCORE_FN(HRESULT) HvHelp_SetHelpFilePath(int kind, const wchar_t* path) {
    if (kind < 0 || kind > 1) return E_INVALIDARG;
    lstrcpynW(g_paths[kind], path ? path : L"", MAX_PATH);
    return S_OK;
}

HVCORE_FN(const wchar_t*) HvHelp_GetHelpFilePath(int kind) {
    return kind >= 0 && kind <= 1 ? g_paths[kind] : L"";
}
