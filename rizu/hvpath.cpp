#include "rizu/hvpath.h"

#include "hvcore/hvfile.h"
#include "rizu/hvfilereplace.h"

#include <cwchar>

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

size_t LastSeparator(const std::wstring& path) {
    return path.find_last_of(L"\\/");
}

} // namespace

std::wstring HvPath_Combine(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty()) return name;
    if (name.empty()) return folder;
    if (name.find(L':') != std::wstring::npos) return name;
    return IsSeparator(folder.back()) ? folder + name : folder + L"\\" + name;
}

std::wstring HvPath_GetFolder(const std::wstring& path) {
    size_t at = LastSeparator(path);
    return at == std::wstring::npos ? std::wstring() : path.substr(0, at);
}

std::wstring HvPath_GetFileName(const std::wstring& path) {
    size_t at = LastSeparator(path);
    return at == std::wstring::npos ? path : path.substr(at + 1);
}

std::wstring HvPath_GetBaseName(const std::wstring& path) {
    std::wstring name = HvPath_GetFileName(path);
    size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::wstring HvPath_GetExtension(const std::wstring& path) {
    size_t dot = path.find_last_of(L'.');
    return dot == std::wstring::npos ? std::wstring() : path.substr(dot);
}

std::wstring HvPath_ReplaceExtension(const std::wstring& path, const std::wstring& ext) {
    size_t dot = path.find_last_of(L'.');
    return (dot == std::wstring::npos ? path : path.substr(0, dot)) + ext;
}

std::wstring HvPath_GetModuleFileName(HMODULE module) {
    wchar_t name[MAX_PATH];
    return SUCCEEDED(HvGetModuleFileName(module, name, MAX_PATH)) ? std::wstring(name) : std::wstring();
}

std::wstring HvPath_GetModuleFolder(HMODULE module) {
    return HvPath_GetFolder(HvPath_GetModuleFileName(module));
}

std::wstring HvPath_GetShortPath(const std::wstring& path) {
    wchar_t buffer[MAX_PATH];
    DWORD n = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

std::wstring HvPath_GetTempFileName(const std::wstring& folder, const std::wstring& prefix) {
    wchar_t buffer[MAX_PATH];
    if (!GetTempFileNameW(folder.c_str(), prefix.c_str(), 0, buffer)) return std::wstring();
    return buffer;
}

std::wstring HvPath_CreateUniqueTempFolder(const std::wstring& base, const std::wstring& prefix) {
    if (!HvPath_IsDirectory(base) && !HvPath_CreateFolder(base)) return std::wstring();
    std::wstring stem = HvPath_Combine(base, prefix);
    DWORD start = GetTickCount();
    auto candidate = [&stem](DWORD ticks) {
        wchar_t digits[16];
        swprintf(digits, 16, L"%.8x", static_cast<unsigned>(ticks));
        return stem + digits;
    };
    std::wstring path = candidate(start);
    while (HvPath_IsDirectory(path) && GetTickCount() - start < 2000) {
        Sleep(1);
        path = candidate(GetTickCount());
    }
    if (HvPath_IsDirectory(path)) return path;
    return SUCCEEDED(HvCreateDirectory(path.c_str())) ? path : std::wstring();
}

bool HvPath_Exists(const std::wstring& path) {
    return HvDoesFileExist(path.c_str()) != FALSE;
}

bool HvPath_IsDirectory(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

uint64_t HvPath_GetSize(const std::wstring& path) {
    return HvGetFileSizeByName(path.c_str());
}

bool HvPath_Delete(const std::wstring& path) {
    return DeleteFileW(path.c_str()) != FALSE;
}

HANDLE HvPath_Create(const std::wstring& path, DWORD access, DWORD share) {
    return CreateFileW(path.c_str(), access, share, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE HvPath_OpenRead(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool HvPath_CreateFolder(const std::wstring& path) {
    return SUCCEEDED(HvCreateDirectory(path.c_str()));
}

bool HvPath_DeleteTree(const std::wstring& path) {
    return SUCCEEDED(HvDeleteDirectoryTree(path.c_str(), TRUE));
}

bool HvPath_DeleteTreeContents(const std::wstring& path) {
    return SUCCEEDED(HvDeleteDirectoryTree(path.c_str(), FALSE));
}

bool HvPath_CopyTo(const std::wstring& from, const std::wstring& to, bool overwrite) {
    if (!HvPath_Exists(from) || HvPath_IsDirectory(to)) return false;
    if (overwrite && HvPath_Exists(to)) return HvFile_CopyReplacing(from.c_str(), to.c_str());
    return CopyFileW(from.c_str(), to.c_str(), TRUE) != FALSE;
}

bool HvPath_CopyIntoFolder(const std::wstring& from, const std::wstring& folder, bool overwrite) {
    if (!HvPath_Exists(from)) return false;
    if (!HvPath_IsDirectory(folder) && !HvPath_CreateFolder(folder)) return false;
    return HvPath_CopyTo(from, HvPath_Combine(folder, HvPath_GetFileName(from)), overwrite);
}
