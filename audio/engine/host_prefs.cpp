// Engine configuration from the preferences: the engine properties the host pushes to the engine mixer and
// answers through the preference callback, by the core library's property ids.
#include "audio/engine/engine_shell.h"
#include "audio/engine/host_mixer.h"

#include "dialogs/appprefs.h"
#include "project/project.h"

#include <cstring>

namespace {

// The push order is fixed.
constexpr int32_t kPushOrder[] = {7, 6, 16, 17, 112, 113, 130, 96, 97, 64, 144, 145, 131, 10, 11, 114, 115, 116, 128, 129};

bool Is64Bit(int32_t id) {
    return id == 6 || id == 7 || id == 10 || id == 11 || id == 145;
}

// The value of a property (tag and bits as the caller gives them for 16 and 17); false for unknown ids.
bool Value(int32_t id, uint32_t tag, uint32_t bits, int64_t* out) {
    const tHVAPPPREFS* p = AppPrefs_Get();
    switch (id) {
        case 6:
            *out = p->mixerProperty6;
            return true;
        case 7:
            *out = HvHostMixer_ComputeProperty7();
            return true;
        case 10:
            *out = p->mixerProperty10;
            return true;
        case 11:
            *out = p->mixerProperty11;
            return true;
        case 16:
            *out = tag;
            return true;
        case 17:
            *out = bits;
            return true;
        case 64:
            *out = p->maxFxPerGraph;
            return true;
        case 96:
            *out = p->mixerBlockSize;
            return true;
        case 97:
            *out = p->meterPeakSampleSize;
            return true;
        case 112:
            *out = p->mixerProperty112;
            return true;
        case 113:
            *out = p->mixerProperty113;
            return true;
        case 114:
            *out = p->try24BitPackedOnPlay;
            return true;
        case 115:
            *out = p->mixerProperty115;
            return true;
        case 116:
            *out = p->try24BitPackedOnRec;
            return true;
        case 128:
            *out = p->mixerProperty128;
            return true;
        case 129:
            *out = p->mixerProperty129;
            return true;
        case 130:
            *out = p->closePortsOnFocusLoss == 0 ? 1 : 0;
            return true;
        case 131:
            *out = p->groupFxWithBuses;
            return true;
        case 144:
            *out = p->mixerProperty144;
            return true;
        case 145:
            *out = p->mixerProperty145;
            return true;
        default:
            return false;
    }
}

HRESULT Push(IHVMixer* mixer, uint32_t tag, uint32_t bits) {
    HRESULT hr = S_OK;
    for (int32_t id : kPushOrder) {
        int64_t v = 0;
        Value(id, tag, bits, &v);
        if (Is64Bit(id)) {
            hr = mixer->SetEngineProperty(id, &v);
        } else {
            const int32_t v32 = static_cast<int32_t>(v);
            hr = mixer->SetEngineProperty(id, &v32);
        }
    }
    return hr;
}

} // namespace

int64_t HvHostMixer_ComputeProperty7() {
    tHVAPPPREFS* p = AppPrefs_Get();
    const int64_t v = static_cast<int64_t>(p->mixerCircbufMultiplier) * p->mixerProperty6 / 2;
    p->mixerCircbufLength = v;
    return v;
}

HRESULT CHostMixer::ApplyEnginePrefs() {
    if (!mixer) return E_UNEXPECTED;
    const tHVAPPPREFS* p = AppPrefs_Get();
    Push(mixer, p->mixSampleFormatTag, p->mixBitsPerSample);
    if (SUCCEEDED(mixer->SetRmsMeterMode(p->rmsVuMeterMode)))
        mixer->SetVuMeterType(static_cast<int32_t>(p->vuMeterType));
    return S_OK;
}

HRESULT HvHostMixer_ApplyPrefsToMixer(IHVMixer* mixer) {
    if (!mixer) return E_POINTER;
    return Push(mixer, 3, 32);
}

int CALLBACK HvHostMixer_PrefCallback(IHVMixer*, void*, int32_t id, void* out) {
    if (!out) return 1;
    if (id == 18) {
        HVPROJECT* project = HvEngine_CurrentProject();
        const int32_t rate = project ? project->audio.sampleRate : 0;
        std::memcpy(out, &rate, 4);
        return 0;
    }
    // The mix format is pushed, never answered.
    if (id == 16 || id == 17) return 1;
    int64_t v = 0;
    if (!Value(id, 0, 0, &v)) return 1;
    if (Is64Bit(id)) {
        std::memcpy(out, &v, 8);
    } else {
        const int32_t v32 = static_cast<int32_t>(v);
        std::memcpy(out, &v32, 4);
    }
    return 0;
}

HRESULT HvHostMixer_SetMeterModes(int32_t rmsMode, uint32_t meterType) {
    tHVAPPPREFS* p = AppPrefs_Get();
    p->rmsVuMeterMode = rmsMode;
    p->vuMeterType = meterType;
    CHostMixer* h = HvHostMixer_Get();
    if (!h || !h->mixer) return S_FALSE;
    HRESULT hr = h->mixer->SetRmsMeterMode(rmsMode);
    if (hr >= 0) hr = h->mixer->SetVuMeterType(static_cast<int32_t>(meterType));
    return hr;
}

HRESULT HvHostMixer_SetPreviewLevel(double level) {
    CHostMixer* h = HvHostMixer_Get();
    if (!h || !h->mixer) return S_FALSE;
    return h->mixer->SetPreviewLevel(level);
}
