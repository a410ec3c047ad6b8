// Undo and redo: the last record of one file is moved to the other. The current state of each of its parts
// is saved into a new record of the other file and the saved state is restored, the last part first, so
// that moving the record back restores the parts in their first order.
#include "project/persist/undo_step.h"

#include "project/persist/undo_parts.h"
#include "project/persist/undo_pool_hold.h"
#include "project/persist/undo_tags.h"
#include "project/projectaccess.h"
#include "project/projectlock.h"
#include "project/segments.h"

#include "audio/transport.h"
#include "shell/services/appflags.h"

#include <vector>

namespace undolog {
HRESULT ScanLastRecord(UndoLogFile* file, std::vector<UndoPartHeader>* parts, std::vector<uint32_t>* offsets,
                       uint32_t* changeMask, bool requireHandlers);
}

namespace {

// The operation of the step that recorded while the transport was recording.
constexpr int32_t kRecordingStep = 24;
// Change bits that need the engine mixer stopped, and those that need the pending mixer state applied.
constexpr uint32_t kStopMixerBits = 0x10 | 0x200 | 0x800 | 0x1000 | 0x4000;
constexpr uint32_t kMixerStateBits = 0x40 | 0x100 | 0x200;
constexpr uint32_t kTrackListBit = 0x8000;

// An insertion undone is a deletion redone: these tags swap variants 1 and 2 when they change files.
bool SwapsVariant(uint32_t tag) {
    switch (tag) {
        case UNDO_TAG('m', 'x', 'b', ' '):
        case UNDO_TAG('m', 'e', 'd', ' '):
        case UNDO_TAG('m', 'x', 'b', 'e'):
        case UNDO_TAG('m', 'x', 'b', 'g'):
        case UNDO_TAG('t', 'r', 'a', 'k'):
        case UNDO_TAG('m', 'x', 'b', 'l'):
        case UNDO_TAG('m', 'x', 'b', 's'):
            return true;
        default:
            return false;
    }
}

bool MixerStatePending(HVPROJECT* project) {
    const HVPROJECTAUDIO& audio = project->audio;
    return audio.pendingNodes || audio.nodeOrder || audio.pendingDevice ||
           (audio.pendingStates && audio.pendingStates->nItems > 0);
}

// What the caller must do before the step can move; UNDO_S_WAIT with the bit set in the source's flags.
HRESULT HandShake(UndoLogFile* source, HVPROJECT* project, uint32_t mask) {
    bool wait = false;
    const bool mixerActive = HvHostMixer_IsActive();
    if (mixerActive && (mask & kStopMixerBits)) {
        source->flags |= UNDOFILE_F_STOPMIXER;
        wait = true;
    } else if ((mask & kMixerStateBits) && MixerStatePending(project)) {
        source->flags |= mixerActive ? UNDOFILE_F_STOPMIXER : UNDOFILE_F_APPLYMIXER;
        wait = true;
    }
    const uint32_t handled = UNDOFILE_F_STOPMIXER | UNDOFILE_F_MIXERSTOPPED | UNDOFILE_F_VIDEOSUSPENDED;
    if (!(source->flags & handled) && (mask & kTrackListBit)) {
        source->flags |= UNDOFILE_F_SUSPENDVIDEO;
        wait = true;
    }
    return wait ? UNDO_S_WAIT : S_OK;
}

HRESULT MoveParts(UndoLogFile* source, UndoLogFile* destination, const std::vector<UndoPartHeader>& parts,
                  const std::vector<uint32_t>& offsets) {
    const UndoRecordHeader record = source->current;
    HRESULT hr = UndoLogFile_BeginRecord(destination, record.operationId, record.value, record.name);
    if (FAILED(hr)) return hr;
    const uint32_t sourceEnd = source->writePosition;
    hr = UndoLogFile_StepBack(source);
    uint32_t payload = 0;
    for (size_t i = parts.size(); SUCCEEDED(hr) && i-- > 0;) {
        UndoPartHeader part = parts[i];
        if (SwapsVariant(part.tag) &&
            (part.variant == UNDOVARIANT_RECREATE || part.variant == UNDOVARIANT_DELETE))
            part.variant = UNDOVARIANT_RECREATE + UNDOVARIANT_DELETE - part.variant;
        uint32_t written = 0;
        hr = UndoLogFile_WritePart(destination, &part, &written);
        if (FAILED(hr)) break;
        payload += written;
        hr = riff_RestoreLocation(source->file, offsets[i]);
        uint32_t read = 0;
        if (SUCCEEDED(hr)) hr = UndoLogFile_ReadPart(source, &read);
    }
    if (SUCCEEDED(hr))
        hr = UndoLogFile_EndRecord(destination, static_cast<int32_t>(payload),
                                   static_cast<int32_t>(parts.size()));
    if (SUCCEEDED(hr)) hr = UndoLogFile_DropLast(source);
    if (SUCCEEDED(hr)) return riff_RestoreLocation(source->file, source->writePosition);
    // The source record stays where it was; the caller clears the history.
    source->writePosition = sourceEnd;
    riff_RestoreLocation(source->file, sourceEnd);
    return hr;
}

// The last record of the undo file and its parts; E_FAIL when the file is empty.
HRESULT LastUndoParts(UndoLog* log, std::vector<UndoPartHeader>* parts) {
    if (!log) return E_INVALIDARG;
    if (log->undo.recordCount <= 0 || log->undo.recordOpen) return E_FAIL;
    return undolog::ScanLastRecord(&log->undo, parts, nullptr, nullptr, false);
}

// Merge classes of the operations whose repeated edits may fold into one step.
int MergeClass(int32_t op) {
    if (op >= 172 && op <= 198) return 1;
    if (op >= 601 && op <= 632) return 2;
    if (op >= 633 && op <= 664) return 3;
    if (op == 1088 || op == 1089) return 5;
    if (op == 1090) return 6;
    if (op == 1091) return 7;
    return 0;
}

bool ClassesMerge(int a, int b) {
    if (a == 0 || b == 0) return false;
    if (a <= 2 && b <= 2) return true;
    return a == b;
}

HRESULT MergeEntries(UndoLog* log, UndoMergeEntry** entries, int32_t* count) {
    std::vector<UndoPartHeader> parts;
    HRESULT hr = LastUndoParts(log, &parts);
    if (FAILED(hr)) return hr;
    if (parts.empty()) return S_OK;
    auto* block = static_cast<UndoMergeEntry*>(
        GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, parts.size() * sizeof(UndoMergeEntry)));
    if (!block) return E_OUTOFMEMORY;
    for (size_t i = 0; i < parts.size(); ++i) {
        block[i].index = parts[i].index;
        block[i].subIndex = parts[i].subIndex;
    }
    *entries = block;
    *count = static_cast<int32_t>(parts.size());
    return S_OK;
}

} // namespace

HRESULT UndoLog_MoveLastRecord(UndoLog* log, uint32_t* changeMask, UndoLogFile* source,
                               UndoLogFile* destination) {
    if (changeMask) *changeMask = 0;
    if (!log || !source || !destination || source == destination) return E_INVALIDARG;
    if (source->recordCount <= 0) return S_OK;
    if (source->recordOpen || destination->recordOpen) return E_FAIL;
    HVPROJECT* project = log->project;
    if (source->current.operationId == kRecordingStep && HvTransport_IsRecording()) {
        source->flags |= UNDOFILE_F_RECORDING;
        return UNDO_S_WAIT;
    }
    std::vector<UndoPartHeader> parts;
    std::vector<uint32_t> offsets;
    uint32_t mask = 0;
    HRESULT hr = undolog::ScanLastRecord(source, &parts, &offsets, &mask, true);
    if (FAILED(hr)) return hr;
    if (changeMask) *changeMask = mask;
    hr = HandShake(source, project, mask);
    if (hr != S_OK) return hr;

    const uint32_t flags = HvApp_SetFlags(HVAPPF_UNDORUN, HVAPPF_UNDORUN);
    Project_Lock(project, 1);
    {
        UndoPoolHold hold(project);
        hr = MoveParts(source, destination, parts, offsets);
    }
    // The restored tracks were marked for the update pass, as an edit marks the tracks it changes.
    if (SUCCEEDED(hr)) Project_UpdateLength(project, 0, 0);
    Project_Unlock(project, 1);
    HvApp_SetFlags(HVAPPF_UNDORUN, flags);
    if (FAILED(hr)) return hr;
    Project_AddChanges(project, source == &log->undo ? -1 : 1);
    return S_OK;
}

HRESULT UndoLog_Undo(UndoLog* log, uint32_t* changeMask) {
    if (!log) return E_INVALIDARG;
    return UndoLog_MoveLastRecord(log, changeMask, &log->undo, &log->redo);
}

HRESULT UndoLog_Redo(UndoLog* log, uint32_t* changeMask) {
    if (!log) return E_INVALIDARG;
    return UndoLog_MoveLastRecord(log, changeMask, &log->redo, &log->undo);
}

HRESULT UndoLog_GetCurrentOpId(UndoLog* log, int32_t* id) {
    if (!id) return E_POINTER;
    *id = 0;
    if (!log || log->undo.recordCount <= 0) return E_FAIL;
    *id = log->undo.current.operationId;
    return S_OK;
}

HRESULT UndoLog_GetMergeableRecord(UndoLog* log, int32_t operationId, UndoMergeEntry** entries,
                                   int32_t* count) {
    if (!entries || !count) return E_POINTER;
    *entries = nullptr;
    *count = 0;
    if (!log || log->undo.recordCount <= 0) return S_OK;
    if (!ClassesMerge(MergeClass(operationId), MergeClass(log->undo.current.operationId))) return S_OK;
    return MergeEntries(log, entries, count);
}

HRESULT UndoLog_GetSameOpRecord(UndoLog* log, int32_t operationId, UndoMergeEntry** entries, int32_t* count) {
    if (!entries || !count) return E_POINTER;
    *entries = nullptr;
    *count = 0;
    if (!log || log->undo.recordCount <= 0 || log->undo.current.operationId != operationId) return S_OK;
    return MergeEntries(log, entries, count);
}

int32_t UndoMerge_AnyEntryUnmatched(int32_t count, const UndoMergeEntry* entries) {
    for (int32_t i = 0; entries && i < count; ++i)
        if (entries[i].matched == 0) return 1;
    return 0;
}

HRESULT UndoLog_GetLastEditContext(UndoLog* log, int64_t* value, int32_t* value1, int32_t* value2) {
    std::vector<UndoPartHeader> parts;
    if (FAILED(LastUndoParts(log, &parts))) return 1;
    for (const UndoPartHeader& part : parts) {
        if (part.tag != UNDO_TAG('e', 'd', 't', 'c')) continue;
        const uint64_t low = static_cast<uint32_t>(part.index), high = static_cast<uint32_t>(part.subIndex);
        if (value) *value = static_cast<int64_t>(low | high << 32);
        if (value1) *value1 = part.extra;
        if (value2) *value2 = part.reserved;
        return S_OK;
    }
    return 1;
}
