// The program's command set: the commands the frame itself carries out (exit, the about box, keyboard
// customisation) with their names, images and states. The frame runs every command that no registered
// command range takes through it, and its menus show the set's images and states.
#pragma once

#include <windows.h>

class CHvCommandSet;

// Makes the set for the application object; null when it cannot be made or started.
CHvCommandSet* Shell_CreateCommandSet();
void Shell_DestroyCommandSet(CHvCommandSet* set);
// The frame's dispatch handler that hands a command to the application's command set; registered by the
// frame when it is created.
int Shell_RunCommandSetCommand(void* context, UINT id, UINT code, HWND control);
