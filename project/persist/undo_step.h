// The step side of the undo store: the per-step state that the shell's brackets and part savers keep in the
// log (nesting depth, step counter, the modified mark, the saved-in-this-step key sets and flags), and the
// operations that end a step: emptying one file, reading the part headers of the last record, rolling the
// last record back.
#pragma once
#include "project/persist/undo_log.h"

// The eight saved-in-this-step key sets, in the order the log keeps them.
enum UndoKeySet : int {
    UNDOKEYS_TRACKS = 0,       // u32: track index | part << 24
    UNDOKEYS_EVENTS = 1,       // pair: track index | part << 24, event index
    UNDOKEYS_BUSSES = 2,       // pair: node index | part << 24, node kind
    UNDOKEYS_BUSFX = 3,        // pair: node index | part << 24, effect slot
    UNDOKEYS_TRACKEVENTFX = 4, // pair: track index | part << 24, effect index
    UNDOKEYS_CONTEXT = 5,      // pair: parts saved through an FX chain context
    UNDOKEYS_PROJECT = 6,      // u32: part number
    UNDOKEYS_MARKERS = 7,      // u32: part number
    UNDOKEYS_COUNT = 8,
};

// Nesting depth of the bracket API: the new depth.
int32_t UndoLog_IncrementDepth(UndoLog* log);
int32_t UndoLog_DecrementDepth(UndoLog* log);
// Step counter: incremented by each outermost bracket; the new value.
int32_t UndoLog_NextStepCounter(UndoLog* log);
int32_t UndoLog_IsStepModified(UndoLog* log);
void UndoLog_SetStepModified(UndoLog* log);

// Key sets. A count is 0 for a set that does not exist; an append creates the set on first use and returns
// its failure (E_OUTOFMEMORY) when that fails. E_INVALIDARG for a set of the other key size.
int32_t UndoLog_GetStepKeyCount(UndoLog* log, int set);
BOOL UndoLog_StepHasKey(UndoLog* log, int set, uint32_t key);
HRESULT UndoLog_AddStepKey(UndoLog* log, int set, uint32_t key);
BOOL UndoLog_StepHasKeyPair(UndoLog* log, int set, uint32_t key, uint32_t key2);
HRESULT UndoLog_AddStepKeyPair(UndoLog* log, int set, uint32_t key, uint32_t key2);

// The four flags of a step.
int32_t UndoLog_GetParamsSaved(UndoLog* log);
void UndoLog_SetParamsSaved(UndoLog* log);
int32_t UndoLog_GetPoolSaved(UndoLog* log);
void UndoLog_SetPoolSaved(UndoLog* log);
int32_t UndoLog_GetListsSaved(UndoLog* log);
void UndoLog_SetListsSaved(UndoLog* log);
int32_t UndoLog_GetGroupsSaved(UndoLog* log);
void UndoLog_SetGroupsSaved(UndoLog* log, int32_t value);

// Empties one file of the log (a committed step empties the redo file).
HRESULT UndoLog_Reset(UndoLogFile* file);

// The kinds of project data a part of this tag touches: the bits the shell refreshes by after an undo or
// redo step (0 for tags that report none).
uint32_t UndoTag_GetChangeBits(uint32_t tag);

// The part headers of the file's last record, in the order they were written: a global-heap array of
// *count headers that the caller frees with GlobalFree (null when the record has no parts), and the OR of
// their change bits. HV_E_READ when a part runs past its record; E_FAIL for an empty file or an open
// record.
HRESULT UndoLogFile_GetLastRecordParts(UndoLogFile* file, uint32_t* changeMask, UndoPartHeader** headers,
                                       int32_t* count);

// Restores every part of the last record of the undo file, the last part first, then removes the record;
// no redo record is written. The caller holds the project's edit lock exclusively.
HRESULT UndoLog_RollBack(UndoLog* log);
