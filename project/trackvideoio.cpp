// The video part record of a track (object kind 34) in its three generations.
#include "audio/automation.h"
#include "dialogs/appprefs.h"
#include "hvcore/hvresult.h"
#include "project/objectio.h"
#include "project/event.h"
#include "project/recordservices.h"
#include "project/track.h"
#include "project/trackio.h"

#include <algorithm>

namespace {

constexpr uint32_t kCurrentSize = sizeof(HVTRACKVIDEORECORD);
// Parts of this size or less keep the compositing level in bit 0x20 of the option word.
constexpr uint32_t kLevelInOptionsSize = 172;
constexpr uint32_t kLevelOption = 0x20;

enum : int {
    kVideoParamMute = 19,
    kParamCompositeLevel = 21,
    kParamFade = 23,
};

// 13 was the 3D mode's number before it became 12.
int32_t CompositingMode(int32_t stored) {
    return stored == 13 ? 12 : stored;
}

void SetVideoParam(HVTRACK* track, int param, float value) {
    if (track->automation) track->automation->SetParamValue(param, 0, 0, value);
}

float VideoParam(const HVTRACK* track, int param) {
    return track->automation ? track->automation->GetParamValue(param, 0) : 0.0f;
}

void CopyColor(float* to, const float* from) {
    std::copy(from, from + 4, to);
}

template <class Record> void TakeCommon(HVTRACKTYPEPART* part, const Record& r) {
    part->kindTag = HVOBJ_TRACKVIDEO;
    part->videoWordA = r.wordA;
    part->videoWordB = r.wordB;
    part->videoOptions = r.options;
    CopyColor(part->fadeColors[0], r.fadeColor1);
    CopyColor(part->fadeColors[1], r.fadeColor3);
    CopyColor(part->fadeColors[2], r.fadeColor4);
    part->videoWordC = r.wordC;
    part->secondCompositingWord = r.secondCompositingWord;
}

// The parent stage that older parts do not store starts from the preferences.
void PresetParent(HVTRACKTYPEPART* part) {
    const tHVAPPPREFS* prefs = AppPrefs_Get();
    part->parentCompositor.mode = prefs->defaultCompositingMode;
    part->parentCompositor.value = 1.0f;
    part->parentCompositor.classId = GUID{};
    if (prefs->defaultCompositingMode == -1 &&
        FAILED(CLSIDFromString(const_cast<wchar_t*>(prefs->defaultCompositorClass),
                               &part->parentCompositor.classId)))
        part->parentCompositor.classId = GUID{};
}

// A mode of -1 names a compositor by its class id; one the program lacks falls back to the standard mode.
void ResolvePlugInCompositor(HVTRACKCOMPOSITOR* stage) {
    if (stage->mode != -1) return;
    const HVRECORDSERVICES& services = Project_RecordServices();
    if (!services.hasCompositor || !services.hasCompositor(&stage->classId)) {
        stage->mode = 4;
        stage->classId = GUID{};
    }
}

HRESULT ReadChain(IStream* stream, uint32_t deep, HVTRACK* track, int slot, int32_t count, int ownerKind,
                  unsigned label) {
    return FxChain_ReadEntries(stream, count, deep, &track->videoFx[slot], track, ownerKind, label);
}

HRESULT ReadMotionData(IStream* stream, HVTRACK* track) {
    const HVRECORDSERVICES& services = Project_RecordServices();
    if (!services.motionRead) return E_NOTIMPL;
    void* motion = nullptr;
    HRESULT hr = services.motionRead(stream, &motion, track);
    if (FAILED(hr)) return hr;
    return Track_AdoptMotionData(track, motion);
}

HRESULT ReadV1(IStream* stream, uint32_t deep, HVTRACKTYPEPART* part, HVTRACK* track, uint32_t size) {
    HVTRACKVIDEORECORD1 r{};
    r.size = static_cast<int32_t>(size);
    HRESULT hr = IStream_ReadExact(stream, reinterpret_cast<uint8_t*>(&r) + 4, size - 4);
    if (FAILED(hr)) return hr;
    PresetParent(part);
    TakeCommon(part, r);
    part->compositor.mode = size == 100 ? 4 : CompositingMode(r.compositingMode);
    part->compositor.value = size <= 104 ? 1.0f : r.compositingValue;
    if (size <= 108) part->secondCompositingWord = 0;
    part->compositor.classId = size >= 128 ? r.compositorClass : GUID{};
    ResolvePlugInCompositor(&part->compositor);
    track->compositeLevel = (r.options & kLevelOption) ? 1 : 0;
    // These parts store no static values: the level and fade start from their neutral values.
    SetVideoParam(track, kParamCompositeLevel, 1.0f);
    SetVideoParam(track, kParamFade, 0.0f);
    if (!deep) return S_OK;
    int32_t count = 0;
    hr = Stream_ReadInt32(stream, &count);
    if (SUCCEEDED(hr))
        hr = ReadChain(stream, deep, track, HVTRACKFX_VIDEO, count, HVFXOWNER_TRACK, IDS_FXLABEL_TRACK);
    if (SUCCEEDED(hr)) hr = Stream_ReadInt32(stream, &count);
    if (SUCCEEDED(hr))
        hr =
            ReadChain(stream, deep, track, HVTRACKFX_MASK, count, HVFXOWNER_TRACKMASK, IDS_FXLABEL_TRACKMASK);
    if (SUCCEEDED(hr)) hr = ReadMotionData(stream, track);
    return hr;
}

} // namespace

HRESULT Track_AdoptMotionData(HVTRACK* track, void* motion) {
    if (!track || !motion) return S_OK;
    const HVRECORDSERVICES& services = Project_RecordServices();
    HRESULT hr = S_OK;
    if (!(services.motion2DInUse && services.motion2DInUse(track)) && services.motion2DFromMotionData)
        hr = services.motion2DFromMotionData(track, motion);
    if (services.motionFree) services.motionFree(&motion);
    return hr;
}

HRESULT Event_AdoptMotionData(HVEVENT* event, void* motion) {
    if (!event || !motion) return S_OK;
    const HVRECORDSERVICES& services = Project_RecordServices();
    HRESULT hr = S_OK;
    bool hasOwn =
        event->video.panCrop && services.panCropHasData && services.panCropHasData(event->video.panCrop);
    if (!hasOwn && services.panCropFromMotion) hr = services.panCropFromMotion(&event->video.panCrop, motion);
    if (services.motionFree) services.motionFree(&motion);
    return hr;
}

HRESULT TrackVideo_Write(HVTRACKTYPEPART* part, IStream* stream, uint32_t deep, HVTRACK* track) {
    if (!part || !track) return E_INVALIDARG;
    HVTRACKVIDEORECORD r{};
    r.size = kCurrentSize;
    r.wordA = part->videoWordA;
    r.wordB = part->videoWordB;
    r.options = part->videoOptions;
    CopyColor(r.fadeColor1, part->fadeColors[0]);
    CopyColor(r.fadeColor3, part->fadeColors[1]);
    CopyColor(r.fadeColor4, part->fadeColors[2]);
    r.secondCompositingWord = part->secondCompositingWord;
    r.compositingMode = part->compositor.mode;
    r.compositingValue = part->compositor.value;
    r.compositorClass = part->compositor.classId;
    r.compositorChainCount = FxChain_GetCount(track->videoFx[HVTRACKFX_COMPOSITOR]);
    r.parentMode = part->parentCompositor.mode;
    r.parentValue = part->parentCompositor.value;
    r.parentClass = part->parentCompositor.classId;
    r.parentChainCount = FxChain_GetCount(track->videoFx[HVTRACKFX_PARENTCOMPOSITOR]);
    r.wordC = part->videoWordC;
    r.fxChainCount = FxChain_GetCount(track->videoFx[HVTRACKFX_VIDEO]);
    r.compositeLevel = VideoParam(track, kParamCompositeLevel);
    r.fade = VideoParam(track, kParamFade);
    r.compositingLevel = track->compositeLevel;
    r.muted = VideoParam(track, kVideoParamMute) != 0.0f ? 1 : 0;
    HRESULT hr = IStream_WriteExact(stream, &r, sizeof r);
    if (FAILED(hr) || !deep) return hr;
    const HVRECORDSERVICES& services = Project_RecordServices();
    if (services.motion2DWrite) {
        hr = services.motion2DWrite(track, 0, stream);
        if (SUCCEEDED(hr)) hr = services.motion2DWrite(track, 1, stream);
    }
    for (int slot : {HVTRACKFX_COMPOSITOR, HVTRACKFX_PARENTCOMPOSITOR, HVTRACKFX_VIDEO})
        if (SUCCEEDED(hr) && FxChain_GetCount(track->videoFx[slot]) > 0)
            hr = services.chainWriteAll(track->videoFx[slot], stream, deep);
    return hr;
}

HRESULT TrackVideo_Read(IStream* stream, uint32_t deep, HVTRACKTYPEPART* part, HVTRACK* track) {
    if (!part || !track) return E_INVALIDARG;
    int32_t size = 0;
    HRESULT hr = Stream_ReadInt32(stream, &size);
    if (FAILED(hr)) return hr;
    switch (size) {
        case 100:
        case 104:
        case 108:
        case 112:
        case 128:
            return ReadV1(stream, deep, part, track, static_cast<uint32_t>(size));
        case 140:
        case 148:
            return TrackVideo_ReadV2(stream, deep, part, track, static_cast<uint32_t>(size));
        default:
            if (size >= 149) return TrackVideo_ReadV3(stream, deep, part, track, static_cast<uint32_t>(size));
            return HV_E_READ;
    }
}

HRESULT TrackVideo_ReadV2(IStream* stream, uint32_t deep, HVTRACKTYPEPART* part, HVTRACK* track,
                          uint32_t size) {
    HVTRACKVIDEORECORD2 r{};
    r.compositeLevel = 1.0f;
    r.size = static_cast<int32_t>(size);
    HRESULT hr = IStream_ReadExact(stream, reinterpret_cast<uint8_t*>(&r) + 4, size - 4);
    if (FAILED(hr)) return hr;
    PresetParent(part);
    TakeCommon(part, r);
    part->compositor.mode = CompositingMode(r.compositingMode);
    part->compositor.value = r.compositingValue;
    part->compositor.classId = r.compositorClass;
    ResolvePlugInCompositor(&part->compositor);
    track->compositeLevel = (r.options & kLevelOption) ? 1 : 0;
    SetVideoParam(track, kParamCompositeLevel, r.compositeLevel);
    SetVideoParam(track, kParamFade, r.fade);
    if (!deep) return S_OK;
    hr = ReadMotionData(stream, track);
    if (SUCCEEDED(hr))
        hr = ReadChain(stream, deep, track, HVTRACKFX_VIDEO, r.fxChainCount, HVFXOWNER_TRACK,
                       IDS_FXLABEL_TRACK);
    if (SUCCEEDED(hr))
        hr = ReadChain(stream, deep, track, HVTRACKFX_MASK, r.maskChainCount, HVFXOWNER_TRACKMASK,
                       IDS_FXLABEL_TRACKMASK);
    if (SUCCEEDED(hr))
        hr = ReadChain(stream, deep, track, HVTRACKFX_COMPOSITOR, r.compositorChainCount,
                       HVFXOWNER_COMPOSITOR, IDS_FXLABEL_TRACK);
    return hr;
}

HRESULT TrackVideo_ReadV3(IStream* stream, uint32_t deep, HVTRACKTYPEPART* part, HVTRACK* track,
                          uint32_t size) {
    HVTRACKVIDEORECORD r{};
    r.size = static_cast<int32_t>(size);
    r.compositingValue = 1.0f;
    r.parentValue = 1.0f;
    r.compositeLevel = 1.0f;
    HRESULT hr = Record_ReadHeader(stream, reinterpret_cast<uint8_t*>(&r) + 4, sizeof r - 4, size - 4);
    if (FAILED(hr)) return hr;
    TakeCommon(part, r);
    part->compositor.mode = CompositingMode(r.compositingMode);
    part->compositor.value = r.compositingValue;
    part->compositor.classId = r.compositorClass;
    part->parentCompositor.mode = CompositingMode(r.parentMode);
    part->parentCompositor.value = r.parentValue;
    part->parentCompositor.classId = r.parentClass;
    track->compositeLevel =
        size <= kLevelInOptionsSize ? ((r.options & kLevelOption) ? 1 : 0) : r.compositingLevel;
    SetVideoParam(track, kParamCompositeLevel, r.compositeLevel);
    SetVideoParam(track, kParamFade, r.fade);
    SetVideoParam(track, kVideoParamMute, r.muted ? 1.0f : 0.0f);
    if (!deep) return S_OK;
    const HVRECORDSERVICES& services = Project_RecordServices();
    if (services.motion2DRead) {
        hr = services.motion2DRead(stream, track, 0, deep);
        if (SUCCEEDED(hr)) hr = services.motion2DRead(stream, track, 1, deep);
    }
    if (SUCCEEDED(hr))
        hr = ReadChain(stream, deep, track, HVTRACKFX_COMPOSITOR, r.compositorChainCount,
                       HVFXOWNER_COMPOSITOR, IDS_FXLABEL_TRACK);
    if (SUCCEEDED(hr))
        hr = ReadChain(stream, deep, track, HVTRACKFX_PARENTCOMPOSITOR, r.parentChainCount,
                       HVFXOWNER_PARENTCOMPOSITOR, IDS_FXLABEL_TRACK);
    if (SUCCEEDED(hr))
        hr = ReadChain(stream, deep, track, HVTRACKFX_VIDEO, r.fxChainCount, HVFXOWNER_TRACK,
                       IDS_FXLABEL_TRACK);
    return hr;
}
