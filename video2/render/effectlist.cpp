#include "video2/render/effectlist.h"
#include "video2/render/blendkernels.h"
#include "video2/render/frameops.h"
#include "video2/render/videoplugin.h"

#include "dialogs/prefs/prefs.h"
#include "video2/render/imagepool/imagebufferpool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

LONG FloorPx(LONG v) {
    return LONG(std::floor(double(v) / 16384.0));
}
LONG CeilPx(LONG v) {
    return LONG(std::ceil(double(v) / 16384.0));
}

HvPluginFrame PluginFrameOf(CImageBuffer* b, bool cpu) {
    HvPluginFrame f{};
    if (!b) return f;
    f.info = b->GetBitmapInfo();
    if (cpu) {
        f.bits = b->LockBits(false);
        f.stride = b->GetStride(false);
    }
    f.cached = b->IsCached();
    return f;
}

} // namespace

CImageBuffer* HvEffectList_Apply(CImageBuffer* frame, CImageBuffer* mask, CImageBufferPool* pool, int32_t pixelType,
                                 double gamma, const HvEffectRenderContext& context, int64_t time,
                                 const GPU_ACCELERATION& accel, const HvEffectEntry* entries, int32_t count,
                                 uint32_t flags, int64_t frameOffset) {
    if (!frame || !entries || count <= 0) return frame;
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    bool allInPlace = true;
    for (int i = 0; i < count; ++i) allInPlace = allInPlace && entries[i].kindMark != 0;
    const bool tiled = allInPlace && prefs->tileWidth > 0 && prefs->tileHeight > 0;
    const int tw = tiled ? static_cast<int>(prefs->tileWidth) : frame->GetWidth();
    const int th = tiled ? static_cast<int>(prefs->tileHeight) : frame->GetHeight();
    const double rate = context.params && context.params->frameRate > 0 ? context.params->frameRate : 1.0;
    int32_t curType = frame->GetPixelType();
    double curGamma = frame->GetGamma();
    for (int ty = 0; ty < frame->GetHeight(); ty += th)
        for (int tx = 0; tx < frame->GetWidth(); tx += tw) {
            const RECT tile{tx, ty, std::min(tx + tw, frame->GetWidth()), std::min(ty + th, frame->GetHeight())};
            for (int i = 0; i < count && frame; ++i) {
                const HvEffectEntry& e = entries[i];
                if (!e.cooked) continue;
                const int64_t effectTime = e.localTime + int64_t(double(frameOffset) * 10000000.0 / rate);
                if (curType == 32 && !(e.caps & HVFX_CAP_FLOAT)) {
                    curType = 28;
                    curGamma = 0;
                } else if (pixelType == 32 && curType != 32 && (e.caps & HVFX_CAP_FLOAT)) {
                    curType = 32;
                    curGamma = gamma;
                }
                if (frame->GetPixelType() != curType || frame->GetGamma() != curGamma) {
                    frame = pool->ConvertTo(frame, accel, curType, curGamma, 3, false);
                    if (!frame) return nullptr;
                }
                const bool openCL = (e.caps & HVFX_CAP_OPENCL) && HvGpu_PathEnabled(accel) && !accel.fNoGpuEffects;
                const bool openGL = (e.caps & HVFX_CAP_OPENGL) && accel.fGLSharing && !accel.fNoGpuEffects;
                const bool separate = !e.kindMark || openCL || openGL || mask;
                CImageBuffer* out = separate ? pool->Acquire(frame->GetWidth(), frame->GetHeight(), curType, curGamma,
                                                             false)
                                             : (frame = pool->MakeWritable(frame, accel, curType, curGamma, 3, false));
                if (!out || !frame) break;
                HvPluginRenderArgs args{context.params, e.callerValue, effectTime, context.viewIndex,
                                        context.viewCount, context.sliceKind, context.quality, tile, &accel};
                HRESULT hr = E_FAIL;
                if (openCL) hr = e.cooked->RenderEffectOpenCL(PluginFrameOf(out, false), PluginFrameOf(frame, false), args);
                if (FAILED(hr) && openGL)
                    hr = e.cooked->RenderEffectOpenGL(PluginFrameOf(out, false), PluginFrameOf(frame, false), args);
                if (FAILED(hr))
                    hr = e.cooked->RenderEffectCPU(PluginFrameOf(out, true),
                                                   separate ? PluginFrameOf(frame, true) : HvPluginFrame{}, args);
                if (FAILED(hr)) {
                    // The list ends here for this tile; the frame stays as the effects before left it.
                    if (separate) pool->Release(out);
                    break;
                }
                if (mask) HvDibMaskBlendIB(pool, accel, &out, frame, mask);
                if (separate) frame = pool->ReleaseKeepAlpha(frame, out);
                if ((e.caps & HVFX_CAP_TRANSPARENT) || mask) frame->SetHasAlpha(1);
            }
        }
    if (frame && pixelType == 32 && frame->GetPixelType() != 32)
        frame = pool->ConvertTo(frame, accel, 32, gamma, 3, false);
    return frame;
}

int HvDib_FillOutsideRect(const BITMAPINFOHEADER* header, void* bits, LONG stride, const RECT& inner,
                          const RECT* outerIn, const tHVDIBPIXEL& colour, bool antialias) {
    const LONG width = header->biWidth, height = std::abs(header->biHeight);
    const RECT outer16 = outerIn ? *outerIn : RECT{0, 0, width * 16384, height * 16384};
    const RECT outer{FloorPx(outer16.left), FloorPx(outer16.top), CeilPx(outer16.right), CeilPx(outer16.bottom)};
    RECT in = antialias ? RECT{FloorPx(inner.left), FloorPx(inner.top), CeilPx(inner.right), CeilPx(inner.bottom)}
                        : RECT{CeilPx(inner.left), CeilPx(inner.top), FloorPx(inner.right), FloorPx(inner.bottom)};
    in.left = std::clamp(in.left, outer.left, outer.right);
    in.right = std::clamp(in.right, in.left, outer.right);
    in.top = std::clamp(in.top, outer.top, outer.bottom);
    in.bottom = std::clamp(in.bottom, in.top, outer.bottom);
    int filled = 0;
    auto fill = [&](RECT r) {
        if (r.right <= r.left || r.bottom <= r.top) return;
        HvDibFillRect(header, bits, &r, stride, &colour, 3);
        filled = 1;
    };
    fill(RECT{outer.left, outer.top, outer.right, in.top});
    fill(RECT{outer.left, in.bottom, outer.right, outer.bottom});
    fill(RECT{outer.left, in.top, in.left, in.bottom});
    fill(RECT{in.right, in.top, outer.right, in.bottom});
    if (antialias) {
        // Partly covered edge rows and columns fade toward transparent black by the share outside.
        const tHVDIBPIXEL clear{0, 0, 0, 0};
        auto fade = [&](RECT r, double outside) {
            if (outside <= 0 || r.right <= r.left || r.bottom <= r.top) return;
            RECT r16{r.left * 16384, r.top * 16384, r.right * 16384, r.bottom * 16384};
            HvDibFadeToColor_OMP(header, bits, &r16, stride, &clear, float(outside), 0, 0x1000000);
        };
        fade(RECT{in.left, in.top, in.left + 1, in.bottom}, double(inner.left - in.left * 16384) / 16384.0);
        fade(RECT{in.right - 1, in.top, in.right, in.bottom}, double(in.right * 16384 - inner.right) / 16384.0);
        fade(RECT{in.left, in.top, in.right, in.top + 1}, double(inner.top - in.top * 16384) / 16384.0);
        fade(RECT{in.left, in.bottom - 1, in.right, in.bottom}, double(in.bottom * 16384 - inner.bottom) / 16384.0);
    }
    return filled;
}

int HvImageBuffer_FillOutsideRect(CImageBufferPool* pool, const GPU_ACCELERATION& accel, CImageBuffer* frame,
                                  const RECT& inner, const RECT* outer, const tHVDIBPIXEL& colour, bool antialias) {
    const RECT whole{0, 0, frame->GetWidth() * 16384, frame->GetHeight() * 16384};
    const RECT o = outer ? *outer : whole;
    const RECT innerPx{CeilPx(inner.left), CeilPx(inner.top), FloorPx(inner.right), FloorPx(inner.bottom)};
    const RECT outerPx{FloorPx(o.left), FloorPx(o.top), CeilPx(o.right), CeilPx(o.bottom)};
    if (std::memcmp(&innerPx, &outerPx, sizeof(RECT)) == 0) return 0;
    if (!antialias && HvGpu_PathEnabled(accel)) {
        HvDibFillRectIB(pool, accel, frame, nullptr, &colour);
        return 0;
    }
    void* bits = frame->LockBits(false);
    if (!bits) return 0;
    return HvDib_FillOutsideRect(frame->GetBitmapInfo(), bits, frame->GetStride(false), inner, outer, colour,
                                 antialias);
}
