#include "video2/render/effectlist.h"
#include "video2/render/eventrender.h"
#include "video2/render/frameops.h"
#include "video2/render/passthrough.h"
#include "video2/render/renderer.h"

#include "video2/render/imagepool/imagebufferpool.h"

#include <cmath>

namespace {

const tHVDIBPIXEL kClearPixel{0, 0, 0, 0};

// Near-aspect adjustments: a crop to the fitted size, a one-row field shift, and black bands of padding.
CImageBuffer* AdjustNearAspect(HvRenderContext* c, HvEventRenderRecord* e, CImageBuffer* frame) {
    CImageBufferPool* pool = HvRenderContext_Pool(c);
    const int32_t* a = e->adjust;
    if (a[0]) {
        RECT crop{a[1], a[2], a[3], a[4]};
        if (e->rotation == 1 || e->rotation == 3) crop = RECT{a[2], a[1], a[4], a[3]};
        CImageBuffer* out = pool->Acquire(crop.right - crop.left, crop.bottom - crop.top, frame->GetPixelType(),
                                          frame->GetGamma(), false);
        if (out && SUCCEEDED(HvDibCopyIB(pool, c->gpu, &out, nullptr, frame, &crop, 0)))
            frame = pool->ReleaseKeepAlpha(frame, out);
        else if (out)
            pool->Release(out);
    }
    if (a[5]) {
        const int w = frame->GetWidth(), h = frame->GetHeight();
        CImageBuffer* out = pool->Acquire(w, h, frame->GetPixelType(), frame->GetGamma(), false);
        if (out && h > 1) {
            if (a[5] < 0) {
                const RECT body{0, 0, w, h - 1}, from{0, 1, w, h}, edge{0, h - 1, w, h}, edgeFrom{0, h - 1, w, h};
                HvDibCopyIB(pool, c->gpu, &out, &body, frame, &from, 0);
                HvDibCopyIB(pool, c->gpu, &out, &edge, frame, &edgeFrom, 0);
            } else {
                const RECT body{0, 1, w, h}, from{0, 0, w, h - 1}, edge{0, 0, w, 1}, edgeFrom{0, 0, w, 1};
                HvDibCopyIB(pool, c->gpu, &out, &body, frame, &from, 0);
                HvDibCopyIB(pool, c->gpu, &out, &edge, frame, &edgeFrom, 0);
            }
            frame = pool->ReleaseKeepAlpha(frame, out);
        } else if (out) {
            pool->Release(out);
        }
    }
    if (a[6] || a[7]) {
        const int w = frame->GetWidth(), h = frame->GetHeight();
        CImageBuffer* out = pool->Acquire(w, a[6] + h + a[7], frame->GetPixelType(), frame->GetGamma(), false);
        if (out) {
            const tHVDIBPIXEL black{0, 0, 0, 1};
            const RECT top{0, 0, w, a[6]}, body{0, a[6], w, a[6] + h}, bottom{0, a[6] + h, w, a[6] + h + a[7]};
            if (a[6]) HvDibFillRectIB(pool, c->gpu, out, &top, &black);
            if (a[7]) HvDibFillRectIB(pool, c->gpu, out, &bottom, &black);
            HvDibCopyIB(pool, c->gpu, &out, &body, frame, nullptr, 0);
            frame = pool->ReleaseKeepAlpha(frame, out);
        }
    }
    return frame;
}

uint32_t PlacementFlags(int32_t quality) {
    if (quality == 4) return 0x7000003;
    return quality == 1 ? 0x1000002 : 0x1000003;
}

} // namespace

CImageBuffer* HvEventFrame_Place(HvRenderContext* c, HvEventRenderRecord* e, CImageBuffer* frame, uint32_t flags,
                                 int* placed) {
    *placed = 0;
    CImageBufferPool* pool = HvRenderContext_Pool(c);
    const HvRenderDescription& d = c->renderer->GetDescription();
    const bool rotated = d.rotation == 1 || d.rotation == 3;
    const int ow = rotated ? d.height : d.width, oh = rotated ? d.width : d.height;
    CImageBuffer* out = pool->Acquire(ow, oh, d.pixelType, d.frame.gamma, false);
    if (!out) {
        pool->Release(frame);
        return nullptr;
    }
    // A frame that is just the read rectangle of its source is addressed relative to it.
    const RECT& rr = e->readRect;
    const bool isReadRect = (rr.right > rr.left) && frame->GetWidth() == rr.right - rr.left &&
                            frame->GetHeight() == rr.bottom - rr.top;
    if (e->flags & HVEVT_F_QUAD) {
        // Quads of a rotated pan/crop are drawn by the polygon rasteriser of the 3D compositor's build; until
        // then the output stays clear.
        HvDibFillRectIB(pool, c->gpu, out, nullptr, &kClearPixel);
        *placed = 1;
    } else {
        HvDibFillRectIB(pool, c->gpu, out, nullptr, &kClearPixel);
        const RECT crop = e->crop;
        if (crop.right - crop.left > 0 && crop.bottom - crop.top > 0) {
            RECT src = crop;
            if (isReadRect) {
                src.left -= rr.left * 16384, src.right -= rr.left * 16384;
                src.top -= rr.top * 16384, src.bottom -= rr.top * 16384;
            }
            if (flags & 0x6000000) frame = pool->ConvertTo(frame, c->gpu, d.pixelType, d.frame.gamma, flags, false);
            if (frame) HvDibCopyIB(pool, c->gpu, &out, &e->dest, frame, &src, flags);
            const RECT whole{0, 0, ow * 16384, oh * 16384};
            *placed = HvFixedRect_Covers(e->dest, whole) ? 0 : 1;
        } else {
            *placed = 1;
        }
    }
    if (*placed) out->SetHasAlpha(1);
    else if (frame) out->SetHasAlpha(frame->HasAlpha());
    if (frame) pool->Release(frame);
    return out;
}

CImageBuffer* HvEventFrame_Render(HvRenderContext* c, HvEventRenderRecord* e, int* placed, CImageBuffer** mask) {
    *placed = 0;
    if (mask) *mask = nullptr;
    CImageBufferPool* pool = HvRenderContext_Pool(c);
    const HvRenderDescription& d = c->renderer->GetDescription();
    CImageBuffer* frame = e->main.source ? HvEventSource_GetFrame(c, e, c->kind == 1 ? 1.0 : 0.5) : nullptr;
    if (!frame) {
        CImageBuffer* clear = HvRenderContext_ClearFrame(c);
        if (clear) clear->SetHasAlpha(1);
        *placed = 1;
        return clear;
    }
    frame = AdjustNearAspect(c, e, frame);
    const bool rotated = d.rotation == 1 || d.rotation == 3;
    const int ow = rotated ? d.height : d.width, oh = rotated ? d.width : d.height;
    double aspect = e->sourceFormat.pixelAspect;
    bool inGeometry = !(e->flags & HVEVT_F_CROPPED) && frame->GetWidth() == ow && frame->GetHeight() == oh &&
                      std::fabs(aspect - d.frame.pixelAspect) <= 0.0001;
    if (e->multicam) inGeometry = true;
    if (e->fx1Count > 0) {
        const HvEffectRenderContext ctx{c->params, c->viewIndex, c->viewCount, c->kind, e->quality};
        frame = HvEffectList_Apply(frame, nullptr, pool, d.pixelType, d.frame.gamma, ctx, c->time, c->gpu, e->fx1,
                                   e->fx1Count, 0, 0);
        if (!frame) return HvRenderContext_ClearFrame(c);
    }
    if (!inGeometry && !e->directSource) frame = HvEventFrame_Place(c, e, frame, PlacementFlags(e->quality), placed);
    return frame;
}
