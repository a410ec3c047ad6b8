#include "hvcore/hvvolume.h"

BOOL HvGetRootPathFromFilePath(const wchar_t* path, wchar_t* root, int rootChars) {
    if (!path || !root || rootChars < 4 || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!GetVolumePathNameW(path, root, static_cast<DWORD>(rootChars))) return FALSE;
    size_t n = wcslen(root);
    if (n == 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (root[n - 1] != L'\\') {
        if (static_cast<int>(n) + 2 > rootChars) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        root[n] = L'\\';
        root[n + 1] = 0;
    }
    return TRUE;
}
