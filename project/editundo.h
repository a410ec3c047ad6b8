// The undo bracket and the part savers as the editing code below the shell reaches them: the timeline's
// placements and the open pipeline make their edits undoable through this table, which the shell fills at
// start-up with its brackets (undobracket.h, undosavers.h). Until then every call answers 1, as the shell's
// own calls do while undo is off, and the edits simply are not recorded.
#pragma once
#include <stdint.h>

struct HVPROJECT;
struct HVMEDIA;
struct HVEVENT;
struct HVTRACK;

struct EditUndoHooks {
    int (*begin)(HVPROJECT* project, uint32_t operationId, const wchar_t* name);
    int (*end)(HVPROJECT* project, int rollBack);
    void (*markModified)(HVPROJECT* project);
    int (*saveMedia)(HVPROJECT* project, int part, HVMEDIA* media);
    int (*saveEventGroups)(HVPROJECT* project);
    int (*saveEvent)(HVPROJECT* project, HVEVENT* event, int part, int force);
    int (*saveTrack)(HVPROJECT* project, HVTRACK* track, int part, int force);
    int (*saveProjectPart)(HVPROJECT* project, HVTRACK* track, int part, int force);
};

// Copies the table; null entries answer 1 (nothing recorded). A null table clears every entry.
void EditUndo_SetHooks(const EditUndoHooks* hooks);

int EditUndo_Begin(HVPROJECT* project, uint32_t operationId, const wchar_t* name);
int EditUndo_End(HVPROJECT* project, int rollBack);
void EditUndo_MarkModified(HVPROJECT* project);
int EditUndo_SaveMedia(HVPROJECT* project, int part, HVMEDIA* media);
int EditUndo_SaveEventGroups(HVPROJECT* project);
int EditUndo_SaveEvent(HVPROJECT* project, HVEVENT* event, int part, int force);
int EditUndo_SaveTrack(HVPROJECT* project, HVTRACK* track, int part, int force);
int EditUndo_SaveProjectPart(HVPROJECT* project, HVTRACK* track, int part, int force);
