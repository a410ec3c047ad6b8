// The record of a background task that reads or writes a project file. The project file code reads its
// project, mode and half-progress flag and sets its offline flag through the persistence hooks, which the
// shell installs at start-up.
#pragma once
#include "shell/services/task.h"

struct HVPROJECT;

#define HVPROJECTFILETASK_KIND 0x4A525046u // marks the record among other tasks

struct HvProjectFileTask {
    HvTask base;
    wchar_t path[MAX_PATH]; // the file, at the record's data start (HVTASK_F_FILENAME)
    uint32_t kind;          // HVPROJECTFILETASK_KIND
    HVPROJECT* project;
    int32_t mode;         // the writer's mode word: 0, 1 or 4
    int32_t mediaOffline; // set to 1 when media went offline while the file was read
    int32_t halfProgress; // a media-only read reports 50 at its end: a second step follows
};

// A zero-filled record of the size given (at least the record's own) for a file, a project and a mode, with
// the file name set; null when out of memory.
HvProjectFileTask* HvProjectFileTask_Alloc(uint32_t size, const wchar_t* path, HVPROJECT* project, int32_t mode);
// The record of a task that is a project-file task, else null.
HvProjectFileTask* HvProjectFileTask_From(HvTask* task);
