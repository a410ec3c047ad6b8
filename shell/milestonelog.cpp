#include "shell/milestonelog.h"

#include "hvcore/hvlog.h"
#include "hvcore/hvprintf.h"

#include <windows.h>

#include <cstdarg>

namespace {

constexpr int kLines = 32;
constexpr int kRoom = 512;

wchar_t g_lines[kLines][kRoom];
int g_next = 0;
int g_count = 0;
SRWLOCK g_lock = SRWLOCK_INIT;

} // namespace

void HvMilestoneLog_Write(const wchar_t* format, ...) {
    if (!format) return;
    wchar_t line[kRoom];
    va_list args;
    va_start(args, format);
    HvNVPrintF(line, kRoom, nullptr, format, args);
    va_end(args);
    AcquireSRWLockExclusive(&g_lock);
    lstrcpynW(g_lines[g_next], line, kRoom);
    g_next = (g_next + 1) % kLines;
    if (g_count < kLines) ++g_count;
    ReleaseSRWLockExclusive(&g_lock);
    HvLog_Write(L"%s", line);
}

bool HvMilestoneLog_GetLine(int index, wchar_t* buffer, int room) {
    if (!buffer || room <= 0) return false;
    buffer[0] = 0;
    AcquireSRWLockShared(&g_lock);
    bool ok = index >= 0 && index < g_count;
    if (ok) lstrcpynW(buffer, g_lines[(g_next - 1 - index + kLines) % kLines], room);
    ReleaseSRWLockShared(&g_lock);
    return ok;
}

int HvMilestoneLog_GetCount() {
    AcquireSRWLockShared(&g_lock);
    int count = g_count;
    ReleaseSRWLockShared(&g_lock);
    return count;
}
