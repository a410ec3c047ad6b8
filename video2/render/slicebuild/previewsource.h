// What the video preview pulls frames through: its renderer thread renders, prefetches and asks ahead through
// these entries, which fill in the preview's own choices (the bypass selection's second source, one slice
// option, no rotation, since the preview rotates by itself) before handing over to the frame render driver.
#pragma once
#include "video2/render/slicebuild/renderdriver.h"

// The callback record the preview window fills and calls.
struct HvPreviewSourceCallbacks {
    void (*releaseFrame)(CImageBuffer* buffer);
    void (*prefetch)(const HvRenderOutput* output, int64_t frame, int32_t callerInt, int32_t view, void** slot);
    HRESULT (*render)(int64_t frame, const HvRenderOutput* output, BITMAPINFOHEADER** outHeader, void** outBits,
                      double* outGamma, LONG* outStride, int32_t outAttributes[2], double* outAspect,
                      CImageBuffer** outBuffer, float outFailureColour[4], uint32_t flags, CImageBuffer* target,
                      int32_t view, int32_t* outWord);
    HRESULT (*wouldQueue)(const HvRenderOutput* output, int64_t frame, int32_t callerInt, int32_t view,
                          void** slot);
};

void HvPreviewSource_FillCallbacks(HvPreviewSourceCallbacks* callbacks);

// The source shown beside the project in the split-screen bypass, or -1 when the bypass is off or its
// selection is empty.
int32_t HvPreviewSource_SecondSource();

// Renders frame n for the preview. outAttributes receives the buffer's source attribute and its image
// attribute; outWord is set to -1 before anything else and is the preview's own word afterwards.
HRESULT HvPreviewSource_Render(int64_t frame, const HvRenderOutput* output, BITMAPINFOHEADER** outHeader,
                               void** outBits, double* outGamma, LONG* outStride, int32_t outAttributes[2],
                               double* outAspect, CImageBuffer** outBuffer, float outFailureColour[4],
                               uint32_t flags, CImageBuffer* target, int32_t view, int32_t* outWord);
void HvPreviewSource_Prefetch(const HvRenderOutput* output, int64_t frame, int32_t callerInt, int32_t view,
                              void** slot);
HRESULT HvPreviewSource_WouldQueue(const HvRenderOutput* output, int64_t frame, int32_t callerInt, int32_t view,
                                   void** slot);
