// The audio parts of start-up: the audio host slot (the engine's shell services, the transport client with
// its transport and host mixer, the transport commands and their keys) and the audio engine slot (the engine
// host with the audio engine). The host mixer starts its device when start-up is complete.
#pragma once
#include "shell/startup.h"

HvStartupStep Shell_GetAudioHostStep();
HvStartupStep Shell_GetAudioEngineStep();

// The frame's messages of the transport and the engine host; true when the message was one of them.
bool Shell_HandleAudioFrameMessage(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
