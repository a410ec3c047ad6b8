#include "audio/engine/enginehost.h"
#include "audio/engine/engine.h"
#include "audio/engine/engine_shell.h"
#include "audio/engine/trackmixer.h"
#include "audio/engine/transportops.h"
#include "audio/engine/uimessages.h"
#include "audio/envelope.h"

#include "dialogs/appprefs.h"
#include "hvcore/hvmem.h"
#include "audio/engine/trackstream.h"
#include "project/track.h"
#include "project/trackstream_hooks.h"

#include <new>

namespace {

CHVCraleInterface* g_host = nullptr;
CHVAudio5Engine* g_hostEngine = nullptr;

const tHVAPPPREFS& EnginePrefs() {
    return *AppPrefs_Get();
}

// The model's track hooks: each audio track gets its stream record from the engine (operations 3, 4 and 10)
// and its edits suspend its stream.
HRESULT CreateStream(HVTRACK* track) {
    if (!g_hostEngine || !track || track->engineStream) return S_FALSE;
    return g_hostEngine->CreateTrackStream(track, &track->engineStream);
}

void DestroyStream(HVTRACK* track) {
    if (g_hostEngine && track && track->engineStream) g_hostEngine->DestroyTrackStream(&track->engineStream);
}

void NoteMixChange(HVTRACK* track) {
    if (g_hostEngine && track) g_hostEngine->NoteTrackMixChange(track->engineStream);
}

const HvTrackStreamHooks kTrackHooks = {CreateStream, DestroyStream, HvAudioTrack_SuspendStream, NoteMixChange};

} // namespace

HRESULT HvEngineHost_Create() {
    void* block = HvMem_AllocZ(sizeof(CHVCraleInterface));
    if (!block) return E_OUTOFMEMORY;
    auto* host = new (block) CHVCraleInterface;
    host->refs = 1;
    g_host = host;
    HRESULT hr = HvAudioEngine_Create(host, &g_hostEngine);
    if (SUCCEEDED(hr) && !g_hostEngine) hr = E_OUTOFMEMORY;
    if (FAILED(hr)) {
        host->DeletingDestructor(1);
        g_host = nullptr;
        g_hostEngine = nullptr;
        return hr;
    }
    Track_SetStreamHooks(&kTrackHooks);
    HvEnvelope_SetRenderPassCounter(TrackMixer_RenderPassCounter());
    return S_OK;
}

void HvEngineHost_Destroy() {
    Track_SetStreamHooks(nullptr);
    HvEnvelope_SetRenderPassCounter(nullptr);
    if (g_hostEngine) g_hostEngine->Release();
    g_hostEngine = nullptr;
    if (g_host) g_host->Release();
    g_host = nullptr;
}

CHVCraleInterface* HvEngineHost_Get() {
    return g_host;
}

CHVAudio5Engine* HvEngineHost_GetEngine() {
    return g_hostEngine;
}

LRESULT HvEngineHost_OnErrorMessage() {
    return g_host ? g_host->OnErrorMessage() : 0;
}

void CHVCraleInterface::DeletingDestructor(int free) {
    if (free) {
        this->~CHVCraleInterface();
        HvMem_Free(this);
    }
}

ULONG CHVCraleInterface::AddRef() {
    return InterlockedIncrement(&refs);
}

ULONG CHVCraleInterface::Release() {
    ULONG n = InterlockedDecrement(&refs);
    if (!n) DeletingDestructor(1);
    return n;
}

HVTRACKSTREAM* CHVCraleInterface::GetTrackStream(HVTRACK* track) {
    return track ? track->engineStream : nullptr;
}

int32_t CHVCraleInterface::GetHostValue() {
    return hostValue;
}

void* CHVCraleInterface::GetHostPointer() {
    return hostPointer;
}

int32_t CHVCraleInterface::IsErrorPending() {
    return errorPending;
}

HRESULT CHVCraleInterface::GetPendingError() {
    return pendingError;
}

void CHVCraleInterface::ReportError(HRESULT code) {
    // The first report wins; later ones are dropped until the UI thread has handled it.
    if (InterlockedCompareExchange(&errorPending, 1, 0) != 0) return;
    InterlockedExchange(&pendingError, code);
    HvEngine_PostToUi(HVFRAMEMSG_ENGINEERROR, 0, 0);
}

HRESULT CHVCraleInterface::ClearError() {
    InterlockedExchange(&pendingError, 0);
    InterlockedExchange(&errorPending, 0);
    return S_OK;
}

LRESULT CHVCraleInterface::OnErrorMessage() {
    // Playback or recording stops or restarts cleanly before the error state is cleared.
    HvTransport_Refresh(0, 1, 1);
    ClearError();
    return 1;
}

int32_t CHVCraleInterface::Reserved11() {
    return 0;
}
int32_t CHVCraleInterface::GetMaxTrackBufferSize() {
    return EnginePrefs().maxTrackBufferSize;
}
int32_t CHVCraleInterface::GetTrackBufferInitialSize() {
    return static_cast<int32_t>(EnginePrefs().trackBufferInitialSize);
}
int32_t CHVCraleInterface::GetTrackRenderBuffer() {
    return EnginePrefs().trackRenderBuffer;
}
int32_t CHVCraleInterface::GetTrackRenderChunkSize() {
    return EnginePrefs().trackRenderChunkSize;
}
int32_t CHVCraleInterface::GetTrackRenderPrebuffer() {
    return EnginePrefs().trackRenderPrebuffer;
}
int32_t CHVCraleInterface::GetTrackRenderThreadDelta() {
    return EnginePrefs().trackRenderThreadDelta;
}
int32_t CHVCraleInterface::GetRecordInputMonitoring() {
    return EnginePrefs().enableRecordInputMonitoring;
}
int32_t CHVCraleInterface::GetSetting10649() {
    return EnginePrefs().setting10649;
}
int32_t CHVCraleInterface::GetResetFpuParanoia() {
    return EnginePrefs().resetFpuParanoia;
}
int32_t CHVCraleInterface::GetTrackBasedMonitoring() {
    return EnginePrefs().trackBasedInputMonitoring;
}
int32_t CHVCraleInterface::GetTrackRenderThreadEnable() {
    return EnginePrefs().trackRenderThreadEnable;
}
int64_t CHVCraleInterface::GetTrackRenderLatency() {
    return EnginePrefs().trackRenderLatency;
}
int32_t CHVCraleInterface::GetBoostThreadPriority() {
    return EnginePrefs().boostTrackRenderPriority;
}
int32_t CHVCraleInterface::GetThreadAffinity() {
    return EnginePrefs().trackRenderAffinity;
}
int32_t CHVCraleInterface::GetThreadedReadScheduling() {
    return EnginePrefs().useThreadedReadScheduling;
}
int32_t CHVCraleInterface::GetDimMixerOutput() {
    return EnginePrefs().dimMixerOutput;
}
int32_t CHVCraleInterface::GetPrerollDelay() {
    return EnginePrefs().audioPrerollDelay;
}
int32_t CHVCraleInterface::GetPrerollStrobe() {
    return EnginePrefs().audioPrerollStrobe;
}
int32_t CHVCraleInterface::GetDimAttenuation() {
    return EnginePrefs().dimAttenuation;
}
int32_t CHVCraleInterface::GetPreFaderSendsListenToMute() {
    return EnginePrefs().preFaderSendsListenToMute;
}
int32_t CHVCraleInterface::GetSetting10921() {
    return EnginePrefs().setting10921;
}
int32_t CHVCraleInterface::GetRmsMeterMode() {
    return EnginePrefs().rmsVuMeterMode;
}
int32_t CHVCraleInterface::GetVuMeterType() {
    return static_cast<int32_t>(EnginePrefs().vuMeterType);
}
