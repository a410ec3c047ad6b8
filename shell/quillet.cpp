#include "shell/quillet.h"

#include <cwchar>
#include <deque>
#include <string>

namespace {

constexpr size_t kMaxLines = 256;
constexpr size_t kMaxLine = 511;

SRWLOCK g_lock = SRWLOCK_INIT;

std::deque<std::wstring>& Lines() {
    static std::deque<std::wstring> lines;
    return lines;
}

} // namespace

void Quillet_AddText(const wchar_t* text) {
    if (!text) return;
    std::wstring line(text, wcsnlen(text, kMaxLine));
    AcquireSRWLockExclusive(&g_lock);
    auto& lines = Lines();
    if (lines.size() == kMaxLines) lines.pop_front();
    lines.push_back(std::move(line));
    ReleaseSRWLockExclusive(&g_lock);
}

int Quillet_GetText(wchar_t* buffer, int room) {
    AcquireSRWLockShared(&g_lock);
    std::wstring all;
    for (const std::wstring& line : Lines()) all += line + L"\r\n";
    ReleaseSRWLockShared(&g_lock);
    if (!buffer) return static_cast<int>(all.size());
    if (room <= 0) return 0;
    size_t n = all.size() < static_cast<size_t>(room - 1) ? all.size() : static_cast<size_t>(room - 1);
    wmemcpy(buffer, all.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}
