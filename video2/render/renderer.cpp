#include "video2/render/renderer.h"
#include "video2/render/frameops.h"
#include "video2/render/passthrough.h"
#include "video2/render/readerservice.h"
#include "video2/render/renderkeys.h"
#include "video2/render/slicerender.h"
#include "video2/render/teardown.h"
#include "video2/render/videoservices.h"

#include "hvcore/hvexception.h"
#include "video2/render/imagepool/framekey.h"
#include "video2/render/imagepool/imagebufferpool.h"

#include <cmath>
#include <cstring>

namespace {

HvRenderSlice* SliceAt(tHVLIST* list, int i) {
    return reinterpret_cast<HvRenderSlice*>(list->pItems) + i;
}

void ReleaseKey(IHash*& key) {
    if (key) key->Release();
    key = nullptr;
}

// Reopens a finished key, feeds more bytes and finishes it again.
void Extend(IHash* key, const void* bytes, int32_t length) {
    key->Reopen();
    key->Update(bytes, length);
    key->GetDigest(nullptr);
}

} // namespace

uint32_t HvGetMillisec() {
    return uint32_t(GetTickCount64());
}

uint64_t HvGetMicrosec() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return uint64_t(double(c.QuadPart) * 1000000.0 / double(f.QuadPart));
}

CRenderer::CRenderer(CVideoServices* owner, int32_t trackCacheElements)
    : owner_(owner), trackCacheElements_(trackCacheElements) {
    for (HvTemporalAcc& acc : accumulators_) HvTemporalAcc_Clear(&acc);
}

CRenderer::~CRenderer() {
    for (int view = 0; view < 2; ++view) {
        if (!sliceLists_[view]) continue;
        ClearSlices(view);
        HvList_Destroy(sliceLists_[view]);
        delete sliceLists_[view];
    }
    for (HvTemporalAcc& acc : accumulators_) HvTemporalAcc_Free(&acc);
    if (trackCache_) trackCache_->Release();
}

CImageBufferPool* CRenderer::GetPool() const {
    return owner_ ? owner_->GetImageBufferPool() : nullptr;
}

HRESULT CRenderer::SetDescription(const HvRenderDescription* description) {
    if (std::memcmp(description, &description_, sizeof(description_)) == 0) return S_OK;
    description_ = *description;
    // The track cache of 3D groups holds frames of the old format.
    if (trackCache_) trackCache_->Release();
    trackCache_ = nullptr;
    return S_OK;
}

void CRenderer::SetCacheLimits(int64_t cacheBudget, int32_t insertThreshold) {
    cacheBudget_ = cacheBudget;
    insertThreshold_ = insertThreshold;
}

tHVLIST* CRenderer::GetSliceList(int32_t view) {
    if (view < 0 || view > 1) return nullptr;
    if (!sliceLists_[view]) {
        auto* list = new (std::nothrow) tHVLIST{};
        if (!list) return nullptr;
        if (FAILED(HvList_CreateExZ(list, sizeof(HvRenderSlice), 2, 16, 0x40000004, nullptr, 0, nullptr))) {
            delete list;
            return nullptr;
        }
        sliceLists_[view] = list;
    }
    return sliceLists_[view];
}

HvTemporalAcc* CRenderer::GetAccumulator(int32_t index) {
    return index >= 0 && index < 3 ? &accumulators_[index] : nullptr;
}

int32_t CRenderer::CountActiveSlices(int32_t view) {
    tHVLIST* list = view >= 0 && view < 2 ? sliceLists_[view] : nullptr;
    int n = 0;
    for (int i = 0; list && i < list->nItems; ++i) n += SliceAt(list, i)->skip == 0 ? 1 : 0;
    return n;
}

void CRenderer::ClearSlices(int32_t view) {
    tHVLIST* list = view >= 0 && view < 2 ? sliceLists_[view] : nullptr;
    if (!list) return;
    for (int i = 0; i < list->nItems; ++i) HvRenderSlice_Release(SliceAt(list, i));
    HvList_ArrayForceItemCount(list, 0, 0);
}

bool CRenderer::IsThreadSafe() {
    for (int view = 0; view < 2; ++view) {
        tHVLIST* list = sliceLists_[view];
        for (int i = 0; list && i < list->nItems; ++i) {
            HvRenderSlice* s = SliceAt(list, i);
            if ((s->flags & HVSLICE_F_DIRECT) || s->skip) continue;
            if (!HvRenderSlice_IsThreadSafe(s)) return false;
        }
    }
    return true;
}

IHash* CRenderer::ListKey(int32_t view) {
    IHash* key = HvHash_CreateSHA1();
    tHVLIST* list = GetSliceList(view);
    if (!key || !list) return key;
    for (int i = 0; i < list->nItems; ++i) {
        IHash* slice = HvRenderSlice_GetKey(SliceAt(list, i));
        if (i == 0) {
            key->CopyFrom(slice);
        } else {
            key->Reopen();
            key->UpdateFromHash(slice);
        }
        key->GetDigest(nullptr);
    }
    return key;
}

CRenderer::ViewKeys CRenderer::BuildViewKeys(const HvFrameRequest* request) {
    ViewKeys k;
    k.key0 = ListKey(0);
    if (request->secondView) {
        k.key1 = ListKey(1);
        if (k.key0 && k.key1 && k.key0->Compare(k.key1) != 0) {
            const float* r = request->bypassRect;
            if (r[0] == 0 && r[1] == 0 && r[2] == 1 && r[3] == 1) {
                ReleaseKey(k.key0);
                k.key0 = k.key1;
                k.key1 = nullptr;
                k.sameAsSecond = 1;
            } else {
                k.mode = 1;
            }
        }
    }
    if (request->passThrough && request->passThroughBytes > 8) {
        const auto* bytes = static_cast<const uint8_t*>(request->passThrough) + 8;
        if (k.key0) Extend(k.key0, bytes, request->passThroughBytes - 8);
        if (k.key1) Extend(k.key1, bytes, request->passThroughBytes - 8);
    }
    if (request->viewCount > 1) {
        const int32_t views[2] = {request->viewIndex, request->viewCount};
        if (k.key0) Extend(k.key0, views, sizeof(views));
        if (k.key1) Extend(k.key1, views, sizeof(views));
    }
    return k;
}

IHash* CRenderer::CreateFrameKey(const HvFrameRequest* request) {
    ViewKeys k = BuildViewKeys(request);
    if (k.key0 && k.mode == 1 && k.key1) {
        k.key0->Reopen();
        k.key0->UpdateFromHash(k.key1);
        k.key0->Update(request->bypassRect, sizeof(request->bypassRect));
        k.key0->GetDigest(nullptr);
    }
    if (k.key0 && description_.outputPixelType != 0 && description_.outputPixelType != description_.pixelType) {
        k.key0->Reopen();
        HvHash_Feed(k.key0, description_.outputPixelType);
        HvHash_Feed(k.key0, description_.outputGamma);
        k.key0->GetDigest(nullptr);
    }
    ReleaseKey(k.key1);
    return k.key0;
}

void CRenderer::PrepareView(int32_t view, IHash* key, const HvFrameRequest* request) {
    CReaderService* reader = owner_ ? owner_->GetReaderService() : nullptr;
    if (!prefetchSources_ || !reader || !reader->IsEnabled() || request->passThrough) return;
    if (CImageBuffer* hit = GetPool()->Lookup(key, nullptr)) {
        GetPool()->Release(hit);
        return;
    }
    tHVLIST* list = GetSliceList(view);
    for (int i = 0; list && i < list->nItems; ++i) {
        HvRenderSlice* s = SliceAt(list, i);
        if ((s->flags & HVSLICE_F_DIRECT) || s->skip) continue;
        HvRenderSlice_Prefetch(s, request->viewIndex);
    }
}

void CRenderer::PrepareRequest(const HvFrameRequest* request) {
    CReaderService* reader = owner_ ? owner_->GetReaderService() : nullptr;
    if (!reader || !reader->IsEnabled()) return;
    ViewKeys k = BuildViewKeys(request);
    PrepareView(k.sameAsSecond, k.key0, request);
    if (k.mode == 1) PrepareView(1, k.key1, request);
    ReleaseKey(k.key0);
    ReleaseKey(k.key1);
}

HRESULT CRenderer::Render(CImageBuffer** out, const HvFrameRequest* request, const GPU_ACCELERATION* accel,
                          bool expectUse) {
    if (out) *out = nullptr;
    ViewKeys k = BuildViewKeys(request);
    failure_ = S_OK;
    CImageBuffer* frame = nullptr;
    HRESULT hr;
    if (k.mode == 1 && request->passThrough) {
        hr = S_FALSE;
    } else {
        try {
            const uint32_t start = HvGetMillisec();
            hr = RenderView(k.sameAsSecond, &frame, k.key0, request, accel, expectUse);
            CImageBuffer* second = nullptr;
            if (hr == S_OK && k.mode == 1) hr = RenderView(1, &second, k.key1, request, accel, expectUse);
            if (hr == S_OK && frame) {
                frame = CombineSplitScreen(frame, accel, second, request->bypassRect);
                if (!frame) hr = E_OUTOFMEMORY;
            } else if (second) {
                GetPool()->Release(second);
            }
            if (frame) frame->m_msRender = int32_t(HvGetMillisec() - start);
        } catch (const ImageBufferPoolOutOfMemory&) {
            HRESULT recorded = S_OK;
            hr = GetPool()->GetLastFailure(&recorded, true) && FAILED(recorded) ? recorded : E_FAIL;
        } catch (...) {
            HRESULT recorded = S_OK;
            hr = GetPool()->GetLastFailure(&recorded, true) && FAILED(recorded) ? recorded : E_FAIL;
        }
    }
    ReleaseKey(k.key0);
    ReleaseKey(k.key1);
    if (hr != S_OK || !out) {
        if (frame) GetPool()->Release(frame);
        return hr;
    }
    const HRESULT failure = failure_;
    failure_ = S_OK;
    if (failure == E_OUTOFMEMORY) {
        if (frame) GetPool()->Release(frame);
        return E_OUTOFMEMORY;
    }
    *out = frame;
    return S_OK;
}

HRESULT CRenderer::RenderSubFrames(tHVLIST* list, CImageBuffer** out, CImageBuffer** second, bool fields,
                                   const HvFrameRequest* request, const GPU_ACCELERATION* accel) {
    CImageBufferPool* pool = GetPool();
    for (int i = 0; i < list->nItems; ++i) {
        HvRenderSlice* s = SliceAt(list, i);
        if (s->skip) continue;
        CImageBuffer* sub = nullptr;
        int32_t code = 0;
        const bool direct = (s->flags & HVSLICE_F_DIRECT) != 0;
        IHash* sliceKey = direct ? nullptr : HvRenderSlice_GetKey(s);
        if (sliceKey) sub = pool->Lookup(sliceKey, &code);
        bool cached = sub != nullptr;
        if (!sub) {
            const HRESULT hr = HvRenderSlice_Render(s, this, &sub, request->viewIndex, request->viewCount,
                                                    request->output, accel, s->kind, &description_.frame);
            if (FAILED(hr)) {
                if (sub) pool->Release(sub);
                return hr;
            }
        }
        sub = pool->ConvertTo(sub, *accel, description_.pixelType, description_.frame.gamma,
                              unsigned(description_.quality), false);
        if (!sub) return E_OUTOFMEMORY;
        HvTemporalAcc_Add(&accumulators_[0], sub, s->frameNumber);
        if (fields) HvTemporalAcc_Add(&accumulators_[1], sub, s->frameNumber);
        if (!cached && !sub->IsRawData() && sliceKey) sub = pool->SetKey(sub, sliceKey, 0, false, false);
        if (sub) pool->Release(sub);
    }
    *out = pool->Acquire(description_.width, description_.height, description_.pixelType,
                         description_.frame.gamma, false);
    if (!*out) return E_OUTOFMEMORY;
    HRESULT hr = HvTemporalAcc_Resolve(&accumulators_[0], *out);
    if (SUCCEEDED(hr) && fields) {
        *second = pool->Acquire(description_.width, description_.height, description_.pixelType,
                                description_.frame.gamma, false);
        if (!*second) return E_OUTOFMEMORY;
        hr = HvTemporalAcc_Resolve(&accumulators_[1], *second);
    }
    return hr;
}

HRESULT CRenderer::RenderView(int32_t view, CImageBuffer** out, IHash* key, const HvFrameRequest* request,
                              const GPU_ACCELERATION* accel, bool expectUse) {
    *out = nullptr;
    CImageBufferPool* pool = GetPool();
    tHVLIST* list = GetSliceList(view);
    if (!list) return E_OUTOFMEMORY;
    const int n = CountActiveSlices(view);
    const uint64_t start = HvGetMicrosec();
    const bool fields = description_.fieldsA == 1 && description_.fieldsB == 1 &&
                        (description_.frame.fieldOrder == 1 || description_.frame.fieldOrder == 2) &&
                        description_.quality >= 3;
    CImageBuffer* frame = nullptr;
    CImageBuffer* second = nullptr;
    HRESULT hr = S_OK;
    if (request->passThrough) {
        if (n != 1) return S_FALSE;
        hr = HvRenderSlice_ReadPassThrough(SliceAt(list, 0), &description_, &frame, pool, request->target,
                                           description_.frame.fieldOrder, SliceAt(list, 0)->kind != 0)
                 ? S_OK
                 : S_FALSE;
        *out = frame;
        return hr;
    }
    int32_t code = 0;
    frame = key ? pool->Lookup(key, &code) : nullptr;
    if (frame) {
        hr = HRESULT(code);
    } else if (n == 1) {
        HvRenderSlice* s = SliceAt(list, 0);
        hr = HvRenderSlice_Render(s, this, &frame, request->viewIndex, request->viewCount, request->output, accel,
                                  s->kind, &description_.frame);
    } else if (n == 2 && fields) {
        HvRenderSlice* s = SliceAt(list, 0);
        hr = HvRenderSlice_Render(s, this, &frame, request->viewIndex, request->viewCount, request->output, accel,
                                  s->kind, &description_.frame);
        if (SUCCEEDED(hr) && !(s->flags & HVSLICE_F_DIRECT)) {
            HvRenderSlice* s2 = SliceAt(list, 1);
            hr = HvRenderSlice_Render(s2, this, &second, request->viewIndex, request->viewCount, request->output,
                                      accel, s2->kind, &description_.frame);
        }
    } else if (n > 0) {
        hr = RenderSubFrames(list, &frame, &second, fields, request, accel);
    }
    if (FAILED(hr)) {
        if (frame) pool->Release(frame);
        if (second) pool->Release(second);
        return hr;
    }
    if (second) {
        frame = pool->MakeWritable(frame, *accel, description_.pixelType, description_.frame.gamma,
                                   unsigned(description_.quality), false);
        second = pool->ConvertTo(second, *accel, description_.pixelType, description_.frame.gamma,
                                 unsigned(description_.quality), false);
        if (!frame || !second) {
            if (frame) pool->Release(frame);
            if (second) pool->Release(second);
            return E_OUTOFMEMORY;
        }
        const int p = description_.frame.fieldOrder == 2 ? 1 : 0;
        const int rotation = SliceAt(list, 0)->rotation;
        if (rotation == 0) {
            HvDibMergeFieldsIB(pool, *accel, frame, second, p, 3);
        } else if (rotation == 2) {
            HvDibMergeFieldsIB(pool, *accel, frame, second, p ^ ((frame->GetHeight() % 2) == 0 ? 1 : 0), 3);
        } else {
            const int q = rotation == 1 ? p : p ^ ((frame->GetWidth() % 2) == 0 ? 1 : 0);
            HvDibMergeFieldsRotatedIB(pool, *accel, frame, second, q);
        }
        pool->Release(second);
    }
    if (frame) frame = MaybeCacheFrame(frame, uint32_t(HvGetMicrosec() - start), key, expectUse);
    *out = frame;
    return hr;
}

CImageBuffer* CRenderer::MaybeCacheFrame(CImageBuffer* frame, uint32_t microseconds, IHash* key, bool expectUse) {
    if (cacheBudget_ <= 0 || !key) return frame;
    const double fps = description_.frame.frameRate;
    const int64_t ticks = fps > 0 ? int64_t(std::floor(10000000.0 / fps + 0.00001)) : 0;
    const uint32_t duration = uint32_t(ticks / 10000);
    const uint32_t threshold = uint32_t(duration > 1 ? duration : 1) * uint32_t(insertThreshold_);
    if (threshold >= (microseconds / 1000) * 100) return frame;
    if (frame->IsCached() || frame->IsRawData()) return frame;
    return GetPool()->SetKey(frame, key, 0, expectUse, false);
}

CImageBuffer* CRenderer::CombineSplitScreen(CImageBuffer* frame, const GPU_ACCELERATION* accel,
                                            CImageBuffer* second, const float r[4]) {
    CImageBufferPool* pool = GetPool();
    if (frame->IsRawData()) {
        if (second) pool->Release(second);
        return frame;
    }
    const int32_t outType = description_.outputPixelType;
    if (outType != 0 && outType != frame->GetPixelType() && !(outType >= 64 && outType <= 68))
        frame = pool->ConvertTo(frame, *accel, outType, description_.outputGamma, unsigned(description_.quality),
                                false);
    if (!second || !frame) {
        if (second) pool->Release(second);
        return frame;
    }
    frame = pool->MakeWritable(frame, *accel, description_.pixelType, description_.frame.gamma,
                               unsigned(description_.quality), false);
    if (frame) {
        auto rectOf = [&](CImageBuffer* b) {
            const float w = float(b->GetWidth()), h = float(b->GetHeight());
            return RECT{LONG(w * r[0] + 0.5f), LONG(h * r[1] + 0.5f), LONG(w * (r[0] + r[2]) + 0.5f),
                        LONG(h * (r[1] + r[3]) + 0.5f)};
        };
        const RECT dst = rectOf(frame), src = rectOf(second);
        HvDibCopyIB(pool, *accel, &frame, &dst, second, &src, 3);
    }
    pool->Release(second);
    return frame;
}
