// The undo parts of events: one event with its takes, envelopes and type part, its video FX chain, its video
// motion and pan/crop data, and the project's event groups. The event is found again by its track's position
// in the track list and its own position in the track's event list.
#include "project/persist/undo_model_tags.h"
#include "project/persist/undo_tag_support.h"
#include "project/persist/undo_tags.h"

#include "project/event.h"
#include "project/project.h"
#include "project/projectlock.h"
#include "project/recordservices.h"

#include "hvcore/hvmem.h"

using namespace undotags;

namespace {

HVEVENT* PartEvent(UndoLog* log, const UndoPartHeader* part) {
    return EventAt(TrackAt(ProjectOf(log), part->index), part->subIndex);
}

// A slot that held no event writes nothing. A recorded event is fixed up by the recorder that owns its
// recording state; the stored record is restored as it is.
HRESULT WriteEvent(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVEVENT* event = PartEvent(log, part);
    return event ? Write(event, HVOBJ_EVENT, nullptr, stream, 1) : S_OK;
}

HRESULT ReadEvent(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVTRACK* track = TrackAt(ProjectOf(log), part->index);
    if (IsEmpty(part) || !track) return S_OK;
    if (part->subIndex < 0 || part->subIndex > Track_GetEventCount(track)) return HV_E_READ;
    return Read(HVOBJ_EVENT, ProjectOf(log), track, part->subIndex, stream, 1);
}

HRESULT WriteEventFx(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVEVENT* event = PartEvent(log, part);
    return event ? Write(event, HVOBJ_VIDEOFX, nullptr, stream, 1) : S_OK;
}

HRESULT ReadEventFx(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVEVENT* event = PartEvent(log, part);
    if (IsEmpty(part) || !event) return S_OK;
    return Read(HVOBJ_VIDEOFX, ProjectOf(log), event, 0, stream, 1);
}

// Motion and pan/crop data exist only where their owners installed their services; without one, or without
// data, the part is empty.
HRESULT WriteEventMotion(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVEVENT* event = PartEvent(log, part);
    if (!event || !event->video.motion || !Project_RecordServices().motionWrite) return S_OK;
    return Write(event->video.motion, HVOBJ_MOTION, nullptr, stream, 1);
}

HRESULT ReadEventMotion(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVEVENT* event = PartEvent(log, part);
    if (IsEmpty(part) || !event) return S_OK;
    return Read(HVOBJ_MOTION, ProjectOf(log), event, 0, stream, 1);
}

HRESULT WritePanCrop(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVEVENT* event = PartEvent(log, part);
    if (!event || !event->video.panCrop || !Project_RecordServices().panCropWrite) return S_OK;
    uint8_t selector = static_cast<uint8_t>(part->extra);
    return Write(event->video.panCrop, HVOBJ_PANCROP, &selector, stream, 1);
}

HRESULT ReadPanCrop(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVEVENT* event = PartEvent(log, part);
    if (IsEmpty(part) || !event) return S_OK;
    return Read(HVOBJ_PANCROP, ProjectOf(log), event, 0, stream, 1);
}

// Every event group; the group count goes into the index.
HRESULT WriteGroups(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    tHVLIST* groups = ProjectOf(log)->eventGroups;
    int n = groups ? groups->nItems : 0;
    part->index = n;
    HRESULT hr = S_OK;
    for (int i = 0; i < n && SUCCEEDED(hr); ++i)
        hr = Write(reinterpret_cast<HVEVENTGROUP*>(groups->pItems) + i, HVOBJ_EVENTGROUP, nullptr, stream, 1);
    return hr;
}

void DestroyGroups(HVPROJECT* p) {
    tHVLIST* groups = p->eventGroups;
    if (!groups || groups->nItems == 0) return;
    ProjectLockHold hold(p, 1);
    for (int i = 0; i < groups->nItems; ++i) {
        tHVLIST* members = (reinterpret_cast<HVEVENTGROUP*>(groups->pItems) + i)->members;
        if (!members) continue;
        HvList_Destroy(members);
        HvMem_Free(members);
    }
    HvList_DeleteList(groups, 0, groups->nItems, 0);
}

HRESULT ReadGroups(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVPROJECT* p = ProjectOf(log);
    if (part->index < 0 || part->index > kMaxEntries) return HV_E_READ;
    DestroyGroups(p);
    HRESULT hr = S_OK;
    for (int32_t i = 0; i < part->index && SUCCEEDED(hr); ++i)
        hr = Read(HVOBJ_EVENTGROUP, p, nullptr, i, stream, 1);
    return hr;
}

} // namespace

HRESULT UndoTags_RegisterEventTags() {
    const UndoPartHandler handlers[] = {
        {UNDOTAG_EVENT, WriteEvent, ReadEvent},
        {UNDOTAG_EVENTVIDEOFX, WriteEventFx, ReadEventFx},
        {UNDOTAG_EVENTMOTION, WriteEventMotion, ReadEventMotion},
        {UNDOTAG_EVENTPANCROP, WritePanCrop, ReadPanCrop},
        {UNDOTAG_EVENTGROUPS, WriteGroups, ReadGroups},
    };
    for (const UndoPartHandler& h : handlers) {
        HRESULT hr = UndoParts_Register(&h);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}
