// The catalogue entries of the project model's records: track header and parts, events with their parts,
// takes, envelope sets and envelopes, event groups and prerendered ranges.
#include "project/persist/typed_chunk_model.h"

#include "project/envelopeio.h"
#include "project/event.h"
#include "project/eventio.h"
#include "project/events.h"
#include "project/objectio.h"
#include "project/recordservices.h"
#include "project/track.h"
#include "project/trackio.h"

namespace {

HRESULT WriteTrackHeader(IStream* stream, va_list* args) {
    return Track_WriteHeader(va_arg(*args, HVTRACK*), stream, HVTRACK_PLACE_AT_INDEX, 0);
}
HRESULT ReadTrackHeader(IStream* stream, va_list* args) {
    HVPROJECT* project = va_arg(*args, HVPROJECT*);
    HVTRACK** track = va_arg(*args, HVTRACK**);
    return Track_ReadHeader(stream, 0, project, track, -1, 0);
}
HRESULT WriteTrackAudio(IStream* stream, va_list* args) {
    HVTRACK* track = va_arg(*args, HVTRACK*);
    return Track_WriteAudioPart(&track->typePart, stream, 0, track);
}
HRESULT ReadTrackAudio(IStream* stream, va_list* args) {
    HVTRACK* track = va_arg(*args, HVTRACK*);
    return Track_ReadAudioPart(stream, 0, &track->typePart, track);
}
HRESULT WriteTrackVideo(IStream* stream, va_list* args) {
    HVTRACK* track = va_arg(*args, HVTRACK*);
    return TrackVideo_Write(&track->typePart, stream, 0, track);
}
HRESULT ReadTrackVideo(IStream* stream, va_list* args) {
    HVTRACK* track = va_arg(*args, HVTRACK*);
    return TrackVideo_Read(stream, 0, &track->typePart, track);
}
HRESULT WriteEvent(IStream* stream, va_list* args) {
    return Event_Write(va_arg(*args, HVEVENT*), stream, 0);
}
HRESULT ReadEvent(IStream* stream, va_list* args) {
    HVPROJECT* project = va_arg(*args, HVPROJECT*);
    HVTRACK* track = va_arg(*args, HVTRACK*);
    HVEVENT** event = va_arg(*args, HVEVENT**);
    int* activeTake = va_arg(*args, int*);
    int32_t active = -1;
    HRESULT hr = Event_Read(stream, 0, project, track, -1, event, &active);
    if (activeTake) *activeTake = active;
    return hr;
}
HRESULT WriteTake(IStream* stream, va_list* args) {
    return Take_Write(va_arg(*args, HVTAKE*), stream, 0);
}
HRESULT ReadTake(IStream* stream, va_list* args) {
    HVPROJECT* project = va_arg(*args, HVPROJECT*);
    HVEVENT* event = va_arg(*args, HVEVENT*);
    int active = va_arg(*args, int);
    // Attaching a take must not change whether the event's take was chosen by the user, and reading is no
    // edit of the event: its change count stays as stored.
    uint32_t chosen = event->flags & HVEVENT_F_TAKECHOSEN;
    int32_t changeCount = event->changeCount;
    HRESULT hr = Take_Read(stream, 0, project, event, 0, active);
    event->flags = (event->flags & ~HVEVENT_F_TAKECHOSEN) | chosen;
    event->changeCount = changeCount;
    return hr;
}
HRESULT WriteEventAudio(IStream* stream, va_list* args) {
    return EventAudio_Write(&va_arg(*args, HVEVENT*)->audio, stream, 0);
}
HRESULT ReadEventAudio(IStream* stream, va_list* args) {
    HVEVENT* event = va_arg(*args, HVEVENT*);
    return EventAudio_Read(stream, 0, &event->audio, event);
}
HRESULT WriteEventVideo(IStream* stream, va_list* args) {
    return EventVideo_Write(&va_arg(*args, HVEVENT*)->video, stream, 0);
}
HRESULT ReadEventVideo(IStream* stream, va_list* args) {
    HVEVENT* event = va_arg(*args, HVEVENT*);
    return EventVideo_Read(stream, 0, &event->video, event);
}
HRESULT WriteEnvelopeSet(IStream* stream, va_list* args) {
    return HvEnvelopeSet_Write(va_arg(*args, tHVENVELOPESET*), stream, 0);
}
HRESULT ReadEnvelopeSet(IStream* stream, va_list* args) {
    HVPROJECT* project = va_arg(*args, HVPROJECT*);
    tHVENVELOPESET* set = va_arg(*args, tHVENVELOPESET*);
    void* automation = va_arg(*args, void*);
    return HvEnvelopeSet_Read(stream, 0, project, set, automation);
}
HRESULT WriteEnvelope(IStream* stream, va_list* args) {
    return HvEnvelope_Write(va_arg(*args, tHVENVELOPE*), stream, 0);
}
HRESULT ReadEnvelope(IStream* stream, va_list* args) {
    HVPROJECT* project = va_arg(*args, HVPROJECT*);
    tHVENVELOPESET* set = va_arg(*args, tHVENVELOPESET*);
    return HvEnvelope_Read(stream, 0, project, set);
}

// An event group is its id list: the group's kind word and the ids of its events.
HRESULT WriteEventGroup(IStream* stream, va_list* args) {
    const auto* group = va_arg(*args, const HVEVENTGROUP*);
    if (!group) return E_INVALIDARG;
    return IdList_Write(stream, group->members, static_cast<int32_t>(group->groupFlags));
}
HRESULT ReadEventGroup(IStream* stream, va_list* args) {
    HVPROJECT* project = va_arg(*args, HVPROJECT*);
    tHVLIST* members = nullptr;
    int32_t value = 0;
    HRESULT hr = IdList_Read(stream, &members, &value, 0);
    if (SUCCEEDED(hr)) hr = Project_AppendEventGroup(project, members, static_cast<uint32_t>(value));
    if (FAILED(hr)) IdList_Free(&members);
    return hr;
}
// A range that has nothing to save writes an empty chunk, which the list reader skips.
HRESULT WritePrerendered(IStream* stream, va_list* args) {
    const auto* range = va_arg(*args, const HVPRERENDERRECORD*);
    if (!range) return E_INVALIDARG;
    return PrerenderRecord_Write(range, stream);
}
HRESULT ReadPrerendered(IStream* stream, va_list* args) {
    HVPROJECT* project = va_arg(*args, HVPROJECT*);
    HVPRERENDERRECORD record;
    HRESULT hr = PrerenderRecord_Read(stream, &record);
    if (FAILED(hr)) return hr;
    // Without the prerender bookkeeping there is no list to adopt the file into.
    const HVRECORDSERVICES& services = Project_RecordServices();
    return services.adoptPrerender ? services.adoptPrerender(project, &record) : S_OK;
}

using namespace projectfile;

const TypedChunkHandler kModelHandlers[] = {
    {kTrackHeaderChunk, WriteTrackHeader, ReadTrackHeader},
    {kTrackAudioPartChunk, WriteTrackAudio, ReadTrackAudio},
    {kTrackVideoPartChunk, WriteTrackVideo, ReadTrackVideo},
    {kEventChunk, WriteEvent, ReadEvent},
    {kTakeChunk, WriteTake, ReadTake},
    {kEventAudioPartChunk, WriteEventAudio, ReadEventAudio},
    {kEventVideoPartChunk, WriteEventVideo, ReadEventVideo},
    {kEnvelopeSetChunk, WriteEnvelopeSet, ReadEnvelopeSet},
    {kEnvelopeChunk, WriteEnvelope, ReadEnvelope},
    {kEventGroupChunk, WriteEventGroup, ReadEventGroup},
    {kPrerenderedChunk, WritePrerendered, ReadPrerendered},
};

} // namespace

const TypedChunkHandler* ProjectFile_ModelChunkHandlers(int* count) {
    *count = static_cast<int>(sizeof kModelHandlers / sizeof kModelHandlers[0]);
    return kModelHandlers;
}
