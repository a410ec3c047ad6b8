#include "hvcore/hvwndutil.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cwchar>

namespace {

HINSTANCE g_msgBoxInstance = nullptr;
HWND g_msgBoxOwner = nullptr;
HWND g_splash = nullptr;

} // namespace

HVCORE_FN(BOOL) HvWndCenter(HWND window, HWND other) {
    if (!window || !IsWindow(window)) return FALSE;
    if (!other) other = GetWindow(window, GW_OWNER);
    if (!other && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) other = GetParent(window);
    RECT self, around;
    GetWindowRect(window, &self);
    if (other && IsWindow(other) && !IsIconic(other)) {
        GetWindowRect(other, &around);
    } else {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
    }
    const int width = self.right - self.left, height = self.bottom - self.top;
    int x = around.left + (around.right - around.left - width) / 2;
    int y = around.top + (around.bottom - around.top - height) / 2;
    RECT target = {x, y, x + width, y + height};
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromRect(&target, MONITOR_DEFAULTTONEAREST), &info)) {
        const RECT& work = info.rcWork;
        if (x + width > work.right) x = work.right - width;
        if (y + height > work.bottom) y = work.bottom - height;
        if (x < work.left) x = work.left;
        if (y < work.top) y = work.top;
    }
    if (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) {
        POINT p = {x, y};
        ScreenToClient(GetParent(window), &p);
        x = p.x;
        y = p.y;
    }
    return SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HVCORE_FN(HICON) HvLoadIcon(HHVLANG lang, UINT id) {
    HINSTANCE module = HvLang_GetModule(lang);
    if (!module || !FindResourceW(module, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_GROUP_ICON)))
        module = GetModuleHandleW(nullptr);
    return static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                         GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
}

HVCORE_FN(void) HvMsgBoxSetAppData(HINSTANCE instance, HWND owner, const wchar_t*) {
    g_msgBoxInstance = instance;
    g_msgBoxOwner = owner;
}

HVCORE_FN(HWND) HvMsgBoxGetOwner(void) {
    return g_msgBoxOwner && IsWindow(g_msgBoxOwner) ? g_msgBoxOwner : nullptr;
}

HVCORE_FN(void) HvKernel_SetSplash(HWND splash) {
    g_splash = splash;
}

HVCORE_FN(HWND) HvKernel_GetSplash(void) {
    return g_splash && IsWindow(g_splash) ? g_splash : nullptr;
}

HVCORE_FN(BOOL) HvIsLnkFile(const wchar_t* path, wchar_t* target, int room, tHVSHORTCUTINFO* info) {
    if (target && room > 0) target[0] = 0;
    if (info) {
        info->szTarget[0] = info->szArguments[0] = info->szDescription[0] = 0;
        info->szWorkingDir[0] = info->szIconLocation[0] = 0;
    }
    if (!path) return FALSE;
    const wchar_t* dot = std::wcsrchr(path, L'.');
    if (!dot || lstrcmpiW(dot, L".lnk") != 0) return FALSE;
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    BOOL ok = FALSE;
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            if (SUCCEEDED(file->Load(path, STGM_READ))) {
                wchar_t resolved[520] = L"";
                if (SUCCEEDED(link->GetPath(resolved, 520, nullptr, 0)) && resolved[0]) {
                    ok = TRUE;
                    if (target && room > 0) lstrcpynW(target, resolved, room);
                    if (info) {
                        lstrcpynW(info->szTarget, resolved, 520);
                        link->GetArguments(info->szArguments, 260);
                        link->GetDescription(info->szDescription, 1024);
                        link->GetWorkingDirectory(info->szWorkingDir, 260);
                        int icon = 0;
                        link->GetIconLocation(info->szIconLocation, 260, &icon);
                    }
                }
            }
            file->Release();
        }
        link->Release();
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return ok;
}
