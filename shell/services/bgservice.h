// Pausing the background service thread around changes to the objects it renders from.
#pragma once

// Counted: the thread renders nothing while any pause is held.
void HvBgService_Pause();
void HvBgService_Resume();
int HvBgService_GetPauseCount();
