#include "video2/render/effectlist.h"
#include "video2/render/eventrender.h"
#include "video2/render/frameops.h"
#include "video2/render/renderer.h"
#include "video2/render/videoplugin.h"

#include "video2/render/imagepool/imagebufferpool.h"

#include <algorithm>
#include <cmath>

namespace {

HvPluginFrame EffectFrame(CImageBuffer* b, const RECT* region) {
    HvPluginFrame f{};
    if (!b) return f;
    f.info = b->GetBitmapInfo();
    f.bits = b->LockBits(false);
    f.stride = b->GetStride(false);
    f.cached = b->IsCached();
    if (region && f.bits) {
        // Rows counted from the bottom of the bottom-up bitmap.
        f.bits = static_cast<uint8_t*>(f.bits) + ptrdiff_t(region->left) * b->GetBytesPerPixel() +
                 ptrdiff_t(b->GetHeight() - region->bottom) * f.stride;
    }
    return f;
}

} // namespace

CImageBuffer* HvEventFx_Apply(HvRenderContext* c, HvEventRenderRecord* e, CImageBuffer* frame, CImageBuffer* mask,
                              int fade, float opacity, int placed) {
    if (!frame) return nullptr;
    const bool fades = fade && opacity != 1.0f;
    if (e->fx2Count == 0 && !fades) return frame;
    CImageBufferPool* pool = HvRenderContext_Pool(c);
    const HvRenderDescription& d = c->renderer->GetDescription();
    CImageBuffer* buffers[2] = {pool->ConvertTo(frame, c->gpu, d.pixelType, d.frame.gamma, unsigned(c->highQuality ? 3 : 2),
                                                false),
                                nullptr};
    if (!buffers[0]) return nullptr;
    int current = 0;
    if (e->fx2Count > 0) {
        buffers[1] = pool->Acquire(buffers[0]->GetWidth(), buffers[0]->GetHeight(), d.pixelType, d.frame.gamma, false);
        const tHVDIBPIXEL clear{0, 0, 0, 0};
        if (buffers[1]) HvImageBuffer_FillOutsideRect(pool, c->gpu, buffers[1], e->fitted, nullptr, clear, false);
    }
    int32_t t = d.pixelType;
    for (int i = 0; i < e->fx2Count && buffers[1]; ++i) {
        const HvEffectEntry& entry = e->fx2[i];
        if (!entry.cooked) continue;
        const bool openCL = (entry.caps & HVFX_CAP_OPENCL) && HvGpu_PathEnabled(c->gpu) && !c->gpu.fNoGpuEffects;
        const bool openGL = (entry.caps & HVFX_CAP_OPENGL) && c->gpu.fGLSharing && !c->gpu.fNoGpuEffects;
        const bool inPlace = entry.kindMark == 1 && !openCL && !openGL && !mask;
        double g = t == 32 ? d.frame.gamma : 0;
        if (t == 32 && !(entry.caps & HVFX_CAP_FLOAT)) {
            t = 28;
            g = 0;
        } else if (d.pixelType == 32 && t != 32 && (entry.caps & HVFX_CAP_FLOAT)) {
            t = 32;
            g = d.frame.gamma;
        }
        CImageBuffer*& src = buffers[current];
        CImageBuffer*& dst = inPlace ? buffers[current] : buffers[1 - current];
        if (!inPlace) src = pool->ConvertTo(src, c->gpu, t, g, 3, false);
        dst = pool->MakeWritable(dst, c->gpu, t, g, 3, false);
        if (!src || !dst) break;
        RECT region{0, 0, dst->GetWidth(), dst->GetHeight()};
        if (placed) {
            region = RECT{LONG(std::floor(e->fitted.left / 16384.0)), LONG(std::floor(e->fitted.top / 16384.0)),
                          LONG(std::ceil(e->fitted.right / 16384.0)), LONG(std::ceil(e->fitted.bottom / 16384.0))};
            region.left = std::clamp<LONG>(region.left, 0, dst->GetWidth());
            region.top = std::clamp<LONG>(region.top, 0, dst->GetHeight());
            region.right = std::clamp<LONG>(region.right, region.left, dst->GetWidth());
            region.bottom = std::clamp<LONG>(region.bottom, region.top, dst->GetHeight());
        }
        HvPluginRenderArgs args{c->params, entry.callerValue, c->time, c->viewIndex, c->viewCount, c->kind,
                                e->quality, region, &c->gpu};
        HRESULT hr = E_FAIL;
        if (openCL) hr = entry.cooked->RenderEffectOpenCL(HvPluginFrame{dst->GetBitmapInfo()}, HvPluginFrame{src->GetBitmapInfo()}, args);
        if (FAILED(hr) && openGL)
            hr = entry.cooked->RenderEffectOpenGL(HvPluginFrame{dst->GetBitmapInfo()}, HvPluginFrame{src->GetBitmapInfo()}, args);
        if (FAILED(hr)) {
            HvPluginFrame out = EffectFrame(dst, placed ? &region : nullptr);
            HvPluginFrame in = inPlace ? HvPluginFrame{} : EffectFrame(src, placed ? &region : nullptr);
            hr = entry.cooked->RenderEffectCPU(out, in, args);
        }
        if (SUCCEEDED(hr) && mask) HvDibMaskBlendIB(pool, c->gpu, &dst, src, mask);
        if (!inPlace) dst->SetHasAlpha(src->HasAlpha());
        if ((entry.caps & HVFX_CAP_TRANSPARENT) || mask) dst->SetHasAlpha(1);
        if (SUCCEEDED(hr) && !inPlace) current = 1 - current;
    }
    CImageBuffer* result = buffers[current];
    if (result && d.pixelType == 32 && result->GetPixelType() != 32)
        result = pool->ConvertTo(result, c->gpu, 32, d.frame.gamma, 3, false);
    if (result && fades) {
        result = pool->MakeWritable(result, c->gpu, result->GetPixelType(), result->GetGamma(), 3, false);
        const tHVDIBPIXEL clear{0, 0, 0, 0};
        if (result) {
            HvDibFadeToColorIB(pool, c->gpu, &result, &clear, 1.0f - opacity);
            result->SetHasAlpha(1);
        }
    }
    if (buffers[1 - current]) pool->Release(buffers[1 - current]);
    return result;
}
