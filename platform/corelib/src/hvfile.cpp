#include "hvcore/hvfile.h"

#include <algorithm>
#include <cwchar>
#include <string>

namespace {

// The largest piece one ReadFile call is asked for.
constexpr DWORD kReadPiece = 1u << 30;

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// The length of the root of a path that cannot be created ("C:\", "\\server\share\", "\\?\C:\"), or 0.
size_t RootLength(const std::wstring& p) {
    size_t i = 0;
    if (p.compare(0, 4, L"\\\\?\\") == 0) i = 4;
    if (p.size() >= i + 2 && p[i + 1] == L':') return std::min(p.size(), i + 3);
    if (i == 0 && p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) {
        // \\server\share\ : the share itself cannot be created.
        size_t server = p.find_first_of(L"\\/", 2);
        if (server == std::wstring::npos) return p.size();
        size_t share = p.find_first_of(L"\\/", server + 1);
        return share == std::wstring::npos ? p.size() : share + 1;
    }
    return 0;
}

} // namespace

HRESULT HvReadFile(HANDLE file, void* buffer, uint64_t bytes, uint64_t* read) {
    if (read) *read = 0;
    if (!buffer && bytes) return E_POINTER;
    auto* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    while (done < bytes) {
        DWORD piece = static_cast<DWORD>(std::min<uint64_t>(bytes - done, kReadPiece));
        DWORD got = 0;
        if (!ReadFile(file, out + done, piece, &got, nullptr)) {
            if (read) *read = done;
            return HV_E_READ;
        }
        done += got;
        if (got == 0) break;
    }
    if (read) *read = done;
    return done == bytes ? S_OK : HV_E_READ;
}

BOOL HvDoesDirectoryExist(const wchar_t* path) {
    if (!path || !*path) return FALSE;
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

HRESULT HvCreateDirectory(const wchar_t* path) {
    if (!path || !*path) return E_INVALIDARG;
    std::wstring p(path);
    while (p.size() > 1 && IsSeparator(p.back()) && p.size() > RootLength(p)) p.pop_back();
    if (HvDoesDirectoryExist(p.c_str())) return S_OK;
    if (GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES)
        return HV_E_CREATEFILE; // a file is in the way
    // Create from the top down: each separator after the root ends a folder that may be missing.
    size_t root = RootLength(p);
    for (size_t i = root; i <= p.size(); ++i) {
        if (i != p.size() && !IsSeparator(p[i])) continue;
        if (i == 0) continue;
        std::wstring part = p.substr(0, i);
        if (HvDoesDirectoryExist(part.c_str())) continue;
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return HV_E_CREATEFILE;
    }
    return HvDoesDirectoryExist(p.c_str()) ? S_OK : HV_E_CREATEFILE;
}

int HvGetPathNameFromFilePath(const wchar_t* path, wchar_t* buffer, int room) {
    if (!buffer || room <= 0) return 0;
    buffer[0] = 0;
    if (!path) return 0;
    size_t length = wcslen(path);
    size_t cut = length;
    while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
    if (cut == 0) return 0;
    size_t end = cut - 1;                     // the separator itself is dropped ...
    if (end == 2 && path[1] == L':') end = 3; // ... except the one of a drive root
    if (end == 0) end = 1;                    // "\name": the folder is "\"
    size_t n = std::min<size_t>(end, static_cast<size_t>(room - 1));
    wmemcpy(buffer, path, n);
    buffer[n] = 0;
    return static_cast<int>(n);
}
