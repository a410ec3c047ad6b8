// What the project-level dialogs ask of the shell: the save question before the current project is replaced,
// and the report to an outside notification window. The shell fills the table at start-up; an entry left null
// keeps the default named beside it.
#pragma once
#include <windows.h>

struct ProjectDialogHooks {
    // Asks whether to save the modified current project (Yes/No, and Cancel when withCancel); 0 when the user
    // cancelled, else the caller may go on. Default: 1.
    int (*querySaveProject)(int withCancel);
    // Sends a text to the window that the command line named for notifications. Default: nothing.
    void (*sendNotifyText)(const wchar_t* text);
    // Records an opened or saved project file in the recent files. Default: nothing.
    void (*addRecentFile)(const wchar_t* path);
    // The main window (owner of the questions and the caption's window); null without one. Default: null.
    HWND (*mainWindow)();
};

void ProjectDialog_SetHooks(const ProjectDialogHooks* hooks);
const ProjectDialogHooks& ProjectDialog_Hooks();
