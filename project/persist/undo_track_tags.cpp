// The undo parts of tracks: a whole track created or deleted by a step, its header, audio part, video part,
// envelope set and FX graph, its event list, and the whole track list. Every payload is a record of the
// model's object serializer; the track is found again by its position in the track list.
#include "project/persist/undo_model_tags.h"
#include "project/persist/undo_tag_support.h"
#include "project/persist/undo_tags.h"

#include "audio/envelope.h"
#include "control/controlsurface.h"
#include "project/project.h"
#include "project/recordservices.h"
#include "project/trackio.h"
#include "project/tracklist.h"

using namespace undotags;

namespace {

constexpr uint32_t kAudio = 2;
constexpr uint32_t kVideo = 3;
constexpr uint32_t kOldestHeader = 28;

// The reader of a track header creates a track at the index when its parent's kind word is 0 and updates
// the track there otherwise.
const int32_t kCreateParent = 0;

void* CreateParent() {
    return const_cast<int32_t*>(&kCreateParent);
}

void NotifyTrackAdded(HVTRACK* track) {
    if (!track) return;
    ControlSurface_NotifyChange(HVCS_TYPE_TRACK, HVCS_WHAT_TRACKADDED,
                                static_cast<uint32_t>(track->mediaType) == kVideo ? 64 : 1, track, nullptr);
}

// Reads a whole track (header, events, envelopes, type part) as a new track at the index.
HRESULT ReadWholeTrack(HVPROJECT* p, int32_t index, IStream* stream) {
    HRESULT hr = Read(HVOBJ_TRACK, p, CreateParent(), index, stream, 1);
    if (SUCCEEDED(hr)) NotifyTrackAdded(Project_GetTrack(p, index));
    return hr;
}

HRESULT WriteTrack(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    if (part->variant != UNDOVARIANT_RECREATE) return S_OK;
    HVTRACK* track = TrackAt(ProjectOf(log), part->index);
    return track ? Write(track, HVOBJ_TRACK, nullptr, stream, 1) : S_OK;
}

HRESULT ReadTrack(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVPROJECT* p = ProjectOf(log);
    switch (part->variant) {
        case UNDOVARIANT_RECREATE:
            if (IsEmpty(part)) return S_OK;
            if (part->index < 0 || part->index > Project_GetTrackCount(p)) return HV_E_READ;
            return ReadWholeTrack(p, part->index, stream);
        case UNDOVARIANT_DELETE: {
            HVTRACK* track = Project_GetTrack(p, part->index);
            return track ? Project_DeleteTrack(p, track, 0) : S_OK;
        }
        default:
            return S_OK;
    }
}

HRESULT WriteHeader(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVTRACK* track = TrackAt(ProjectOf(log), part->index);
    return track ? Write(track, HVOBJ_TRACK, nullptr, stream, 0) : S_OK;
}

HRESULT ReadHeader(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVPROJECT* p = ProjectOf(log);
    HVTRACK* track = Project_GetTrack(p, part->index);
    if (IsEmpty(part) || !track) return S_OK;
    // The header reader clears the texts before it looks at the size; a record it would refuse must not
    // cost them.
    uint32_t size = IStream_PeekUInt32(stream);
    if (size < kOldestHeader || size > sizeof(HVTRACKHEADERRECORD) || size % 4) return HV_E_RECORDSIZE;
    return Read(HVOBJ_TRACK, p, track, part->index, stream, 0);
}

HRESULT WriteAudioPart(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVTRACK* track = TrackAt(ProjectOf(log), part->index);
    if (!track || static_cast<uint32_t>(track->mediaType) != kAudio) return S_OK;
    return Write(&track->typePart, HVOBJ_TRACKAUDIO, track, stream, 0);
}

HRESULT ReadAudioPart(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVTRACK* track = TrackAt(ProjectOf(log), part->index);
    if (IsEmpty(part) || !track || static_cast<uint32_t>(track->mediaType) != kAudio) return S_OK;
    return Read(HVOBJ_TRACKAUDIO, ProjectOf(log), track, 0, stream, 0);
}

HRESULT WriteVideoPart(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVTRACK* track = TrackAt(ProjectOf(log), part->index);
    if (!track || static_cast<uint32_t>(track->mediaType) != kVideo) return S_OK;
    return Write(&track->typePart, HVOBJ_TRACKVIDEO, track, stream, 1);
}

HRESULT ReadVideoPart(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVTRACK* track = TrackAt(ProjectOf(log), part->index);
    if (IsEmpty(part) || !track || static_cast<uint32_t>(track->mediaType) != kVideo) return S_OK;
    HRESULT hr = Read(HVOBJ_TRACKVIDEO, ProjectOf(log), track, 0, stream, 1);
    if (SUCCEEDED(hr))
        ControlSurface_NotifyChange(HVCS_TYPE_TRACK, HVCS_WHAT_TRACKCHANGE, 256, track, nullptr);
    return hr;
}

HRESULT WriteEnvelopes(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVTRACK* track = TrackAt(ProjectOf(log), part->index);
    return track ? Write(&track->envelopes, HVOBJ_ENVELOPESET, nullptr, stream, 1) : S_OK;
}

HRESULT ReadEnvelopes(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVTRACK* track = TrackAt(ProjectOf(log), part->index);
    if (IsEmpty(part) || !track) return S_OK;
    HvEnvelopeSet_RemoveAll(&track->envelopes);
    HRESULT hr = Read(HVOBJ_ENVELOPESET, ProjectOf(log), track, 0, stream, 1);
    Track_MarkForUpdate(track);
    return hr;
}

// The FX graph of an audio track. The stored count of plug-ins goes into the sub-index; a track without a
// graph writes nothing and gets its graph taken away when that state is restored.
HRESULT WriteFxList(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVTRACK* track = TrackAt(ProjectOf(log), part->index);
    part->subIndex = 0;
    if (!track || static_cast<uint32_t>(track->mediaType) != kAudio || !track->trackGraph) return S_OK;
    const HVRECORDSERVICES& services = Project_RecordServices();
    if (services.graphPlugInCount)
        part->subIndex = services.graphPlugInCount(static_cast<IUnknown*>(track->trackGraph));
    return Write(track, HVOBJ_TRACKGRAPH, nullptr, stream, 0);
}

HRESULT ReadFxList(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVTRACK* track = TrackAt(ProjectOf(log), part->index);
    if (!track) return S_OK;
    if (static_cast<uint32_t>(track->mediaType) != kAudio) return E_INVALIDARG;
    if (!IsEmpty(part)) return Read(HVOBJ_TRACKGRAPH, ProjectOf(log), track, 0, stream, 0);
    if (auto* graph = static_cast<IUnknown*>(track->trackGraph)) graph->Release();
    track->trackGraph = nullptr;
    return S_OK;
}

// Every event of a track; the event count goes into the sub-index.
HRESULT WriteEventList(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVTRACK* track = TrackAt(ProjectOf(log), part->index);
    int events = track ? Track_GetEventCount(track) : 0;
    part->subIndex = events;
    HRESULT hr = S_OK;
    for (int i = 0; i < events && SUCCEEDED(hr); ++i)
        hr = Write(Track_GetEvent(track, i), HVOBJ_EVENT, nullptr, stream, 1);
    return hr;
}

HRESULT ReadEventList(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVPROJECT* p = ProjectOf(log);
    HVTRACK* track = TrackAt(p, part->index);
    if (!track) return S_OK;
    if (part->subIndex < 0 || part->subIndex > kMaxEntries) return HV_E_READ;
    Track_DeleteAllEvents(p, track);
    HRESULT hr = S_OK;
    for (int32_t i = 0; i < part->subIndex && SUCCEEDED(hr); ++i)
        hr = Read(HVOBJ_EVENT, p, track, Track_GetEventCount(track), stream, 1);
    return hr;
}

// Every track of the list; the track count goes into the index.
HRESULT WriteTrackList(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVPROJECT* p = ProjectOf(log);
    int tracks = Project_GetTrackCount(p);
    part->index = tracks;
    HRESULT hr = S_OK;
    for (int i = 0; i < tracks && SUCCEEDED(hr); ++i) {
        HVTRACK* track = Project_GetTrack(p, i);
        hr = track ? Write(track, HVOBJ_TRACK, nullptr, stream, 1) : E_UNEXPECTED;
    }
    return hr;
}

HRESULT ReadTrackList(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVPROJECT* p = ProjectOf(log);
    if (part->index < 0 || part->index > kMaxEntries) return HV_E_READ;
    for (int i = Project_GetTrackCount(p) - 1; i >= 0; --i) {
        HRESULT hr = Project_DeleteTrack(p, Project_GetTrack(p, i), 0);
        if (FAILED(hr)) return hr;
    }
    HRESULT hr = S_OK;
    for (int32_t i = 0; i < part->index && SUCCEEDED(hr); ++i) hr = ReadWholeTrack(p, i, stream);
    return hr;
}

} // namespace

HRESULT UndoTags_RegisterTrackTags() {
    const UndoPartHandler handlers[] = {
        {UNDOTAG_TRACK, WriteTrack, ReadTrack},
        {UNDOTAG_TRACKHEADER, WriteHeader, ReadHeader},
        {UNDOTAG_TRACKAUDIO, WriteAudioPart, ReadAudioPart},
        {UNDOTAG_TRACKVIDEO, WriteVideoPart, ReadVideoPart},
        {UNDOTAG_TRACKENVELOPES, WriteEnvelopes, ReadEnvelopes},
        {UNDOTAG_TRACKFXLIST, WriteFxList, ReadFxList},
        {UNDOTAG_TRACKEVENTS, WriteEventList, ReadEventList},
        {UNDOTAG_TRACKLIST, WriteTrackList, ReadTrackList},
    };
    for (const UndoPartHandler& h : handlers) {
        HRESULT hr = UndoParts_Register(&h);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}
