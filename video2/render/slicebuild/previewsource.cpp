#include "video2/render/slicebuild/previewsource.h"

#include "dialogs/prefs/prefs.h"

namespace {
// The preview asks for whole frames; the planner's other options serve file renders.
constexpr int32_t kPreviewSliceOption = 1;
} // namespace

int32_t HvPreviewSource_SecondSource() {
    const tHVAPPPREFS* p = &g_AppPrefs;
    if (!p->enableVideoBypassSelection || p->videoBypassSelectionWidth == 0.0f || p->videoBypassSelectionHeight == 0.0f)
        return -1;
    return p->auxilaryVideoSource;
}

HRESULT HvPreviewSource_Render(int64_t frame, const HvRenderOutput* output, BITMAPINFOHEADER** outHeader,
                               void** outBits, double* outGamma, LONG* outStride, int32_t outAttributes[2],
                               double* outAspect, CImageBuffer** outBuffer, float outFailureColour[4],
                               uint32_t flags, CImageBuffer* target, int32_t view, int32_t* outWord) {
    if (outWord) *outWord = -1;
    return HvRender_RenderFrame(frame, output, outHeader, outGamma, outBits, outStride, outAspect, outBuffer,
                                outFailureColour, outAttributes ? &outAttributes[0] : nullptr, flags, target,
                                kPreviewSliceOption, 0, HvPreviewSource_SecondSource(), nullptr, 0, 0, 0, view, 1,
                                outAttributes ? &outAttributes[1] : nullptr);
}

void HvPreviewSource_Prefetch(const HvRenderOutput* output, int64_t frame, int32_t callerInt, int32_t view,
                              void** slot) {
    HvRender_PrefetchFrame(output, frame, callerInt, view, slot, kPreviewSliceOption, 1,
                           HvPreviewSource_SecondSource());
}

HRESULT HvPreviewSource_WouldQueue(const HvRenderOutput* output, int64_t frame, int32_t callerInt, int32_t view,
                                   void** slot) {
    return HvRender_WouldQueueFrame(output, frame, callerInt, view, slot, kPreviewSliceOption, 1,
                                    HvPreviewSource_SecondSource());
}

void HvPreviewSource_FillCallbacks(HvPreviewSourceCallbacks* callbacks) {
    callbacks->releaseFrame = HvVideo_ReleaseFrameBuffer;
    callbacks->prefetch = HvPreviewSource_Prefetch;
    callbacks->render = HvPreviewSource_Render;
    callbacks->wouldQueue = HvPreviewSource_WouldQueue;
}
