#include "hvcore/hvfolder.h"

#include <cwchar>

BOOL HvDoesFileExist(const wchar_t* path) {
    if (!path || !*path) return FALSE;
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL HvIsDirectoryWritable(const wchar_t* path) {
    if (!path || !*path) return FALSE;
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return FALSE;
    wchar_t probe[MAX_PATH];
    // A temporary file is the only reliable test: attributes and ACLs do not tell about shares or media.
    if (!GetTempFileNameW(path, L"hvw", 0, probe)) return FALSE;
    DeleteFileW(probe);
    return TRUE;
}
