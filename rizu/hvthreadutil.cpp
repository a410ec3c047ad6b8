// Small services around threads and windows: posting with retries, pending mouse moves, CPU times and the
// working set, and opening Explorer with files selected.
#include "rizu/hvthread.h"

#include "hvcore/hvfile.h"
#include "hvcore/hvresult.h"
#include "rizu/hvlistex.h"

#include <objbase.h>
#include <psapi.h>
#include <shlobj.h>

#include <vector>

HRESULT HvThread_PostMessageWait(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (IsWindow(window)) {
        if (PostMessageW(window, message, wParam, lParam)) return S_OK;
        DWORD error = GetLastError();
        if (!IsWindow(window)) break;
        // Only a full queue is worth waiting for; any other refusal would repeat forever.
        if (error != ERROR_NOT_ENOUGH_QUOTA && error != ERROR_SUCCESS) return HV_HRESULT_FROM_WIN32(error);
        Sleep(0);
        if (timeoutMs != static_cast<DWORD>(-1) && GetTickCount() - start >= timeoutMs) return HV_E_TIMEOUT;
    }
    return HV_S_NOTHINGDONE;
}

bool HvMouse_IsMoveOnlyPending(HWND window) {
    MSG msg;
    if (!PeekMessageW(&msg, window, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE | PM_NOYIELD)) return false;
    return !PeekMessageW(&msg, window, WM_LBUTTONDOWN, WM_MOUSEHWHEEL, PM_NOREMOVE | PM_NOYIELD);
}

namespace {

uint64_t Ticks(const FILETIME& t) {
    return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

uint64_t Report(BOOL ok, const FILETIME& k, const FILETIME& u, uint64_t* kernel, uint64_t* user) {
    uint64_t kt = ok ? Ticks(k) : 0, ut = ok ? Ticks(u) : 0;
    if (kernel) *kernel = kt;
    if (user) *user = ut;
    return kt + ut;
}

} // namespace

uint64_t HvThread_GetTimes(uint64_t* kernel, uint64_t* user) {
    FILETIME created, exited, k{}, u{};
    BOOL ok = GetThreadTimes(GetCurrentThread(), &created, &exited, &k, &u);
    return Report(ok, k, u, kernel, user);
}

uint64_t HvProcess_GetTimes(uint64_t* kernel, uint64_t* user) {
    FILETIME created, exited, k{}, u{};
    BOOL ok = GetProcessTimes(GetCurrentProcess(), &created, &exited, &k, &u);
    return Report(ok, k, u, kernel, user);
}

DWORD HvProcess_GetWorkingSet(HMODULE psapi) {
    if (!psapi) return 0;
    using PFNGETMEMORYINFO = BOOL(WINAPI*)(HANDLE, PROCESS_MEMORY_COUNTERS*, DWORD);
    auto getInfo = reinterpret_cast<PFNGETMEMORYINFO>(
        reinterpret_cast<void*>(GetProcAddress(psapi, "GetProcessMemoryInfo")));
    if (!getInfo) return 0;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, GetCurrentProcessId());
    if (!process) return 0;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    BOOL ok = getInfo(process, &counters, sizeof(counters));
    CloseHandle(process);
    return ok ? static_cast<DWORD>(counters.WorkingSetSize) : 0;
}

namespace {

HRESULT OpenAndSelect(const wchar_t* const* paths, int count) {
    if (!paths || count <= 0 || !paths[0]) return E_INVALIDARG;
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HRESULT hr = S_OK;
    wchar_t folderPath[MAX_PATH];
    PIDLIST_ABSOLUTE folder = nullptr;
    if (FAILED(HvGetPathNameFromFilePath(paths[0], folderPath, MAX_PATH)) || !folderPath[0] ||
        !(folder = ILCreateFromPathW(folderPath)))
        hr = E_INVALIDARG;
    std::vector<PIDLIST_ABSOLUTE> items;
    std::vector<PCUITEMID_CHILD> children;
    for (int i = 0; SUCCEEDED(hr) && i < count; ++i) {
        PIDLIST_ABSOLUTE item = paths[i] ? ILCreateFromPathW(paths[i]) : nullptr;
        if (item) items.push_back(item);
        // Only the folder's own children can be selected in its window.
        PCUIDLIST_RELATIVE child =
            item && ILIsParent(folder, item, TRUE) ? ILFindChild(folder, item) : nullptr;
        if (!child || !child->mkid.cb) {
            hr = E_INVALIDARG;
            break;
        }
        children.push_back(reinterpret_cast<PCUITEMID_CHILD>(child));
    }
    if (SUCCEEDED(hr))
        hr = SHOpenFolderAndSelectItems(folder, static_cast<UINT>(children.size()),
                                        children.empty() ? nullptr : children.data(), 0);
    for (PIDLIST_ABSOLUTE item : items) ILFree(item);
    if (folder) ILFree(folder);
    if (SUCCEEDED(com)) CoUninitialize();
    return hr;
}

} // namespace

HRESULT HvShell_OpenFolderAndSelect(const wchar_t* path) {
    return OpenAndSelect(&path, 1);
}

HRESULT HvShell_OpenFolderAndSelectList(const CHvListEx<CHvString>& paths) {
    std::vector<const wchar_t*> texts;
    for (int i = 0; i < paths.GetCount(); ++i) texts.push_back(paths.GetData()[i]);
    return OpenAndSelect(texts.data(), static_cast<int>(texts.size()));
}
