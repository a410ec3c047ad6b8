// Effect list application: runs a list of cooked video effects over a frame, choosing for each its OpenCL,
// OpenGL or CPU render, its pixel depth and whether it renders in place, tile by tile when every effect can.
// Also the fill of everything outside a destination rectangle used around event frames.
#pragma once
#include "video2/render/renderrecords.h"

#include "hvcore/hvdib.h"

class CImageBuffer;
class CImageBufferPool;
struct GPU_ACCELERATION;

// The render context handed through to the plug-ins; its frame rate turns the frame offset into time.
struct HvEffectRenderContext {
    const HvFrameDescription* params;
    int32_t viewIndex, viewCount, sliceKind;
    int32_t quality;
};

// Takes over the frame's reference and returns the resulting frame.
CImageBuffer* HvEffectList_Apply(CImageBuffer* frame, CImageBuffer* mask, CImageBufferPool* pool, int32_t pixelType,
                                 double gamma, const HvEffectRenderContext& context, int64_t time,
                                 const GPU_ACCELERATION& accel, const HvEffectEntry* entries, int32_t count,
                                 uint32_t flags, int64_t frameOffset);
// The CPU form: fills outside the inner rectangle (1/16384 pixel) up to the outer one (null: the whole frame);
// 1 when anything was filled. With antialias, partly covered edge rows and columns are faded instead.
int HvDib_FillOutsideRect(const BITMAPINFOHEADER* header, void* bits, LONG stride, const RECT& inner,
                          const RECT* outer, const tHVDIBPIXEL& colour, bool antialias);
int HvImageBuffer_FillOutsideRect(CImageBufferPool* pool, const GPU_ACCELERATION& accel, CImageBuffer* frame,
                                  const RECT& inner, const RECT* outer, const tHVDIBPIXEL& colour, bool antialias);
