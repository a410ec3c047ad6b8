#include "shell/services/bgservice.h"

#include <windows.h>

namespace {
volatile LONG g_pauses = 0;
} // namespace

void HvBgService_Pause() {
    InterlockedIncrement(&g_pauses);
}

void HvBgService_Resume() {
    if (InterlockedDecrement(&g_pauses) < 0) InterlockedExchange(&g_pauses, 0);
}

int HvBgService_GetPauseCount() {
    return static_cast<int>(InterlockedCompareExchange(&g_pauses, 0, 0));
}
