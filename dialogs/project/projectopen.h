// Opening a project file: a new project is read on the background task queue (stage 0, where the reading
// thread sees the loading project as its current project) and made the current project on the UI thread
// (stage 1); a failure leaves the previous project current and untouched.
#pragma once
#include "shell/services/task.h"

#include <windows.h>

#include <stdint.h>

struct HVPROJECT;

// Open flags.
enum : uint32_t {
    HVOPENPROJECT_UNTITLED = 0x1, // after loading, the project is made untitled (the next save asks for a path)
};

// The open task's record: the task base, the file name at its data start, then the task's own fields.
struct ProjectOpenTask {
    HvTask base;
    wchar_t fileName[260];
    HVPROJECT* project;
    uint32_t openFlags;
    int32_t mediaMissing; // the reader skipped media (they are offline)
    HRESULT loadNotice;   // 0x0004E010 when the reader dropped features the program cannot keep
};

// Load notice: some features were not loaded and will not be saved with the project.
#define HV_S_FEATURESDROPPED ((HRESULT)0x0004E010L)

// Asks to save the current project, creates the project and queues its open task (path null: a new untitled
// project through the same task). 0x8004E00C when the user cancelled the save question, E_OUTOFMEMORY when
// the project or the task cannot be made; otherwise the queueing result.
HRESULT App_OpenProjectAsync(const wchar_t* path, uint32_t openFlags);
// The open task of a new project for a path (null: untitled), not yet queued. The background service must be
// paused once for the task before it runs: its second stage resumes it.
HRESULT ProjectOpenTask_Create(const wchar_t* path, uint32_t openFlags, HvTask** task);
// The open task's step: stage 0 on the task-queue thread, stage 1 on the UI thread.
HRESULT ProjectOpenTask_Run(HvTask* task, int stage);
// Whether a task is a project's open task (its record is a ProjectOpenTask).
bool ProjectOpenTask_Is(const HvTask* task);
// The reader's report that media went offline: sets the open task's media-missing flag.
void ProjectOpenTask_SetMediaMissing(HvTask* task);

// The calling thread sees project as its current project until cleared with null (the open task's reader).
void App_SetThreadProject(HVPROJECT* project);

// Converts the compositing parents of a project of an older format to the current compositing model.
HRESULT Project_ConvertCompositeModel(HVPROJECT* project);
// Merges a freshly loaded project's media pool with the program-wide pool, so that a file open elsewhere is
// the same media object here.
HRESULT Project_MergeMediaPool(HVPROJECT* project);
