// Saving a project: Save and Save As decide whether a file name is asked for, warn before a project file of an
// older format is overwritten, keep the media ids unique and save in the background. The project is written
// into a temporary file and moved over the target in one step, so that the previous file is whole whatever
// happens to the save; with backups on, the previous file is kept beside it as "<name>.bak".
#pragma once
#include "shell/services/task.h"

#include <windows.h>

#include <stdint.h>

struct HVPROJECT;

struct HVSAVEOPTIONS {
    int32_t copyMedia;
    int32_t trimmedCopies;
    int64_t headTail; // extra head and tail of trimmed copies, 100-ns units
};

// The save task: the project, the target and whether the program closes after the save.
struct ProjectSaveTask {
    HvTask base;
    wchar_t fileName[260];
    HVPROJECT* project;
    wchar_t previousPath[260]; // the project's path before the save, restored when the save fails
    int32_t previousUntitled;
    int32_t closeAfter;
    int32_t backup; // the previous file was kept aside under "<target>.tmp"
};

// Save kinds and ask modes of Project_Save.
enum : int {
    HVSAVE_KIND_PROJECT = 0,
    HVSAVE_KIND_COPYMEDIA = 4,
    HVSAVE_ASK_WHEN_NEEDED = 0,
    HVSAVE_ASK_ALWAYS = 1,
    HVSAVE_ASK_NEVER = 2,
};

// Saves the project (path null: its own path). 1 when the user cancelled the file dialog, 0x8004E00C when a
// question was declined, E_INVALIDARG for askMode 2 without a path; else the result of queueing the save.
HRESULT Project_Save(HVPROJECT* project, const wchar_t* path, int saveKind, int askMode, int closeAfter);
// Queues the save of whatever project is current when the queue reaches it (the command line's SAVEAS, which
// follows the opening of its project).
HRESULT ProjectFile_QueueSaveOfCurrent(const wchar_t* path);
// The Save As command.
HRESULT Project_SaveAsCommand(HVPROJECT* project);
// The checks before a save and the queueing of the save task.
HRESULT ProjectFile_PrepareSave(HVPROJECT* project, const wchar_t* path, const HVSAVEOPTIONS* options,
                                int closeAfter);
// The save task's step: the write on the task thread, the bookkeeping on the UI thread.
HRESULT ProjectFile_SaveCallback(HvTask* task, int onUiThread);
// Gives every media of the project's pool whose id another media already has a new id.
int Project_MakeMediaIdsUnique(HVPROJECT* project);
// The file names beside the target: "<target>.tmp" (the previous file during the save) and "<target>.bak".
void ProjectSave_BesidePath(const wchar_t* target, const wchar_t* suffix, wchar_t* out, int room);
