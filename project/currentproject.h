// The application's current project, the project a worker thread is loading, and the shell's copy of the
// current project's time display settings.
#pragma once
#include <stdint.h>

#include "hvcore/hvtimetext.h" // the time display settings: the layout of a project's ruler block

struct HVPROJECT;

// Makes the project current (null: none): its dirty bits then land in the project update word, every update
// word is marked changed and the views are bound to it. Returns the project that was current before (its
// owner closes it), or null when that is the same project.
HVPROJECT* App_SetCurrentProject(HVPROJECT* project);
// What binds the views to a new current project (the main timeline view, the caption): installed by the
// shell, called by App_SetCurrentProject after the switch with the new project (or null) and the previous one.
typedef void (*PFNHVPROJECTSWITCHED)(HVPROJECT* project, HVPROJECT* previous);
void App_SetProjectSwitchHook(PFNHVPROJECTSWITCHED hook);
// The project code on the calling thread works on: the loading project on its loading thread, else the
// current project (null when there is none).
HVPROJECT* App_GetCurrentProject();
// Records the project a worker thread is loading (null project: none).
void App_SetLoadingProject(HVPROJECT* project, uint32_t threadId);
HVPROJECT* App_GetLoadingProject(uint32_t* threadId);

HVTIMEDISPLAYSETTINGS* HvApp_GetTimeDisplaySettings();
// The last project path (260 characters), filled or cleared when a project closes.
wchar_t* HvApp_GetLastProjectPath();
