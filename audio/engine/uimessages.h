// Delivery of the engine's notifications to the UI thread. Worker and device threads only post, never wait.
// The main frame's window procedure hands the messages to `HvEngineHost_HandleFrameMessage`; a run without a
// frame (no windows, or a program that hosts the engine without the shell) gets the same handling through a
// message-only window of the engine's own, so a stop still finishes and the next start is not refused.
#pragma once
#include <windows.h>

// Creates the message window on the calling thread, which must be the UI thread; harmless when it exists.
void HvEngine_CreateMessageWindow();
void HvEngine_DestroyMessageWindow();
// Posts to the frame, or without one to the message window; false when neither is there.
bool HvEngine_PostToUi(UINT message, WPARAM wParam, LPARAM lParam);
