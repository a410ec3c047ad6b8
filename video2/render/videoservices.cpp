#include "video2/render/videoservices.h"
#include "video2/render/frameops.h"
#include "video2/render/monitor.h"
#include "video2/render/readerservice.h"

#include "dialogs/prefs/prefs.h"
#include "hvcore/hvlog.h"
#include "shell/services/appbusy.h"
#include "video2/render/imagepool/framekey.h"
#include "video2/render/imagepool/imagebufferpool.h"
#include "video2/render/imagepool/reservation.h"

#include <objbase.h>

#include <algorithm>
#include <new>

namespace {

CVideoServices* g_services = nullptr;

int32_t Processors() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return int32_t(info.dwNumberOfProcessors);
}

} // namespace

CVideoServices::CVideoServices() = default;

CVideoServices::~CVideoServices() {
    Shutdown();
}

HRESULT CVideoServices::Init() {
    pool_ = new (std::nothrow) CImageBufferPool;
    if (!pool_) {
        Shutdown();
        return E_OUTOFMEMORY;
    }
    ImageBufferPool_SetCopyFunction(HvDibCopyIBWhole);
    readerService_ = new (std::nothrow) CReaderService;
    HRESULT hr = readerService_ ? readerService_->Init(pool_) : E_OUTOFMEMORY;
    if (SUCCEEDED(hr)) hr = readerService_->StartThreads();
    // The clipboard video stream joins when the clipboard preview is built; until then there is none.
    if (SUCCEEDED(hr)) {
        monitor_ = new (std::nothrow) HvMonitor;
        if (!monitor_ || !monitor_->IsValid()) hr = E_OUTOFMEMORY;
    }
    if (SUCCEEDED(hr)) hr = HvList_CreateExZ(&queue_, sizeof(Request), 16, 16, 0x40000004, nullptr, 0, nullptr);
    if (SUCCEEDED(hr))
        hr = HvList_CreateExZ(&inProgress_, sizeof(Request), 16, 16, 0x40000004, nullptr, 0, nullptr);
    if (FAILED(hr)) {
        Shutdown();
        return hr;
    }
    SetWorkerCount(1);
    return S_OK;
}

void CVideoServices::Shutdown() {
    if (monitor_) {
        SetWorkerCount(0);
        delete monitor_;
        monitor_ = nullptr;
    }
    for (tHVLIST* list : {&queue_, &inProgress_}) {
        for (int i = 0; i < list->nItems; ++i) {
            Request* r = reinterpret_cast<Request*>(list->pItems) + i;
            if (r->key) r->key->Release();
        }
        if (list->cbItem) HvList_Destroy(list);
        *list = tHVLIST{};
    }
    delete readerService_;
    readerService_ = nullptr;
    if (clipboardStream_) {
        reinterpret_cast<IUnknown*>(clipboardStream_)->Release();
        clipboardStream_ = nullptr;
    }
    for (CRenderer*& r : renderers_) {
        delete r;
        r = nullptr;
    }
    delete pool_;
    pool_ = nullptr;
}

IHvReadVideoStream* CVideoServices::GetClipboardStream() {
    if (!monitor_) return nullptr;
    HvMonitorHold hold(monitor_);
    if (clipboardStream_) reinterpret_cast<IUnknown*>(clipboardStream_)->AddRef();
    return clipboardStream_;
}

void CVideoServices::SetRendererCacheElements(int32_t perTrack, int32_t total, int32_t threads) {
    threads = std::min(threads, Processors());
    rendererCacheElements_ = total < perTrack * threads ? total / std::max(threads, 1) : perTrack;
}

void CVideoServices::SetWorkerCountFromProcessors(int32_t minimum, int32_t maximum) {
    SetWorkerCount(std::min(std::max(minimum, Processors()), maximum));
}

int32_t CVideoServices::GetWorkerCount() {
    if (!monitor_) return 0;
    HvMonitorHold hold(monitor_);
    return workerCount_;
}

void CVideoServices::SetWorkerCount(int32_t count) {
    if (!monitor_) return;
    count = std::clamp(count, 0, HVVS_MAXWORKERS);
    bool marked[HVVS_MAXWORKERS] = {};
    {
        HvMonitorHold hold(monitor_);
        int running = 0;
        for (const Worker& w : workers_) running += w.thread && !w.stopping ? 1 : 0;
        const int wasRunning = running;
        bool anyMarked = false;
        for (int i = 0; i < HVVS_MAXWORKERS && running > count; ++i) {
            Worker& w = workers_[i];
            if (!w.thread || w.stopping) continue;
            w.stop = 1;
            w.stopping = 1;
            marked[i] = anyMarked = true;
            --running;
        }
        for (int i = 0; i < HVVS_MAXWORKERS && running < count; ++i) {
            Worker& w = workers_[i];
            if (w.thread) continue;
            w.owner = this;
            w.stop = 0;
            w.stopping = 0;
            w.index = i;
            w.thread = CreateThread(nullptr, 0, WorkerMain, &w, 0, nullptr);
            if (!w.thread) break;
            ++running;
        }
        if (wasRunning > 0 && count == 0) {
            ClearQueue();
            monitor_->Broadcast();
        } else if (anyMarked) {
            monitor_->Broadcast();
        }
        workerCount_ = running;
    }
    for (int i = 0; i < HVVS_MAXWORKERS; ++i) {
        if (!marked[i]) continue;
        Worker& w = workers_[i];
        WaitForSingleObject(w.thread, INFINITE);
        CloseHandle(w.thread);
        HvMonitorHold hold(monitor_);
        w = Worker{};
    }
}

DWORD WINAPI CVideoServices::WorkerMain(void* param) {
    auto* worker = static_cast<Worker*>(param);
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    worker->owner->Work(worker);
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

void CVideoServices::Work(Worker* worker) {
    for (;;) {
        Request request{};
        {
            HvMonitorHold hold(monitor_);
            bool found = false;
            while (!found) {
                if (worker->stop) return;
                for (int i = 0; i < queue_.nItems; ++i) {
                    Request* r = reinterpret_cast<Request*>(queue_.pItems) + i;
                    if (r->workerIndex != -1 && r->workerIndex != worker->index) continue;
                    request = *r;
                    HvList_DeleteList(&queue_, i, 1, 0);
                    HvList_InsertList(&inProgress_, -1, &request, 1);
                    found = true;
                    break;
                }
                if (!found) monitor_->Wait();
            }
        }
        CImageBuffer* result = nullptr;
        const HRESULT hr = request.renderer->Render(&result, &request.frame, HvGpu_ContextBlock(), true);
        request.result = result;
        request.resultCode = hr;
        Complete(&request);
    }
}

void CVideoServices::Complete(Request* request) {
    HvMonitorHold hold(monitor_);
    int index = -1;
    for (int i = 0; i < inProgress_.nItems; ++i)
        if ((reinterpret_cast<Request*>(inProgress_.pItems) + i)->renderer == request->renderer) {
            index = i;
            break;
        }
    if (index < 0) return;
    CImageBuffer* result = request->result;
    if (!result) {
        result = pool_->Acquire(4, 4, 28, 0.0, false);
        const tHVDIBPIXEL clear{0, 0, 0, 0};
        if (result) HvDibFillRectIB(pool_, *HvGpu_ContextBlock(), result, nullptr, &clear);
    }
    if (result) {
        CImageBuffer* keyed = pool_->SetKey(result, request->key, int32_t(request->resultCode), true, false);
        if (keyed) {
            if (HvApp_GetBusyCount() > 0) keyed->LockBits(false);
            pool_->Release(keyed);
        }
    }
    if (request->key) request->key->Release();
    AddRendererUse(request->renderer, -1);
    HvList_DeleteList(&inProgress_, index, 1, 0);
    monitor_->Broadcast();
}

bool CVideoServices::IsPending(IHash* key) {
    for (tHVLIST* list : {&inProgress_, &queue_})
        for (int i = 0; i < list->nItems; ++i) {
            Request* r = reinterpret_cast<Request*>(list->pItems) + i;
            if (r->key && r->key->Compare(key) == 0) return true;
        }
    return false;
}

void CVideoServices::QueuePrefetch(CRenderer* renderer, const HvFrameRequest* frame) {
    if (!monitor_ || !renderer || !frame) return;
    HvMonitorHold hold(monitor_);
    if (workerCount_ <= 0) return;
    IHash* key = renderer->CreateFrameKey(frame);
    if (!key) return;
    int32_t code = 0;
    if (!IsPending(key) && (!pool_->Contains(key, &code) || code != 0)) {
        Request r{};
        r.renderer = renderer;
        r.frame = *frame;
        r.key = key;
        r.workerIndex = -1;
        if (SUCCEEDED(HvList_InsertList(&queue_, -1, &r, 1))) {
            renderer->PrepareRequest(frame);
            AddRendererUse(renderer, +1);
            monitor_->Broadcast();
            return;
        }
    }
    key->Release();
}

bool CVideoServices::WouldQueueFrame(CRenderer* renderer, const HvFrameRequest* frame) {
    if (!monitor_ || !renderer || !frame) return false;
    HvMonitorHold hold(monitor_);
    IHash* key = renderer->CreateFrameKey(frame);
    if (!key) return false;
    int32_t code = 0;
    const bool would = !IsPending(key) && (!pool_->Contains(key, &code) || code != 0);
    key->Release();
    return would;
}

HRESULT CVideoServices::LookupFrame(IHash* key, CImageBuffer** out) {
    *out = nullptr;
    if (!monitor_ || !key) return HRESULT(0x8004E00A);
    CImageBuffer* hit = nullptr;
    int32_t code = 0;
    {
        HvMonitorHold hold(monitor_);
        if (workerCount_ > 0) {
            for (;;) {
                hit = pool_->Lookup(key, &code);
                if (hit || !IsPending(key)) break;
                monitor_->Wait();
            }
        }
    }
    if (!hit) return HRESULT(0x8004E00A);
    if (code != 0) {
        pool_->Release(hit);
        return HRESULT(code);
    }
    *out = hit;
    return S_OK;
}

void CVideoServices::ClearQueue() {
    if (!monitor_) return;
    HvMonitorHold hold(monitor_);
    for (int i = 0; i < queue_.nItems; ++i) {
        Request* r = reinterpret_cast<Request*>(queue_.pItems) + i;
        if (r->key) r->key->Release();
        AddRendererUse(r->renderer, -1);
    }
    HvList_ArrayForceItemCount(&queue_, 0, 0);
}

void CVideoServices::CancelAndWait(const void* output) {
    if (!monitor_) return;
    HvMonitorHold hold(monitor_);
    for (int i = queue_.nItems - 1; i >= 0; --i) {
        Request* r = reinterpret_cast<Request*>(queue_.pItems) + i;
        if (output && r->frame.output != output) continue;
        if (r->key) r->key->Release();
        CRenderer* renderer = r->renderer;
        HvList_DeleteList(&queue_, i, 1, 0);
        AddRendererUse(renderer, -1);
    }
    for (;;) {
        bool running = false;
        for (int i = 0; i < inProgress_.nItems && !running; ++i) {
            const Request* r = reinterpret_cast<const Request*>(inProgress_.pItems) + i;
            running = !output || r->frame.output == output;
        }
        if (!running) break;
        monitor_->Wait();
    }
}

int32_t CVideoServices::CountRequests() {
    if (!monitor_) return 0;
    HvMonitorHold hold(monitor_);
    return queue_.nItems + inProgress_.nItems;
}

int CVideoServices::FindSlot(CRenderer* renderer) {
    for (int i = 0; i < HVVS_RENDERERS; ++i)
        if (renderers_[i] == renderer) return i;
    return -1;
}

CRenderer* CVideoServices::GetRenderer(const HvRenderDescription* description) {
    if (!monitor_ || !description) return nullptr;
    HvMonitorHold hold(monitor_);
    for (;;) {
        int slot = -1;
        for (int i = 0; i < HVVS_RENDERERS; ++i)
            if (rendererUse_[i] == 0) {
                slot = i;
                break;
            }
        if (slot >= 0) {
            CRenderer*& r = renderers_[slot];
            if (!r) {
                r = new (std::nothrow) CRenderer(this, rendererCacheElements_);
                if (r && FAILED(r->SetDescription(description))) {
                    delete r;
                    r = nullptr;
                }
            } else if (FAILED(r->SetDescription(description))) {
                delete r;
                r = nullptr;
            }
            if (r) {
                rendererUse_[slot] = 1;
                return r;
            }
        }
        monitor_->Wait();
    }
}

int32_t CVideoServices::AddRendererUse(CRenderer* renderer, int32_t delta) {
    if (!monitor_) return -1;
    HvMonitorHold hold(monitor_);
    const int slot = FindSlot(renderer);
    if (slot < 0) return -1;
    rendererUse_[slot] += delta;
    if (rendererUse_[slot] <= 0) {
        rendererUse_[slot] = 0;
        renderer->ClearSlices(0);
        renderer->ClearSlices(1);
        monitor_->Broadcast();
    }
    return rendererUse_[slot];
}

int32_t CVideoServices::GetPrefetchDepth() {
    if (!monitor_) return 0;
    HvMonitorHold hold(monitor_);
    if (workerCount_ == 0) return 0;
    const int32_t r = readerService_ && readerService_->IsEnabled() ? 1 : 0;
    if (pool_->CountBudgetedClasses() <= 0) return r;
    return std::min(workerCount_, 3) + 2 * r;
}

HRESULT HvVideoServices_Create() {
    g_services = new (std::nothrow) CVideoServices;
    return g_services ? S_OK : E_OUTOFMEMORY;
}

CVideoServices* HvVideoServices_Get() {
    return g_services;
}

void HvVideoServices_Shutdown() {
    if (g_services) g_services->Shutdown();
}

void HvVideoServices_Destroy() {
    delete g_services;
    g_services = nullptr;
}

void VideoServices_ApplyPreferences(CVideoServices* services, bool atStartup) {
    const tHVAPPPREFS* p = &g_AppPrefs;
    CReaderService* reader = services->GetReaderService();
    if (reader) {
        reader->SetEnabled(p->useVideoReaderThread != 0);
        reader->SetThreadCount(p->readerThreadMax);
    }
    const int32_t m = p->disableMultiCoreRendering ? 0 : p->maximumVideoRenderThreads64Bit;
    services->SetRendererCacheElements(p->maxTrackCacheElementsFor3DRendering, p->maxTotalCacheElementsFor3DRendering,
                                       std::max(p->minimumVideoRenderThreads, m));
    services->SetWorkerCountFromProcessors(p->minimumVideoRenderThreads,
                                           atStartup ? m : std::min(m, p->maxForMaximumVideoRenderThreads64Bit));
    services->GetImageBufferPool()->SetMaxPending(
        std::min({int64_t(p->videoCacheMaxExpected), int64_t(Processors()), int64_t(m)}));
}

HRESULT VideoServices_Startup() {
    HRESULT hr = HvVideoServices_Create();
    CVideoServices* services = HvVideoServices_Get();
    if (SUCCEEDED(hr)) hr = services->Init();
    if (SUCCEEDED(hr)) {
        VideoServices_ApplyPreferences(services, true);
        CImageBufferPool* pool = services->GetImageBufferPool();
        CImageBuffer* frame = pool->Acquire(1920, 1080, 28, 0.0, false);
        if (!frame || !frame->LockBits(false)) hr = E_OUTOFMEMORY;
        if (frame) pool->Release(frame);
    }
    if (FAILED(hr)) {
        HvVideoServices_Destroy();
        HvLog_Write(L"video services: the image buffer pool could not be started (0x%08X)", unsigned(hr));
        return hr;
    }
    CImageBufferPool* pool = services->GetImageBufferPool();
    ImageBufferPool_SetGlobal(pool);
    for (const CImageBufferPool::ClassInfo& c : pool->GetClasses())
        HvLog_Write(L"image buffer pool: size class %I64d..%I64d bytes, %d buffer(s), budget %I64d", c.minSize,
                    c.maxSize, c.entries, c.budget);
    HvLog_Write(L"video services: %d render worker(s), %d reader thread(s)", services->GetWorkerCount(),
                services->GetReaderService()->GetThreadCount());
    return S_OK;
}

void VideoServices_Quiesce() {
    CVideoServices* services = HvVideoServices_Get();
    if (!services) return;
    services->CancelAndWait(nullptr);
    if (CReaderService* reader = services->GetReaderService()) reader->CancelAllAndWait();
}

void VideoServices_Stop() {
    if (!HvVideoServices_Get()) return;
    ImageBufferPool_SetGlobal(nullptr);
    HvVideoServices_Shutdown();
    HvVideoServices_Destroy();
}
