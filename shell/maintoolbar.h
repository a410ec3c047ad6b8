#pragma once
// The main toolbar: a docked window (window id 101) across the top of the frame that View > Toolbar shows and
// hides; its buttons reach the frame's commands and follow the program's state, and its Undo and Redo buttons
// drop down the edit history.
#include <windows.h>

enum : UINT {
    ID_MAINTOOLBAR_TOGGLE = 32239, // View > Toolbar
    ID_MAINTOOLBAR_TOGGLE_LAST = 32249,
};

// Registers View > Toolbar and the state refresh, and opens the toolbar unless the program has no windows.
void Shell_InstallMainToolbar(bool open);
void Shell_UninstallMainToolbar();
// The frame's handler of 32239-32249 (index = command - 32239): closes the docked window of window id
// 101 + index when it is open, else opens it; 1 when done, 0 without a frame or when it could not be made.
int MainToolbar_Toggle(HWND frameWindow, int index);
// Sets every button's state from the program's state.
void MainToolbar_UpdateStates();
// The height of the row the toolbar takes across the top of the frame (0 while it is closed).
int MainToolbar_GetRowHeight();
// The toolbar control of the main toolbar, or null while it is closed.
HWND MainToolbar_GetControl();
