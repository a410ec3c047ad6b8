// The frame's docked windows by kind: one window per kind (kind 2 the Trimmer, 4 the video preview, 23 and
// 32 video FX panes, 25 to 27 plug-in chain windows).
#pragma once
#include <windows.h>

#define HVDOCK_KINDS 64

HWND HvFrame_GetDockWindowOfKind(int kind);
// Docked windows register themselves when they open (null when they close).
void HvFrame_SetDockWindowOfKind(int kind, HWND window);
