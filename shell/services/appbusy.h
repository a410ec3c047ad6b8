// Application-wide switches that the engines read: the busy count of long operations (an offline render
// runs while it is above 0) and the bypass of all audio effects.
#pragma once

// Starts one nested long operation; the new count.
long HvApp_BeginBusyOperation();
// Ends one; the count never goes below 0. The new count.
long HvApp_EndBusyOperation();
long HvApp_GetBusyCount();

// The global bypass-all-audio-effects switch (nonzero when on).
int HvApp_IsAudioFxBypassed();
void HvApp_SetAudioFxBypassed(int on);
