#include "shell/services/appflags.h"

#include <windows.h>

namespace {
volatile LONG g_flags = 0;
volatile LONG g_uiThread = 0;
} // namespace

uint32_t HvApp_GetFlags() {
    return static_cast<uint32_t>(InterlockedCompareExchange(&g_flags, 0, 0));
}

uint32_t HvApp_SetFlags(uint32_t mask, uint32_t value) {
    LONG old = g_flags;
    for (;;) {
        LONG next = static_cast<LONG>((static_cast<uint32_t>(old) & ~mask) | (value & mask));
        LONG seen = InterlockedCompareExchange(&g_flags, next, old);
        if (seen == old) return static_cast<uint32_t>(old);
        old = seen;
    }
}

uint32_t HvApp_GetUIThreadId() {
    return static_cast<uint32_t>(InterlockedCompareExchange(&g_uiThread, 0, 0));
}

void HvApp_SetUIThreadId(uint32_t threadId) {
    InterlockedExchange(&g_uiThread, static_cast<LONG>(threadId));
}

bool HvApp_IsUIThread() {
    uint32_t ui = HvApp_GetUIThreadId();
    return ui != 0 && ui == GetCurrentThreadId();
}

namespace {
volatile LONG g_commandLineFailed = 0;
volatile LONG g_exitsAfterWork = 0;
} // namespace

void HvApp_SetExitsAfterWork(bool exits) {
    InterlockedExchange(&g_exitsAfterWork, exits ? 1 : 0);
}

bool HvApp_ExitsAfterWork() {
    return InterlockedCompareExchange(&g_exitsAfterWork, 0, 0) != 0;
}

void HvApp_NoteCommandLineFailure() {
    InterlockedExchange(&g_commandLineFailed, 1);
}

bool HvApp_HasCommandLineFailure() {
    return InterlockedCompareExchange(&g_commandLineFailed, 0, 0) != 0;
}
