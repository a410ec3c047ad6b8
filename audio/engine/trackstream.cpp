#include "audio/engine/trackstream.h"
#include "audio/engine/converter.h"
#include "audio/engine/engine.h"
#include "audio/engine/engine_shell.h"
#include "audio/engine/streampool.h"

#include "hvcore/hvpeakbuf.h"
#include "hvcore/hvringbuf.h"
#include "project/track.h"
#include "shell/services/appbusy.h"

#include <objbase.h>

#include <algorithm>
#include <cstring>

namespace {

// The pair mask's peak buffer: 0x3 -> 0, 0x30 -> 1, 0xC -> 2.
int PeakSlot(int32_t mask) {
    switch (mask) {
        case 0x3:
            return 0;
        case 0x30:
            return 1;
        case 0xC:
            return 2;
        default:
            return -1;
    }
}

void ReleasePeaks(HVTRACKSTREAM* record) {
    for (HVPeakBuffer*& p : record->peaks) {
        if (!p) continue;
        if (InterlockedDecrement(&p->refs) == 0) p->Destroy();
        p = nullptr;
    }
}

} // namespace

void TrackStream_FillSilence(HVSTREAMWORKER*, HVDynamicBufferInterface* ring, int64_t bufferPos, int64_t count) {
    if (!ring) return;
    const int32_t frameBytes = ring->GetFrameBytes();
    while (count > 0) {
        int32_t n = 0;
        void* data = ring->GetRegion(bufferPos, &n);
        if (!data || n <= 0) return;
        const int64_t take = std::min<int64_t>(n, count);
        std::memset(data, 0, static_cast<size_t>(take) * frameBytes);
        bufferPos += take;
        count -= take;
    }
}

int TrackStream_RenderAhead(HVSTREAMWORKER* worker, HVTRACK* track, int64_t a, int64_t b, int32_t c, int32_t flush,
                            uint32_t renderFlags, void* callbackContext) {
    HVTrackIdleEventWrapper busy(track);
    HVTRACKRENDER& r = track->render;
    HVSTREAMPOOL* pool = worker->pool;
    const bool bypass = HvApp_IsAudioFxBypassed() || pool->inlineOnly;
    HVDynamicBufferInterface* ring = r.ringBuffer;
    if (!ring || flush) {
        InterlockedExchange(&r.resetRequested, 1);
        return 0;
    }
    if (bypass && !r.fxBypassState) {
        r.fxLatency = 0;
        r.renderPos = b;
    }
    bool reset = false;
    if (InterlockedExchange(&r.resetRequested, 0)) {
        ring->Reset(b);
        r.renderPos = b;
        r.fxLatency = 0;
        reset = true;
    }
    const int64_t entryPos = r.renderPos;
    int64_t need = static_cast<int32_t>(b + c - r.renderPos);
    const bool nothingNeeded = need < 1;
    int64_t sourcePos = r.renderPos + r.fxLatency;
    // The track may still be behind this call's block (its renderer was another thread's a moment ago): the
    // timeline of where it stands comes from the worker's anchor, which is right across loop wraps.
    int64_t timeline = sourcePos == b ? a : HvStreamWorker_TimelineAt(worker, sourcePos);
    (void)reset;
    r.fxBypassState = bypass ? 1 : 0;
    bool silentSoFar = true;
    const int32_t readFlags = static_cast<int32_t>(renderFlags);
    while (need > 0 && r.renderPos < b + c) {
        if (need + r.renderPos > ring->GetAllocatedEnd()) {
            if (FAILED(ring->GrowEx(need + r.renderPos - ring->GetAllocatedEnd()))) {
                InterlockedExchange(&r.resetRequested, 1);
                return 0;
            }
        }
        // The dry pass, in runs cut at the loop end.
        const int64_t chunk = need;
        bool everyRunSilent = true;
        for (int64_t s = 0; s < chunk;) {
            int64_t t = timeline + s;
            HVMixer_AdjustforLoop(&worker->loop, pool->startPosition, &t, 0);
            int64_t run = HVMixer_BoundbyLoop(&worker->loop, pool->startPosition, t, chunk - s, 0);
            if (run <= 0) run = chunk - s;
            int32_t silent = 1;
            TrackStream_RenderSegments(worker, track, t, sourcePos + s, static_cast<int32_t>(run), readFlags,
                                       &silent, callbackContext);
            // Silence is written only once audio follows it in this call.
            if (!silent && everyRunSilent) {
                if (s > 0) TrackStream_FillSilence(worker, ring, sourcePos - r.fxLatency, s);
                everyRunSilent = false;
            } else if (silent && !everyRunSilent) {
                TrackStream_FillSilence(worker, ring, sourcePos - r.fxLatency + s, run);
            }
            s += run;
        }
        // No effect graph runs here: the dry chunk is the output.
        const int64_t before = r.renderPos;
        const int64_t produced = chunk;
        r.renderPos += produced;
        need -= produced;
        if (!everyRunSilent) {
            if (silentSoFar) {
                // The silent frames this call rendered before the chunk.
                TrackStream_FillSilence(worker, ring, entryPos, before - entryPos);
                silentSoFar = false;
            }
        } else if (!silentSoFar) {
            TrackStream_FillSilence(worker, ring, before, produced);
        }
        timeline += chunk;
        sourcePos += chunk;
    }
    if (r.renderPos != entryPos && r.meterListeners <= 0 && track->engineStream) ReleasePeaks(track->engineStream);
    if (!silentSoFar) {
        ring->SetFinishedEnd(r.renderPos);
        return 1;
    }
    if (nothingNeeded) return ring->IsSilent(b, c) ? 0 : 1;
    ring->MarkSilence(entryPos, r.renderPos - entryPos);
    ring->SetFinishedEnd(r.renderPos);
    return 0;
}

int TrackStream_RenderMonitor(HVSTREAMWORKER*, HVTRACK* track, int64_t, int64_t b, int32_t, int32_t flush,
                              uint32_t) {
    HVTrackIdleEventWrapper busy(track);
    HVTRACKRENDER& r = track->render;
    if (!r.ringBuffer) return 0;
    if (flush) {
        InterlockedExchange(&r.resetRequested, 1);
        return 0;
    }
    if (InterlockedExchange(&r.resetRequested, 0)) {
        r.ringBuffer->Restart(b);
        r.renderPos = b;
    }
    // No record input reaches this engine yet, so a monitor pass has nothing to play.
    return r.silentFrom >= 0 && r.silentFrom <= b ? 0 : 1;
}

void HvAudioTrack_SuspendStream(HVTRACK* track, int suspend) {
    if (!track) return;
    HVTRACKSTREAM* record = track->engineStream;
    LONG n;
    if (suspend) {
        n = InterlockedIncrement(&track->streamSuspendCount);
    } else {
        if (InterlockedCompareExchange(&track->streamSuspendCount, 0, 0) <= 0) return;
        if (record && record->unpreparedBySuspend &&
            InterlockedCompareExchange(&track->streamSuspendCount, 0, 0) == 1) {
            HvStreamPool_PrepareOneTrack(track->project, track);
            record->unpreparedBySuspend = 0;
        }
        n = InterlockedDecrement(&track->streamSuspendCount);
    }
    if (!suspend || n != 1 || !record || !record->effectsPrepared) return;
    // The first suspension waits until no renderer is inside the track, then starts it afresh.
    HVSTREAMPOOL* pool = HvAudioEngine_GetPool();
    if (pool) EnterCriticalSection(&pool->lock);
    HvTrack_WaitIdle(track);
    InterlockedExchange(&track->render.resetRequested, 1);
    if (track->render.ringBuffer) track->render.ringBuffer->Reset(0);
    if (pool) LeaveCriticalSection(&pool->lock);
    HvStreamPool_ReleaseTrack(track);
    record->unpreparedBySuspend = 1;
}

HRESULT TrackStream_AddPeaks(HVTRACK* track, int32_t mask, int32_t count, int64_t position, uint32_t flags,
                             int32_t silent, const float* data) {
    if (!track || !track->engineStream) return E_UNEXPECTED;
    HVTRACKRENDER& r = track->render;
    if (r.meterListeners <= 0 && r.meterListeners2 <= 0) return E_UNEXPECTED;
    const int slot = PeakSlot(mask);
    if (slot < 0) return S_FALSE;
    HVTRACKSTREAM* record = track->engineStream;
    if (!record->peaks[slot]) {
        HVSTREAMPOOL* pool = HvAudioEngine_GetPool();
        HRESULT hr = HVCreateMemoryListPeakBuffer(&record->peaks[slot], pool ? HvStreamPool_GetOutputFormat(pool) : nullptr,
                                                  1024, position);
        if (FAILED(hr)) return hr;
    }
    HVPeakBuffer* peaks = record->peaks[slot];
    if (CHVAudio5Engine* engine = HvAudioEngine_Get())
        peaks->SetMeterParams(engine->GetRmsMeterMode(), engine->GetVuMeterType());
    const uint32_t passed = flags & (0x1 | 0x8 | 0x10);
    if (silent) {
        const float zero[2] = {0, 0};
        if (r.meterListeners > 0) peaks->AddFrames(zero, 1, position, passed, 1, 1.0f);
        if (r.meterListeners2 > 0) peaks->AddFramesSecond(zero, 1, position, passed, 1, 1.0f);
        return S_OK;
    }
    if (!data || count < 1) return E_INVALIDARG;
    if (r.meterListeners > 0) peaks->AddFrames(data, count, position, passed, 0, 1.0f);
    if (r.meterListeners2 > 0) peaks->AddFramesSecond(data, count, position, passed, 0, 1.0f);
    return S_OK;
}

HRESULT TrackStream_FlushMeterPeaks(HVTRACK* track) {
    HRESULT hr = S_FALSE;
    if (track && track->engineStream)
        for (HVPeakBuffer* p : track->engineStream->peaks)
            if (p) hr = p->Flush();
    return hr;
}

HRESULT TrackStream_FlushPeakBuffers(HVTRACK* track) {
    return TrackStream_FlushMeterPeaks(track);
}

void TrackStream_ClearChains(HVTRACK* track) {
    if (!track) return;
    for (CHvReaderDataConverter* chain : track->render.takeChains)
        if (chain) chain->ClearChain();
}

void TrackStream_ReleaseRender(HVTRACK* track) {
    if (!track) return;
    HVTRACKRENDER& r = track->render;
    for (CHvReaderDataConverter*& chain : r.takeChains) {
        delete chain;
        chain = nullptr;
    }
    delete r.monitorChain;
    r.monitorChain = nullptr;
    if (r.ringBuffer) r.ringBuffer->Destroy();
    r.ringBuffer = nullptr;
}
