#include "video2/render/eventrender.h"
#include "video2/render/frameops.h"
#include "video2/render/renderer.h"
#include "video2/render/videoplugin.h"

#include "video2/render/imagepool/imagebufferpool.h"

namespace {

// Combines from and to through the transition on the GPU or the CPU into a new output frame.
CImageBuffer* RunTransition(HvRenderContext* c, const HvEffectEntry& t, CImageBuffer* from, CImageBuffer* to) {
    CImageBufferPool* pool = HvRenderContext_Pool(c);
    const HvRenderDescription& d = c->renderer->GetDescription();
    const bool rotated = d.rotation == 1 || d.rotation == 3;
    CImageBuffer* out = pool->Acquire(rotated ? d.height : d.width, rotated ? d.width : d.height, d.pixelType,
                                      d.frame.gamma, false);
    from = pool->ConvertTo(from, c->gpu, d.pixelType, d.frame.gamma, 3, false);
    to = pool->ConvertTo(to, c->gpu, d.pixelType, d.frame.gamma, 3, false);
    if (out && from && to) {
        HvPluginRenderArgs args{c->params, t.callerValue, c->time, c->viewIndex, c->viewCount, c->kind,
                                c->highQuality ? 3 : 2, RECT{0, 0, out->GetWidth(), out->GetHeight()}, &c->gpu};
        const bool openCL = (t.caps & HVFX_CAP_OPENCL) && HvGpu_PathEnabled(c->gpu) && !c->gpu.fNoGpuEffects;
        const bool openGL = (t.caps & HVFX_CAP_OPENGL) && c->gpu.fGLSharing && !c->gpu.fNoGpuEffects;
        HRESULT hr = E_FAIL;
        auto cpu = [](CImageBuffer* b) {
            return HvPluginFrame{b->GetBitmapInfo(), b->LockBits(false), b->GetStride(false), b->IsCached()};
        };
        if (openCL) hr = t.cooked->RenderTransitionOpenCL(HvPluginFrame{out->GetBitmapInfo()},
                                                           HvPluginFrame{from->GetBitmapInfo()},
                                                           HvPluginFrame{to->GetBitmapInfo()}, args);
        if (FAILED(hr) && openGL)
            hr = t.cooked->RenderTransitionOpenGL(HvPluginFrame{out->GetBitmapInfo()},
                                                  HvPluginFrame{from->GetBitmapInfo()},
                                                  HvPluginFrame{to->GetBitmapInfo()}, args);
        if (FAILED(hr)) t.cooked->RenderTransitionCPU(cpu(out), cpu(from), cpu(to), args);
        out->SetHasAlpha(from->HasAlpha() || to->HasAlpha() || (t.caps & HVFX_CAP_TRANSPARENT) ? 1 : 0);
    }
    if (from) pool->Release(from);
    if (to) pool->Release(to);
    return out;
}

} // namespace

CImageBuffer* HvTrackLayer_Render(HvRenderContext* c, HvTrackRenderRecord* r) {
    CImageBufferPool* pool = HvRenderContext_Pool(c);
    const int n = r->eventCount < 2 ? r->eventCount : 2;
    const bool transition = r->transition && r->transition->cooked &&
                            r->transition->cooked->RendersView(c->viewIndex, c->viewCount);
    CImageBuffer* frames[2] = {};
    for (int i = 0; i < n; ++i) {
        HvEventRenderRecord* e = &r->events[i];
        int placed = 0;
        CImageBuffer* mask = nullptr;
        frames[i] = HvEventFrame_Render(c, e, &placed, &mask);
        const float f = r->transition ? e->fade[1] : e->fade[0];
        const int fade = (r->transition ? f != 1.0f : (f != 1.0f && n == 1)) ? 1 : 0;
        frames[i] = HvEventFx_Apply(c, e, frames[i], mask, fade, f, placed);
        if (mask) pool->Release(mask);
    }
    if (n == 2) {
        if (transition) return RunTransition(c, *r->transition, frames[0], frames[1]);
        const HvRenderDescription& d = c->renderer->GetDescription();
        CImageBuffer* second = frames[1]
                                   ? pool->MakeWritable(frames[1], c->gpu, d.pixelType, d.frame.gamma, 3, false)
                                   : nullptr;
        CImageBuffer* first = frames[0] ? pool->ConvertTo(frames[0], c->gpu, d.pixelType, d.frame.gamma, 3, false)
                                        : nullptr;
        if (!second || !first) {
            if (first) pool->Release(first);
            return second;
        }
        HvDibWeightedCrossFadeIB(pool, c->gpu, &second, r->events[1].fade[0], first, r->events[0].fade[0]);
        if (first->HasAlpha()) second->SetHasAlpha(1);
        pool->Release(first);
        return second;
    }
    if (n == 1 && transition && frames[0]) {
        CImageBuffer* clear = HvRenderContext_ClearFrame(c);
        if (!clear) return frames[0];
        CImageBuffer* out = (r->events[0].flags & HVEVT_F_DIRECTION) ? RunTransition(c, *r->transition, clear, frames[0])
                                                                     : RunTransition(c, *r->transition, frames[0], clear);
        if (out) out->SetHasAlpha(1);
        return out;
    }
    return frames[0];
}
