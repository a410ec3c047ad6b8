#include "video2/render/slicerender.h"
#include "video2/render/effectlist.h"
#include "video2/render/eventrender.h"
#include "video2/render/framereader.h"
#include "video2/render/frameops.h"
#include "video2/render/layercomposite.h"
#include "video2/render/renderer.h"
#include "video2/render/sourcerequests.h"
#include "video2/render/videoplugin.h"

#include "video2/render/imagepool/imagebufferpool.h"

#include <cmath>
#include <cstring>

namespace {

const tHVDIBPIXEL kTransparentBlack{0, 0, 0, 0};

bool IsHidden(const HvCompositingNode* node) {
    return node->record && (node->record->flags & HVTRK_F_HIDDEN);
}

bool IsParentNode(const HvCompositingNode* node) {
    return HvCompositingNode_ChildCount(node) > 0 || (node->extraFlags & HVNODE_X_PARENT);
}

CImageBuffer* FadeFrame(HvRenderContext* c, CImageBuffer* frame, float amount, const float colour[4]) {
    if (amount == 0.0f) return frame; // a NaN counts as not 0 and fades
    CImageBufferPool* pool = HvRenderContext_Pool(c);
    const HvRenderDescription& d = c->renderer->GetDescription();
    if (!frame) frame = HvRenderContext_ClearFrame(c);
    if (!frame) return nullptr;
    frame = pool->MakeWritable(frame, c->gpu, d.pixelType, d.frame.gamma, unsigned(d.quality), false);
    if (!frame) return nullptr;
    // Colours are kept R, G, B, A; frame pixels blue, green, red, alpha.
    const tHVDIBPIXEL target{colour[2], colour[1], colour[0], colour[3]};
    HvDibFadeToColorIB(pool, c->gpu, &frame, &target, amount);
    if (colour[3] < 1.0f) frame->SetHasAlpha(1);
    return frame;
}

CImageBuffer* ApplyList(HvRenderContext* c, CImageBuffer* frame, const HvEffectEntry* entries, int32_t count) {
    if (count <= 0) return frame;
    if (!frame) frame = HvRenderContext_ClearFrame(c);
    if (!frame) return nullptr;
    const HvRenderDescription& d = c->renderer->GetDescription();
    const HvEffectRenderContext ctx{c->params, c->viewIndex, c->viewCount, c->kind, d.quality};
    return HvEffectList_Apply(frame, nullptr, HvRenderContext_Pool(c), d.pixelType, d.frame.gamma, ctx, c->time, c->gpu,
                              entries, count, 0, 0);
}

HvRenderContext MakeRenderContext(HvRenderSlice* slice, CRenderer* renderer, int32_t viewIndex, int32_t viewCount,
                                  const void* output, const GPU_ACCELERATION* accel, int32_t kind,
                                  const HvFrameDescription* params) {
    HvRenderContext c{};
    c.slice = slice;
    c.renderer = renderer;
    c.viewIndex = viewIndex;
    c.viewCount = viewCount;
    c.time = slice->time;
    c.gpu = *accel;
    c.kind = kind;
    c.params = params;
    c.opFlags = HvRenderQuality_OpFlags(slice->quality);
    c.highQuality = slice->quality > 2 ? 1 : 0;
    c.output = output;
    return c;
}

} // namespace

uint32_t HvRenderQuality_OpFlags(int32_t quality) {
    uint32_t f;
    switch (quality) {
    case 1:
        f = 2;
        break;
    case 2:
        f = 3;
        break;
    case 4:
        f = 0x6000004;
        break;
    default:
        f = uint32_t(quality);
    }
    return f | 0x1000000;
}

CImageBufferPool* HvRenderContext_Pool(HvRenderContext* c) {
    return c->renderer->GetPool();
}

CImageBuffer* HvRenderContext_ClearFrame(HvRenderContext* c) {
    const HvRenderDescription& d = c->renderer->GetDescription();
    const bool rotated = d.rotation == 1 || d.rotation == 3;
    CImageBuffer* frame = ImageBufferPool_AcquireFilledIB(HvRenderContext_Pool(c), c->gpu, rotated ? d.height : d.width,
                                                          rotated ? d.width : d.height, d.pixelType, d.frame.gamma,
                                                          &kTransparentBlack, false);
    return frame;
}

int HvCompositingNode_IsLeaf(const HvCompositingNode* node) {
    return HvCompositingNode_ChildCount(node) == 0 && !(node->extraFlags & HVNODE_X_PARENT);
}

int HvCompositingNode_OwnsGroup(const HvCompositingNode* node) {
    return (node->extraFlags & (HVNODE_X_OWNSGROUP_LAYER | HVNODE_X_OWNSGROUP_PARENT)) ? 1 : 0;
}

CImageBuffer* HvTrackRenderRecord_RenderLayer(HvTrackRenderRecord* r, HvRenderContext* c) {
    c->gpu.fNoGpuEffects = (r->flags & HVTRK_F_NOGPU) ? 1 : 0;
    CImageBuffer* layer = r->eventCount > 0 ? HvTrackLayer_Render(c, r) : nullptr;
    layer = ApplyList(c, layer, r->fx, r->fxCount);
    return FadeFrame(c, layer, r->fadeAmount, r->fadeColour);
}

CImageBuffer* HvCompositingNode_Composite(HvCompositingNode* node, CImageBuffer* layer, CImageBuffer* destination,
                                          int layerFlag, HvRenderContext* c) {
    HvTrackRenderRecord* r = node->record;
    if (!r) {
        if (layer) HvRenderContext_Pool(c)->Release(layer);
        return destination;
    }
    // 3D groups render through the scene compositor; where it meets 2D compositing the layer composites as
    // source alpha (mode 12 becomes 4 in the block's properties).
    HvLayer_Composite(c, r, layerFlag, &destination, kTransparentBlack, layer);
    return destination;
}

CImageBuffer* HvCompositingNode_Render(HvCompositingNode* node, HvRenderContext* c) {
    CImageBuffer* destination = nullptr;
    for (int i = HvCompositingNode_ChildCount(node) - 1; i >= 0; --i) {
        HvCompositingNode* child = HvCompositingNode_Child(node, i);
        CImageBuffer* frame = IsHidden(child) ? nullptr : HvCompositingNode_Render(child, c);
        // A hidden track (its children included) adds nothing: its missing layer would composite as
        // transparent black.
        if (IsHidden(child)) continue;
        destination = HvCompositingNode_Composite(child, frame, destination, HvCompositingNode_IsLeaf(child), c);
    }
    if (node->trackId == -1 || !node->record) return destination;
    CImageBuffer* own = (node->record->flags & HVTRK_F_HIDDEN) ? nullptr : HvTrackRenderRecord_RenderLayer(node->record, c);
    if (IsParentNode(node)) return HvCompositingNode_Composite(node, own, destination, 1, c);
    return own;
}

CImageBuffer* HvRenderSlice_RenderTree(HvRenderSlice* slice, CRenderer* renderer, int32_t viewIndex,
                                       int32_t viewCount, const void* output, const GPU_ACCELERATION* accel,
                                       int32_t kind, const HvFrameDescription* params) {
    HvRenderContext c = MakeRenderContext(slice, renderer, viewIndex, viewCount, output, accel, kind, params);
    return HvCompositingNode_Render(&slice->root, &c);
}

HRESULT HvRenderSlice_Render(HvRenderSlice* slice, CRenderer* renderer, CImageBuffer** out, int32_t viewIndex,
                             int32_t viewCount, const void* output, const GPU_ACCELERATION* accel, int32_t kind,
                             const HvFrameDescription* params) {
    *out = nullptr;
    CImageBufferPool* pool = renderer->GetPool();
    const HvRenderDescription& d = renderer->GetDescription();
    HvRenderContext c = MakeRenderContext(slice, renderer, viewIndex, viewCount, output, accel, kind, params);
    if (slice->flags & HVSLICE_F_DIRECT) {
        const HvDirectSource& ds = slice->direct;
        CImageBuffer* frame = nullptr;
        const HRESULT hr = HvVideoStream_ReadFrameIB(ds.reader, pool, d.pixelType, d.frame.gamma, ds.level, nullptr,
                                                     uint32_t(ds.quality), &frame, nullptr, ds.position, 0, nullptr);
        if (frame && ds.rotation) {
            if (ds.rotation == 2) {
                HvDibRotate180InPlaceIB(pool, c.gpu, &frame);
            } else if (CImageBuffer* turned = pool->Acquire(frame->GetHeight(), frame->GetWidth(),
                                                            frame->GetPixelType(), frame->GetGamma(), false)) {
                HvDibRotate90IB(pool, c.gpu, turned, frame, ds.rotation == 1 ? 0 : 1);
                frame = pool->ReleaseKeepAlpha(frame, turned);
            }
        }
        *out = frame;
        return hr;
    }
    CImageBuffer* frame = HvCompositingNode_Render(&slice->root, &c);
    frame = ApplyList(&c, frame, slice->outputFx, slice->outputFxCount);
    frame = FadeFrame(&c, frame, slice->fadeAmount, slice->fadeColour);
    if (!frame) frame = HvRenderContext_ClearFrame(&c);
    *out = frame;
    return S_OK;
}

void HvCompositingNode_Prefetch(HvCompositingNode* node, int32_t view) {
    for (int i = HvCompositingNode_ChildCount(node) - 1; i >= 0; --i) {
        HvCompositingNode* child = HvCompositingNode_Child(node, i);
        if (!IsHidden(child)) HvCompositingNode_Prefetch(child, view);
    }
    HvTrackRenderRecord* r = node->record;
    if (node->trackId == -1 || !r || (r->flags & HVTRK_F_HIDDEN)) return;
    for (int i = 0; i < r->eventCount && i < 2; ++i) {
        HvEventRenderRecord* e = &r->events[i];
        HvSourceRequestTable* table = (view == 1 && e->pair.source) ? &e->pair : &e->main;
        if (table->source) HvSourceRequests_Prefetch(table);
    }
}

void HvRenderSlice_Prefetch(HvRenderSlice* slice, int32_t view) {
    HvCompositingNode_Prefetch(&slice->root, view);
}

int HvEffectList_IsThreadSafe(const HvEffectEntry* entries, int32_t count) {
    for (int i = 0; entries && i < count; ++i)
        if (!(entries[i].caps & HVFX_CAP_THREADSAFE)) return 0;
    return 1;
}

int HvEventRenderRecord_IsThreadSafe(HvEventRenderRecord* e) {
    return HvEffectList_IsThreadSafe(e->fx1, e->fx1Count) && HvEffectList_IsThreadSafe(e->fx2, e->fx2Count) &&
           HvEffectList_IsThreadSafe(e->mediaFx, e->mediaFxCount);
}

int HvTrackRenderRecord_EventsThreadSafe(HvTrackRenderRecord* r) {
    for (int i = 0; i < r->eventCount && i < 2; ++i)
        if (!HvEventRenderRecord_IsThreadSafe(&r->events[i])) return 0;
    return HvEffectList_IsThreadSafe(r->transition, r->transition ? 1 : 0);
}

int HvCompositorEntry_IsThreadSafe(HvCompositingBlock* b) {
    return HvEffectList_IsThreadSafe(b->compositor, b->compositorCount);
}

int HvTrackRenderRecord_IsThreadSafe(HvTrackRenderRecord* r) {
    return HvEffectList_IsThreadSafe(r->fx, r->fxCount) && HvEffectList_IsThreadSafe(r->fx2, r->fx2Count) &&
           HvTrackRenderRecord_EventsThreadSafe(r) && HvCompositorEntry_IsThreadSafe(&r->layer) &&
           (!(r->flags & HVTRK_F_PARENT) || HvCompositorEntry_IsThreadSafe(&r->parent));
}

int HvCompositingNode_IsThreadSafe(HvCompositingNode* node) {
    for (int i = HvCompositingNode_ChildCount(node) - 1; i >= 0; --i) {
        HvCompositingNode* child = HvCompositingNode_Child(node, i);
        if (!IsHidden(child) && !HvCompositingNode_IsThreadSafe(child)) return 0;
    }
    if (node->trackId != -1 && node->record && !(node->record->flags & HVTRK_F_HIDDEN))
        return HvTrackRenderRecord_IsThreadSafe(node->record);
    return 1;
}

int HvRenderSlice_IsThreadSafe(HvRenderSlice* slice) {
    return HvEffectList_IsThreadSafe(slice->outputFx, slice->outputFxCount) &&
           HvCompositingNode_IsThreadSafe(&slice->root);
}
