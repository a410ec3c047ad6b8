// The audio part record of a track (object kind 33).
#include "audio/automation.h"
#include "control/controlsurface.h"
#include "dialogs/prefs/prefs.h"
#include "hvcore/hvresult.h"
#include "project/objectio.h"
#include "project/persist/stream_text.h"
#include "project/recordservices.h"
#include "project/track.h"
#include "project/trackio.h"

#include <algorithm>
#include <iterator>
#include <cstring>

namespace {

constexpr uint32_t kAudioSizes[] = {500, 504, 508, 512, 516, 760, 768, 772, 776, sizeof(HVTRACKAUDIORECORD)};
// From this size on the effects are stored as one graph; before it as older per-plug-in records.
constexpr uint32_t kGraphFormSize = 776;

// Automation parameters the record carries.
enum : int {
    kParamVolume = 1,
    kParamPan = 3,
    kParamPan2 = 5,
    kParam7 = 7,
    kParam9 = 9,
    kParamSends = 10,
    kParamBusSends = 14,
    kParamMute = 19,
};

float Param(const HVTRACK* track, int param, int index = 0) {
    return track->automation ? track->automation->GetParamValue(param, index) : 0.0f;
}

void SetParam(HVTRACK* track, int param, int index, float value) {
    if (track->automation) track->automation->SetParamValue(param, index, 0, value);
}

int GraphPlugInCount(const HVTRACK* track) {
    return RecordGraph_PlugInCount(static_cast<IUnknown*>(track->trackGraph));
}

// Replaces the track's graph (null detaches it); the track holds one reference.
void AttachGraph(HVTRACK* track, IUnknown* graph) {
    RecordGraph_Replace(&track->trackGraph, graph);
}

void Prefill(HVTRACKAUDIORECORD* r) {
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    r->recordInput = prefs->defaultRecordPort;
    r->recordChannel = prefs->defaultRecordChannel;
    r->recordInputKind = 8;
    r->outputBus = 0;
    r->volume = prefs->defaultTrackVolume;
    for (int i = 0; i < 3; ++i) r->panBlock[1 + i] = prefs->defaultPanBlock[i];
    r->pan = prefs->defaultTrackPan;
    r->pan2 = prefs->defaultTrackPan2;
    r->param7 = r->param9 = 1.0f;
    std::fill(std::begin(r->sends), std::end(r->sends), prefs->defaultSendLevel);
    std::fill(std::begin(r->busSends), std::end(r->busSends), prefs->defaultSendLevel);
    r->graphWord1 = prefs->defaultGraphWord;
    r->graphWord2 = 0;
    r->outputMode = 2;
}

// Monitor bits 2 to 4 of the option word mean something only with bit 1.
uint32_t NormalizeOptions(uint32_t options) {
    if (!(options & 0x2u)) return options & ~0x1Cu;
    if (!(options & 0x1Cu)) return options | 0x4u;
    return options;
}

HRESULT ReadOlderEffects(IStream* stream, uint32_t deep, HVTRACK* track) {
    int32_t count = 0;
    HRESULT hr = Stream_ReadInt32(stream, &count);
    if (FAILED(hr) || count <= 0) return hr;
    const HVRECORDSERVICES& services = Project_RecordServices();
    if (!services.readTrackPlugIn) return E_NOTIMPL;
    for (int32_t i = 0; i < count && SUCCEEDED(hr); ++i) hr = services.readTrackPlugIn(stream, deep, track);
    return hr;
}

} // namespace

HRESULT Track_WriteAudioPart(HVTRACKTYPEPART* part, IStream* stream, uint32_t deep, HVTRACK* track) {
    if (!part || !track) return E_INVALIDARG;
    HVTRACKAUDIORECORD r{};
    r.size = sizeof r;
    r.recordInput = part->recordInput;
    r.outputBus = part->outputBus;
    std::copy(std::begin(part->panBlock), std::end(part->panBlock), r.panBlock);
    std::memcpy(r.settingsA, part->settingsA, sizeof r.settingsA);
    std::memcpy(r.settingsB, part->settingsB, sizeof r.settingsB);
    r.recordChannel = part->recordChannel;
    r.graphWord2 = track->graphDefaults[1];
    r.optionWord = track->optionWord;
    r.graphWord1 = track->graphDefaults[0];
    r.volume = Param(track, kParamVolume);
    r.pan = Param(track, kParamPan);
    r.pan2 = Param(track, kParamPan2);
    for (int i = 0; i < 32; ++i) r.sends[i] = Param(track, kParamSends, i);
    for (int i = 0; i < 26; ++i) r.busSends[i] = Param(track, kParamBusSends, i);
    r.param7 = Param(track, kParam7);
    r.param9 = Param(track, kParam9);
    r.muted = Param(track, kParamMute) != 0.0f ? 1 : 0;
    r.plugInCount = GraphPlugInCount(track);
    r.recordInputKind = part->recordInputKind;
    r.outputMode = part->outputMode;
    HRESULT hr = IStream_WriteExact(stream, &r, sizeof r);
    if (SUCCEEDED(hr) && deep && r.plugInCount > 0)
        hr = RecordGraph_Save(static_cast<IUnknown*>(track->trackGraph), stream);
    return hr;
}

HRESULT Track_ReadAudioPart(IStream* stream, uint32_t deep, HVTRACKTYPEPART* part, HVTRACK* track) {
    if (!part || !track) return E_INVALIDARG;
    part->kindTag = HVOBJ_TRACKAUDIO;
    uint32_t size = IStream_PeekUInt32(stream);
    if (!Record_IsListedSize(size, kAudioSizes, std::size(kAudioSizes))) return HV_E_RECORDSIZE;
    HVTRACKAUDIORECORD r{};
    Prefill(&r);
    HRESULT hr = IStream_ReadExact(stream, &r, size);
    if (FAILED(hr)) return hr;

    part->recordInput = r.recordInput;
    part->outputBus = r.outputBus;
    part->recordInputKind = r.recordInputKind ? r.recordInputKind : 8;
    if (part->outputMode != 2 && part->outputMode != 3)
        part->outputMode = (part->outputBus != 0 || part->outputMode == 0) ? 3 : 2;
    track->graphDefaults[0] = r.graphWord1;
    if (size <= 512) {
        // These two pan values came later; older parts take their defaults.
        const tHVAPPPREFS* prefs = &g_AppPrefs;
        r.panBlock[2] = prefs->defaultPanBlock[1];
        r.panBlock[3] = prefs->defaultPanBlock[2];
    }
    std::copy(std::begin(r.panBlock), std::end(r.panBlock), part->panBlock);
    std::memcpy(part->settingsA, r.settingsA, sizeof r.settingsA);
    std::memcpy(part->settingsB, r.settingsB, sizeof r.settingsB);
    SetParam(track, kParamVolume, 0, r.volume);
    SetParam(track, kParamPan, 0, r.pan);
    SetParam(track, kParamPan2, 0, r.pan2);
    SetParam(track, kParam7, 0, r.param7);
    SetParam(track, kParam9, 0, r.param9);
    for (int i = 0; i < 32; ++i) SetParam(track, kParamSends, i, r.sends[i]);
    for (int i = 0; i < 26; ++i) SetParam(track, kParamBusSends, i, r.busSends[i]);
    SetParam(track, kParamMute, 0, r.muted ? 1.0f : 0.0f);
    part->recordChannel = r.recordChannel;
    track->graphDefaults[1] = r.graphWord2;
    track->optionWord = NormalizeOptions(r.optionWord);
    for (uint32_t subject : {0x808u, 0x810u, 0x820u})
        ControlSurface_NotifyChange(HVCS_TYPE_TRACK, HVCS_WHAT_TRACKCHANGE, subject, track, nullptr);
    if (!deep) return S_OK;

    // The stored effects replace the track's chain.
    AttachGraph(track, nullptr);
    if (size < kGraphFormSize) return ReadOlderEffects(stream, deep, track);
    if (r.plugInCount < 1) return S_OK;
    IUnknown* graph = nullptr;
    hr = RecordGraph_Create(&graph, stream);
    if (FAILED(hr)) return hr;
    AttachGraph(track, graph);
    graph->Release();
    return S_OK;
}
