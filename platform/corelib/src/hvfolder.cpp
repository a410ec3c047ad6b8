#include "hvcore/hvfolder.h"

BOOL HvIsDirectoryWritable(const wchar_t* path) {
    if (!path || !*path) return FALSE;
    wchar_t name[MAX_PATH];
    if (!GetTempFileNameW(path, L"hvw", 0, name)) return FALSE;
    DeleteFileW(name);
    return TRUE;
}
