#include "video2/render/readerservice.h"
#include "video2/render/frameops.h"
#include "video2/render/framereader.h"

#include "hvcore/hvreadif.h"
#include "video2/render/imagepool/framekey.h"
#include "video2/render/imagepool/imagebufferpool.h"

#include <objbase.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

bool SameKey(IHash* a, IHash* b) {
    return a && b && a->Compare(b) == 0;
}

} // namespace

void HvReadParams_FeedKey(IHash* hash, const HvReadParams* p) {
    HvHash_Feed(hash, p->flags);
    if (p->keyOverride)
        HvHash_Feed(hash, p->keyOverride);
    else
        HvHash_Feed(hash, p->frame);
    HvHash_Feed(hash, p->pixelType);
    HvHash_Feed(hash, p->gamma);
    HvHash_Feed(hash, p->level);
    HvHash_Feed(hash, p->rect);
    HvHash_Feed(hash, p->quality);
}

IHash* HvReaderService_CreateKey(IHvReadVideoStream* stream, int32_t tag, const HvReadParams* params) {
    IHash* key = HvHash_CreateSHA1();
    if (!key) return nullptr;
    HvHash_Feed(key, tag);
    const uint64_t address = uint64_t(uintptr_t(stream));
    HvHash_Feed(key, address);
    HvReadParams_FeedKey(key, params);
    key->GetDigest(nullptr);
    return key;
}

CReaderService::CReaderService() = default;

CReaderService::~CReaderService() {
    if (monitor_) StopThreadsAndWait();
    delete monitor_;
    monitor_ = nullptr;
    for (HANDLE& h : threads_)
        if (h) CloseHandle(h), h = nullptr;
    for (int i = 0; i < requests_.nItems; ++i) {
        auto* r = reinterpret_cast<Request*>(requests_.pItems) + i;
        if (r->stream) r->stream->Release();
        if (r->key) r->key->Release();
    }
    if (requests_.cbItem) HvList_Destroy(&requests_);
    if (workSemaphore_) CloseHandle(workSemaphore_);
}

HRESULT CReaderService::Init(CImageBufferPool* pool) {
    if (!pool) return E_INVALIDARG;
    pool_ = pool;
    monitor_ = new (std::nothrow) HvMonitor;
    workSemaphore_ = CreateSemaphoreW(nullptr, 0, HVREADER_MAXTHREADS, nullptr);
    if (!monitor_ || !monitor_->IsValid() || !workSemaphore_) return E_OUTOFMEMORY;
    return HvList_CreateExZ(&requests_, sizeof(Request), 16, 16, 0x40000004, nullptr, 0, nullptr);
}

HRESULT CReaderService::StartThreads() {
    HvMonitorHold hold(monitor_);
    StartThreadsLocked(initialThreadCount_);
    return HasThreads() ? S_OK : E_OUTOFMEMORY;
}

void CReaderService::StartThreadsLocked(int32_t count) {
    for (int i = 0; i < count && i < HVREADER_MAXTHREADS; ++i) {
        params_[i] = ThreadParam{this, i};
        busy_[i] = 0;
        threads_[i] = CreateThread(nullptr, 0, ThreadMain, &params_[i], 0, nullptr);
        if (!threads_[i]) break;
    }
}

int32_t CReaderService::GetThreadCount() {
    HvMonitorHold hold(monitor_);
    int n = 0;
    for (HANDLE h : threads_) n += h ? 1 : 0;
    return n;
}

void CReaderService::StopThreadsAndWait() {
    HANDLE running[HVREADER_MAXTHREADS] = {};
    int n = 0;
    {
        HvMonitorHold hold(monitor_);
        for (HANDLE& h : threads_) {
            if (!h) continue;
            Request quit{};
            quit.kind = 0;
            Post(quit);
            running[n++] = h;
            h = nullptr;
        }
    }
    for (int i = 0; i < n; ++i) {
        WaitForSingleObject(running[i], INFINITE);
        CloseHandle(running[i]);
    }
}

void CReaderService::StopThreads() {
    StopThreadsAndWait();
}

void CReaderService::SetThreadCount(int32_t count) {
    StopThreadsAndWait();
    HvMonitorHold hold(monitor_);
    StartThreadsLocked(std::clamp(count, 1, HVREADER_MAXTHREADS));
}

CReaderService::Request* CReaderService::FindQueued(IHash* key, int* index) {
    for (int i = 0; i < requests_.nItems; ++i) {
        auto* r = reinterpret_cast<Request*>(requests_.pItems) + i;
        if (r->kind == 1 && SameKey(r->key, key)) {
            if (index) *index = i;
            return r;
        }
    }
    return nullptr;
}

int CReaderService::FindServing(IHash* key) {
    for (int i = 0; i < HVREADER_MAXTHREADS; ++i)
        if (busy_[i] && SameKey(slots_[i].key, key)) return i;
    return -1;
}

void CReaderService::Post(const Request& request) {
    HvList_InsertList(&requests_, -1, &request, 1);
    // Two wake-ups: a release past the maximum releases nothing.
    ReleaseSemaphore(workSemaphore_, 2, nullptr);
}

void CReaderService::RecomputeAnyBusy() {
    LONG any = 0;
    for (int32_t b : busy_) any |= b ? 1 : 0;
    InterlockedExchange(&anyBusy_, any);
}

int32_t CReaderService::CountQueued() {
    HvMonitorHold hold(monitor_);
    return requests_.nItems;
}

void CReaderService::Prefetch(IHvReadVideoStream* stream, int32_t tag, const HvReadParams* params) {
    if (!HasThreads() || !enabled_ || !stream || !params) return;
    IHash* key = HvReaderService_CreateKey(stream, tag, params);
    if (!key) return;
    {
        HvMonitorHold hold(monitor_);
        int slot;
        if (Request* queued = FindQueued(key, nullptr)) {
            ++queued->asks;
        } else if ((slot = FindServing(key)) >= 0) {
            ++slots_[slot].asks;
        } else if (pool_->Lookup(key, nullptr)) {
            // The lookup's use stands for this announcement.
        } else {
            Request r{};
            r.kind = 1;
            r.asks = 1;
            r.stream = stream;
            stream->AddRef();
            r.tag = tag;
            r.params = *params;
            r.key = key;
            key = nullptr;
            Post(r);
        }
    }
    if (key) key->Release();
}

void CReaderService::Cancel(IHvReadVideoStream* stream, int32_t tag, const HvReadParams* params) {
    if (!HasThreads() || !enabled_ || !stream || !params) return;
    IHash* key = HvReaderService_CreateKey(stream, tag, params);
    if (!key) return;
    {
        HvMonitorHold hold(monitor_);
        int index = -1, slot;
        if (Request* queued = FindQueued(key, &index)) {
            if (--queued->asks <= 0) {
                queued->stream->Release();
                queued->key->Release();
                HvList_DeleteList(&requests_, index, 1, 0);
            }
        } else if ((slot = FindServing(key)) >= 0) {
            --slots_[slot].asks;
        } else if (CImageBuffer* frame = pool_->Lookup(key, nullptr)) {
            pool_->AddUse(frame, -2);
        }
    }
    key->Release();
}

void CReaderService::CancelAllAndWait() {
    if (!monitor_) return;
    HvMonitorHold hold(monitor_);
    for (int i = requests_.nItems - 1; i >= 0; --i) {
        auto* r = reinterpret_cast<Request*>(requests_.pItems) + i;
        if (r->kind != 1) continue;
        r->stream->Release();
        r->key->Release();
        HvList_DeleteList(&requests_, i, 1, 0);
    }
    while (anyBusy_) monitor_->Wait();
}

HRESULT CReaderService::Read(CImageBuffer** out, IHvReadVideoStream* stream, int32_t tag,
                             const HvReadParams* params) {
    if (out) *out = nullptr;
    if (!HasThreads() || !enabled_) return E_FAIL;
    if (!out || !stream || !params) return E_POINTER;
    IHash* key = HvReaderService_CreateKey(stream, tag, params);
    if (!key) return E_OUTOFMEMORY;
    CImageBuffer* frame = nullptr;
    int32_t code = 0;
    {
        HvMonitorHold hold(monitor_);
        for (;;) {
            if (FindQueued(key, nullptr) || FindServing(key) >= 0) {
                monitor_->Wait();
                continue;
            }
            frame = pool_->Lookup(key, &code);
            if (frame) {
                pool_->AddUse(frame, -1); // the announcement's use
                break;
            }
            Prefetch(stream, tag, params);
            monitor_->Wait();
        }
    }
    key->Release();
    if (code != 0) {
        pool_->Release(frame);
        return HRESULT(code);
    }
    *out = frame;
    return S_OK;
}

int CReaderService::CountDistinctQueuedStreams() {
    IHvReadVideoStream* seen[HVREADER_MAXTHREADS];
    int n = 0;
    for (int i = 0; i < requests_.nItems && n < HVREADER_MAXTHREADS; ++i) {
        auto* r = reinterpret_cast<Request*>(requests_.pItems) + i;
        if (r->kind == 1 && std::find(seen, seen + n, r->stream) != seen + n) continue;
        seen[n++] = r->kind == 1 ? r->stream : nullptr;
    }
    return n;
}

DWORD WINAPI CReaderService::ThreadMain(void* param) {
    auto* p = static_cast<ThreadParam*>(param);
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    p->owner->Serve(p->index);
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

void CReaderService::Serve(int32_t a) {
    std::vector<int64_t> frames;
    for (;;) {
        bool took = false, quit = false;
        {
            HvMonitorHold hold(monitor_);
            for (int i = 0; i < requests_.nItems; ++i) {
                auto* r = reinterpret_cast<Request*>(requests_.pItems) + i;
                bool streamBusy = false;
                for (int s = 0; s < HVREADER_MAXTHREADS; ++s)
                    if (s != a && busy_[s] && slots_[s].stream == r->stream && r->kind == 1) streamBusy = true;
                if (streamBusy) continue;
                slots_[a] = *r;
                HvList_DeleteList(&requests_, i, 1, 0);
                took = true;
                quit = slots_[a].kind == 0;
                if (!quit) {
                    busy_[a] = 1;
                    RecomputeAnyBusy();
                }
                break;
            }
        }
        if (took && !quit) {
            Request& r = slots_[a];
            IHvReadAheadHint* hint = nullptr;
            if (SUCCEEDED(r.stream->QueryInterface(IID_IHvReadAheadHint, reinterpret_cast<void**>(&hint))) &&
                hint) {
                frames.clear();
                {
                    HvMonitorHold hold(monitor_);
                    for (int i = 0; i < requests_.nItems; ++i) {
                        auto* q = reinterpret_cast<Request*>(requests_.pItems) + i;
                        if (q->kind == 1 && q->stream == r.stream) frames.push_back(q->params.frame);
                    }
                }
                hint->SetQueuedFrames(frames.data(), int32_t(frames.size()));
                hint->Release();
            }
            CImageBuffer* frame = nullptr;
            HRESULT code = HvVideoStream_ReadFrameIB(r.stream, pool_, r.params.pixelType, r.params.gamma,
                                                     r.params.level, &r.params.rect, r.params.quality, &frame,
                                                     nullptr, r.params.frame, uint32_t(r.params.flags), nullptr);
            if (SUCCEEDED(code) && !frame) code = S_FALSE; // nothing was written
            if (code != S_OK) {
                if (frame) pool_->Release(frame);
                // A placeholder carries the read's code, so that Read returns it instead of waiting.
                const tHVDIBPIXEL red{0, 0, 1, 1}, clear{0, 0, 0, 0};
                frame = pool_->AcquireFilled(4, 4, 28, 0.0, FAILED(code) ? &red : &clear, false);
            }
            {
                HvMonitorHold hold(monitor_);
                busy_[a] = 0;
                RecomputeAnyBusy();
                if (frame) {
                    CImageBuffer* keyed = pool_->SetKey(frame, r.key, int32_t(code), false, true);
                    if (keyed) {
                        pool_->AddUse(keyed, r.asks);
                        pool_->Release(keyed);
                    }
                }
                r.stream->Release();
                r.key->Release();
                r = Request{};
                monitor_->Broadcast();
            }
        }
        if (quit) break;
        bool goOn;
        {
            HvMonitorHold hold(monitor_);
            goOn = took ? requests_.nItems > 0 : a < CountDistinctQueuedStreams();
        }
        if (!goOn) WaitForSingleObject(workSemaphore_, INFINITE);
    }
}
