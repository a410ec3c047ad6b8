#include "hvcore/hvfile.h"
#include "hvpath_chars.h"
#include "hvlasterror.h"

#include <cwchar>
#include <string>

namespace {

bool IsFolder(const wchar_t* path) {
    DWORD a = GetFileAttributesW(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

HRESULT CopyOut(const std::wstring& text, wchar_t* buffer, int room) {
    if (!buffer || room <= 0) return E_INVALIDARG;
    if (text.size() >= static_cast<size_t>(room)) {
        buffer[0] = 0;
        return HV_E_PATHTOOLONG;
    }
    wmemcpy(buffer, text.c_str(), text.size() + 1);
    return S_OK;
}

// Removes the contents of a folder (path without a trailing separator); the first failure is kept.
HRESULT DeleteContents(const std::wstring& folder) {
    HRESULT first = S_OK;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return S_OK;
    do {
        const wchar_t* name = found.cFileName;
        if (!wcscmp(name, L".") || !wcscmp(name, L"..")) continue;
        std::wstring child = folder + L"\\" + name;
        HRESULT hr = S_OK;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A link to a folder is removed, not followed.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) hr = DeleteContents(child);
            if (!RemoveDirectoryW(child.c_str()) && SUCCEEDED(hr)) hr = hvcore_internal::LastErrorResult();
        } else {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                SetFileAttributesW(child.c_str(), found.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
            if (!DeleteFileW(child.c_str())) hr = hvcore_internal::LastErrorResult();
        }
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return first;
}

} // namespace

BOOL HvReadFile(HANDLE file, void* buffer, DWORD bytes, DWORD* read, OVERLAPPED* overlapped) {
    DWORD dummy = 0;
    if (!read && !overlapped) read = &dummy;
    if (read) *read = 0;
    return ReadFile(file, buffer, bytes, read, overlapped);
}

BOOL HvDoesFileExist(const wchar_t* path) {
    return path && *path && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

uint64_t HvGetFileSizeByName(const wchar_t* path) {
    if (!path || !*path) return 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    LARGE_INTEGER size{};
    BOOL ok = GetFileSizeEx(file, &size);
    CloseHandle(file);
    return ok && size.QuadPart > 0 ? static_cast<uint64_t>(size.QuadPart) : 0;
}

HRESULT HvCreateDirectory(const wchar_t* path) {
    if (!path || !*path) return E_INVALIDARG;
    std::wstring full(path);
    if (full.size() >= MAX_PATH) return HV_E_PATHTOOLONG;
    while (full.size() > 1 && HvIsPathSeparator(full.back())) full.pop_back();
    if (IsFolder(full.c_str())) return S_OK;
    // Walk down from the root, creating what is missing. The prefix of a UNC path (\\server\share) and
    // a drive ("C:") are never created.
    size_t start = 0;
    if (full.size() > 2 && HvIsPathSeparator(full[0]) && HvIsPathSeparator(full[1])) {
        size_t server = full.find_first_of(L"\\/", 2);
        if (server == std::wstring::npos) return E_INVALIDARG;
        start = full.find_first_of(L"\\/", server + 1);
        if (start == std::wstring::npos)
            return IsFolder(full.c_str()) ? S_OK : HV_HRESULT_FROM_WIN32(ERROR_BAD_NETPATH);
    } else if (full.size() >= 2 && full[1] == L':') {
        start = 2;
    }
    for (size_t at = start; at != std::wstring::npos;) {
        size_t next = full.find_first_of(L"\\/", at + 1);
        std::wstring part = full.substr(0, next);
        at = next;
        if (part.empty() || (part.size() == 2 && part[1] == L':') || HvIsPathSeparator(part.back())) continue;
        if (IsFolder(part.c_str())) continue;
        if (!CreateDirectoryW(part.c_str(), nullptr)) {
            DWORD e = GetLastError();
            if (e != ERROR_ALREADY_EXISTS || !IsFolder(part.c_str()))
                return HV_HRESULT_FROM_WIN32(e ? e : ERROR_PATH_NOT_FOUND);
        }
    }
    return S_OK;
}

HRESULT HvDeleteDirectoryTree(const wchar_t* path, BOOL removeFolder) {
    if (!path || !*path) return E_INVALIDARG;
    std::wstring folder(path);
    while (folder.size() > 1 && HvIsPathSeparator(folder.back())) folder.pop_back();
    if (!IsFolder(folder.c_str())) return S_OK;
    HRESULT hr = DeleteContents(folder);
    if (removeFolder && !RemoveDirectoryW(folder.c_str()) && SUCCEEDED(hr)) hr = hvcore_internal::LastErrorResult();
    return hr;
}

HRESULT HvGetModuleFileName(HMODULE module, wchar_t* buffer, int room) {
    if (!buffer || room <= 0) return E_INVALIDARG;
    // Ask with room to spare so that a name that exactly fills the caller's buffer is told apart from a cut
    // one.
    std::wstring name(static_cast<size_t>(room) + 1, L'\0');
    DWORD n = GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) {
        buffer[0] = 0;
        return hvcore_internal::LastErrorResult();
    }
    if (n >= name.size()) {
        buffer[0] = 0;
        return HV_E_PATHTOOLONG;
    }
    name.resize(n);
    return CopyOut(name, buffer, room);
}

HRESULT HvGetPathNameFromFilePath(const wchar_t* path, wchar_t* buffer, int room) {
    if (!buffer || room <= 0) return E_INVALIDARG;
    if (!path) {
        buffer[0] = 0;
        return E_POINTER;
    }
    std::wstring text(path);
    size_t last = text.find_last_of(L"\\/:");
    return CopyOut(last == std::wstring::npos ? std::wstring() : text.substr(0, last + 1), buffer, room);
}

DWORD HvDosGetDateTimeUTC(const FILETIME* time) {
    WORD date = 0, clock = 0;
    if (!time || !FileTimeToDosDateTime(time, &date, &clock)) return 0;
    return (static_cast<DWORD>(date) << 16) | clock;
}

DWORD HvDosGetDateTime(const FILETIME* time) {
    FILETIME local;
    if (!time || !FileTimeToLocalFileTime(time, &local)) return 0;
    return HvDosGetDateTimeUTC(&local);
}
