#include "project/persist/track_lists.h"

#include "project/persist/chunk_io.h"
#include "project/persist/persist_results.h"
#include "project/persist/project_file_ids.h"
#include "project/persist/project_lists.h"
#include "project/persist/riff_list.h"
#include "project/persist/typed_chunk.h"
#include "project/event.h"
#include "project/events.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/takes.h"
#include "project/track.h"

#include "hvcore/hvriff.h"

namespace {

using namespace projectfile;

// A track whose flags word has this bit gives every event of it the composited flag.
constexpr uint32_t kTrackCompositedEvents = 0x200;

// Walks the members of a list; the file is after the list's type, at position `at`. visit(isList, id or list
// type, data size, data position, &padded) runs with the file at the chunk's data or after the list's type;
// when it leaves padded at 0 the member is skipped by its header afterwards. A failing visit ends the walk
// with its code. Positions are counted here rather than asked of the file: a project of many small records
// then costs a few file calls per record.
template <typename Visit> HRESULT WalkMembers(HANDLE file, uint64_t at, uint64_t dataSize, Visit visit) {
    uint64_t remaining = dataSize;
    while (remaining >= HVRIFF64_CHUNK_HEADER_SIZE) {
        GUID id;
        uint64_t size;
        HRESULT hr = riff64_ReadChunkHeader(file, &id, &size);
        if (FAILED(hr)) return hr == HV_E_MALFORMED ? hr : HV_E_READ;
        remaining -= HVRIFF64_CHUNK_HEADER_SIZE;
        if (size > remaining) return HV_E_MALFORMED;
        uint64_t start = at + HVRIFF64_CHUNK_HEADER_SIZE;
        bool isList = IsEqualGUID(id, HVRIFF64_ID_LIST) && size >= HVRIFF64_LIST_TYPE_SIZE;
        uint64_t padded = 0;
        if (isList) {
            GUID type;
            hr = riff64_ReadData(file, &type, sizeof type);
            if (FAILED(hr)) return HV_E_READ;
            hr = visit(true, type, size - HVRIFF64_LIST_TYPE_SIZE, start + HVRIFF64_LIST_TYPE_SIZE, &padded);
        } else {
            hr = visit(false, id, size, start, &padded);
        }
        if (FAILED(hr)) return hr;
        if (hr != S_OK) return hr;
        if (!padded) {
            padded = Chunk_PaddedSize(size);
            hr = riff64_RestoreLocation(file, start + padded);
            if (FAILED(hr)) return hr;
        }
        at = start + padded;
        remaining = padded < remaining ? remaining - padded : 0;
    }
    return S_OK;
}

// One typed chunk as a member: read and consumed.
template <typename... Args>
HRESULT ReadMember(HANDLE file, IHvFileStream* stream, const GUID& id, uint64_t size, uint64_t* padded,
                   Args... args) {
    *padded = size;
    HRESULT hr = ProjectFile_ReadTypedChunk(file, stream, padded, id, args...);
    if (!*padded) *padded = 0;
    return hr;
}

HRESULT WriteEnvelopeList(HANDLE file, IHvFileStream* stream, tHVENVELOPESET* set, const GUID& type) {
    return ProjectFile_WriteEnvelopes(file, stream, set, type);
}

// An effect chain as the project file's lists see it: the chain object starts with its list of instances.
const tHVLIST* ChainList(void* chain) {
    return static_cast<const tHVLIST*>(chain);
}
tHVLIST** ChainSlot(void** chain) {
    return reinterpret_cast<tHVLIST**>(chain);
}

// Where each video FX chain list of a track goes, and the owner kind its effects are bound with. The older
// lists come from files of earlier versions and are only read.
struct TrackChainList {
    GUID type;
    int slot;
    int bindKind;
    bool older;
};
constexpr TrackChainList kTrackChainLists[] = {
    {kTrackFxList, HVTRACKFX_VIDEO, FXBIND_TRACK, false},
    {kTrackCompositorFxList, HVTRACKFX_COMPOSITOR, FXBIND_TRACK_SECOND, false},
    {kTrackParentCompositorFxList, HVTRACKFX_PARENTCOMPOSITOR, FXBIND_TRACK_THIRD, false},
    {kTrackOlderMaskFxList, HVTRACKFX_MASK, FXBIND_TRACK_OLD, true},
    {kTrackOlderCompositorFxList, HVTRACKFX_COMPOSITOR, FXBIND_TRACK_SECOND, true},
};

} // namespace

HRESULT ProjectFile_WriteEvent(HANDLE file, IHvFileStream* stream, HVEVENT* event) {
    if (!event) return E_INVALIDARG;
    return WriteList(file, kEventItemList, [&] {
        HRESULT hr = ProjectFile_WriteTypedChunk(file, stream, kEventChunk, event);
        for (int i = 0; SUCCEEDED(hr) && i < Event_GetTakeCount(event); ++i) {
            HVTAKE* take = Event_GetTake(event, i);
            if (take) hr = ProjectFile_WriteTypedChunk(file, stream, kTakeChunk, take);
        }
        if (SUCCEEDED(hr)) hr = WriteEnvelopeList(file, stream, &event->envelopes, kEventEnvelopeList);
        if (SUCCEEDED(hr) && event->mediaType == 2)
            hr = WriteList(file, kEventAudioList, [&] {
                return ProjectFile_WriteTypedChunk(file, stream, kEventAudioPartChunk, event);
            });
        if (SUCCEEDED(hr) && event->mediaType == 3)
            hr = WriteList(file, kEventVideoList, [&] {
                HRESULT part = ProjectFile_WriteTypedChunk(file, stream, kEventVideoPartChunk, event);
                if (SUCCEEDED(part))
                    part = WriteEnvelopeList(file, stream, &event->video.transitionIn, kTransitionInList);
                if (SUCCEEDED(part))
                    part = WriteEnvelopeList(file, stream, &event->video.transitionOut, kTransitionOutList);
                return part;
            });
        if (SUCCEEDED(hr) && event->mediaType == 3)
            hr = ProjectFile_WriteFxList(file, stream, ChainList(event->video.fxChains[0]), kEventFxList);
        return hr;
    });
}

HRESULT ProjectFile_WriteEventList(HANDLE file, IHvFileStream* stream, HVTRACK* track, HvTask*) {
    if (!track || Track_GetEventCount(track) == 0) return S_OK;
    return WriteList(file, kTrackEventsList, [&] {
        for (int i = 0; i < Track_GetEventCount(track); ++i) {
            HRESULT hr = ProjectFile_WriteEvent(file, stream, Track_GetEvent(track, i));
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    });
}

HRESULT ProjectFile_WriteTrack(HANDLE file, IHvFileStream* stream, HVTRACK* track, int, HvTask* task) {
    if (!track) return E_INVALIDARG;
    return WriteList(file, kTrackItemList, [&] {
        HRESULT hr = ProjectFile_WriteTypedChunk(file, stream, kTrackHeaderChunk, track);
        if (SUCCEEDED(hr)) hr = ProjectFile_WriteEventList(file, stream, track, task);
        if (SUCCEEDED(hr)) hr = WriteEnvelopeList(file, stream, &track->envelopes, kTrackEnvelopeList);
        if (SUCCEEDED(hr) && track->mediaType == 2)
            hr = WriteList(file, kTrackAudioList, [&] {
                return ProjectFile_WriteTypedChunk(file, stream, kTrackAudioPartChunk, track);
            });
        if (SUCCEEDED(hr) && track->mediaType == 3)
            hr = WriteList(file, kTrackVideoList, [&] {
                return ProjectFile_WriteTypedChunk(file, stream, kTrackVideoPartChunk, track);
            });
        if (track->mediaType == 3)
            for (const TrackChainList& chain : kTrackChainLists)
                if (SUCCEEDED(hr) && !chain.older)
                    hr = ProjectFile_WriteFxList(file, stream, ChainList(track->videoFx[chain.slot]), chain.type);
        return hr;
    });
}

HRESULT ProjectFile_WriteTrackList(HANDLE file, IHvFileStream* stream, HVPROJECT* project, HvTask* task) {
    int count = Project_GetTrackCount(project);
    if (count == 0) return S_OK;
    return WriteList(file, kTrackList, [&] {
        for (int i = 0; i < count; ++i) {
            HVTRACK* track = Project_GetTrack(project, i);
            if (!track) continue;
            HRESULT hr = ProjectFile_WriteTrack(file, stream, track, 0, task);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    });
}

HRESULT ProjectFile_ReadEvent(HANDLE file, IHvFileStream* stream, HVPROJECT* project, HVTRACK* track,
                              uint64_t* remaining, HvTask*) {
    uint64_t limit = *remaining, size = 0;
    HRESULT hr = riff64_FindListChunk(file, &kEventItemList, &size, &limit);
    if (FAILED(hr)) return hr;
    uint64_t dataStart;
    hr = riff64_SaveLocation(file, &dataStart);
    if (FAILED(hr)) return hr;
    HVEVENT* event = nullptr;
    int active = -1, takeIndex = 0;
    hr = WalkMembers(
        file, dataStart, size,
        [&](bool isList, const GUID& id, uint64_t dataSize, uint64_t dataAt, uint64_t* padded) -> HRESULT {
            if (!isList) {
                if (IsEqualGUID(id, kEventChunk) && !event)
                    return ReadMember(file, stream, id, dataSize, padded, project, track, &event, &active);
                if (IsEqualGUID(id, kTakeChunk) && event) {
                    int makeActive = takeIndex++ == active ? 1 : 0;
                    return ReadMember(file, stream, id, dataSize, padded, project, event, makeActive);
                }
                return S_OK;
            }
            // Members that need the event are skipped until its record has been read.
            if (!event) return S_OK;
            if (IsEqualGUID(id, kEventEnvelopeList))
                return ProjectFile_ReadEnvelopes(file, stream, &event->envelopes, nullptr, project, dataSize);
            if (IsEqualGUID(id, kEventAudioList))
                return WalkMembers(
                    file, dataAt, dataSize,
                    [&](bool inList, const GUID& part, uint64_t partSize, uint64_t, uint64_t* p) {
                        if (inList || !IsEqualGUID(part, kEventAudioPartChunk)) return S_OK;
                        return ReadMember(file, stream, part, partSize, p, event);
                    });
            if (IsEqualGUID(id, kEventVideoList))
                return WalkMembers(
                    file, dataAt, dataSize,
                    [&](bool inList, const GUID& part, uint64_t partSize, uint64_t, uint64_t* p) {
                        if (!inList)
                            return IsEqualGUID(part, kEventVideoPartChunk)
                                       ? ReadMember(file, stream, part, partSize, p, event)
                                       : S_OK;
                        if (IsEqualGUID(part, kTransitionInList))
                            return ProjectFile_ReadEnvelopes(file, stream, &event->video.transitionIn,
                                                             nullptr, project, partSize);
                        if (IsEqualGUID(part, kTransitionOutList))
                            return ProjectFile_ReadEnvelopes(file, stream, &event->video.transitionOut,
                                                             nullptr, project, partSize);
                        return S_OK;
                    });
            if (IsEqualGUID(id, kEventFxList))
                return ProjectFile_ReadFxList(file, stream, ChainSlot(&event->video.fxChains[0]), event,
                                              FXBIND_EVENT, event->length, dataSize);
            return S_OK;
        });
    if (hr != S_OK) return hr;
    uint64_t skipped = Chunk_PaddedSize(size);
    hr = riff64_RestoreLocation(file, dataStart + skipped);
    if (FAILED(hr)) return hr;
    *remaining = skipped < limit ? limit - skipped : 0;
    return S_OK;
}

HRESULT ProjectFile_ReadEventList(HANDLE file, IHvFileStream* stream, HVPROJECT* project, HVTRACK* track,
                                  uint64_t dataSize, HvTask* task) {
    // The events are not counted first: that would walk every event list twice, and the walk below refuses
    // the same damaged sizes with the same codes as it reaches them.
    uint64_t remaining = dataSize;
    while (remaining >= HVRIFF64_CHUNK_HEADER_SIZE) {
        HRESULT hr = ProjectFile_ReadEvent(file, stream, project, track, &remaining, task);
        if (hr == HV_E_NOTFOUND) return S_OK;
        if (hr != S_OK) return hr;
    }
    return S_OK;
}

HRESULT ProjectFile_ReadTrack(HANDLE file, IHvFileStream* stream, HVPROJECT* project, uint64_t* remaining,
                              HvTask* task) {
    uint64_t limit = *remaining, size = 0;
    HRESULT hr = riff64_FindListChunk(file, &kTrackItemList, &size, &limit);
    if (FAILED(hr)) return hr;
    uint64_t dataStart;
    hr = riff64_SaveLocation(file, &dataStart);
    if (FAILED(hr)) return hr;
    uint64_t headerLimit = size, headerSize = 0;
    hr = riff64_FindChunkHeader(file, &kTrackHeaderChunk, &headerSize, &headerLimit);
    if (FAILED(hr)) return HV_E_READ;
    HVTRACK* track = nullptr;
    hr = ProjectFile_ReadTypedChunk(file, stream, &headerSize, kTrackHeaderChunk, project, &track);
    if (FAILED(hr)) return hr;
    if (!track) return E_UNEXPECTED;
    hr = riff64_RestoreLocation(file, dataStart);
    if (FAILED(hr)) return hr;
    hr = WalkMembers(
        file, dataStart, size,
        [&](bool isList, const GUID& id, uint64_t dataSize, uint64_t dataAt, uint64_t*) -> HRESULT {
            if (!isList) return S_OK;
            if (IsEqualGUID(id, kTrackEventsList))
                return ProjectFile_ReadEventList(file, stream, project, track, dataSize, task);
            if (IsEqualGUID(id, kTrackEnvelopeList))
                return ProjectFile_ReadEnvelopes(file, stream, &track->envelopes, track->automation, project,
                                                 dataSize);
            if (IsEqualGUID(id, kTrackAudioList) || IsEqualGUID(id, kTrackVideoList)) {
                const GUID& part =
                    IsEqualGUID(id, kTrackAudioList) ? kTrackAudioPartChunk : kTrackVideoPartChunk;
                return WalkMembers(
                    file, dataAt, dataSize,
                    [&](bool inList, const GUID& chunk, uint64_t chunkSize, uint64_t, uint64_t* p) {
                        if (inList || !IsEqualGUID(chunk, part)) return S_OK;
                        return ReadMember(file, stream, chunk, chunkSize, p, track);
                    });
            }
            for (const TrackChainList& chain : kTrackChainLists)
                if (IsEqualGUID(id, chain.type))
                    return ProjectFile_ReadFxList(file, stream, ChainSlot(&track->videoFx[chain.slot]), track,
                                                  chain.bindKind, FXBIND_PLACEMENT_WHOLE, dataSize);
            return S_OK;
        });
    if (FAILED(hr)) return hr;
    if (track->flags & kTrackCompositedEvents)
        for (int i = 0; i < Track_GetEventCount(track); ++i)
            if (HVEVENT* event = Track_GetEvent(track, i)) event->flags |= HVEVENT_F_COMPOSITED;
    uint64_t skipped = Chunk_PaddedSize(size);
    hr = riff64_RestoreLocation(file, dataStart + skipped);
    if (FAILED(hr)) return hr;
    *remaining = skipped < limit ? limit - skipped : 0;
    return S_OK;
}

HRESULT ProjectFile_ReadTrackList(HANDLE file, IHvFileStream* stream, HVPROJECT* project, uint64_t dataSize,
                                  int* trackDropped, HvTask* task) {
    int32_t count = 0;
    HRESULT hr = riff64_GetNumListEntries(file, dataSize, &count);
    if (FAILED(hr)) return hr;
    uint64_t remaining = dataSize;
    while (remaining >= HVRIFF64_CHUNK_HEADER_SIZE) {
        uint64_t start;
        hr = riff64_SaveLocation(file, &start);
        if (FAILED(hr)) return hr;
        uint64_t before = remaining;
        hr = ProjectFile_ReadTrack(file, stream, project, &remaining, task);
        if (hr == HV_E_NOTFOUND) return S_OK;
        if (hr == PERSIST_E_TRACKLIMIT) {
            // The project cannot take more tracks: this one is passed over, the rest are still read.
            hr = riff64_RestoreLocation(file, start);
            GUID id;
            uint64_t size;
            if (SUCCEEDED(hr)) hr = riff64_ReadChunkHeader(file, &id, &size);
            if (FAILED(hr)) return hr;
            int64_t skipped = riff64_SkipChunk(file, size);
            if (skipped < 0) return static_cast<HRESULT>(skipped);
            uint64_t taken = HVRIFF64_CHUNK_HEADER_SIZE + static_cast<uint64_t>(skipped);
            remaining = taken < before ? before - taken : 0;
            if (trackDropped) *trackDropped = 1;
            continue;
        }
        if (hr != S_OK) return hr;
    }
    return S_OK;
}
