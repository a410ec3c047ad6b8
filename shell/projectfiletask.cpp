#include "shell/projectfiletask.h"

HvProjectFileTask* HvProjectFileTask_Alloc(uint32_t size, const wchar_t* path, HVPROJECT* project,
                                           int32_t mode) {
    if (size < sizeof(HvProjectFileTask)) size = sizeof(HvProjectFileTask);
    auto* task = reinterpret_cast<HvProjectFileTask*>(HvTask_Alloc(size));
    if (!task) return nullptr;
    // Cut to the record's own room: HvTask_SetFileName would fill the fields after it.
    lstrcpynW(task->path, path ? path : L"", MAX_PATH);
    task->base.flags |= HVTASK_F_FILENAME;
    task->kind = HVPROJECTFILETASK_KIND;
    task->project = project;
    task->mode = mode;
    return task;
}

HvProjectFileTask* HvProjectFileTask_From(HvTask* task) {
    if (!task || task->size < sizeof(HvProjectFileTask)) return nullptr;
    auto* file = reinterpret_cast<HvProjectFileTask*>(task);
    return file->kind == HVPROJECTFILETASK_KIND ? file : nullptr;
}
