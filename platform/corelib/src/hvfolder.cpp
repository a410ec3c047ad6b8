#include "hvcore/hvfolder.h"

BOOL HvIsDirectoryWritable(const wchar_t* path) {
    if (!path || !*path) return FALSE;
    wchar_t name[MAX_PATH];
    if (!GetTempFileNameW(path, L"hvw", 0, name)) return FALSE;
    DeleteFileW(name);
    return TRUE;
}

BOOL HvGetDiskFreeSpace(const wchar_t* path, uint64_t* freeBytes) {
    if (!freeBytes) return FALSE;
    *freeBytes = 0;
    if (!path || !*path) return FALSE;
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExW(path, &available, nullptr, nullptr)) return FALSE;
    *freeBytes = available.QuadPart;
    return TRUE;
}
