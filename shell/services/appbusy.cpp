#include "shell/services/appbusy.h"

#include <windows.h>

namespace {
volatile LONG g_busy = 0;
volatile LONG g_fxBypassed = 0;
} // namespace

long HvApp_BeginBusyOperation() {
    return InterlockedIncrement(&g_busy);
}

long HvApp_EndBusyOperation() {
    for (;;) {
        const LONG old = g_busy;
        const LONG next = old > 0 ? old - 1 : 0;
        if (InterlockedCompareExchange(&g_busy, next, old) == old) return next;
    }
}

long HvApp_GetBusyCount() {
    return InterlockedCompareExchange(&g_busy, 0, 0);
}

int HvApp_IsAudioFxBypassed() {
    return InterlockedCompareExchange(&g_fxBypassed, 0, 0);
}

void HvApp_SetAudioFxBypassed(int on) {
    InterlockedExchange(&g_fxBypassed, on ? 1 : 0);
}
