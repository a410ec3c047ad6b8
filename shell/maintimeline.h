// The main timeline in the frame: the track view above the docked windows, following the current project,
// the timeline's share of the update broadcast and of the frame's commands (the Edit menu, the snapping
// options), and the services the timeline library asks of the shell.
#pragma once
#include <windows.h>

struct CHvTrackView;

// Fills the timeline's service table with the shell's update words, undo brackets and error box.
void Shell_InstallTimelineServices();
// Creates the main timeline in the frame (and registers the clipboard formats); S_OK or the failure.
HRESULT MainTimeline_Create(HWND frame);
void MainTimeline_Destroy();
CHvTrackView* MainTimeline_GetView();
// Runs the edit history command 32159 (undo) or 32160 (redo) synchronously; S_FALSE when there is nothing
// to undo or redo.
HRESULT EditHistory_RunCommand(UINT command, int sync);

// WM_INITMENUPOPUP of the frame: enables the Edit menu's items by what the timeline can do.
void MainTimeline_InitMenu(HMENU menu);
