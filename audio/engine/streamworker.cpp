// The "TrackRender" worker threads: each walks the whole track list and renders every track whose busy flag
// it wins, a block at a time, while it is less than the lookahead ahead of the play counter.
#include "audio/engine/converter.h"
#include "audio/engine/engine.h"
#include "audio/engine/engine_shell.h"
#include "audio/engine/streampool.h"
#include "audio/engine/trackstream.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvringbuf.h"
#include "project/projectaccess.h"
#include "project/track.h"

#include <objbase.h>

#include <algorithm>

namespace {

void Complete(HVSTREAMCOMMAND* command) {
    command->result = S_OK;
    HHVQUEUE back = command->returnTo;
    HANDLE done = command->done;
    if (back) HvQueueInsert(back, command);
    if (done) SetEvent(done);
}

bool NothingToRender(const HVTRACK* track) {
    return !track->events || track->events->nItems == 0 || !track->segments || track->segments->nItems == 0;
}

// Names the thread for debuggers and crash reports.
void NameThread(const wchar_t* name) {
    using Fn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    if (HMODULE k = GetModuleHandleW(L"kernel32.dll"))
        if (auto set = reinterpret_cast<Fn>(GetProcAddress(k, "SetThreadDescription"))) set(GetCurrentThread(), name);
}

} // namespace

HRESULT StreamWorker_Create(HVSTREAMPOOL* pool, int index, HVSTREAMWORKER** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* worker = static_cast<HVSTREAMWORKER*>(HvMem_AllocZ(sizeof(HVSTREAMWORKER)));
    if (!worker) return E_OUTOFMEMORY;
    worker->pool = pool;
    worker->index = index;
    worker->currentPosition = INT64_MAX;
    HRESULT hr = HvConverterInstance_Create(&worker->converter);
    if (FAILED(hr)) {
        HvMem_Free(worker);
        return hr;
    }
    *out = worker;
    return S_OK;
}

void StreamWorker_Destroy(HVSTREAMWORKER** slot) {
    if (!slot || !*slot) return;
    HvConverterInstance_Destroy(&(*slot)->converter);
    HvMem_Free(*slot);
    *slot = nullptr;
}

void HvStreamWorker_ResetTrackBuffer(HVSTREAMWORKER* worker, HVTRACK* track) {
    int64_t p = worker->currentPosition;
    if (p == INT64_MAX) return;
    HVSTREAMPOOL* pool = worker->pool;
    HVTRACKRENDER& r = track->render;
    if (!r.ringBuffer) {
        const int32_t frameBytes = pool->outputFormat ? pool->outputFormat->nBlockAlign : 8;
        if (FAILED(HvDynamicBuffer_Create(&r.ringBuffer, frameBytes, pool->engine->GetTrackBufferInitialSize())))
            return;
        r.ringBuffer->Reset(std::max<int64_t>(p, 0));
        return;
    }
    const int32_t maximum = pool->engine->GetMaxTrackBufferSize();
    if (maximum > 0) p = std::max(p, r.ringBuffer->GetAllocatedEnd() - maximum);
    r.ringBuffer->Restart(p);
    if (r.renderPos < p) InterlockedExchange(&r.resetRequested, 1);
}

void HvStreamWorker_RenderTracks(HVSTREAMWORKER* worker, int64_t counter, int64_t position, int32_t count,
                                 uint32_t flags) {
    HVSTREAMPOOL* pool = worker->pool;
    const tHVLIST* tracks = pool->project ? Project_GetTrackList(pool->project) : nullptr;
    for (int i = 0; tracks && i < tracks->nItems; ++i) {
        HVTRACK* track = HvAudioEngine_GetStreamTrack(tracks, i);
        if (!track || track->mediaType != 2) continue;
        HVTrackIdleEventWrapper busy(track);
        HVTRACKSTREAM* record = track->engineStream;
        if (!record || InterlockedCompareExchange(&track->streamSuspendCount, 0, 0) != 0) continue;
        if (HvStreamPool_TrackRendersInline(pool, track)) continue;
        // Another renderer inside the track: skip it; the tracks spread over the workers this way.
        if (InterlockedExchange(&record->busy, 1) != 0) continue;
        HvStreamWorker_ResetTrackBuffer(worker, track);
        const int hint = NothingToRender(track) && track->render.meterListeners <= 0 ? 1 : 0;
        TrackStream_RenderAhead(worker, track, position, counter, count, hint, flags | HVRENDER_F_OFFLINE, nullptr);
        if (track->render.ringBuffer) track->render.ringBuffer->SetWriteMode(1);
        InterlockedExchange(&record->busy, 0);
        if (InterlockedCompareExchange(&record->wakeWaiters, 0, 0) > 0) SetEvent(record->wakeEvent);
    }
}

void HvStreamWorker_RenderAhead(HVSTREAMWORKER* worker, int32_t frames) {
    HVSTREAMPOOL* pool = worker->pool;
    int64_t position = worker->renderPosition, counter = worker->renderCounter;
    for (int32_t done = 0; done < frames;) {
        const int moved = HVMixer_AdjustforLoop(&worker->loop, pool->startPosition, &position, 0);
        const int64_t span = HVMixer_BoundbyLoop(&worker->loop, pool->startPosition, position, frames - done, 0);
        const int32_t n = static_cast<int32_t>(span > 0 ? span : frames - done);
        if (HvEngine_IsBusy() || counter >= worker->playCounter)
            HvStreamWorker_RenderTracks(worker, counter, position, n, moved == 0 ? HVRENDER_F_LOOPED : 0);
        done += n;
        position += n;
        counter += n;
    }
    worker->renderPosition = position;
    worker->renderCounter = counter;
}

void HvStreamWorker_ResyncLoop(HVSTREAMWORKER* worker, const HVSTREAMCOMMAND* command) {
    HVSTREAMPOOL* pool = worker->pool;
    int64_t position = command->a;
    int64_t left = worker->renderCounter - command->b;
    while (left > 0) {
        HVMixer_AdjustforLoop(&command->loop, pool->startPosition, &position, 0);
        const int64_t span = HVMixer_BoundbyLoop(&command->loop, pool->startPosition, position, left, 0);
        const int64_t n = span > 0 ? span : left;
        position += n;
        left -= n;
    }
    HVMixer_AdjustforLoop(&command->loop, pool->startPosition, &position, 0);
    worker->renderPosition = position;
    worker->loop = command->loop;
    HvStreamWorker_SetAnchor(worker, command->b, command->a);
    worker->playPosition = command->a;
    worker->playCounter = command->b;
    worker->currentPosition = command->c;
}

int64_t HvStreamWorker_TimelineAt(const HVSTREAMWORKER* worker, int64_t counter) {
    int64_t position = worker->anchorPosition + (counter - worker->anchorCounter);
    HVMixer_AdjustforLoop(&worker->loop, worker->pool->startPosition, &position, 0);
    return position;
}

void HvStreamWorker_SetAnchor(HVSTREAMWORKER* worker, int64_t counter, int64_t position) {
    worker->anchorCounter = counter;
    worker->anchorPosition = position;
}

void HvStreamWorker_Apply(HVSTREAMWORKER* worker, HVSTREAMCOMMAND* command) {
    HVSTREAMPOOL* pool = worker->pool;
    switch (command->code) {
        case HVSTREAMCMD_QUIT:
            InterlockedExchange(&worker->state, 2);
            break;
        case HVSTREAMCMD_START:
            InterlockedExchange(&worker->state, 1);
            worker->renderPosition = worker->playPosition = command->a;
            worker->renderCounter = worker->playCounter = command->b;
            worker->currentPosition = 0;
            worker->loop = command->loop;
            HvStreamWorker_SetAnchor(worker, command->b, command->a);
            HvStreamWorker_RenderAhead(worker, std::max(pool->prebuffer, pool->lookahead));
            break;
        case HVSTREAMCMD_STOP:
            InterlockedExchange(&worker->state, 0);
            break;
        case HVSTREAMCMD_REPOSITION:
            worker->playPosition = command->a;
            worker->playCounter = command->b;
            worker->currentPosition = command->c;
            break;
        case HVSTREAMCMD_LOOPCHANGE:
            HvStreamWorker_ResyncLoop(worker, command);
            break;
        default:
            break;
    }
}

DWORD WINAPI HvStreamWorker_ThreadProc(void* param) {
    auto* worker = static_cast<HVSTREAMWORKER*>(param);
    NameThread(L"TrackRender");
    HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    bool need = false;
    while (worker->state != 2) {
        HvQueueWait(worker->queue, worker->state == 1 && need ? 0 : INFINITE);
        auto* command = static_cast<HVSTREAMCOMMAND*>(HvQueueRemove(worker->queue));
        if (command) {
            // Repositions queued behind each other: only the last is applied.
            while (command->code == HVSTREAMCMD_REPOSITION) {
                auto* next = static_cast<HVSTREAMCOMMAND*>(HvQueueRemove(worker->queue));
                if (!next) break;
                if (next->code != HVSTREAMCMD_REPOSITION) {
                    HvQueueInsertHead(worker->queue, next);
                    break;
                }
                Complete(command);
                command = next;
            }
            HvStreamWorker_Apply(worker, command);
            Complete(command);
        } else if (need) {
            HvStreamWorker_RenderAhead(worker, worker->pool->blockSize);
        }
        need = worker->renderCounter - worker->playCounter < worker->pool->lookahead && worker->pool->running &&
               worker->state == 1;
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return 0;
}
