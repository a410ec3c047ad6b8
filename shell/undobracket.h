// The undo bracket around every edit that the user can take back: UndoBegin before the first change,
// UndoEnd after the last. Brackets nest; only the outermost pair opens, commits, discards or rolls back the
// step in the project's undo log. While the application flag HVAPPF_UNDOOFF is set every call returns 1 and
// touches nothing.
//
// An editor: UndoBegin; saves each part before changing it (undosavers.h); changes the model under the
// project edit lock; UndoMarkModified once something changed; UndoEnd(project, 0), or UndoEnd(project, 1)
// when its edit failed half-way. Every UndoBegin gets exactly one UndoEnd, also when UndoBegin failed.
#pragma once
#include <windows.h>

#include <stdint.h>

struct HVPROJECT;

// Operation ids whose name is a media path (shortened in the middle when long).
enum : uint32_t {
    HVUNDO_OP_MEDIAADDED = 1105,
    HVUNDO_OP_MEDIACOMMENT = 1107,
};

// Opens a bracket. 1 when undo is off, 0 for a nested bracket, else the result of opening the step's record
// (a failure clears the edit history and shows the error box).
int UndoBegin(HVPROJECT* project, uint32_t operationId, const wchar_t* name);
// Closes a bracket: rollBack 0 commits, any other value rolls the step back at once. 1 when undo is off,
// 0 for an inner bracket (or an unpaired call), else the result of the closing work.
int UndoEnd(HVPROJECT* project, int rollBack);
// The current step really changed the project: without this the outermost UndoEnd throws the step away.
void UndoMarkModified(HVPROJECT* project);

// The operation id of an effect-chain edit on a mixer node: the families of the master's chain (282 chain,
// 309 effect, 336 preset, 363 bypass) move to those of assignable effects (kind 4) or aux inputs (kind 11);
// the node index is added.
uint32_t HvUndo_MapOpIdForTrackKind(int nodeKind, int nodeIndex, uint32_t baseOperationId);

// The failure of a bracket or saver: clears the project's whole edit history, so that no half-written step
// can be undone later, and shows the error box with the code on the main frame. Returns hr.
HRESULT Undo_ReportFailure(HVPROJECT* project, HRESULT hr);

// Switched off (HVAPPF_UNDOOFF): brackets and savers then return 1 at once.
bool Undo_IsOff();
