#include "video2/render/passthrough.h"
#include "video2/render/framereader.h"

#include "hvcore/hvreadif.h"
#include "video2/render/imagepool/imagebufferpool.h"

#include <cmath>

namespace {

bool NearAspect(double a, double b) {
    return std::fabs(a - b) <= 0.0001;
}

bool FullFrame(const RECT& r, const HvRenderDescription* d) {
    return HvFixedRect_NearlyEqual(r, RECT{0, 0, d->width * 16384, d->height * 16384});
}

bool StereoMatches(const HvRenderDescription* d, int32_t layout, int32_t swap) {
    if (d->stereoMode == 0) return true;
    return d->stereoParams[1] == 0 && HvStereo_LayoutMatches(d->stereoMode, d->stereoParams[0], layout, swap);
}

bool BlockIsFull(const HvCompositingBlock& b, const HvRenderDescription* d) {
    return b.opacity == 1.0f && (b.mode == 0 || b.mode == 4) && !(b.flags & HVBLOCK_F_QUAD) && FullFrame(b.rect, d);
}

} // namespace

bool HvFixedRect_NearlyEqual(const RECT& a, const RECT& b) {
    return std::abs(a.left - b.left) <= 3 && std::abs(a.top - b.top) <= 3 && std::abs(a.right - b.right) <= 3 &&
           std::abs(a.bottom - b.bottom) <= 3;
}

bool HvFixedRect_Covers(const RECT& a, const RECT& b) {
    return a.left <= b.left + 3 && a.top <= b.top + 3 && a.right >= b.right - 3 && a.bottom >= b.bottom - 3;
}

int HvStereo_LayoutMatches(int32_t mode, int32_t first, int32_t layout, int32_t swap) {
    switch (mode) {
    case 1:
        return layout == 2 && first == swap;
    case 2:
        return layout == 3 && first == swap;
    case 3:
        return layout == 4 && first == swap;
    case 4:
        return layout == 5 && first == swap;
    case 8:
        return layout == 6 && first == swap;
    case 10:
    case 11:
        return layout == 0 || layout == 1;
    default:
        return 0;
    }
}

int HvRenderSlice_FindPassThrough(HvRenderSlice* s, const HvRenderDescription* d, int32_t fieldOrder,
                                  double pixelAspect, int compare, int64_t* position, IHvReadVideoStream** source) {
    if (s->flags & HVSLICE_F_DIRECT) {
        const HvDirectSource& ds = s->direct;
        if (compare && ds.fieldOrder != fieldOrder) return 0;
        if (ds.rotation != d->rotation) return 0;
        double aspect = ds.pixelAspect;
        int32_t w = ds.width, h = ds.height;
        if (ds.rotation == 1 || ds.rotation == 3) {
            if (aspect != 0) aspect = 1 / aspect;
            std::swap(w, h);
        }
        if (!NearAspect(aspect, d->frame.pixelAspect) || w != d->width || h != d->height) return 0;
        if (!StereoMatches(d, ds.stereoLayout, ds.swap) || !ds.reader) return 0;
        if (position) *position = ds.position;
        if (source) *source = ds.reader;
        return 1;
    }
    if (HvCompositingNode_ChildCount(&s->root) != 1 || s->outputFxCount != 0 || s->fadeAmount != 0) return 0;
    HvCompositingNode* node = HvCompositingNode_Child(&s->root, 0);
    HvTrackRenderRecord* r = node->record;
    if (!r || (r->flags & HVTRK_F_HIDDEN) || r->eventCount != 1 || r->fxCount || r->fx2Count || r->fadeAmount != 0)
        return 0;
    if (!BlockIsFull(r->layer, d) || (r->layer.shadows && r->layer.shadows->nItems)) return 0;
    const bool parent = HvCompositingNode_ChildCount(node) > 0 || (node->extraFlags & HVNODE_X_PARENT);
    if (parent && !BlockIsFull(r->parent, d)) return 0;
    const HvEventRenderRecord& e = r->events[0];
    if (e.flags & (HVEVT_F_CROPPED | HVEVT_F_RESAMPLE | HVEVT_F_FIELDOPTION)) return 0;
    if (!HvFixedRect_NearlyEqual(r->layer.rect, e.dest)) return 0;
    if (e.fx1Count || e.fx2Count || e.mediaFxCount || e.fade[0] != 1.0f || e.maskValue || e.mask) return 0;
    if ((e.items && e.items->nItems) || e.multicam || e.takeName || e.takeNumber || e.inputColourSpace) return 0;
    if (compare && e.sourceFormat.fieldOrder != fieldOrder) return 0;
    if (e.rotation != d->rotation) return 0;
    if (pixelAspect != 0) {
        double a = pixelAspect;
        if (d->rotation == 1 || d->rotation == 3) a = 1 / a;
        if (!NearAspect(a, d->frame.pixelAspect)) return 0;
    }
    if (!StereoMatches(d, e.stereoLayout, e.stereoPair)) return 0;
    const HvSourceRequestTable& t = (d->stereoMode == 11 && e.pair.source) ? e.pair : e.main;
    if (!t.source || t.count == 0) return 0;
    if (position) *position = t.entries[0].params.frame;
    if (source) *source = t.source;
    return 1;
}

int HvRenderSlice_ReadPassThrough(HvRenderSlice* s, const HvRenderDescription* d, CImageBuffer** out,
                                  CImageBufferPool* pool, CImageBuffer* target, int32_t fieldOrder, int compare) {
    if (out) *out = nullptr;
    const double aspect = 0.0; // a frame target carries no pixel aspect of its own
    int64_t position = 0;
    IHvReadVideoStream* source = nullptr;
    if (!HvRenderSlice_FindPassThrough(s, d, fieldOrder, aspect, compare, &position, &source)) return 0;
    CImageBuffer* frame = nullptr;
    const HRESULT hr = HvVideoStream_ReadFrameIB(source, pool, d->pixelType, d->frame.gamma, 0, nullptr, 0, &frame,
                                                 nullptr, position, 0, nullptr);
    if (hr != S_OK || !frame) {
        if (frame) pool->Release(frame);
        return 0;
    }
    if (out) *out = frame;
    else pool->Release(frame);
    return 1;
}

HRESULT HvRenderSlice_PassThroughQuery(HvRenderSlice* s, const HvRenderDescription* d, const HVGETFRAMEARGS* request,
                                       HVGETFRAMEINFO* answer) {
    int64_t position = 0;
    IHvReadVideoStream* source = nullptr;
    if (!HvRenderSlice_FindPassThrough(s, d, d->frame.fieldOrder, 0, s->kind != 0, &position, &source)) return E_FAIL;
    const HRESULT hr = source->GetFrameInfo(position, request, answer);
    return hr == E_NOTIMPL ? E_FAIL : hr;
}

int HvRenderSlice_QueryCompressedPassThrough(HvRenderSlice* s, const HvRenderDescription* d,
                                             const BITMAPINFOHEADER* format, int32_t fieldOrder, int compare) {
    int64_t position = 0;
    IHvReadVideoStream* source = nullptr;
    if (!format || !HvRenderSlice_FindPassThrough(s, d, fieldOrder, 0, compare, &position, &source)) return 0;
    int flags = 0;
    if (FAILED(source->GetStreamFlags(&flags)) || !(flags & 0x10)) return 0;
    HVGETFRAMEARGS args{};
    args.dwFlags = 18;
    args.fccPixelType = format->biCompression;
    args.cBitsPerPixel = format->biBitCount;
    HVGETFRAMEINFO info{};
    return SUCCEEDED(source->GetFrameInfo(position, &args, &info)) ? 1 : 0;
}
