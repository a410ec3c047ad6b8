#include "video2/render/layercomposite.h"
#include "video2/render/effectlist.h"
#include "video2/render/frameops.h"
#include "video2/render/renderer.h"
#include "video2/render/videoplugin.h"

#include "video2/render/imagepool/imagebufferpool.h"

#include <algorithm>

namespace {

tCOMPOSITEPROPS PropsOf(const HvCompositingBlock& b) {
    tCOMPOSITEPROPS p{};
    p.cbSize = sizeof(p);
    p.mode = b.mode == 12 || b.mode == 1000 ? 4 : b.mode;
    p.level = b.opacity;
    return p;
}

} // namespace

HRESULT HvLayer_Place(HvRenderContext* c, const tHVQUAD* quad, const HvCompositingBlock* block,
                      CImageBuffer** destination, CImageBuffer* layer) {
    CImageBufferPool* pool = HvRenderContext_Pool(c);
    const tHVQUAD* q = quad ? quad : ((block->flags & HVBLOCK_F_QUAD) ? &block->quad : nullptr);
    const tCOMPOSITEPROPS props = PropsOf(*block);
    CImageBuffer* dst = *destination;
    if (q) {
        // Quads need the affine composite of the GPU or the polygon rasteriser of the 3D compositor; without
        // them the layer is left out rather than drawn in the wrong place.
        return HvGpu_PathEnabled(c->gpu) ? S_OK : E_NOTIMPL;
    }
    const RECT& r = block->rect;
    const uint32_t flags = c->opFlags;
    const bool exactSize =
        r.right - r.left == layer->GetWidth() * 16384 && r.bottom - r.top == layer->GetHeight() * 16384;
    const bool resample = (flags & 0x2000000) || ((flags & 0x4000000) && !exactSize);
    const RECT whole{0, 0, layer->GetWidth() * 16384, layer->GetHeight() * 16384};
    if (HvGpu_PathEnabled(c->gpu) || !resample) {
        if (exactSize) return HvDibCompositeIB(pool, c->gpu, destination, &r, layer, &whole, &props, 0, flags | 0x1000000);
        // A layer of another size is scaled into the rectangle first.
    }
    const HvRenderDescription& d = c->renderer->GetDescription();
    CImageBuffer* scaled = pool->Acquire(dst->GetWidth(), dst->GetHeight(), d.pixelType, d.frame.gamma, false);
    if (!scaled) return E_OUTOFMEMORY;
    const tHVDIBPIXEL clear{0, 0, 0, 0};
    HvDibFillRectIB(pool, c->gpu, scaled, nullptr, &clear);
    HvDibCopyIB(pool, c->gpu, &scaled, &r, layer, &whole, flags | 0x8000000 | 0x1000000);
    const RECT clamped{std::clamp<LONG>(r.left, 0, dst->GetWidth() * 16384),
                       std::clamp<LONG>(r.top, 0, dst->GetHeight() * 16384),
                       std::clamp<LONG>(r.right, 0, dst->GetWidth() * 16384),
                       std::clamp<LONG>(r.bottom, 0, dst->GetHeight() * 16384)};
    HRESULT hr = S_OK;
    if (clamped.right > clamped.left && clamped.bottom > clamped.top)
        hr = HvDibCompositeIB(pool, c->gpu, destination, &clamped, scaled, &clamped, &props, 0, flags | 0x1000000);
    pool->Release(scaled);
    return hr;
}

HRESULT HvLayer_Composite(HvRenderContext* c, HvTrackRenderRecord* record, int layerFlag, CImageBuffer** destination,
                          const tHVDIBPIXEL& fill, CImageBuffer* layer) {
    CImageBufferPool* pool = HvRenderContext_Pool(c);
    HvCompositingBlock block = layerFlag ? record->layer : record->parent;
    if (!*destination && !(block.flags & HVBLOCK_F_TRANSFORM)) {
        // The bottom layer is the frame itself.
        *destination = layer;
        return S_OK;
    }
    const bool compositor = block.mode == 1000 && block.compositor && block.compositorCount > 0 &&
                            block.compositor[0].cooked &&
                            block.compositor[0].cooked->RendersView(c->viewIndex, c->viewCount);
    if (block.mode == 1000) block.mode = 4;
    const HvRenderDescription& d = c->renderer->GetDescription();
    const bool rotated = d.rotation == 1 || d.rotation == 3;
    const int ow = rotated ? d.height : d.width, oh = rotated ? d.width : d.height;
    if (!*destination) {
        *destination = pool->Acquire(ow, oh, d.pixelType, d.frame.gamma, false);
        if (*destination) HvDibFillRectIB(pool, c->gpu, *destination, nullptr, &fill);
    }
    if (!layer) layer = HvRenderContext_ClearFrame(c);
    if (*destination)
        *destination = pool->MakeWritable(*destination, c->gpu, d.pixelType, d.frame.gamma, unsigned(d.quality), false);
    if (layer) layer = pool->ConvertTo(layer, c->gpu, d.pixelType, d.frame.gamma, unsigned(d.quality), false);
    if (!*destination || !layer) {
        if (layer) pool->Release(layer);
        return E_OUTOFMEMORY;
    }
    // Shadows and glows are drawn from the block's list once track motion gives them.
    HRESULT hr = S_OK;
    if (compositor) {
        CImageBuffer* placed = HvRenderContext_ClearFrame(c);
        if (placed) HvLayer_Place(c, nullptr, &block, &placed, layer);
        pool->Release(layer);
        CImageBuffer* out = pool->Acquire(ow, oh, d.pixelType, d.frame.gamma, false);
        if (placed && out) {
            const HvEffectEntry& e = block.compositor[0];
            HvPluginRenderArgs args{c->params, e.callerValue, c->time, c->viewIndex, c->viewCount, c->kind,
                                    int32_t(d.quality), RECT{0, 0, ow, oh}, &c->gpu};
            auto cpu = [](CImageBuffer* b) {
                return HvPluginFrame{b->GetBitmapInfo(), b->LockBits(false), b->GetStride(false), b->IsCached()};
            };
            hr = e.cooked->RenderTransitionCPU(cpu(out), cpu(*destination), cpu(placed), args);
            out->SetHasAlpha((*destination)->HasAlpha() || placed->HasAlpha() || (e.caps & HVFX_CAP_TRANSPARENT));
            pool->Release(*destination);
            *destination = out;
            out = nullptr;
        }
        if (placed) pool->Release(placed);
        if (out) pool->Release(out);
    } else {
        hr = HvLayer_Place(c, nullptr, &block, destination, layer);
        pool->Release(layer);
    }
    if (layerFlag && record->fx2Count > 0 && *destination) {
        const HvEffectRenderContext ctx{c->params, c->viewIndex, c->viewCount, c->kind, d.quality};
        *destination = HvEffectList_Apply(*destination, nullptr, pool, d.pixelType, d.frame.gamma, ctx, c->time, c->gpu,
                                          record->fx2, record->fx2Count, 0, 0);
    }
    return hr;
}
