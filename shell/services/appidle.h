// The shell's single periodic idle callback: one callback with its argument runs on the UI thread every
// interval while the message loop waits. Playback installs its cursor follower here; the shell's default
// callback holds the place otherwise.
#pragma once
#include <stdint.h>

typedef void (*PFNHVIDLECALLBACK)(void* argument);

// With a callback: installs it when none is installed (0), else leaves the installed one (1). With null:
// removes the installed one (1).
int HvApp_SetIdleCallback(PFNHVIDLECALLBACK callback, uint32_t intervalMs, void* argument);
// 0 removes the default callback when it is the installed one; 1 installs it (interval "Meter Refresh Rate
// (ms)") when none is installed. Returns the flag.
int HvApp_SetDefaultIdleCallback(int on);
void HvApp_SetDefaultIdleInterval(uint32_t intervalMs);
PFNHVIDLECALLBACK HvApp_GetIdleCallback();

// Runs the callback when its interval has passed since it last ran (UI thread). Returns the milliseconds
// until it is due next (0xFFFFFFFF without a callback).
uint32_t HvApp_RunIdleCallback();
