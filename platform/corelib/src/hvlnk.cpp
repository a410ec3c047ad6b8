// Shortcut files: a path that names a ".lnk" file stands for the shortcut's target.
#include "hvcore/hvlnk.h"
#include "hvcore/hvwndutil.h"

#include <cwchar>

BOOL HvResolveLnkInPlace(wchar_t* path, int room) {
    if (!path || room <= 0) return FALSE;
    const size_t n = wcsnlen(path, static_cast<size_t>(room));
    if (n >= static_cast<size_t>(room)) return FALSE;
    // A target that would not fit the caller's room leaves the path as it was rather than cut it.
    wchar_t target[MAX_PATH * 2] = L"";
    if (!HvIsLnkFile(path, target, MAX_PATH * 2, nullptr) || std::wcslen(target) >= static_cast<size_t>(room))
        return FALSE;
    lstrcpynW(path, target, room);
    return TRUE;
}
