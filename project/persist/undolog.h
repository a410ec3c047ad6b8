// The project's undo log: created with the project (its temporary files in the program's temporary folder)
// and destroyed at close.
#pragma once
#include "project/persist/undostate.h"

struct HVPROJECT;

struct UndoLog {
    HVPROJECT* project;
    wchar_t tempFolder[260];
    int32_t pendingChange; // unsaved changes recorded since the last save
    int32_t pendingFlag2;  // a second pending flag (a step is waiting to be written)
    int32_t unsavedChanges;
    CHvUndoMuteSoloState savedMuteSolo; // state at the last save
    CHvUndoLogicalTimeStamp position;
};

// A new, empty log for the project in the folder (the program's temporary folder when null or empty).
// E_OUTOFMEMORY when it cannot be allocated.
HRESULT UndoLog_Create(HVPROJECT* project, const wchar_t* folder, UndoLog** out);
void UndoLog_Destroy(UndoLog* log);
// True when the project's mute/solo state equals the one stored at the last save.
bool UndoLog_IsMuteSoloUnchanged(UndoLog* log, HVPROJECT* project);
// Stores the project's current mute/solo state as the saved one (after a save).
HRESULT UndoLog_MarkSaved(UndoLog* log, HVPROJECT* project);

// What a save remembers of the undo history.
struct UndoRecordContext {
    CHvUndoLogicalTimeStamp* stamp;
    CHvUndoMuteSoloState* muteSolo;
};
// Fills a context with the log's current position and the project's current mute/solo state.
HRESULT UndoLog_FillRecordContext(UndoLog* log, UndoRecordContext* context);
