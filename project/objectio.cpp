#include "project/objectio.h"

#include "hvcore/hvresult.h"
#include "hvcore/hvsummary.h"
#include "project/envelopeio.h"
#include "project/persist/marker.h"
#include "project/persist/undo_tags.h"
#include "project/event.h"
#include "project/eventio.h"
#include "project/events.h"
#include "project/project.h"
#include "project/takes.h"
#include "project/track.h"
#include "project/trackio.h"
#include "project/recordservices.h"
#include "project/settingsio.h"

namespace {

// Kinds whose records other parts of the program write and read.
bool IsOtherKind(uint32_t kind) {
    switch (kind) {
        case HVOBJ_AUDIOPROPS:
        case HVOBJ_MEDIAREF:
        case HVOBJ_AUDIOGRAPH:
        case HVOBJ_OUTSIDE:
        case HVOBJ_MARKER:
        case HVOBJ_SUMMARY:
        case HVOBJ_NODEPLUGIN:
        case HVOBJ_SUMMARY2:
        case HVOBJ_NODEORDER:
        case HVOBJ_NODEPLUGIN2:
        case HVOBJ_ENVELOPESET: // a bus's set, written and read by the bus context
            return true;
        default:
            return false;
    }
}

// The persistence handler's kinds: the mixer's records, an optional audio graph and an outside object's
// state. A bus's envelope set is written and read by the bus context, through the installed services.
bool IsPersistenceKind(uint32_t kind) {
    switch (kind) {
        case HVOBJ_AUDIOPROPS:
        case HVOBJ_MEDIAREF:
        case HVOBJ_AUDIOGRAPH:
        case HVOBJ_OUTSIDE:
            return true;
        default:
            return false;
    }
}

HRESULT WriteOther(void* object, uint32_t kind, void* extra, IStream* stream, uint32_t deep) {
    const HVRECORDSERVICES& services = Project_RecordServices();
    if (services.writeOther) return services.writeOther(object, kind, extra, stream, deep);
    if (IsPersistenceKind(kind))
        return UndoTags_WriteMixerObject(object, static_cast<int>(kind), extra, stream,
                                         static_cast<int>(deep), nullptr);
    switch (kind) {
        case HVOBJ_MARKER:
            if (!object) return E_POINTER;
            return static_cast<const _hvmarker*>(object)->Persist(stream, 0);
        case HVOBJ_SUMMARY:
            if (!object) return E_POINTER;
            return HvSummary_Persist(static_cast<const HvSummary*>(object), stream);
        case HVOBJ_SUMMARY2:
            if (!object) return E_POINTER;
            return HvSummary_Persist(&static_cast<HVPROJECT*>(object)->summary, stream);
        default:
            return IsOtherKind(kind) ? E_NOTIMPL : E_INVALIDARG;
    }
}

HRESULT ReadOther(uint32_t kind, HVPROJECT* project, void* parent, uint32_t index, IStream* stream,
                  uint32_t deep) {
    const HVRECORDSERVICES& services = Project_RecordServices();
    if (services.readOther) return services.readOther(kind, project, parent, index, stream, deep);
    if (IsPersistenceKind(kind))
        return UndoTags_ReadMixerObject(static_cast<int>(kind), project, parent, stream,
                                        static_cast<int>(deep), nullptr);
    switch (kind) {
        case HVOBJ_MARKER:
            return _hvmarker::Create(stream, 0, static_cast<tHVLIST*>(parent), static_cast<int>(index), 0);
        case HVOBJ_SUMMARY:
            return HvSummary_Create(stream, &project->summary);
        case HVOBJ_SUMMARY2: {
            HvSummary read{};
            HRESULT hr = HvSummary_Create(stream, &read);
            if (SUCCEEDED(hr)) {
                // The stored list replaces the project's texts.
                HvSummary_Free(&project->summary);
                for (int i = 0; i < HvSummary_GetCount(&read) && SUCCEEDED(hr); ++i) {
                    const tHVSUMMARYITEM* item = HvSummary_GetItem(&read, i);
                    hr = HvSummary_SetItem(&project->summary, item->id, item->text);
                }
            }
            HvSummary_Free(&read);
            return hr;
        }
        default:
            return IsOtherKind(kind) ? E_NOTIMPL : E_INVALIDARG;
    }
}

// Kinds 67 and 68 write the chain their object designates: a track's video FX chain (its mask chain for kind
// 68), an event's video FX chain, or, for the project, its video output chain.
HRESULT WriteChainObject(void* object, uint32_t kind, IStream* stream, uint32_t deep) {
    void* chain = nullptr;
    switch (Object_KindOf(object)) {
        case HVOBJ_TRACK:
            chain = static_cast<HVTRACK*>(object)
                        ->videoFx[kind == HVOBJ_MASKFX ? HVTRACKFX_MASK : HVTRACKFX_VIDEO];
            break;
        case HVOBJ_EVENT:
            chain = static_cast<HVEVENT*>(object)->video.fxChains[0];
            break;
        default:
            chain = object ? static_cast<HVPROJECT*>(object)->videoOutputFx : nullptr;
            break;
    }
    return FxChain_Write(chain, stream, deep);
}

HRESULT ReadChainObject(uint32_t kind, HVPROJECT* project, void* parent, IStream* stream, uint32_t deep) {
    int32_t parentKind = Object_KindOf(parent);
    if (kind == HVOBJ_MASKFX && parentKind != HVOBJ_TRACK) return E_INVALIDARG;
    int32_t count = 0;
    HRESULT hr = Stream_ReadInt32(stream, &count);
    if (FAILED(hr)) return hr;
    if (parentKind == HVOBJ_TRACK) {
        auto* track = static_cast<HVTRACK*>(parent);
        if (kind == HVOBJ_MASKFX)
            return FxChain_ReadEntries(stream, count, deep, &track->videoFx[HVTRACKFX_MASK], track,
                                       HVFXOWNER_TRACKMASK, IDS_FXLABEL_TRACKMASK);
        return FxChain_ReadEntries(stream, count, deep, &track->videoFx[HVTRACKFX_VIDEO], track,
                                   HVFXOWNER_TRACK, IDS_FXLABEL_FILTER);
    }
    if (parentKind == HVOBJ_EVENT) {
        auto* event = static_cast<HVEVENT*>(parent);
        return FxChain_ReadEntries(stream, count, deep, &event->video.fxChains[0], event, HVFXOWNER_EVENT,
                                   IDS_FXLABEL_FILTER);
    }
    return FxChain_ReadEntries(stream, count, deep, &project->videoOutputFx, nullptr, HVFXOWNER_VIDEOOUTPUT,
                               IDS_FXLABEL_FILTER);
}

HRESULT WriteMotion(void* motion, IStream* stream) {
    const HVRECORDSERVICES& services = Project_RecordServices();
    return services.motionWrite ? services.motionWrite(motion, stream) : E_NOTIMPL;
}

HRESULT ReadMotion(IStream* stream, void* parent) {
    const HVRECORDSERVICES& services = Project_RecordServices();
    if (!services.motionRead) return E_NOTIMPL;
    void* motion = nullptr;
    HRESULT hr = services.motionRead(stream, &motion, parent);
    if (FAILED(hr)) return hr;
    if (Object_KindOf(parent) == HVOBJ_TRACK)
        return Track_AdoptMotionData(static_cast<HVTRACK*>(parent), motion);
    return Event_AdoptMotionData(static_cast<HVEVENT*>(parent), motion);
}

// The graph kinds 75 and 79 write: a track's or an event's, or the graph object itself.
void* GraphOf(void* object) {
    switch (Object_KindOf(object)) {
        case HVOBJ_TRACK:
            return static_cast<HVTRACK*>(object)->trackGraph;
        case HVOBJ_EVENT:
            return static_cast<HVEVENT*>(object)->audio.fxGraph;
        default:
            return object;
    }
}

HRESULT SaveGraph(void* graph, IStream* stream) {
    return RecordGraph_Save(static_cast<IUnknown*>(graph), stream);
}

// Reads a graph and makes it the holder's, which keeps one reference.
HRESULT ReadGraph(IStream* stream, void** holder) {
    IUnknown* graph = nullptr;
    HRESULT hr = RecordGraph_Create(&graph, stream);
    if (FAILED(hr)) return hr;
    // The holder takes over the reference the creation gave.
    RecordGraph_Replace(holder, graph);
    graph->Release();
    return S_OK;
}

HRESULT WriteByKind(void* object, uint32_t kind, void* extra, IStream* stream, uint32_t deep) {
    switch (kind) {
        case HVOBJ_NONE3:
        case HVOBJ_TRACKPLUGIN:
            return E_UNEXPECTED;
        case HVOBJ_TRACKPART35:
        case HVOBJ_TRACKPART36:
        case HVOBJ_EVENTPART40:
        case HVOBJ_EVENTPART41:
        case HVOBJ_NONE71:
            return S_OK;
        case HVOBJ_EVENTGROUP: {
            auto* group = static_cast<HVEVENTGROUP*>(object);
            if (!group) return E_POINTER;
            return IdList_Write(stream, group->members, static_cast<int32_t>(group->groupFlags));
        }
        case HVOBJ_SETTINGS:
            return Project_WriteSettings(static_cast<HVPROJECT*>(object), stream, deep);
        case HVOBJ_TRACK:
            return Track_WriteHeader(static_cast<HVTRACK*>(object), stream, HVTRACK_PLACE_AT_INDEX, deep);
        case HVOBJ_TRACKAUDIO:
            if (Object_KindOf(extra) != HVOBJ_TRACK) return E_INVALIDARG;
            return Track_WriteAudioPart(static_cast<HVTRACKTYPEPART*>(object), stream, deep,
                                        static_cast<HVTRACK*>(extra));
        case HVOBJ_TRACKVIDEO:
            if (Object_KindOf(extra) != HVOBJ_TRACK) return E_INVALIDARG;
            return TrackVideo_Write(static_cast<HVTRACKTYPEPART*>(object), stream, deep,
                                    static_cast<HVTRACK*>(extra));
        case HVOBJ_MOTION:
            return WriteMotion(object, stream);
        case HVOBJ_VIDEOFX:
        case HVOBJ_MASKFX:
            return WriteChainObject(object, kind, stream, deep);
        case HVOBJ_TRACKGRAPH:
        case HVOBJ_EVENTGRAPH:
            return SaveGraph(GraphOf(object), stream);
        case HVOBJ_TAKE:
            return Take_Write(static_cast<HVTAKE*>(object), stream, deep);
        case HVOBJ_EVENT:
            return Event_Write(static_cast<HVEVENT*>(object), stream, deep);
        case HVOBJ_EVENTAUDIO:
            return EventAudio_Write(static_cast<HVEVENTAUDIOPART*>(object), stream, deep);
        case HVOBJ_EVENTVIDEO:
            return EventVideo_Write(static_cast<HVEVENTVIDEOPART*>(object), stream, deep);
        case HVOBJ_PANCROP: {
            const HVRECORDSERVICES& services = Project_RecordServices();
            if (!services.panCropWrite) return E_NOTIMPL;
            uint8_t mask = extra ? *static_cast<const uint8_t*>(extra) : 255;
            return services.panCropWrite(object, stream, mask);
        }
        case HVOBJ_ENVELOPE:
            return HvEnvelope_Write(static_cast<tHVENVELOPE*>(object), stream, deep);
        case HVOBJ_ENVELOPESET: {
            auto* set = static_cast<tHVENVELOPESET*>(object);
            if (!set) return E_POINTER;
            // A bus's set is written by the bus context.
            if (Object_KindOf(set->owner) == 5) return WriteOther(object, kind, extra, stream, deep);
            return HvEnvelopeSet_Write(set, stream, deep);
        }
        case HVOBJ_PRERENDER:
            return PrerenderRecord_Write(static_cast<HVPRERENDERRECORD*>(object), stream);
        case HVOBJ_RIPPLE:
            return PendingRipple_Write(static_cast<HVPENDINGRIPPLE*>(object), stream);
        default:
            return WriteOther(object, kind, extra, stream, deep);
    }
}

HRESULT ReadByKind(uint32_t kind, HVPROJECT* project, void* parent, uint32_t index, IStream* stream,
                   uint32_t deep) {
    int32_t parentKind = Object_KindOf(parent);
    switch (kind) {
        case HVOBJ_NONE3:
            return E_NOTIMPL;
        case HVOBJ_NONE71:
            return S_OK;
        case HVOBJ_TRACKPART35:
        case HVOBJ_TRACKPART36:
            return parentKind == HVOBJ_TRACK ? S_OK : E_INVALIDARG;
        case HVOBJ_EVENTPART40:
        case HVOBJ_EVENTPART41:
            return parentKind == HVOBJ_EVENT ? S_OK : E_INVALIDARG;
        case HVOBJ_TRACKPLUGIN: {
            if (parentKind != HVOBJ_TRACK) return E_INVALIDARG;
            const HVRECORDSERVICES& services = Project_RecordServices();
            if (!services.readTrackPlugIn) return E_NOTIMPL;
            return services.readTrackPlugIn(stream, deep, static_cast<HVTRACK*>(parent));
        }
        case HVOBJ_EVENTGROUP: {
            tHVLIST* members = nullptr;
            int32_t value = 0;
            HRESULT hr = IdList_Read(stream, &members, &value, 0);
            if (SUCCEEDED(hr)) hr = Project_AppendEventGroup(project, members, static_cast<uint32_t>(value));
            if (FAILED(hr)) IdList_Free(&members);
            return hr;
        }
        case HVOBJ_SETTINGS:
            return Project_ReadSettings(stream, deep, project, nullptr);
        case HVOBJ_TRACK: {
            if (!parent) return E_INVALIDARG;
            return Track_ReadHeader(stream, deep, project, nullptr, static_cast<int32_t>(index),
                                    parentKind != 0);
        }
        case HVOBJ_TRACKAUDIO: {
            if (parentKind != HVOBJ_TRACK) return E_INVALIDARG;
            auto* track = static_cast<HVTRACK*>(parent);
            return Track_ReadAudioPart(stream, deep, &track->typePart, track);
        }
        case HVOBJ_TRACKVIDEO: {
            if (parentKind != HVOBJ_TRACK) return E_INVALIDARG;
            auto* track = static_cast<HVTRACK*>(parent);
            return TrackVideo_Read(stream, deep, &track->typePart, track);
        }
        case HVOBJ_MOTION:
            if (parentKind != HVOBJ_TRACK && parentKind != HVOBJ_EVENT) return E_INVALIDARG;
            return ReadMotion(stream, parent);
        case HVOBJ_VIDEOFX:
        case HVOBJ_MASKFX:
            return ReadChainObject(kind, project, parent, stream, deep);
        case HVOBJ_TRACKGRAPH: {
            if (parentKind != HVOBJ_TRACK) return E_INVALIDARG;
            return ReadGraph(stream, &static_cast<HVTRACK*>(parent)->trackGraph);
        }
        case HVOBJ_EVENTGRAPH: {
            if (parentKind != HVOBJ_EVENT) return E_INVALIDARG;
            return ReadGraph(stream, &static_cast<HVEVENT*>(parent)->audio.fxGraph);
        }
        case HVOBJ_TAKE: {
            if (parentKind != HVOBJ_EVENT) return E_INVALIDARG;
            auto* event = static_cast<HVEVENT*>(parent);
            int makeActive = static_cast<int>(index) == Event_GetActiveTakeIndex(event) ? 1 : 0;
            return Take_Read(stream, deep, project, event, 0, makeActive);
        }
        case HVOBJ_EVENT:
            if (parentKind != HVOBJ_TRACK) return E_INVALIDARG;
            return Event_Read(stream, deep, project, static_cast<HVTRACK*>(parent),
                              static_cast<int32_t>(index), nullptr, nullptr);
        case HVOBJ_EVENTAUDIO: {
            if (parentKind != HVOBJ_EVENT) return E_INVALIDARG;
            auto* event = static_cast<HVEVENT*>(parent);
            return EventAudio_Read(stream, deep, &event->audio, event);
        }
        case HVOBJ_EVENTVIDEO: {
            if (parentKind != HVOBJ_EVENT) return E_INVALIDARG;
            auto* event = static_cast<HVEVENT*>(parent);
            return EventVideo_Read(stream, deep, &event->video, event);
        }
        case HVOBJ_PANCROP: {
            if (parentKind != HVOBJ_EVENT) return E_INVALIDARG;
            const HVRECORDSERVICES& services = Project_RecordServices();
            if (!services.panCropRead) return E_NOTIMPL;
            auto* event = static_cast<HVEVENT*>(parent);
            return services.panCropRead(&event->video.panCrop, stream, event);
        }
        case HVOBJ_ENVELOPE:
            if (parentKind != HVOBJ_ENVELOPESET) return E_INVALIDARG;
            return HvEnvelope_Read(stream, deep, project, static_cast<tHVENVELOPESET*>(parent));
        case HVOBJ_ENVELOPESET:
            switch (parentKind) {
                case HVOBJ_TRACK: {
                    auto* track = static_cast<HVTRACK*>(parent);
                    return HvEnvelopeSet_Read(stream, deep, project, &track->envelopes, track);
                }
                case HVOBJ_EVENT: {
                    auto* event = static_cast<HVEVENT*>(parent);
                    return HvEnvelopeSet_Read(stream, deep, project, &event->envelopes, event);
                }
                case 5:
                    return ReadOther(kind, project, parent, index, stream, deep);
                case HVOBJ_ENVELOPESET:
                    // A set passed as itself belongs to the video output, like the video bus envelopes.
                    return HvEnvelopeSet_Read(stream, deep, project, static_cast<tHVENVELOPESET*>(parent),
                                              &project->videoBusOwner);
                default:
                    return E_INVALIDARG;
            }
        case HVOBJ_PRERENDER: {
            HVPRERENDERRECORD record;
            HRESULT hr = PrerenderRecord_Read(stream, &record);
            if (FAILED(hr)) return hr;
            // Without a prerendered-file list there is nothing to adopt the file into.
            const HVRECORDSERVICES& services = Project_RecordServices();
            return services.adoptPrerender ? services.adoptPrerender(project, &record) : S_OK;
        }
        case HVOBJ_RIPPLE:
            return PendingRipple_Read(stream, &project->pendingRipple);
        case HVOBJ_MARKER:
            // A marker goes into the list its parent designates.
            if (!parent) return E_INVALIDARG;
            return ReadOther(kind, project, parent, index, stream, deep);
        default:
            return ReadOther(kind, project, parent, index, stream, deep);
    }
}

} // namespace

HRESULT Project_WriteObject(void* object, uint32_t kind, void* extra, IStream* stream, uint32_t deep,
                            int32_t* bytes) {
    if (bytes) *bytes = 0;
    uint64_t start = 0, end = 0;
    HRESULT hr = IStream_Tell(stream, &start);
    if (FAILED(hr)) return hr;
    HRESULT result = WriteByKind(object, kind, extra, stream, deep);
    if (FAILED(result)) return result;
    // A writer's remark (nothing written) is not passed on: the byte count tells it.
    hr = IStream_Tell(stream, &end);
    if (FAILED(hr)) return hr;
    if (bytes) *bytes = static_cast<int32_t>(end - start);
    return hr;
}

HRESULT Project_ReadObject(uint32_t kind, HVPROJECT* project, void* parent, uint32_t index, IStream* stream,
                           uint32_t deep, int32_t* bytes) {
    if (bytes) *bytes = 0;
    if (!project) return E_INVALIDARG;
    uint64_t start = 0, end = 0;
    HRESULT hr = IStream_Tell(stream, &start);
    if (FAILED(hr)) return hr;
    HRESULT result = ReadByKind(kind, project, parent, index, stream, deep);
    if (FAILED(result)) return result;
    hr = IStream_Tell(stream, &end);
    if (FAILED(hr)) return hr;
    if (bytes) *bytes = static_cast<int32_t>(end - start);
    return hr;
}
