// The shell's services as the audio engine and its host use them: the current project, the frame, the UI
// thread, the busy count and the run without windows.
#pragma once
#include <windows.h>

#include <stdint.h>

struct HVPROJECT;

HVPROJECT* HvEngine_CurrentProject();
HWND HvEngine_FrameWindow();
bool HvEngine_OnUiThread();
bool HvEngine_IsBusy();
// True while the program runs without windows (error boxes are then never shown).
bool HvEngine_Windowless();
// ORs bits into the current project's dirty word (nothing without a current project).
void HvEngine_SetProjectDirty(uint32_t bits);
