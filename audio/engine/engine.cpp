#include "audio/engine/engine.h"
#include "audio/engine/enginehost.h"
#include "audio/engine/streampool.h"
#include "audio/engine/trackmixer.h"
#include "audio/engine/trackstream.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvpeakbuf.h"
#include "project/project.h"
#include "project/track.h"

#include <objbase.h>

#include <new>

namespace {

// The process-wide slots: the render callbacks reach the engine and its components without an object.
CHVAudio5Engine* g_engine = nullptr;
HVSTREAMPOOL* g_pool = nullptr;
HVTRACKMIXER* g_trackMixer = nullptr;
int64_t g_outputLatency = 0;
int32_t g_outputBuffers = 0;
volatile LONG g_instances = 0;
CRITICAL_SECTION g_previewLock;
bool g_previewLockReady = false;

// Peak buffer index of a channel-pair mask: 3 -> 0, 48 -> 1, 12 -> 2.
int PeakIndex(int32_t mask) {
    switch (mask) {
        case 3:
            return 0;
        case 48:
            return 1;
        case 12:
            return 2;
        default:
            return -1;
    }
}

void DropPeaks(HVPeakBuffer*& peaks) {
    if (!peaks) return;
    if (InterlockedDecrement(&peaks->refs) == 0) peaks->Destroy();
    peaks = nullptr;
}

} // namespace

HVTrackIdleEventWrapper::HVTrackIdleEventWrapper(HVTRACK* track) : track_(track) {
    if (track_) InterlockedIncrement(&track_->render.busyCount);
}

HVTrackIdleEventWrapper::~HVTrackIdleEventWrapper() {
    if (!track_) return;
    if (InterlockedDecrement(&track_->render.busyCount) == 0 &&
        InterlockedCompareExchange(&track_->render.idleWaiters, 0, 0) > 0 && track_->engineEvent)
        SetEvent(track_->engineEvent);
}

void HvTrack_WaitIdle(HVTRACK* track) {
    if (!track || !track->engineEvent) return;
    InterlockedIncrement(&track->render.idleWaiters);
    for (;;) {
        // Reset first, then look: a renderer that leaves after the look sees the waiter and sets the event.
        ResetEvent(track->engineEvent);
        if (InterlockedCompareExchange(&track->render.busyCount, 0, 0) == 0) break;
        DWORD index = 0;
        HANDLE event = track->engineEvent;
        const HRESULT hr = CoWaitForMultipleHandles(0, 100, 1, &event, &index);
        if (FAILED(hr) && hr != RPC_S_CALLPENDING) WaitForSingleObject(event, 100);
    }
    InterlockedDecrement(&track->render.idleWaiters);
}

// ---- creation and teardown -------------------------------------------------------------------------------

HRESULT HvAudioEngine_Create(CHVAudioEngineHostInterface* host, CHVAudio5Engine** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    void* block = HvMem_AllocZ(sizeof(CHVAudio5Engine));
    if (!block) return E_OUTOFMEMORY;
    auto* engine = new (block) CHVAudio5Engine;
    engine->refs = 1;
    HRESULT hr = HvAudioEngine_Init(engine, host);
    if (FAILED(hr)) {
        engine->Release();
        return hr;
    }
    *out = engine;
    return hr;
}

HRESULT HvAudioEngine_Init(CHVAudio5Engine* engine, CHVAudioEngineHostInterface* host) {
    if (!host) return E_INVALIDARG;
    // One engine at a time. The engine that holds the count gives it back in its destructor (it is the one
    // with a host); a refused second engine gives it back at once.
    if (InterlockedIncrement(&g_instances) != 1) {
        InterlockedDecrement(&g_instances);
        return E_UNEXPECTED;
    }
    host->AddRef();
    engine->host = host;
    return HvAudioEngine_CreateComponents(engine);
}

HRESULT HvAudioEngine_CreateComponents(CHVAudio5Engine* engine) {
    g_engine = engine;
    // The pool exists before the mixer that drives it, and goes first at teardown.
    HRESULT hr = HvStreamPool_Create(engine, &engine->pool);
    g_pool = engine->pool;
    if (!g_previewLockReady) {
        InitializeCriticalSection(&g_previewLock);
        g_previewLockReady = true;
    }
    if (FAILED(hr)) return hr;
    hr = TrackMixer_Create(engine->host, engine, &engine->trackMixer);
    g_trackMixer = engine->trackMixer;
    if (FAILED(hr)) return hr;
    // The asynchronous reader, the metronome, the record instance and the preroll queue are components of
    // their own that this engine does not have yet: reads go straight through each take's converter chain.
    return S_OK;
}

void HvAudioEngine_DestroyComponents() {
    CHVAudio5Engine* engine = g_engine;
    if (engine && engine->pool) {
        HvStreamPool_Destroy(&engine->pool);
        g_pool = nullptr;
    }
    if (engine && engine->trackMixer) {
        TrackMixer_Destroy(&engine->trackMixer);
        g_trackMixer = nullptr;
    }
    if (g_previewLockReady) {
        DeleteCriticalSection(&g_previewLock);
        g_previewLockReady = false;
    }
    g_engine = nullptr;
}

void CHVAudio5Engine::DeletingDestructor(int free) {
    if (g_engine == this) HvAudioEngine_DestroyComponents();
    if (host) {
        InterlockedDecrement(&g_instances);
        host->Release();
        host = nullptr;
    }
    if (free) {
        this->~CHVAudio5Engine();
        HvMem_Free(this);
    }
}

ULONG CHVAudio5Engine::AddRef() {
    return InterlockedIncrement(&refs);
}

ULONG CHVAudio5Engine::Release() {
    ULONG n = InterlockedDecrement(&refs);
    if (!n) DeletingDestructor(1);
    return n;
}

// ---- slots -----------------------------------------------------------------------------------------------

HRESULT CHVAudio5Engine::CreateTrackStream(HVTRACK* track, HVTRACKSTREAM** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* record = static_cast<HVTRACKSTREAM*>(HvMem_AllocZ(sizeof(HVTRACKSTREAM)));
    if (!record) return E_OUTOFMEMORY;
    record->owner = track;
    record->busy = 0;
    record->wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!record->wakeEvent) {
        HvMem_Free(record);
        return HV_E_THREADCREATE;
    }
    *out = record;
    return S_OK;
}

HRESULT CHVAudio5Engine::DestroyTrackStream(HVTRACKSTREAM** record) {
    if (!record || !*record) return S_FALSE;
    HVTRACKSTREAM* r = *record;
    TrackStream_ReleaseRender(r->owner);
    if (r->wakeEvent) CloseHandle(r->wakeEvent);
    for (HVPeakBuffer*& p : r->peaks) DropPeaks(p);
    HvMem_Free(r);
    *record = nullptr;
    return S_OK;
}

HRESULT CHVAudio5Engine::RefreshThreadSetting(int, int, int) {
    HvStreamPool_RefreshThreadSetting(pool);
    return S_OK;
}

HRESULT CHVAudio5Engine::SetRenderMode(int mode) {
    return HvAudioEngine_SetRenderMode(mode);
}

HRESULT CHVAudio5Engine::SetCurrentProject(HVPROJECT* project, const WAVEFORMATEX* format) {
    HvStreamPool_SetProjectFormat(pool, project, format);
    return S_OK;
}

HRESULT CHVAudio5Engine::GetTrackPeakLevels(HVTRACKSTREAM* record, int32_t mask, int64_t time, float* levels,
                                            int32_t* clips) {
    const int i = PeakIndex(mask);
    if (!record || i < 0 || !record->peaks[i]) return S_FALSE;
    return record->peaks[i]->GetLevelsWithClip(time, levels, clips);
}

HRESULT CHVAudio5Engine::GetTrackLevels(HVTRACKSTREAM* record, int32_t mask, int64_t time, float* levels) {
    const int i = PeakIndex(mask);
    if (!record || i < 0 || !record->peaks[i]) return S_FALSE;
    return record->peaks[i]->GetLevels(time, levels);
}

void CHVAudio5Engine::NoteTrackMixChange(HVTRACKSTREAM* record) {
    if (record) InterlockedIncrement(&record->mixChangeCount);
}

HRESULT CHVAudio5Engine::FlushReadRequests() {
    // Without a preroll queue no read is outstanding.
    return S_OK;
}

int32_t CHVAudio5Engine::GetTrackRecordingPass(HVTRACK* track) {
    return track && track->engineStream ? track->engineStream->recordingPass : 0;
}

int32_t CHVAudio5Engine::GetMaxTrackBufferSize() {
    return host->GetMaxTrackBufferSize();
}
int32_t CHVAudio5Engine::GetTrackBufferInitialSize() {
    return host->GetTrackBufferInitialSize();
}
int32_t CHVAudio5Engine::GetTrackRenderBuffer() {
    return host->GetTrackRenderBuffer();
}
int32_t CHVAudio5Engine::GetTrackRenderChunkSize() {
    return host->GetTrackRenderChunkSize();
}
int32_t CHVAudio5Engine::GetTrackRenderPrebuffer() {
    return host->GetTrackRenderPrebuffer();
}
int32_t CHVAudio5Engine::GetTrackRenderThreadDelta() {
    return host->GetTrackRenderThreadDelta();
}
int32_t CHVAudio5Engine::GetRecordInputMonitoring() {
    return host->GetRecordInputMonitoring();
}
int32_t CHVAudio5Engine::GetSetting10649() {
    return host->GetSetting10649();
}
int32_t CHVAudio5Engine::GetResetFpuParanoia() {
    return host->GetResetFpuParanoia();
}
int32_t CHVAudio5Engine::GetTrackBasedMonitoring() {
    return host->GetTrackBasedMonitoring();
}
int32_t CHVAudio5Engine::GetTrackRenderThreadEnable() {
    return host->GetTrackRenderThreadEnable();
}
int64_t CHVAudio5Engine::GetTrackRenderLatency() {
    return host->GetTrackRenderLatency();
}
int32_t CHVAudio5Engine::GetBoostThreadPriority() {
    return host->GetBoostThreadPriority();
}
int32_t CHVAudio5Engine::GetThreadAffinity() {
    return host->GetThreadAffinity();
}
int32_t CHVAudio5Engine::GetThreadedReadScheduling() {
    return host->GetThreadedReadScheduling();
}
int32_t CHVAudio5Engine::GetDimMixerOutput() {
    return host->GetDimMixerOutput();
}
int32_t CHVAudio5Engine::GetPrerollDelay() {
    return host->GetPrerollDelay();
}
int32_t CHVAudio5Engine::GetPrerollStrobe() {
    return host->GetPrerollStrobe();
}
int32_t CHVAudio5Engine::GetDimAttenuation() {
    return host->GetDimAttenuation();
}
int32_t CHVAudio5Engine::GetPreFaderSendsListenToMute() {
    return host->GetPreFaderSendsListenToMute();
}
int32_t CHVAudio5Engine::GetSetting10921() {
    return host->GetSetting10921();
}
int32_t CHVAudio5Engine::GetRmsMeterMode() {
    return host->GetRmsMeterMode();
}
int32_t CHVAudio5Engine::GetVuMeterType() {
    return host->GetVuMeterType();
}

// ---- engine functions ------------------------------------------------------------------------------------

CHVAudio5Engine* HvAudioEngine_Get() {
    return g_engine;
}

HVSTREAMPOOL* HvAudioEngine_GetPool() {
    return g_pool;
}

HVTRACKMIXER* HvAudioEngine_GetTrackMixer() {
    return g_trackMixer;
}

int64_t HvAudioEngine_GetOutputLatency() {
    return g_outputLatency;
}

int32_t HvAudioEngine_GetOutputBuffers() {
    return g_outputBuffers;
}

CRITICAL_SECTION* HvAudioEngine_GetPreviewLock() {
    return g_previewLockReady ? &g_previewLock : nullptr;
}

HRESULT HvAudioEngine_SetRenderMode(int) {
    if (!g_engine) return E_UNEXPECTED;
    // Every stream's readers go; the next render opens them in the new mode.
    return HvAudioEngine_ReleaseStream(nullptr);
}

HRESULT HvAudioEngine_RestartReader() {
    return g_engine ? S_OK : E_UNEXPECTED;
}

HRESULT HvAudioEngine_ReleaseStream(HVMEDIASTREAM* stream) {
    if (!g_pool) return S_FALSE;
    HvStreamPool_ReleaseStreamReads(g_pool, stream);
    return S_OK;
}

void HvAudioEngine_SetOutputLatency(int64_t latency, int32_t buffers) {
    g_outputLatency = latency;
    g_outputBuffers = buffers;
    if (g_engine) {
        g_engine->outputLatency = latency;
        g_engine->outputBuffers = buffers;
    }
    if (g_pool) HvStreamPool_UpdateLookahead(g_pool);
}

void HvAudioEngine_ReportError(HRESULT code) {
    if (g_engine && g_engine->host) g_engine->host->ReportError(code);
}

void HvAudioEngine_ClearError() {
    if (g_engine && g_engine->host) g_engine->host->ClearError();
}

HVTRACK* HvAudioEngine_GetStreamTrack(const tHVLIST* tracks, int index) {
    if (!tracks || index < 0 || index >= tracks->nItems) return nullptr;
    HVTRACK* track = reinterpret_cast<HVTRACK* const*>(tracks->pItems)[index];
    if (!track || InterlockedCompareExchange(&track->streamSuspendCount, 0, 0) != 0) return nullptr;
    return track;
}
