// The audio part (object kind 38) and the video part (39) of an event.
#include "dialogs/prefs/prefs.h"
#include "hvcore/hvresult.h"
#include "project/envelopeio.h"
#include "project/event.h"
#include "project/eventio.h"
#include "project/objectio.h"
#include "project/recordservices.h"
#include "project/trackio.h"

namespace {

constexpr int32_t kOldestChannelMode = 1000; // a first word this large is the channel mode of the oldest form
constexpr uint32_t kVideoSizes[] = {112, 120, sizeof(HVEVENTVIDEORECORD)};
constexpr uint8_t kAllPanCrop = 255;

// The 24-byte audio part kept its pitch shift at offset 16, before the second stretch mode existed.
struct EventAudio24 {
    int32_t size;
    int32_t channelMode;
    uint32_t audioSwitches;
    int32_t stretchMode1;
    double pitchShift;
};
static_assert(sizeof(EventAudio24) == 24, "the 24-byte event audio part");

int GraphPlugInCount(void* graph) {
    return RecordGraph_PlugInCount(static_cast<IUnknown*>(graph));
}

// Replaces the event's effect graph (null detaches it); the part holds one reference.
void AttachGraph(HVEVENTAUDIOPART* part, IUnknown* graph) {
    RecordGraph_Replace(&part->fxGraph, graph);
}

HRESULT WriteChainEntries(void* chain, IStream* stream, uint32_t deep) {
    if (FxChain_GetCount(chain) <= 0) return S_OK;
    return Project_RecordServices().chainWriteAll(chain, stream, deep);
}

} // namespace

HRESULT EventAudio_Write(HVEVENTAUDIOPART* part, IStream* stream, uint32_t deep) {
    if (!part) return E_POINTER;
    HVEVENTAUDIORECORD r{};
    r.size = sizeof r;
    r.channelMode = part->channelMode;
    r.audioSwitches = part->audioSwitches;
    r.stretchMode1 = part->stretchMode1;
    r.stretchMode2 = part->stretchMode2;
    r.pitchShift = part->pitchShift;
    r.secondShift = part->secondShift;
    bool graph = deep && GraphPlugInCount(part->fxGraph) > 0;
    r.graphFollows = graph ? 1 : 0;
    HRESULT hr = IStream_WriteExact(stream, &r, sizeof r);
    if (SUCCEEDED(hr) && graph) hr = RecordGraph_Save(static_cast<IUnknown*>(part->fxGraph), stream);
    return hr;
}

HRESULT EventAudio_Read(IStream* stream, uint32_t deep, HVEVENTAUDIOPART* part, HVEVENT*) {
    if (!part) return E_POINTER;
    int32_t first = 0;
    HRESULT hr = Stream_ReadInt32(stream, &first);
    if (FAILED(hr)) return hr;
    part->channelMode = first;
    if (first >= kOldestChannelMode) return S_OK;

    const tHVAPPPREFS* prefs = &g_AppPrefs;
    HVEVENTAUDIORECORD r{};
    r.stretchMode1 = prefs->defaultTimestretchMode1;
    r.stretchMode2 = prefs->defaultTimestretchMode2;
    switch (first) {
        case 12:
        case 16:
        case 36:
        case 40:
            hr = IStream_ReadExact(stream, reinterpret_cast<uint8_t*>(&r) + 4,
                                   static_cast<uint32_t>(first) - 4);
            break;
        case 24: {
            EventAudio24 old{};
            hr = IStream_ReadExact(stream, reinterpret_cast<uint8_t*>(&old) + 4, sizeof old - 4);
            r.channelMode = old.channelMode;
            r.audioSwitches = old.audioSwitches;
            r.stretchMode1 = old.stretchMode1;
            r.pitchShift = old.pitchShift;
            break;
        }
        default:
            return HV_E_READ;
    }
    if (FAILED(hr)) return hr;
    part->kindTag = HVOBJ_EVENTAUDIO;
    part->channelMode = r.channelMode;
    part->audioSwitches = r.audioSwitches;
    part->stretchMode1 = r.stretchMode1;
    part->stretchMode2 = r.stretchMode2;
    part->pitchShift = r.pitchShift;
    part->secondShift = r.secondShift;
    if (!deep) return S_OK;
    IUnknown* graph = nullptr;
    if (first >= 40 && (r.graphFollows & 1)) {
        hr = RecordGraph_Create(&graph, stream);
        if (FAILED(hr)) return hr;
    }
    AttachGraph(part, graph);
    if (graph) graph->Release();
    return S_OK;
}

HRESULT EventVideo_Write(HVEVENTVIDEOPART* part, IStream* stream, uint32_t deep) {
    if (!part) return E_POINTER;
    HVEVENTVIDEORECORD r{};
    r.size = sizeof r;
    r.videoSwitches = part->videoSwitches;
    r.valueA = part->valueA;
    r.valueB = part->valueB;
    r.wordC = part->wordC;
    r.wordD = part->wordD;
    r.transitionInCount = FxChain_GetCount(part->fxChains[1]);
    r.transitionOutCount = FxChain_GetCount(part->fxChains[2]);
    r.undersampleRate = part->undersampleRate;
    HRESULT hr = IStream_WriteExact(stream, &r, sizeof r);
    if (SUCCEEDED(hr)) hr = WriteChainEntries(part->fxChains[1], stream, deep);
    if (SUCCEEDED(hr)) hr = WriteChainEntries(part->fxChains[2], stream, deep);
    if (FAILED(hr) || !deep) return hr;
    const HVRECORDSERVICES& services = Project_RecordServices();
    hr = FxChain_Write(part->fxChains[0], stream, deep);
    if (SUCCEEDED(hr) && services.motionWrite) hr = services.motionWrite(part->motion, stream);
    if (SUCCEEDED(hr)) hr = HvEnvelopeSet_Write(&part->transitionIn, stream, deep);
    if (SUCCEEDED(hr)) hr = HvEnvelopeSet_Write(&part->transitionOut, stream, deep);
    if (SUCCEEDED(hr) && services.panCropWrite)
        hr = services.panCropWrite(part->panCrop, stream, kAllPanCrop);
    return hr;
}

HRESULT EventVideo_Read(IStream* stream, uint32_t deep, HVEVENTVIDEOPART* part, HVEVENT* event) {
    if (!part) return E_POINTER;
    int32_t size = 0;
    HRESULT hr = Stream_ReadInt32(stream, &size);
    if (FAILED(hr)) return hr;
    if (!Record_IsListedSize(static_cast<uint32_t>(size), kVideoSizes, 3)) return HV_E_READ;
    HVEVENTVIDEORECORD r{};
    r.undersampleRate = 1.0;
    hr = IStream_ReadExact(stream, reinterpret_cast<uint8_t*>(&r) + 4, static_cast<uint32_t>(size) - 4);
    if (FAILED(hr)) return hr;
    part->kindTag = HVOBJ_EVENTVIDEO;
    part->videoSwitches = r.videoSwitches;
    part->valueA = r.valueA;
    part->valueB = r.valueB;
    part->wordC = r.wordC;
    part->wordD = r.wordD;
    part->undersampleRate = r.undersampleRate;
    hr = FxChain_ReadEntries(stream, r.transitionInCount, deep, &part->fxChains[1], event,
                             HVFXOWNER_TRANSITIONIN, IDS_FXLABEL_TRANSITION);
    if (SUCCEEDED(hr))
        hr = FxChain_ReadEntries(stream, r.transitionOutCount, deep, &part->fxChains[2], event,
                                 HVFXOWNER_TRANSITIONOUT, IDS_FXLABEL_TRANSITION);
    if (FAILED(hr) || !deep) return hr;

    const HVRECORDSERVICES& services = Project_RecordServices();
    int32_t count = 0;
    hr = Stream_ReadInt32(stream, &count);
    if (SUCCEEDED(hr))
        hr = FxChain_ReadEntries(stream, count, deep, &part->fxChains[0], event, HVFXOWNER_EVENT,
                                 IDS_FXLABEL_EVENT);
    if (SUCCEEDED(hr) && services.motionRead) hr = services.motionRead(stream, &part->motion, event);
    if (SUCCEEDED(hr)) hr = HvEnvelopeSet_Read(stream, deep, nullptr, &part->transitionIn, event);
    if (SUCCEEDED(hr)) hr = HvEnvelopeSet_Read(stream, deep, nullptr, &part->transitionOut, event);
    if (SUCCEEDED(hr) && services.panCropRead) hr = services.panCropRead(&part->panCrop, stream, event);
    if (FAILED(hr)) return hr;
    // Motion stored with an event that has no pan/crop of its own becomes its pan/crop.
    bool ownPanCrop = part->panCrop && services.panCropHasData && services.panCropHasData(part->panCrop);
    if (part->motion && !ownPanCrop) {
        void* motion = part->motion;
        part->motion = nullptr;
        hr = Event_AdoptMotionData(event, motion);
    }
    return hr;
}
