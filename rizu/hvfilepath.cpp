// Path text on CHvString and caller buffers: splitting, extensions, drive letters, validity tests.
#include "rizu/hvfile.h"

#include "hvcore/hvresult.h"

#include <cwchar>
#include <cwctype>

namespace {

bool IsLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

} // namespace

bool HvFile_IsAbsolutePath(const wchar_t* text) {
    if (!text || !text[0]) return false;
    if (text[0] == L'\\') return true;
    return IsLetter(text[0]) && text[1] == L':';
}

void HvFile_KeepRoot(CHvString& text) {
    int at = text.Find(L'\\');
    if (at >= 0) text = text.Left(at + 1);
}

HRESULT HvFile_SplitPath(const CHvString& path, CHvString* folder, CHvString* name) {
    int at = path.ReverseFind(L'\\');
    if (at < 0) return E_INVALIDARG;
    // Both parts come from the path before either output is written: an output may be the path itself.
    CHvString left = path.Left(at + 1), right = path.MidFrom(at + 1);
    if (folder) *folder = left;
    if (name) *name = right;
    return S_OK;
}

HRESULT HvFile_GetFolder(const CHvString& path, CHvString& folder) {
    return HvFile_SplitPath(path, &folder, nullptr);
}

HRESULT HvFile_GetFolder(const CHvString& path, CHvString* folder) {
    return HvFile_SplitPath(path, folder, nullptr);
}

HRESULT HvFile_GetFileName(const CHvString& path, CHvString& name) {
    return HvFile_SplitPath(path, nullptr, &name);
}

void HvFile_GetExtension(const CHvString& path, CHvString& ext) {
    int at = path.ReverseFind(L'.');
    ext = at < 0 ? CHvString() : path.MidFrom(at + 1);
}

void HvFile_RemoveExtension(const CHvString& path, CHvString& out) {
    int at = path.ReverseFind(L'.');
    out = at < 0 ? path : path.Left(at);
}

void HvFile_ChangeExtension(CHvString& path, const wchar_t* ext) {
    int at = path.ReverseFind(L'.');
    CHvString result = at < 0 ? path + L"." : path.Left(at + 1);
    result += ext ? ext : L"";
    path = result;
}

HRESULT HvFile_GetDriveLetter(const wchar_t* path, wchar_t* out) {
    if (!out) return E_POINTER;
    if (path && wcslen(path) >= 3 && IsLetter(path[0]) && path[1] == L':') {
        *out = path[0];
        return S_OK;
    }
    *out = 0;
    return E_FAIL;
}

int HvFile_GetFolderPart(const wchar_t* text, wchar_t* buffer, int size) {
    if (!text || !*text) return 0;
    int length = static_cast<int>(wcsnlen(text, MAX_PATH - 1));
    int end = -1;
    for (int i = length - 1; i >= 0; --i)
        if (text[i] == L':' || text[i] == L'\\') {
            end = i;
            break;
        }
    if (end < 0) return 0;
    int n = end + 1;
    if (buffer && size > n) {
        wmemcpy(buffer, text, n);
        buffer[n] = 0;
    }
    return n;
}

int HvFile_AppendBackslash(wchar_t* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    int length = static_cast<int>(wcsnlen(buffer, size));
    if (length == 0 || length >= size) return 0;
    if (buffer[length - 1] == L'\\') return length;
    if (length + 2 > size) return 0;
    buffer[length] = L'\\';
    buffer[length + 1] = 0;
    return length + 1;
}

int HvFile_MakeAbsolute(CHvString& path) {
    if (HvFile_IsAbsolutePath(path)) return 0;
    wchar_t current[MAX_PATH];
    DWORD n = GetCurrentDirectoryW(MAX_PATH, current);
    if (n == 0 || n >= MAX_PATH) return 1;
    bool separated = current[n - 1] == L'/' || current[n - 1] == L'\\';
    CHvString joined;
    joined.Format(MAX_PATH, separated ? L"%s%s" : L"%s\\%s", current, path.GetString());
    path = joined;
    return 1;
}

bool HvFile_IsValidFileName(const wchar_t* name) {
    if (!name) return false;
    return wcspbrk(name, L"\"*/:<>?\\|") == nullptr;
}

bool HvFile_IsValidPath(const wchar_t* path) {
    if (!path) return false;
    int slashes = 0, specials = 0, quotes = 0;
    for (const wchar_t* p = path; *p; ++p) {
        wchar_t c = *p;
        if (c == L'|') return false;
        if (c == L'/' || c == L'\\') {
            if (++slashes >= 3) return false;
        } else {
            slashes = 0;
        }
        if (c == L':' || c == L'<' || c == L'>') {
            if (++specials >= 2) return false;
        }
        if (c == L'"') ++quotes;
    }
    return quotes % 2 == 0;
}
