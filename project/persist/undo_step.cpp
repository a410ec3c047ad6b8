#include "project/persist/undo_step.h"

namespace undolog {
HRESULT ClearFile(UndoLogFile* file, bool force);
}

namespace {

constexpr uint32_t kKeyGrowth = 16;
constexpr uint32_t kKeyFlags = 0x40000004;

tHVLIST* KeySet(UndoLog* log, int set) {
    if (!log || set < 0 || set >= UNDOKEYS_COUNT) return nullptr;
    return &log->savedTracks + set;
}

int KeySize(int set) {
    return set == UNDOKEYS_TRACKS || set >= UNDOKEYS_PROJECT ? 4 : 8;
}

HRESULT Append(UndoLog* log, int set, const uint32_t* key, int size) {
    tHVLIST* list = KeySet(log, set);
    if (!list || KeySize(set) != size) return E_INVALIDARG;
    if (list->cbItem == 0) {
        HRESULT hr = HvList_CreateExZ(list, size, kKeyGrowth, kKeyGrowth, kKeyFlags, nullptr, 0, nullptr);
        if (FAILED(hr)) return hr;
    }
    return HvList_InsertList(list, -1, key, 1);
}

BOOL Contains(UndoLog* log, int set, const uint32_t* key, int size) {
    tHVLIST* list = KeySet(log, set);
    if (!list || list->cbItem != size || list->nItems == 0) return FALSE;
    return HvList_FindItemRange(list, key, 0, -1) >= 0;
}

} // namespace

int32_t UndoLog_IncrementDepth(UndoLog* log) {
    return ++log->depth;
}

int32_t UndoLog_DecrementDepth(UndoLog* log) {
    return --log->depth;
}

int32_t UndoLog_NextStepCounter(UndoLog* log) {
    return ++log->stepSequence;
}

int32_t UndoLog_IsStepModified(UndoLog* log) {
    return log ? log->modified : 0;
}

void UndoLog_SetStepModified(UndoLog* log) {
    if (log) log->modified = 1;
}

int32_t UndoLog_GetStepKeyCount(UndoLog* log, int set) {
    tHVLIST* list = KeySet(log, set);
    return list && list->cbItem ? list->nItems : 0;
}

BOOL UndoLog_StepHasKey(UndoLog* log, int set, uint32_t key) {
    return Contains(log, set, &key, 4);
}

HRESULT UndoLog_AddStepKey(UndoLog* log, int set, uint32_t key) {
    return Append(log, set, &key, 4);
}

BOOL UndoLog_StepHasKeyPair(UndoLog* log, int set, uint32_t key, uint32_t key2) {
    const uint32_t pair[2] = {key, key2};
    return Contains(log, set, pair, 8);
}

HRESULT UndoLog_AddStepKeyPair(UndoLog* log, int set, uint32_t key, uint32_t key2) {
    const uint32_t pair[2] = {key, key2};
    return Append(log, set, pair, 8);
}

int32_t UndoLog_GetParamsSaved(UndoLog* log) {
    return log->audioPropertiesSaved;
}
void UndoLog_SetParamsSaved(UndoLog* log) {
    log->audioPropertiesSaved = 1;
}
int32_t UndoLog_GetPoolSaved(UndoLog* log) {
    return log->mediaPoolSaved;
}
void UndoLog_SetPoolSaved(UndoLog* log) {
    log->mediaPoolSaved = 1;
}
int32_t UndoLog_GetListsSaved(UndoLog* log) {
    return log->structuralSaved;
}
void UndoLog_SetListsSaved(UndoLog* log) {
    log->structuralSaved = 1;
}
int32_t UndoLog_GetGroupsSaved(UndoLog* log) {
    return log->eventGroupsSaved;
}
void UndoLog_SetGroupsSaved(UndoLog* log, int32_t value) {
    log->eventGroupsSaved = value;
}

HRESULT UndoLog_Reset(UndoLogFile* file) {
    if (!file) return E_INVALIDARG;
    return undolog::ClearFile(file, false);
}
