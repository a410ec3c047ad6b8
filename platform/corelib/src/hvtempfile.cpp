#include "hvcore/hvfile.h"
#include "hvpath_chars.h"

#include <cwchar>
#include <string>

HRESULT HvCreateTempFileOpen(const wchar_t* prefix, const wchar_t* extension, wchar_t* path, int room,
                             DWORD access, HANDLE* file) {
    if (file) *file = INVALID_HANDLE_VALUE;
    if (!prefix || !path || room <= 0 || !file) return E_INVALIDARG;
    path[0] = 0;
    if (!extension) extension = L"";
    static volatile LONG serial = 0;
    DWORD seed = GetTickCount() ^ (GetCurrentProcessId() << 16) ^ GetCurrentThreadId();
    wchar_t candidate[MAX_PATH * 4];
    for (int attempt = 0; attempt < 0x10000; ++attempt) {
        DWORD unique = seed + static_cast<DWORD>(InterlockedIncrement(&serial)) * 0x9E3779B1u;
        int n = _snwprintf(candidate, MAX_PATH * 4, L"%ls%08lX%ls", prefix,
                           static_cast<unsigned long>(unique), extension);
        if (n < 0 || n + 1 > room || n >= MAX_PATH * 4) return HV_E_PATHTOOLONG;
        HANDLE h = CreateFileW(candidate, access, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            std::wmemcpy(path, candidate, n + 1);
            *file = h;
            return S_OK;
        }
        DWORD e = GetLastError();
        if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS)
            return e ? HV_HRESULT_FROM_WIN32(e) : HV_E_CREATEFILE;
    }
    return HV_E_CREATEFILE;
}

HRESULT HvCreateTempFileAndName(const wchar_t* prefix, const wchar_t* extension, wchar_t* path, int room) {
    HANDLE h;
    HRESULT hr = HvCreateTempFileOpen(prefix, extension, path, room, GENERIC_WRITE, &h);
    if (SUCCEEDED(hr)) CloseHandle(h);
    return hr;
}

HRESULT HvDeleteFiles(const wchar_t* pattern) {
    if (!pattern || !pattern[0]) return E_INVALIDARG;
    size_t folderLength = std::wcslen(pattern);
    while (folderLength > 0 && !HvIsPathSeparator(pattern[folderLength - 1])) --folderLength;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) return S_OK;
    HRESULT first = S_OK;
    std::wstring path;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        path.assign(pattern, folderLength);
        path += found.cFileName;
        if (!DeleteFileW(path.c_str()) && first == S_OK) first = HV_HRESULT_FROM_WIN32(GetLastError());
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return first;
}
