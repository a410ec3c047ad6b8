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
#include "project/takes.h"

#include "audio/transport.h"
#include "hvcore/hvmem.h"

#include <cwchar>

using namespace undotags;

namespace {

HVEVENT* PartEvent(UndoLog* log, const UndoPartHeader* part) {
    return EventAt(TrackAt(ProjectOf(log), part->index), part->subIndex);
}

// A slot that held no event writes nothing.
HRESULT WriteEvent(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVEVENT* event = PartEvent(log, part);
    return event ? Write(event, HVOBJ_EVENT, nullptr, stream, 1) : S_OK;
}

// Whether a take's name is none or the name a recording gives its take.
bool HasRecordingName(const HVTAKE* take) {
    if (!take->name || !take->name[0]) return true;
    wchar_t recording[HVEVENT_NAME_ROOM] = {};
    Project_LoadString(IDS_RECORDING_TAKE_NAME, recording, HVEVENT_NAME_ROOM);
    return recording[0] && std::wcscmp(take->name, recording) == 0;
}

// An event restored while it carries the recorder's marks. While the transport records, the recorder owns
// the event again and sets its length as the data come. Otherwise the recording has ended since the step was
// saved: the event gets the length of what was recorded and its take the recorded file's name, and the marks
// go. Only the event's own recording mark counts: its selection and lock are the user's.
void FixUpRecordedEvent(HVEVENT* event) {
    if (!event || !(event->flags & HVEVENT_F_RECORDING) || HvTransport_IsRecording()) return;
    HVTAKE* take = Event_GetTake(event, -1);
    if (!take || !HasRecordingName(take)) return;
    const int64_t length = Take_GetMediaLength(take);
    if (length > 0) event->length = length;
    if (take->media) Take_SetName(take, take->media->path);
    event->flags &= ~(HVEVENT_F_RECORDING | HVEVENT_F_OPENENDED);
}

HRESULT ReadEvent(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVTRACK* track = TrackAt(ProjectOf(log), part->index);
    if (IsEmpty(part) || !track) return S_OK;
    if (part->subIndex < 0 || part->subIndex > Track_GetEventCount(track)) return HV_E_READ;
    HRESULT hr = Read(HVOBJ_EVENT, ProjectOf(log), track, part->subIndex, stream, 1);
    if (SUCCEEDED(hr)) FixUpRecordedEvent(EventAt(track, part->subIndex));
    return hr;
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
