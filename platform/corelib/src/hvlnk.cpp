// Shortcut files: a path that names a ".lnk" file stands for the shortcut's target.
#include "hvcore/hvfile.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cwchar>

BOOL HvIsLnkFile(wchar_t* path, int room) {
    if (!path || room <= 0) return FALSE;
    const size_t n = wcsnlen(path, static_cast<size_t>(room));
    if (n < 4 || n >= static_cast<size_t>(room) || _wcsicmp(path + n - 4, L".lnk") != 0) return FALSE;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    BOOL resolved = FALSE;
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            wchar_t target[MAX_PATH * 2] = L"";
            if (SUCCEEDED(file->Load(path, STGM_READ)) &&
                SUCCEEDED(link->GetPath(target, MAX_PATH * 2, nullptr, 0)) && target[0] &&
                std::wcslen(target) < static_cast<size_t>(room)) {
                lstrcpynW(path, target, room);
                resolved = TRUE;
            }
            file->Release();
        }
        link->Release();
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return resolved;
}
