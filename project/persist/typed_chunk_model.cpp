// The catalogue entries of the project model's records: track header and parts, events with their parts,
// takes, envelope sets and envelopes, event groups, prerendered ranges, the camera settings and the smart
// folders.
#include "project/persist/typed_chunk_model.h"

#include "project/cameraio.h"
#include "project/envelopeio.h"
#include "project/event.h"
#include "project/eventio.h"
#include "project/events.h"
#include "project/objectio.h"
#include "project/recordservices.h"
#include "project/track.h"
#include "project/trackio.h"
#include "windows/mediabin.h"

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

HRESULT WriteCamera(IStream* stream, va_list* args) {
    return Project_WriteCameraSettings(va_arg(*args, const tCAMERASETTINGS*), stream, 0);
}
HRESULT ReadCamera(IStream* stream, va_list* args) {
    return Project_ReadCameraSettings(stream, 0, va_arg(*args, tCAMERASETTINGS*));
}

// Event groups and prerendered ranges are stored as the object serializers write them.
HRESULT WriteEventGroup(IStream* stream, va_list* args) {
    auto* group = va_arg(*args, HVEVENTGROUP*);
    if (!group) return E_INVALIDARG;
    return Project_WriteObject(group, HVOBJ_EVENTGROUP, nullptr, stream, 0, nullptr);
}
HRESULT ReadEventGroup(IStream* stream, va_list* args) {
    return Project_ReadObject(HVOBJ_EVENTGROUP, va_arg(*args, HVPROJECT*), nullptr, 0, stream, 0, nullptr);
}
// A range that has nothing to save writes an empty chunk, which the list reader skips.
HRESULT WritePrerendered(IStream* stream, va_list* args) {
    auto* range = va_arg(*args, HVPRERENDERRECORD*);
    if (!range) return E_INVALIDARG;
    return Project_WriteObject(range, HVOBJ_PRERENDER, nullptr, stream, 0, nullptr);
}
HRESULT ReadPrerendered(IStream* stream, va_list* args) {
    return Project_ReadObject(HVOBJ_PRERENDER, va_arg(*args, HVPROJECT*), nullptr, 0, stream, 0, nullptr);
}

// A smart folder read is appended to the project's list; one that cannot be kept is destroyed.
HRESULT WriteSmartFolder(IStream* stream, va_list* args) {
    auto* folder = va_arg(*args, CSearchSmartFolder*);
    if (!folder) return E_INVALIDARG;
    return SmartFolder_Write(folder, stream);
}
HRESULT ReadSmartFolder(IStream* stream, va_list* args) {
    auto* list = va_arg(*args, tHVLIST*);
    if (!list) return E_INVALIDARG;
    CSearchSmartFolder* folder = nullptr;
    HRESULT hr = SmartFolder_Read(stream, &folder);
    if (SUCCEEDED(hr)) hr = SmartFolderList_Insert(list, folder, list->nItems, 1);
    if (FAILED(hr)) CSearchSmartFolder::Destroy(folder);
    return hr;
}

using namespace projectfile;

const TypedChunkHandler kModelHandlers[] = {
    {kCameraChunk, WriteCamera, ReadCamera},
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
    {kSmartFolderChunk, WriteSmartFolder, ReadSmartFolder},
};

} // namespace

const TypedChunkHandler* ProjectFile_ModelChunkHandlers(int* count) {
    *count = static_cast<int>(sizeof kModelHandlers / sizeof kModelHandlers[0]);
    return kModelHandlers;
}
