// The stream worker pool: creation, settings, transport hooks, effect preparation, buffers and the mix's
// per-track block. The worker threads are in streamworker.cpp.
#include "audio/engine/streampool.h"

#include "audio/engine/enginehost.h"
#include "audio/engine/converter.h"
#include "audio/engine/engine.h"
#include "audio/engine/engine_shell.h"
#include "audio/engine/trackmixer.h"
#include "audio/engine/trackstream.h"

#include "hvcore/hvaudio.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvpeakbuf.h"
#include "hvcore/hvringbuf.h"
#include "project/projectaccess.h"
#include "project/track.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kRecordsPerBlock = 64;
constexpr DWORD kWakeStep = 10; // ms between looks at a ring buffer a worker fills for the mix

struct PoolLock {
    explicit PoolLock(HVSTREAMPOOL* p) : pool(p) { EnterCriticalSection(&pool->lock); }
    ~PoolLock() { LeaveCriticalSection(&pool->lock); }
    HVSTREAMPOOL* pool;
};

bool IsAudio(const HVTRACK* track) {
    return track && track->mediaType == 2;
}

bool IsArmedAndMonitored(const HVTRACK* track) {
    return (track->flags & HVTRACK_F_ARMED) && (track->optionWord & 0x2);
}

// Calls f(track) for every audio track of the project whose stream is not suspended, inside its busy guard.
template <typename F>
void ForEachTrack(HVPROJECT* project, F f) {
    const tHVLIST* tracks = project ? Project_GetTrackList(project) : nullptr;
    for (int i = 0; tracks && i < tracks->nItems; ++i) {
        HVTRACK* track = HvAudioEngine_GetStreamTrack(tracks, i);
        if (!IsAudio(track)) continue;
        HVTrackIdleEventWrapper busy(track);
        if (InterlockedCompareExchange(&track->streamSuspendCount, 0, 0) != 0) continue;
        if (!f(track)) return;
    }
}

HRESULT GrowCommandStore(HVSTREAMPOOL* pool) {
    auto* block = static_cast<HVSTREAMCOMMAND*>(HvMem_AllocZ(sizeof(HVSTREAMCOMMAND) * kRecordsPerBlock));
    if (!block) return E_OUTOFMEMORY;
    EnterCriticalSection(&pool->blockLock);
    HRESULT hr = HvList_InsertList(&pool->commandBlocks, -1, &block, 1);
    LeaveCriticalSection(&pool->blockLock);
    if (FAILED(hr)) {
        HvMem_Free(block);
        return hr;
    }
    for (int i = 0; i < kRecordsPerBlock; ++i) HvQueueInsertHead(pool->freeCommands, &block[i]);
    return S_OK;
}

HVSTREAMCOMMAND* TakeCommand(HVSTREAMPOOL* pool) {
    auto* command = static_cast<HVSTREAMCOMMAND*>(HvQueueRemove(pool->freeCommands));
    if (!command && SUCCEEDED(GrowCommandStore(pool)))
        command = static_cast<HVSTREAMCOMMAND*>(HvQueueRemove(pool->freeCommands));
    return command;
}

void DeriveMono(HVSTREAMPOOL* pool) {
    WAVEFORMATEX m = pool->outputFormatData;
    if (m.nChannels > 0) m.nBlockAlign = static_cast<WORD>(m.nBlockAlign / m.nChannels);
    m.nChannels = 1;
    m.nAvgBytesPerSec = m.nSamplesPerSec * m.nBlockAlign;
    pool->monoFormatData = m;
    pool->monoFormat = &pool->monoFormatData;
}

// Without a thread pass over a track, the mix keeps its output going by rendering it itself.
HVSTREAMWORKER* Inline(HVSTREAMPOOL* pool) {
    return HvStreamPool_GetWorker(pool, HVSTREAMPOOL_INLINE);
}

} // namespace

// ---- creation and teardown --------------------------------------------------------------------------------

int HvStreamPool_WorkerCount(int processors, int delta) {
    const int n = processors + delta + 1;
    return n < 2 ? 2 : n;
}

int32_t HvStreamPool_ComputeLookahead(int64_t latency, int32_t rate, int32_t blockSize) {
    if (rate <= 0 || blockSize <= 0) return 0;
    const int64_t samples = static_cast<int64_t>(std::trunc(static_cast<double>(latency) * 1e-7 * rate + 0.5));
    const int64_t blocks = (samples + blockSize - 1) / blockSize;
    return static_cast<int32_t>(blocks * blockSize);
}

HRESULT HvStreamPool_Create(CHVAudio5Engine* engine, HVSTREAMPOOL** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* pool = static_cast<HVSTREAMPOOL*>(HvMem_AllocZ(sizeof(HVSTREAMPOOL)));
    if (!pool) return E_OUTOFMEMORY;
    pool->engine = engine;
    pool->project = HvEngine_CurrentProject();
    InitializeCriticalSection(&pool->lock);
    InitializeCriticalSection(&pool->blockLock);
    pool->prebuffer = engine->host->GetTrackRenderPrebuffer();
    pool->threadsEnabled = engine->host->GetTrackRenderThreadEnable();
    pool->threadDelta = engine->host->GetTrackRenderThreadDelta();
    pool->blockSize = HVSTREAMPOOL_BLOCK;
    HvStreamPool_UpdateLookahead(pool);
    const int processors = HvGetProcessorCount();
    const int n = HvStreamPool_WorkerCount(processors, pool->threadDelta);
    HRESULT hr = HvList_CreatePtrList(&pool->workers, n, 4);
    if (SUCCEEDED(hr)) hr = HvList_CreatePtrList(&pool->commandBlocks, 4, 4);
    if (SUCCEEDED(hr)) hr = HvQueueInitialize(&pool->freeCommands);
    if (SUCCEEDED(hr)) hr = GrowCommandStore(pool);
    for (int i = 0; SUCCEEDED(hr) && i < n; ++i) {
        HVSTREAMWORKER* worker = nullptr;
        hr = StreamWorker_Create(pool, i, &worker);
        if (FAILED(hr)) break;
        if (i > 0) {
            const int ideal = engine->GetThreadAffinity() ? i % processors : -1;
            hr = HvStreamPool_StartWorkerThread(pool, worker, ideal);
            if (FAILED(hr)) {
                HvStreamPool_StopWorker(pool, worker);
                StreamWorker_Destroy(&worker);
                break;
            }
        }
        hr = HvList_InsertList(&pool->workers, -1, &worker, 1);
        if (FAILED(hr)) {
            if (i > 0) HvStreamPool_StopWorker(pool, worker);
            StreamWorker_Destroy(&worker);
        }
    }
    *out = pool;
    return hr;
}

HRESULT HvStreamPool_StartWorkerThread(HVSTREAMPOOL* pool, HVSTREAMWORKER* worker, int idealProcessor) {
    HRESULT hr = HvQueueInitialize(&worker->queue);
    if (FAILED(hr)) return hr;
    worker->thread = CreateThread(nullptr, 0, HvStreamWorker_ThreadProc, worker, 0, &worker->threadId);
    if (!worker->thread) {
        HvQueueDelete(worker->queue);
        worker->queue = nullptr;
        return HV_E_THREADCREATE;
    }
    if (pool->engine->GetBoostThreadPriority()) SetThreadPriority(worker->thread, THREAD_PRIORITY_ABOVE_NORMAL);
    if (idealProcessor >= 0) SetThreadIdealProcessor(worker->thread, static_cast<DWORD>(idealProcessor));
    return S_OK;
}

HRESULT HvStreamPool_StopWorker(HVSTREAMPOOL* pool, HVSTREAMWORKER* worker) {
    if (!worker || !worker->queue) return S_OK;
    HRESULT hr = S_OK;
    if (HVSTREAMCOMMAND* command = TakeCommand(pool)) {
        std::memset(command, 0, sizeof *command);
        command->code = HVSTREAMCMD_QUIT;
        command->returnTo = pool->freeCommands;
        HvQueueInsert(worker->queue, command);
    } else {
        hr = E_OUTOFMEMORY;
    }
    if (worker->thread) {
        if (SUCCEEDED(hr)) WaitForSingleObject(worker->thread, INFINITE);
        CloseHandle(worker->thread);
        worker->thread = nullptr;
    }
    HvQueueDelete(worker->queue);
    worker->queue = nullptr;
    return hr;
}

void HvStreamPool_Destroy(HVSTREAMPOOL** slot) {
    if (!slot || !*slot) return;
    HVSTREAMPOOL* pool = *slot;
    *slot = nullptr;
    for (int i = 0; i < pool->workers.nItems; ++i) {
        HVSTREAMWORKER* worker = reinterpret_cast<HVSTREAMWORKER**>(pool->workers.pItems)[i];
        if (i > 0) HvStreamPool_StopWorker(pool, worker);
        StreamWorker_Destroy(&worker);
    }
    DeleteCriticalSection(&pool->lock);
    HvList_Destroy(&pool->workers);
    if (pool->freeCommands) {
        while (HvQueueRemove(pool->freeCommands)) {
        }
        HvQueueDelete(pool->freeCommands);
    }
    EnterCriticalSection(&pool->blockLock);
    for (int i = 0; i < pool->commandBlocks.nItems; ++i)
        HvMem_Free(reinterpret_cast<void**>(pool->commandBlocks.pItems)[i]);
    HvList_Destroy(&pool->commandBlocks);
    LeaveCriticalSection(&pool->blockLock);
    DeleteCriticalSection(&pool->blockLock);
    HvMem_Free(pool);
}

HVSTREAMWORKER* HvStreamPool_GetWorker(HVSTREAMPOOL* pool, int index) {
    if (!pool || index < 0 || index >= pool->workers.nItems) return nullptr;
    return reinterpret_cast<HVSTREAMWORKER**>(pool->workers.pItems)[index];
}

// ---- settings and format ----------------------------------------------------------------------------------

void HvStreamPool_UpdateLookahead(HVSTREAMPOOL* pool) {
    if (!pool) return;
    if (!pool->outputFormat) {
        pool->lookahead = 0;
        return;
    }
    const int64_t latency = pool->engine->GetTrackRenderLatency() + HvAudioEngine_GetOutputLatency();
    pool->lookahead = HvStreamPool_ComputeLookahead(latency, static_cast<int32_t>(pool->outputFormat->nSamplesPerSec),
                                                    pool->blockSize);
}

void HvStreamPool_RefreshThreadSetting(HVSTREAMPOOL* pool) {
    if (!pool) return;
    pool->threadsEnabled = pool->engine->host->GetTrackRenderThreadEnable();
    HvStreamPool_UpdateLookahead(pool);
}

void HvStreamPool_SetProjectFormat(HVSTREAMPOOL* pool, HVPROJECT* project, const WAVEFORMATEX* format) {
    if (!pool) return;
    pool->project = project;
    if (!format) return;
    pool->outputFormatData = *format;
    pool->outputFormatData.cbSize = 0;
    pool->outputFormat = &pool->outputFormatData;
    DeriveMono(pool);
    HvStreamPool_UpdateLookahead(pool);
}

const WAVEFORMATEX* HvStreamPool_GetOutputFormat(HVSTREAMPOOL* pool) {
    return pool ? pool->outputFormat : nullptr;
}

bool HvStreamPool_IsRunning(HVSTREAMPOOL* pool) {
    return pool && pool->running;
}

const _tag_looppoint* HvStreamPool_GetLoopPoint() {
    HVSTREAMPOOL* pool = HvAudioEngine_GetPool();
    return pool ? &pool->loop : nullptr;
}

bool HvStreamPool_ThreadsEnabled(HVSTREAMPOOL* pool) {
    return pool && pool->threadsEnabled;
}

bool HvStreamPool_TrackRendersInline(HVSTREAMPOOL* pool, HVTRACK* track) {
    const HVTRACKSTREAM* record = track->engineStream;
    // An offline render has no render-ahead: the render thread makes every block itself.
    return !pool->threadsEnabled || pool->state == HVSTREAMPOOL_RENDERING || IsArmedAndMonitored(track) ||
           (record && record->synchronous) || pool->inlineOnly;
}

// ---- transport hooks ----------------------------------------------------------------------------------------

namespace {

void ClearTrackPositions(HVPROJECT* project) {
    ForEachTrack(project, [](HVTRACK* track) {
        track->render.silenceFrom = track->render.silentFrom = -1;
        InterlockedExchange(&track->render.resetRequested, 0);
        return true;
    });
}

void CopyLoopToInline(HVSTREAMPOOL* pool) {
    if (HVSTREAMWORKER* w = Inline(pool)) w->loop = pool->loop;
}

} // namespace

HRESULT HvStreamPool_StartPlayback(HVSTREAMPOOL* pool, HVPROJECT* project, const WAVEFORMATEX* format,
                                   int64_t position, int) {
    if (!pool) return E_UNEXPECTED;
    ClearTrackPositions(project);
    HvStreamPool_ResetBuffers(pool, project, format, 0);
    HvStreamPool_PrepareAll(pool, project, format, 1);
    HvStreamPool_SetProjectFormat(pool, project, format);
    HvStreamPool_ResetMeters(pool, project);
    HvStreamPool_ReleaseTakeChains(pool);
    pool->startPosition = position;
    pool->lastReposition = 0;
    pool->currentPosition = 0;
    if (HVSTREAMWORKER* w = Inline(pool)) {
        w->currentPosition = 0;
        HvStreamWorker_SetAnchor(w, 0, position);
    }
    CopyLoopToInline(pool);
    InterlockedExchange(&pool->state, HVSTREAMPOOL_PLAYING);
    InterlockedExchange(&pool->running, 1);
    InterlockedExchange(&pool->inlineOnly, 0);
    return HvStreamPool_Broadcast(pool, HVSTREAMCMD_START, position, 0, 0, &pool->loop, 0);
}

HRESULT HvStreamPool_StopPlayback(HVSTREAMPOOL* pool, int) {
    if (!pool) return E_UNEXPECTED;
    if (!pool->running || pool->state != HVSTREAMPOOL_PLAYING) return S_OK;
    HRESULT hr = HvStreamPool_Broadcast(pool, HVSTREAMCMD_STOP, 0, 0, 0, nullptr, 0);
    HvStreamPool_PrepareAll(pool, pool->project, pool->outputFormat, 0);
    HvStreamPool_ReleaseTakeChains(pool);
    HvStreamPool_ResetMeters(pool, pool->project);
    InterlockedExchange(&pool->state, HVSTREAMPOOL_STOPPED);
    InterlockedExchange(&pool->running, 0);
    return hr;
}

void HvStreamPool_Reposition(HVSTREAMPOOL* pool, HVPROJECT* project, int64_t playPosition, int64_t playCounter) {
    if (!pool) return;
    if (playCounter - pool->lastReposition >= 1024) {
        const int64_t current = TrackMixer_GetSlowestPos(HvAudioEngine_GetTrackMixer());
        pool->currentPosition = current == INT64_MAX ? 0 : current;
        if (HVSTREAMWORKER* w = Inline(pool)) w->currentPosition = pool->currentPosition;
        HvStreamPool_MarkResets(pool, project);
        HvStreamPool_Broadcast(pool, HVSTREAMCMD_REPOSITION, playPosition, playCounter, pool->currentPosition, nullptr,
                               1);
        pool->lastReposition = playCounter & ~int64_t{1023};
    }
    if (InterlockedExchange(&pool->loopChanged, 0))
        HvStreamPool_Broadcast(pool, HVSTREAMCMD_LOOPCHANGE, playPosition, playCounter, pool->currentPosition,
                               &pool->loop, 1);
}

void HvStreamPool_LoopChanged(HVSTREAMPOOL* pool) {
    if (!pool) return;
    CopyLoopToInline(pool);
    InterlockedExchange(&pool->loopChanged, 1);
}

void HvStreamPool_SyncPosition(HVSTREAMPOOL* pool) {
    if (!pool) return;
    const int64_t current = TrackMixer_GetSlowestPos(HvAudioEngine_GetTrackMixer());
    pool->currentPosition = current == INT64_MAX ? 0 : current;
    if (HVSTREAMWORKER* w = Inline(pool)) w->currentPosition = pool->currentPosition;
    HvStreamPool_MarkResets(pool, pool->project);
}

HRESULT HvStreamPool_BeginRender(HVSTREAMPOOL* pool, HVPROJECT* project, const WAVEFORMATEX* format,
                                 int64_t position) {
    if (!pool) return E_UNEXPECTED;
    ClearTrackPositions(project);
    HvStreamPool_ResetBuffers(pool, project, format, 0);
    HvStreamPool_PrepareAll(pool, project, format, 1);
    HvStreamPool_SetProjectFormat(pool, project, format);
    HvStreamPool_ReleaseTakeChains(pool);
    pool->startPosition = position;
    pool->currentPosition = 0;
    if (HVSTREAMWORKER* w = Inline(pool)) {
        w->currentPosition = 0;
        HvStreamWorker_SetAnchor(w, 0, position);
    }
    CopyLoopToInline(pool);
    InterlockedExchange(&pool->state, HVSTREAMPOOL_RENDERING);
    InterlockedExchange(&pool->running, 1);
    InterlockedExchange(&pool->inlineOnly, 0);
    HvStreamPool_ResetMeters(pool, project);
    return S_OK;
}

HRESULT HvStreamPool_EndRender(HVSTREAMPOOL* pool, HVPROJECT* project) {
    if (!pool) return E_UNEXPECTED;
    if (pool->running && pool->state == HVSTREAMPOOL_RENDERING) {
        HvStreamPool_PrepareAll(pool, project, pool->outputFormat, 0);
        HvStreamPool_ReleaseTakeChains(pool);
        InterlockedExchange(&pool->running, 0);
        HvStreamPool_ResetMeters(pool, project);
    }
    return S_OK;
}

HRESULT HvStreamPool_RestartReads(HVSTREAMPOOL* pool, HVPROJECT*, const WAVEFORMATEX*, int64_t) {
    if (!pool) return E_UNEXPECTED;
    HvStreamPool_ReleaseTakeChains(pool);
    return S_OK;
}

void HvStreamPool_SetMeterHold(HVSTREAMPOOL* pool, int on) {
    if (!pool) return;
    if (!on) {
        InterlockedExchange(&pool->meterHold, 0);
        return;
    }
    if (InterlockedExchange(&pool->meterHold, 1)) return;
    ForEachTrack(pool->project, [](HVTRACK* track) {
        InterlockedExchange(&track->render.resetRequested, 1);
        TrackStream_FlushMeterPeaks(track);
        TrackStream_FlushPeakBuffers(track);
        return true;
    });
}

// ---- the mix's per-track block ------------------------------------------------------------------------------

int HvStreamPool_RenderTrackBlock(HVSTREAMPOOL* pool, HVTRACK* track, int64_t position, int64_t counter,
                                  int32_t count, int32_t hint, uint32_t flags, void* extra) {
    if (!pool || !track) return 0;
    if (flags & HVRENDER_F_RATE) {
        // The first block at another rate stops the workers: from then on every block renders here.
        if (!InterlockedExchange(&pool->inlineOnly, 1) && pool->threadsEnabled) {
            HvStreamPool_Broadcast(pool, HVSTREAMCMD_STOP, 0, 0, 0, nullptr, 0);
            HvStreamPool_ResetBuffers(pool, pool->project, pool->outputFormat, counter);
        }
    } else if (pool->inlineOnly) {
        flags |= HVRENDER_F_RATE;
    }
    HVTRACKSTREAM* record = track->engineStream;
    HVDynamicBufferInterface* ring = track->render.ringBuffer;
    if (HvStreamPool_TrackRendersInline(pool, track)) {
        if (!record) return 0;
        if (InterlockedExchange(&record->busy, 1) == 0) {
            HVSTREAMWORKER* worker = Inline(pool);
            if (record->reprepare && (!track->render.ringBuffer || !track->render.resetRequested)) {
                HvStreamWorker_ResetTrackBuffer(worker, track);
                record->reprepare = 0;
            }
            if (HVDynamicBufferInterface* own = track->render.ringBuffer) {
                own->SetWriteMode(0);
                // What every output has read is not needed again: the ring keeps only what lies ahead, so a
                // long inline render (an offline mix) does not grow it.
                const int64_t keep = std::min(counter, TrackMixer_GetSlowestPos(HvAudioEngine_GetTrackMixer()));
                if (keep > own->GetFirstPosition() && keep <= own->GetFinishedEnd()) own->Restart(keep);
            }
            const int result = TrackStream_RenderAhead(worker, track, position, counter, count, hint, flags, extra);
            InterlockedExchange(&record->busy, 0);
            return result;
        }
        // A worker is inside the track: what it rendered answers.
        return ring && !ring->IsSilent(counter, count) ? 1 : 0;
    }
    if (HvEngine_IsBusy() && ring) {
        // While a long operation runs the mix must not miss blocks: it waits for the workers.
        ring->Lock();
        ring->Unlock();
        if (!hint) {
            HvStreamPool_Broadcast(pool, HVSTREAMCMD_REPOSITION, position + count + 4096, counter + count + 4096,
                                   pool->currentPosition, nullptr, 1);
            if (record) InterlockedIncrement(&record->wakeWaiters);
            for (int waited = 0; ring->GetFinishedEnd() < counter + count + 2048 && waited < 2000; waited += kWakeStep) {
                if (record && record->wakeEvent) WaitForSingleObject(record->wakeEvent, kWakeStep);
                ring->Lock();
                ring->Unlock();
            }
            if (record) InterlockedDecrement(&record->wakeWaiters);
        }
    }
    ring = track->render.ringBuffer;
    return ring && !ring->IsSilent(counter, count) ? 1 : 0;
}

// ---- effect chains ------------------------------------------------------------------------------------------

HRESULT HvStreamPool_PrepareTrack(HVSTREAMPOOL* pool, HVPROJECT*, HVTRACK* track, const WAVEFORMATEX*, int prepare) {
    if (!pool || !IsAudio(track)) return S_OK;
    PoolLock guard(pool);
    track->render.fxLatency = 0;
    track->render.renderPos = 0;
    track->render.fxBypassState = 0;
    // Tracks carry no effect graph this engine runs: preparing one is only its bookkeeping.
    if (HVTRACKSTREAM* record = track->engineStream) {
        record->synchronous = 0;
        record->effectsPrepared = prepare ? 1 : 0;
    }
    return S_OK;
}

HRESULT HvStreamPool_PrepareOneTrack(HVPROJECT* project, HVTRACK* track) {
    HVSTREAMPOOL* pool = HvAudioEngine_GetPool();
    if (!pool) return E_UNEXPECTED;
    return HvStreamPool_PrepareTrack(pool, project, track, pool->outputFormat, 1);
}

void HvStreamPool_ReleaseTrack(HVTRACK* track) {
    HVSTREAMPOOL* pool = HvAudioEngine_GetPool();
    if (!pool || !IsAudio(track)) return;
    PoolLock guard(pool);
    track->render.fxLatency = 0;
    track->render.renderPos = 0;
    track->render.fxBypassState = 0;
    if (HVTRACKSTREAM* record = track->engineStream) record->effectsPrepared = 0;
}

HRESULT HvStreamPool_PrepareAll(HVSTREAMPOOL* pool, HVPROJECT* project, const WAVEFORMATEX* format, int prepare) {
    HRESULT hr = S_OK;
    ForEachTrack(project, [&](HVTRACK* track) {
        hr = HvStreamPool_PrepareTrack(pool, project, track, format, prepare);
        return SUCCEEDED(hr);
    });
    return hr;
}

// ---- buffers, meters and reads ------------------------------------------------------------------------------

void HvStreamPool_ResetBuffers(HVSTREAMPOOL* pool, HVPROJECT* project, const WAVEFORMATEX* format, int64_t position) {
    if (!pool) return;
    pool->currentPosition = position;
    const int32_t frameBytes = format ? format->nBlockAlign : 8;
    const int32_t initial = pool->engine->GetTrackBufferInitialSize();
    ForEachTrack(project, [&](HVTRACK* track) {
        if (!track->render.ringBuffer &&
            FAILED(HvDynamicBuffer_Create(&track->render.ringBuffer, frameBytes, initial)))
            return false;
        track->render.ringBuffer->Reset(position);
        if (track->engineStream) track->engineStream->reprepare = 0;
        return true;
    });
}

void HvStreamPool_MarkResets(HVSTREAMPOOL* pool, HVPROJECT* project) {
    const tHVLIST* tracks = project ? Project_GetTrackList(project) : nullptr;
    for (int i = 0; tracks && i < tracks->nItems; ++i) {
        HVTRACK* track = HvAudioEngine_GetStreamTrack(tracks, i);
        if (IsAudio(track) && track->engineStream && HvStreamPool_TrackRendersInline(pool, track))
            track->engineStream->reprepare = 1;
    }
}

void HvStreamPool_ResetMeters(HVSTREAMPOOL* pool, HVPROJECT* project) {
    ForEachTrack(project, [&](HVTRACK* track) {
        HVTRACKSTREAM* record = track->engineStream;
        if (!record || !record->peaks[0]) return true;
        for (HVPeakBuffer* p : record->peaks) {
            if (!p) continue;
            if (track->render.meterListeners > 0) {
                p->ResetFormat(pool->outputFormat);
                p->Flush();
            } else if (track->render.meterListeners2 > 0) {
                p->ResetFormat(pool->outputFormat);
            }
        }
        return true;
    });
}

void HvStreamPool_ReleaseTrackChains(HVTRACK* track) {
    if (IsAudio(track)) TrackStream_ClearChains(track);
}

void HvStreamPool_ReleaseTakeChains(HVSTREAMPOOL* pool) {
    HVPROJECT* project = pool ? pool->project : nullptr;
    const tHVLIST* tracks = project ? Project_GetTrackList(project) : nullptr;
    for (int i = 0; tracks && i < tracks->nItems; ++i) {
        HVTRACK* track = reinterpret_cast<HVTRACK* const*>(tracks->pItems)[i];
        if (IsAudio(track)) TrackStream_ClearChains(track);
    }
}

void HvStreamPool_ReleaseStreamReads(HVSTREAMPOOL* pool, HVMEDIASTREAM*) {
    if (!pool || !pool->project) return;
    // The take chains hold the readers: letting them go lets go of every stream's reads.
    HvStreamPool_ReleaseTakeChains(pool);
}

// ---- commands -------------------------------------------------------------------------------------------------

HRESULT HvStreamPool_Broadcast(HVSTREAMPOOL* pool, int32_t code, int64_t a, int64_t b, int64_t c,
                               const _tag_looppoint* loop, int noWait) {
    if (!pool || !pool->threadsEnabled) return S_OK;
    const int n = pool->workers.nItems;
    HVSTREAMCOMMAND* sent[64];
    int count = 0;
    for (int i = 1; i < n; ++i) {
        HVSTREAMWORKER* worker = HvStreamPool_GetWorker(pool, i);
        if (!worker || !worker->queue) continue;
        HVSTREAMCOMMAND* command = TakeCommand(pool);
        if (!command) continue;
        std::memset(command, 0, sizeof *command);
        command->code = code;
        command->a = a;
        command->b = b;
        command->c = c;
        if (loop) command->loop = *loop;
        if (noWait || count >= 64) {
            command->returnTo = pool->freeCommands;
        } else {
            command->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            if (!command->done) command->returnTo = pool->freeCommands;
        }
        if (command->done) sent[count++] = command;
        HvQueueInsert(worker->queue, command);
    }
    HRESULT result = S_OK;
    // The workers answer in a few milliseconds; the wait lets no window message in meanwhile.
    for (int i = 0; i < count; ++i) {
        WaitForSingleObject(sent[i]->done, INFINITE);
        CloseHandle(sent[i]->done);
        if (FAILED(sent[i]->result)) result = sent[i]->result;
        HvQueueInsert(pool->freeCommands, sent[i]);
    }
    return result;
}
