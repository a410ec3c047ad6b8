#include "shell/appstate.h"

#include <windows.h>

namespace {
volatile LONG g_state = 0;
volatile LONG g_modal = 0;
volatile LONG g_muteAll = HVMUTEALL_OFF;
} // namespace

uint32_t HvApp_GetStateFlags() {
    return static_cast<uint32_t>(InterlockedCompareExchange(&g_state, 0, 0));
}

uint32_t HvApp_SetStateFlags(uint32_t mask, uint32_t value) {
    LONG old = g_state;
    for (;;) {
        LONG next = static_cast<LONG>((static_cast<uint32_t>(old) & ~mask) | (value & mask));
        LONG seen = InterlockedCompareExchange(&g_state, next, old);
        if (seen == old) return static_cast<uint32_t>(old);
        old = seen;
    }
}

int HvApp_EnterModalState() {
    return static_cast<int>(InterlockedIncrement(&g_modal));
}

int HvApp_LeaveModalState() {
    LONG count = g_modal;
    while (count > 0) {
        LONG seen = InterlockedCompareExchange(&g_modal, count - 1, count);
        if (seen == count) return static_cast<int>(count - 1);
        count = seen;
    }
    return 0;
}

int HvApp_GetModalCount() {
    return static_cast<int>(InterlockedCompareExchange(&g_modal, 0, 0));
}

bool HvApp_IsIdleAndReady() {
    const uint32_t state = HvApp_GetStateFlags();
    return (state & HVAPPSTATE_READY_MASK) == HVAPPSTATE_READY_MASK && !(state & HVAPPSTATE_BUSY_MASK) &&
           HvApp_GetModalCount() <= 0;
}

int32_t HvApp_GetMuteAllMode() {
    return static_cast<int32_t>(InterlockedCompareExchange(&g_muteAll, 0, 0));
}

void HvApp_SetMuteAllMode(int32_t mode) {
    InterlockedExchange(&g_muteAll, mode);
}
