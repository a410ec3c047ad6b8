#include "audio/engine/trackmixer.h"
#include "audio/engine/engine.h"
#include "audio/engine/engine_envelopes.h"
#include "audio/engine/engine_shell.h"
#include "audio/engine/enginehost.h"
#include "audio/engine/streampool.h"
#include "audio/engine/trackmix.h"

#include "audio/envelope.h"

#include "hvcore/hvloop.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvmixer.h"
#include "project/project.h"
#include "project/projectmix.h"
#include "project/track.h"

#include <algorithm>

namespace {

volatile uint32_t g_renderPasses = 0;

// The static pan envelopes: type, neutral value.
struct StaticEnvelope {
    int type;
    float value;
};
constexpr StaticEnvelope kStatic[4] = {{1, 0.0f}, {96, 0.0f}, {101, 1.0f}, {97, 1.0f}};

HVOUTPUTCOUNTER* Alloc(int32_t count) {
    return count > 0 ? static_cast<HVOUTPUTCOUNTER*>(HvMem_AllocZ(sizeof(HVOUTPUTCOUNTER) * count)) : nullptr;
}

HVOUTPUTCOUNTER* Pick(HVTRACKMIXER* m, int32_t kind, int32_t mixerType, int32_t mask, int32_t index) {
    if (kind == HVOUTPUT_BUS || kind == HVOUTPUT_MONITORBUS) {
        if (index == 0 && mixerType == 2 && mask) {
            const int group = mask == 0x3 ? 0 : mask == 0x30 ? 1 : 2;
            return group < m->groupCount && m->groupCounters ? &m->groupCounters[group] : nullptr;
        }
        return index >= 0 && index < m->busCount && m->busCounters ? &m->busCounters[index] : nullptr;
    }
    if (kind == HVOUTPUT_SEND || kind == HVOUTPUT_MONITORSEND)
        return index >= 0 && index < m->sendCount && m->sendCounters ? &m->sendCounters[index] : nullptr;
    return nullptr;
}

// Reads the loop point from the mixer; a loop that playback starts after is switched off.
void ReadLoop(HVMIXERCALLCONTEXT* context, HVSTREAMPOOL* pool, int64_t position) {
    if (!pool || !context->mixer) return;
    _tag_looppoint loop{};
    if (FAILED(context->mixer->GetPlayRegion(&loop))) return;
    if (loop.enabled && position >= loop.startSamples + loop.lengthSamples) loop.enabled = 0;
    pool->loop = loop;
}

// Reverse play before the loop start suspends the loop until play runs forward again.
bool g_loopSuspended = false;
void FixLoopForReverse(HVMIXERCALLCONTEXT* context, HVSTREAMPOOL* pool) {
    if (!pool) return;
    if (context->rate < 0 && pool->loop.enabled && context->position < pool->loop.startSamples) {
        pool->loop.enabled = 0;
        g_loopSuspended = true;
    } else if (context->rate >= 0 && g_loopSuspended) {
        pool->loop.enabled = 1;
        g_loopSuspended = false;
    }
}

} // namespace

HRESULT TrackMixer_Create(CHVAudioEngineHostInterface* host, CHVAudio5Engine* engine, HVTRACKMIXER** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* m = static_cast<HVTRACKMIXER*>(HvMem_AllocZ(sizeof(HVTRACKMIXER)));
    if (!m) return E_OUTOFMEMORY;
    m->host = host;
    m->engine = engine;
    HvAudioEngine_ClearError();
    if (host) host->ClearError();
    for (int i = 0; i < 4; ++i) {
        m->staticPan[i] = EngineEnvelope_CreateStatic(kStatic[i].type, -1.0f, 1.0f, 0.0f, kStatic[i].value);
        if (!m->staticPan[i]) {
            TrackMixer_Destroy(&m);
            return E_OUTOFMEMORY;
        }
    }
    *out = m;
    return S_OK;
}

void TrackMixer_Destroy(HVTRACKMIXER** slot) {
    if (!slot || !*slot) return;
    HVTRACKMIXER* m = *slot;
    *slot = nullptr;
    for (tHVENVELOPE*& e : m->staticPan) {
        EngineEnvelope_Destroy(e);
        e = nullptr;
    }
    TrackMixer_FreeCounters(m);
    HvMem_Free(m->scratchBlock);
    HvMem_Free(m);
}

void TrackMixer_FreeCounters(HVTRACKMIXER* m) {
    if (!m) return;
    HvMem_Free(m->groupCounters);
    HvMem_Free(m->busCounters);
    HvMem_Free(m->sendCounters);
    m->groupCounters = m->busCounters = m->sendCounters = nullptr;
}

void TrackMixer_AllocCounters(HVTRACKMIXER* m, HVPROJECT* project) {
    if (!m) return;
    TrackMixer_FreeCounters(m);
    const int mode = Project_GetMasterMode(project);
    m->groupCount = mode == 1 ? 1 : mode == 2 || mode == 3 ? 3 : mode == 4 ? 4 : 0;
    m->busCount = Project_GetMixerNodeCount(project) + Project_GetBusCount(project);
    m->sendCount = Project_GetAssignableFxCount(project);
    m->groupCounters = Alloc(m->groupCount);
    m->busCounters = Alloc(m->busCount);
    m->sendCounters = Alloc(m->sendCount);
    m->maxPosition = 0;
}

int64_t TrackMixer_GetOutputPos(HVTRACKMIXER* m, int32_t kind, int32_t mixerType, int32_t mask, int32_t index) {
    if (!m) return 0;
    const HVOUTPUTCOUNTER* c = Pick(m, kind, mixerType, mask, index);
    return c ? c->position : 0;
}

void TrackMixer_AdvanceOutput(HVTRACKMIXER* m, int32_t kind, int32_t mixerType, int32_t mask, int32_t index,
                              int32_t count) {
    if (!m) return;
    HVOUTPUTCOUNTER* c = Pick(m, kind, mixerType, mask, index);
    if (!c) return;
    c->inactive = 0;
    c->renderedSinceReport = 1;
    c->position += count;
    if (c->position > m->maxPosition) m->maxPosition = c->position;
}

void TrackMixer_UpdateActivity(HVTRACKMIXER* m) {
    if (!m) return;
    auto update = [](HVOUTPUTCOUNTER* counters, int32_t n) {
        for (int32_t i = 0; counters && i < n; ++i) {
            HVOUTPUTCOUNTER& c = counters[i];
            if (c.renderedSinceReport) {
                ++c.renderedReports;
                c.renderedSinceReport = 0;
            }
            if (!c.renderedReports) c.inactive = 1;
        }
    };
    update(m->groupCounters, m->groupCount);
    update(m->busCounters, m->busCount);
    update(m->sendCounters, m->sendCount);
}

int64_t TrackMixer_GetSlowestPos(HVTRACKMIXER* m) {
    int64_t slowest = INT64_MAX;
    if (!m) return slowest;
    for (int32_t i = 0; m->sendCounters && i < m->sendCount; ++i)
        slowest = std::min(slowest, m->sendCounters[i].position);
    for (int32_t i = 1; m->busCounters && i < m->busCount; ++i)
        slowest = std::min(slowest, m->busCounters[i].position);
    if (m->groupCount > 1 && m->groupCounters) {
        for (int32_t i = 0; i < m->groupCount; ++i)
            if (!m->groupCounters[i].inactive) slowest = std::min(slowest, m->groupCounters[i].position);
    } else if (m->busCounters && m->busCount > 0 && !m->busCounters[0].inactive) {
        slowest = std::min(slowest, m->busCounters[0].position);
    }
    return slowest;
}

void TrackMixer_Stop(HVTRACKMIXER* m, int arg) {
    HVSTREAMPOOL* pool = HvAudioEngine_GetPool();
    const bool playing = pool && pool->running && pool->state == HVSTREAMPOOL_PLAYING;
    HvStreamPool_StopPlayback(pool, arg);
    if (playing) TrackMixer_FreeCounters(m);
}

void TrackMixer_EndRender(HVTRACKMIXER* m, HVPROJECT* project) {
    HVSTREAMPOOL* pool = HvAudioEngine_GetPool();
    const bool rendering = pool && pool->running && pool->state == HVSTREAMPOOL_RENDERING;
    HvStreamPool_EndRender(pool, project);
    if (rendering) TrackMixer_FreeCounters(m);
}

HRESULT TrackMixer_Start(HVTRACKMIXER* m, HVPROJECT* project, const WAVEFORMATEX* format, int64_t position, int arg) {
    TrackMixer_AllocCounters(m, project);
    return HvStreamPool_StartPlayback(HvAudioEngine_GetPool(), project, format, position, arg);
}

HRESULT TrackMixer_BeginRender(HVTRACKMIXER* m, HVPROJECT* project, const WAVEFORMATEX* format, int64_t position) {
    TrackMixer_AllocCounters(m, project);
    return HvStreamPool_BeginRender(HvAudioEngine_GetPool(), project, format, position);
}

void TrackMixer_OnPositionReport(HVTRACKMIXER* m, HVPROJECT* project, int64_t position, HVMIXERCALLCONTEXT*, int kind) {
    if (!m) return;
    const LONG blocks = InterlockedIncrement(&m->blockCounter);
    InterlockedExchange(&m->reportFlag, 1);
    if (blocks > 2) TrackMixer_UpdateActivity(m);
    if (kind == 0)
        HvStreamPool_Reposition(HvAudioEngine_GetPool(), project, position, m->maxPosition);
    else
        HvStreamPool_SyncPosition(HvAudioEngine_GetPool());
}

HRESULT TrackMixer_EnsureScratch(HVTRACKMIXER* m, const WAVEFORMATEX* format, int32_t frames) {
    if (!m || !format) return E_POINTER;
    const int64_t needed = static_cast<int64_t>(frames) * format->nBlockAlign + 64;
    if (m->scratchBytes >= needed) return S_OK;
    HvMem_Free(m->scratchBlock);
    m->scratchBlock = HvMem_AllocZ(static_cast<size_t>(needed));
    m->scratchBytes = m->scratchBlock ? needed : 0;
    m->scratch = m->scratchBlock
                     ? reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(m->scratchBlock) + 63) & ~uintptr_t{63})
                     : nullptr;
    return m->scratchBlock ? S_OK : E_OUTOFMEMORY;
}

int32_t TrackMixer_GetBlockCounter() {
    HVTRACKMIXER* m = HvAudioEngine_GetTrackMixer();
    return m ? m->blockCounter : 0;
}

HRESULT CALLBACK TrackGraph_OnNotify(void*, int32_t code, void* object, uint32_t bits) {
    auto* track = static_cast<HVTRACK*>(object);
    if (code != 3 || !track) return S_OK;
    const int32_t a = bits & 1, b = (bits >> 1) & 1;
    if (track->render.graphState[0] != a || track->render.graphState[1] != b) {
        track->render.graphState[0] = a;
        track->render.graphState[1] = b;
        HvEngine_SetProjectDirty(0x800000);
    }
    return S_OK;
}

// ---- the message handler ------------------------------------------------------------------------------------

const volatile uint32_t* TrackMixer_RenderPassCounter() {
    return &g_renderPasses;
}

int64_t CALLBACK HvAudioStream_RenderBlock(HVMIXERCALLCONTEXT* context, int32_t message, void* args, int32_t index,
                                           void* buffer, int32_t count, void*, int32_t) {
    // The argument word is the engine host context: its first field is the project being played.
    HVPROJECT* project = args ? *static_cast<HVPROJECT**>(args) : nullptr;
    if (!project || !context) return HVMIXER_CB_NOTHING;
    HVTRACKMIXER* m = HvAudioEngine_GetTrackMixer();
    HVSTREAMPOOL* pool = HvAudioEngine_GetPool();
    const WAVEFORMATEX* format = &context->format;
    switch (message) {
        case HVMIXMSG_BUFFERING:
        case HVMIXMSG_BUFFERING2: {
            int64_t latency = 0;
            int32_t buffers = 0;
            if (context->mixer && SUCCEEDED(context->mixer->GetOutputLatency(&latency, &buffers)))
                HvAudioEngine_SetOutputLatency(latency, buffers);
            return 0;
        }
        case HVMIXMSG_STOP:
            TrackMixer_Stop(m, 0);
            // Nothing renders now: envelopes that edits let go of while playback ran can go.
            HvEnvelope_FlushDeferred();
            return 0;
        case HVMIXMSG_START:
            TrackMixer_Stop(m, 1);
            if (m) InterlockedExchange(&m->blockCounter, 0);
            ReadLoop(context, pool, context->position);
            TrackMixer_Start(m, project, format, context->position, 1);
            return 0;
        case HVMIXMSG_LOOPCHANGE:
            ReadLoop(context, pool, context->position);
            HvStreamPool_LoopChanged(pool);
            return 0;
        case HVMIXMSG_STARTNOSTOP:
            ReadLoop(context, pool, context->position);
            if (m) InterlockedExchange(&m->blockCounter, 0);
            TrackMixer_Start(m, project, format, context->position, 1);
            return 0;
        case HVMIXMSG_CUE:
            TrackMixer_Stop(m, 1);
            if (m) InterlockedExchange(&m->blockCounter, 0);
            ReadLoop(context, pool, context->position);
            HvStreamPool_RestartReads(pool, project, format, context->position);
            return 0;
        case HVMIXMSG_POSITION:
            TrackMixer_OnPositionReport(m, project, context->position, context, 0);
            return 0;
        case HVMIXMSG_POSITION2:
            TrackMixer_OnPositionReport(m, project, context->position, context, 1);
            return 0;
        case HVMIXMSG_BEGINRENDER:
            TrackMixer_Stop(m, 1);
            if (m) InterlockedExchange(&m->blockCounter, 0);
            ReadLoop(context, pool, context->position);
            TrackMixer_BeginRender(m, project, format, context->position);
            return 0;
        case HVMIXMSG_ENDRENDER:
            TrackMixer_EndRender(m, project);
            HvEnvelope_FlushDeferred();
            return 0;
        case HVMIXMSG_BUSBLOCK: {
            FixLoopForReverse(context, pool);
            // Envelopes freed while playback runs wait for render passes to go by before their memory goes.
            if (index == 0) InterlockedIncrement(reinterpret_cast<volatile LONG*>(&g_renderPasses));
            const int64_t r = TrackMix_RenderOutput(m, project, context, static_cast<float*>(buffer),
                                                    m ? m->scratch : nullptr, HVOUTPUT_BUS, index, count);
            if (index == 0 && r > 0 && pool) InterlockedAdd64(&pool->mainOutputFrames, r);
            return r;
        }
        case 26:
        case 27:
            return HVMIXER_CB_NOTHING;
        case HVMIXMSG_SENDBLOCK:
            return TrackMix_RenderOutput(m, project, context, static_cast<float*>(buffer), m ? m->scratch : nullptr,
                                         HVOUTPUT_SEND, index, count);
        case HVMIXMSG_MONITORBUS:
        case HVMIXMSG_MONITORSEND:
            return TrackMix_RenderMonitorOutput(m, project, context, static_cast<float*>(buffer), nullptr, message,
                                                index, count);
        case 37:
        case 41:
            return count;
        case HVMIXMSG_AUDIOCHANGED:
            if (HvEngine_CurrentProject()) Project_SetDirty(HvEngine_CurrentProject(), 0x2000);
            return 0;
        default:
            // Previews, metronome and node renders belong to parts of the engine this one does not have.
            return message == HVMIXMSG_PREVIEWBLOCK || message == HVMIXMSG_METRONOME ? HVMIXER_CB_NOTHING : 0;
    }
}
