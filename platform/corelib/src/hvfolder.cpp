#include "hvcore/hvfolder.h"

#include <string>

namespace {

bool IsFolder(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

BOOL HvCreateDirectory(const wchar_t* path) {
    if (!path || !*path) return FALSE;
    std::wstring p(path);
    while (p.size() > 3 && (p.back() == L'\\' || p.back() == L'/')) p.pop_back();
    if (IsFolder(p)) return TRUE;
    // Parents first, from the root down.
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] != L'\\' && p[i] != L'/') continue;
        std::wstring parent = p.substr(0, i);
        if (parent.empty() || parent.back() == L':' || parent == L"\\" || IsFolder(parent)) continue;
        if (!CreateDirectoryW(parent.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return FALSE;
    }
    if (!CreateDirectoryW(p.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return FALSE;
    return IsFolder(p);
}

BOOL HvIsDirectoryWritable(const wchar_t* path) {
    if (!path || !*path) return FALSE;
    wchar_t name[MAX_PATH];
    if (!GetTempFileNameW(path, L"hvw", 0, name)) return FALSE;
    DeleteFileW(name);
    return TRUE;
}
