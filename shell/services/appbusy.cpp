#include "shell/services/appbusy.h"

#include <windows.h>

namespace {

volatile LONG g_busyCount = 0;

} // namespace

void HvApp_BeginBusyOperation() {
    InterlockedIncrement(&g_busyCount);
}

void HvApp_EndBusyOperation() {
    LONG n = g_busyCount;
    while (n > 0) {
        const LONG seen = InterlockedCompareExchange(&g_busyCount, n - 1, n);
        if (seen == n) return;
        n = seen;
    }
}

int32_t HvApp_GetBusyCount() {
    return int32_t(g_busyCount);
}
