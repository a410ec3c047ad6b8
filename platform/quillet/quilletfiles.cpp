#include "platform/quillet/quilletfiles.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

SRWLOCK g_lock = SRWLOCK_INIT;

std::vector<std::wstring>& Files() {
    static std::vector<std::wstring> files;
    return files;
}

bool SamePath(const std::wstring& a, const wchar_t* b) {
    return lstrcmpiW(a.c_str(), b) == 0;
}

} // namespace

void Quillet_AddFile(const wchar_t* path) {
    if (!path || !path[0]) return;
    AcquireSRWLockExclusive(&g_lock);
    auto& files = Files();
    if (std::none_of(files.begin(), files.end(), [&](const std::wstring& f) { return SamePath(f, path); }))
        files.emplace_back(path);
    ReleaseSRWLockExclusive(&g_lock);
}

void Quillet_RemoveFile(const wchar_t* path) {
    if (!path) return;
    AcquireSRWLockExclusive(&g_lock);
    auto& files = Files();
    files.erase(
        std::remove_if(files.begin(), files.end(), [&](const std::wstring& f) { return SamePath(f, path); }),
        files.end());
    ReleaseSRWLockExclusive(&g_lock);
}

bool Quillet_HasFile(const wchar_t* path) {
    if (!path) return false;
    AcquireSRWLockShared(&g_lock);
    auto& files = Files();
    bool found =
        std::any_of(files.begin(), files.end(), [&](const std::wstring& f) { return SamePath(f, path); });
    ReleaseSRWLockShared(&g_lock);
    return found;
}
