// The calls persistence makes into code that is built beside it and lives above it and that has no function
// of its own yet: the project settings record and the opened-file family of the project document model, the
// shell's background tasks, progress and update words, and disc burning. Their owners fill this table at
// start-up with Persist_SetHooks; an entry left null keeps the default named beside it, so the container and
// the undo store work (without that service) before every neighbour exists. What the model already provides
// (path, rebasing texts, undo log, edit lock) is called directly.
#pragma once
#include <windows.h>
#include <objidl.h>

#include <stdint.h>

struct HVPROJECT; // the project document (project model)
struct HvTask;    // a background task record (shell)
struct UndoLog;   // a project's undo store (undo_log.h)

// The length of the project's path and rebasing texts, terminator included.
#define PERSIST_PATH_ROOM 260

struct PersistHooks {
    // Project model.
    // Project_WriteSettings(project, stream, 0): the project settings record. Default E_NOTIMPL.
    HRESULT (*writeSettings)(HVPROJECT* project, IStream* stream, int flag);
    // Project_ReadSettings(stream, 0, project, format word out). Default E_NOTIMPL.
    HRESULT (*readSettings)(IStream* stream, int flag, HVPROJECT* project, DWORD* formatWord);
    // Which file family the project was opened from: kind 2, kind 3, or neither.
    void (*setOpenedKind)(HVPROJECT* project, BOOL kind2, BOOL kind3);
    // The file family the project was opened from: 2, 3, or 0 for neither. Default 0.
    int (*openedKind)(HVPROJECT* project);

    // Shell.
    // Bit 0 of the task's flags word: the user cancelled. Default: never.
    BOOL (*isCancelled)(HvTask* task);
    // HvApp_SetProgressValue(task, percent). Default: nothing.
    void (*setProgressValue)(HvTask* task, int percent);
    // Sets the task's flag that says media went offline while reading.
    void (*setMediaOffline)(HvTask* task);
    // The task's flag that asks a media-only read to finish at half progress.
    BOOL (*wantsHalfProgress)(HvTask* task);
    // ORs bits into update word index (0 to 3). Default: nothing.
    void (*raiseUpdateBits)(int index, uint32_t bits);

    // Disc burning: CD_DeleteDaoTempFile(), 0 when a file was deleted. Default: 1.
    int (*deleteDaoTempFile)();
};

// Copies the table; null entries keep their defaults. A null table restores every default.
void Persist_SetHooks(const PersistHooks* hooks);
// The table in use, every entry set.
const PersistHooks& Persist_Hooks();
