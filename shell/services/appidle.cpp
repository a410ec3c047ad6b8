#include "shell/services/appidle.h"

#include <windows.h>

namespace {

struct IdleCallback {
    PFNHVIDLECALLBACK callback = nullptr;
    uint32_t interval = 0;
    void* argument = nullptr;
    DWORD last = 0;
} g_idle;

uint32_t g_defaultInterval = 33;

// The default callback has nothing of its own to refresh yet; it keeps the slot as the shell's.
void DefaultCallback(void*) {}

} // namespace

int HvApp_SetIdleCallback(PFNHVIDLECALLBACK callback, uint32_t intervalMs, void* argument) {
    if (!callback) {
        g_idle = IdleCallback{};
        return 1;
    }
    if (g_idle.callback) return 1;
    g_idle = IdleCallback{callback, intervalMs, argument, GetTickCount()};
    return 0;
}

int HvApp_SetDefaultIdleCallback(int on) {
    if (!on) {
        if (g_idle.callback == DefaultCallback) g_idle = IdleCallback{};
    } else if (!g_idle.callback) {
        HvApp_SetIdleCallback(DefaultCallback, g_defaultInterval, nullptr);
    }
    return on;
}

void HvApp_SetDefaultIdleInterval(uint32_t intervalMs) {
    g_defaultInterval = intervalMs;
}

PFNHVIDLECALLBACK HvApp_GetIdleCallback() {
    return g_idle.callback;
}

uint32_t HvApp_RunIdleCallback() {
    if (!g_idle.callback) return 0xFFFFFFFFu;
    const DWORD now = GetTickCount();
    const DWORD elapsed = now - g_idle.last;
    if (elapsed < g_idle.interval) return g_idle.interval - elapsed;
    g_idle.last = now;
    // The callback may replace itself.
    const IdleCallback running = g_idle;
    running.callback(running.argument);
    return g_idle.callback ? g_idle.interval : 0xFFFFFFFFu;
}
