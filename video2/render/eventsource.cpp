#include "video2/render/effectlist.h"
#include "video2/render/eventrender.h"
#include "video2/render/frameops.h"
#include "video2/render/renderer.h"
#include "video2/render/sourcerequests.h"
#include "video2/render/temporalacc.h"

#include "video2/render/imagepool/imagebufferpool.h"

#include <cmath>

namespace {

HvSourceRequestTable* TableFor(HvRenderContext* c, HvEventRenderRecord* e) {
    return (c->viewIndex == 1 && e->pair.source) ? &e->pair : &e->main;
}

bool Interlaced(const HvEventRenderRecord* e) {
    return e->sourceFormat.fieldOrder == 1 || e->sourceFormat.fieldOrder == 2;
}

// The eye of a stereoscopic source, scaled back to the whole frame.
CImageBuffer* ExtractView(HvRenderContext* c, HvEventRenderRecord* e, CImageBuffer* frame) {
    const int layout = e->stereoLayout;
    if (layout < 2 || layout > 6 || c->viewCount < 2) return frame;
    CImageBufferPool* pool = HvRenderContext_Pool(c);
    const int n = c->viewCount;
    const int v = e->stereoPair ? n - 1 - c->viewIndex : c->viewIndex;
    const int w = frame->GetWidth(), h = frame->GetHeight();
    CImageBuffer* out = pool->Acquire(w, h, frame->GetPixelType(), frame->GetGamma(), false);
    if (!out) return frame;
    RECT src{0, 0, w, h};
    if (layout == 2 || layout == 3)
        src = RECT{v * (w / n), 0, (v + 1) * (w / n), h};
    else if (layout == 4 || layout == 5)
        src = RECT{0, v * (h / n), w, (v + 1) * (h / n)};
    if (layout == 6) {
        // Every n-th row from row v: a view of the frame with n times the stride.
        BITMAPINFOHEADER header = *frame->GetBitmapInfo();
        header.biHeight = -(h / n);
        const auto* top = static_cast<const uint8_t*>(frame->LockBits(true)) + ptrdiff_t(frame->GetStride(true)) * v;
        HvDibCopy(out->GetBitmapInfo(), out->LockBits(false), nullptr, out->GetStride(false), &header, top, nullptr,
                  frame->GetStride(true) * n, uint32_t(e->quality), out->GetGamma(), frame->GetGamma());
    } else {
        HvDibCopyIB(pool, c->gpu, &out, nullptr, frame, &src, uint32_t(e->quality));
    }
    out->SetHasAlpha(frame->HasAlpha());
    pool->Release(frame);
    return out;
}

CImageBuffer* Rotate(HvRenderContext* c, HvEventRenderRecord* e, CImageBuffer* frame) {
    if (e->rotation == 0) return frame;
    CImageBufferPool* pool = HvRenderContext_Pool(c);
    if (e->rotation == 2) {
        HvDibRotate180InPlaceIB(pool, c->gpu, &frame);
        return frame;
    }
    CImageBuffer* out = pool->Acquire(frame->GetHeight(), frame->GetWidth(), frame->GetPixelType(), frame->GetGamma(),
                                      false);
    if (!out) return frame;
    HvDibRotate90IB(pool, c->gpu, out, frame, e->rotation == 1 ? 0 : 1);
    return pool->ReleaseKeepAlpha(frame, out);
}

} // namespace

HRESULT HvEventSource_ReadFrame(HvRenderContext* c, HvEventRenderRecord* e, int index, int64_t, CImageBuffer** out) {
    *out = nullptr;
    CImageBuffer* frame = nullptr;
    HRESULT hr = HvSourceRequests_Read(TableFor(c, e), &frame, index);
    if (FAILED(hr) || !frame) {
        if (frame) HvRenderContext_Pool(c)->Release(frame);
        return FAILED(hr) ? hr : E_FAIL;
    }
    CImageBufferPool* pool = HvRenderContext_Pool(c);
    frame = ExtractView(c, e, frame);
    // Colours travel premultiplied by alpha: a source with straight alpha is prepared here.
    if (frame->HasAlpha() && frame->GetSourceAttribute() == 2) {
        frame = pool->MakeWritable(frame, c->gpu, frame->GetPixelType(), frame->GetGamma(), 3, false);
        if (!frame) return E_OUTOFMEMORY;
        HvDibPremultiply(frame->GetBitmapInfo(), frame->LockBits(false), nullptr, frame->GetStride(false));
    }
    frame = Rotate(c, e, frame);
    if (e->mediaFxCount > 0) {
        const HvEffectRenderContext ctx{c->params, c->viewIndex, c->viewCount, c->kind, e->quality};
        frame = HvEffectList_Apply(frame, nullptr, pool, e->outputPixelType, c->params->gamma, ctx, c->time, c->gpu,
                                   e->mediaFx, e->mediaFxCount, 0, 0);
        if (!frame) return E_OUTOFMEMORY;
    }
    *out = frame;
    return S_OK;
}

CImageBuffer* HvEventSource_GetFrame(HvRenderContext* c, HvEventRenderRecord* e, double windowFraction) {
    CImageBufferPool* pool = HvRenderContext_Pool(c);
    const HvRenderDescription& d = c->renderer->GetDescription();
    CImageBuffer* frame = nullptr;
    HRESULT hr = S_OK;
    switch (e->conversion) {
    case HVCONV_FIELDS: {
        hr = HvEventSource_ReadFrame(c, e, 0, 0, &frame);
        if (SUCCEEDED(hr)) {
            CImageBuffer* out = pool->Acquire(frame->GetWidth(), frame->GetHeight(), frame->GetPixelType(),
                                              frame->GetGamma(), false);
            if (out && SUCCEEDED(HvDibResampleInterlacedFrameIB(pool, c->gpu, &out, frame, e->sourceFormat.fieldOrder,
                                                                 float(2 * e->phase), 3)))
                frame = pool->ReleaseKeepAlpha(frame, out);
            else if (out)
                pool->Release(out);
            e->sourceFormat.fieldOrder = 0;
        }
        break;
    }
    case HVCONV_BLEND: {
        CImageBuffer* second = nullptr;
        hr = HvEventSource_ReadFrame(c, e, 0, 0, &frame);
        if (SUCCEEDED(hr)) hr = HvEventSource_ReadFrame(c, e, 1, 1, &second);
        if (FAILED(hr)) {
            if (frame) pool->Release(frame);
            frame = nullptr;
            break;
        }
        double l = e->phase;
        if (Interlaced(e)) {
            HvDibCopyInterlaceIB(pool, c->gpu, &frame, frame, e->sourceFormat.fieldOrder != 1 ? 1 : 0, 0x1000003);
            HvDibCopyInterlaceIB(pool, c->gpu, &second, second, e->sourceFormat.fieldOrder == 1 ? 1 : 0, 0x1000003);
            l = (e->phase - 0.5) * 2;
        }
        frame = pool->ConvertTo(frame, c->gpu, d.pixelType, d.frame.gamma, 3, false);
        second = pool->ConvertTo(second, c->gpu, d.pixelType, d.frame.gamma, 3, false);
        if (frame && second) frame = pool->MakeWritable(frame, c->gpu, d.pixelType, d.frame.gamma, 3, false);
        if (!frame || !second) {
            if (frame) pool->Release(frame);
            if (second) pool->Release(second);
            frame = nullptr;
            hr = E_OUTOFMEMORY;
            break;
        }
        HvDibWeightedCrossFadeIB(pool, c->gpu, &frame, float(1 - l), second, float(l));
        if (second->HasAlpha()) frame->SetHasAlpha(1);
        pool->Release(second);
        e->sourceFormat.fieldOrder = 0;
        break;
    }
    case HVCONV_TEMPORAL: {
        HvSourceRequestTable* table = TableFor(c, e);
        if (table->count == 0) {
            hr = E_UNEXPECTED;
            break;
        }
        HvTemporalAcc* acc = c->renderer->GetAccumulator(2);
        const double rate = e->sourceFormat.frameRate * (Interlaced(e) ? 2 : 1);
        HvTemporalAcc_Setup(acc, 2, windowFraction * e->window, rate);
        const int64_t target = int64_t((double(e->sourceFrame) + e->phase) / e->sourceFormat.frameRate * 10000000.0 + 0.5);
        bool any = false;
        for (int i = 0; i < table->count; ++i) {
            CImageBuffer* f = nullptr;
            const int64_t n = table->entries[i].params.frame;
            if (FAILED(HvEventSource_ReadFrame(c, e, i, n - e->sourceFrame, &f))) continue;
            f = pool->ConvertTo(f, c->gpu, d.pixelType, d.frame.gamma, 3, false);
            if (!f) continue;
            if (!any) HvTemporalAcc_Prepare(acc, SIZE{f->GetWidth(), f->GetHeight()}, target);
            any = true;
            if (Interlaced(e)) {
                CImageBuffer* a = f;
                CImageBuffer* b = f;
                pool->AddUse(f, 1);
                HvDibCopyInterlaceIB(pool, c->gpu, &a, a, 0, 0x1000003);
                HvDibCopyInterlaceIB(pool, c->gpu, &b, b, 1, 0x1000003);
                HvTemporalAcc_Add(acc, a, 2 * n);
                HvTemporalAcc_Add(acc, b, 2 * n + 1);
                pool->Release(a);
                pool->Release(b);
            } else {
                HvTemporalAcc_Add(acc, f, n);
                pool->Release(f);
            }
        }
        if (!any || !acc->frame) {
            hr = E_UNEXPECTED;
            break;
        }
        frame = pool->Acquire(acc->frame->GetWidth(), acc->frame->GetHeight(), d.pixelType, d.frame.gamma, false);
        if (!frame) {
            hr = E_OUTOFMEMORY;
            break;
        }
        hr = HvTemporalAcc_Resolve(acc, frame);
        e->sourceFormat.fieldOrder = 0;
        break;
    }
    default:
        hr = HvEventSource_ReadFrame(c, e, 0, 0, &frame);
        break;
    }
    if (FAILED(hr)) {
        if (frame) pool->Release(frame);
        c->renderer->SetFailure(hr);
        return nullptr;
    }
    return frame;
}
