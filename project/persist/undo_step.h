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
// no redo record is written. The caller holds the project's edit lock exclusively. A part of a tag that no
// handler reads fails the roll-back before anything is restored.
HRESULT UndoLog_RollBack(UndoLog* log);

// The step must wait: the caller does what the bit set in the source file's flags asks and calls again.
#define UNDO_S_WAIT ((HRESULT)0x0004E002L)

// One undo step (source the undo file, destination the redo file) or one redo step (the other way): the
// current state of each part of the source's last record is saved into a new record of the destination and
// the saved state restored, under the project's exclusive edit lock. 0 when the source is empty or the step
// was done; UNDO_S_WAIT with a hand-shake bit set in the source's flags (UNDOFILE_F_RECORDING,
// UNDOFILE_F_STOPMIXER, UNDOFILE_F_APPLYMIXER, UNDOFILE_F_SUSPENDVIDEO) when the caller must act first; a
// failure otherwise, before anything is restored when the record's framing is damaged (HV_E_READ) or holds
// a tag without a handler (E_UNEXPECTED). A failure part-way leaves the destination record open and the
// source record in place: the caller clears the history. changeMask receives the record's change bits.
HRESULT UndoLog_MoveLastRecord(UndoLog* log, uint32_t* changeMask, UndoLogFile* source,
                               UndoLogFile* destination);
HRESULT UndoLog_Undo(UndoLog* log, uint32_t* changeMask);
HRESULT UndoLog_Redo(UndoLog* log, uint32_t* changeMask);

// The operation id of the last undo record; E_FAIL and 0 when the undo file is empty.
HRESULT UndoLog_GetCurrentOpId(UndoLog* log, int32_t* id);

// One part of the last undo record as the merge queries return it; the caller sets matched for the parts
// that its new change repeats.
struct UndoMergeEntry {
    int32_t index;
    int32_t subIndex;
    int32_t matched;
};
static_assert(sizeof(UndoMergeEntry) == 12);
// When a repeated edit of this operation may fold into the last undo step (their merge classes match), one
// entry per part of that step in a global-heap array the caller frees with GlobalFree; else no entries.
HRESULT UndoLog_GetMergeableRecord(UndoLog* log, int32_t operationId, UndoMergeEntry** entries,
                                   int32_t* count);
// The same when the last undo step has exactly this operation id.
HRESULT UndoLog_GetSameOpRecord(UndoLog* log, int32_t operationId, UndoMergeEntry** entries, int32_t* count);
// 1 when any entry is not matched.
int32_t UndoMerge_AnyEntryUnmatched(int32_t count, const UndoMergeEntry* entries);
// The values of the "edtc" part of the last undo record and 0; 1 when it has none.
HRESULT UndoLog_GetLastEditContext(UndoLog* log, int64_t* value, int32_t* value1, int32_t* value2);
