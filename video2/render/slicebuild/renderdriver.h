// The frame render driver: frame n of video output k of a project as an image buffer. It takes a renderer from
// video services for the output's current format, has its slices planned for the frame time, looks the frame
// up in the frame cache and renders it only when it is missing, then applies the output's rotation and an
// optional red/blue swap. The preview, file rendering, print to tape, nested projects and plug-in clip images
// all get composited frames here.
#pragma once
#include "video2/render/renderdesc.h"

#include <windows.h>
#include <stdint.h>

class CImageBuffer;
class CRenderer;
struct HVPROJECT;
struct HVVIDEOFORMATDESC;
struct HVGETFRAMEARGS;
struct HVGETFRAMEINFO;

// Which output of which project.
struct HvRenderOutput {
    HVPROJECT* project;
    int32_t index;
};

// Flags of HvRender_RenderFrame.
enum : uint32_t {
    HVRENDERFRAME_F_TARGET = 0x2, // render into the caller's target buffer
};

// The render description of an output's format: rotations 1 and 3 exchange width and height and invert the
// pixel aspect; the planning flag clears the output pixel type.
void HvRender_DescribeFormat(HvRenderDescription* description, const HVVIDEOFORMATDESC* format, int planningFlag);
// The start of frame n of the output in nanotime.
int64_t HvRender_FrameTime(int64_t frame, double rate);

// 0 with a renderer whose slices are planned, 1 when there is nothing to render, or a failure.
HRESULT HvRender_GetCookedRenderer(CRenderer** out, HVPROJECT* project, int32_t outputIndex, int64_t frame,
                                   int32_t sliceOption, int32_t multicam, int32_t secondSource, const void* clip,
                                   int32_t planningFlag);
HRESULT HvRender_CookFrame(CRenderer** out, HVPROJECT* project, const HvRenderDescription* description, int64_t time,
                           int64_t frame, int32_t secondSource, const void* clip, int32_t multicam,
                           int32_t sliceOption, int32_t planningFlag);
// Renders one frame; every output is optional. 0 on success, 1 when there is nothing to render, or a failure.
// The caller owns one use of the buffer handed out (release it with HvVideo_ReleaseFrameBuffer).
HRESULT HvRender_RenderFrame(int64_t frame, const HvRenderOutput* output, BITMAPINFOHEADER** outHeader,
                             double* outGamma, void** outBits, LONG* outStride, double* outAspect,
                             CImageBuffer** outBuffer, float outFailureColour[4], int32_t* outSourceAttribute,
                             uint32_t flags, CImageBuffer* target, int32_t sliceOption, int32_t swapRedBlue,
                             int32_t secondSource, const void* clip, int32_t planningFlag, int32_t rotate,
                             int32_t callerInt, int32_t view, int32_t multicam, int32_t* outImageAttribute);
// Queues a background render of a frame that is not cached yet (skipping frames an earlier prefetch covers).
void HvRender_PrefetchFrame(const HvRenderOutput* output, int64_t frame, int32_t callerInt, int32_t view,
                            void** slot, int32_t sliceOption, int32_t multicam, int32_t secondSource);
// Queues a background render of a frame that is neither cached nor queued yet, whatever was prefetched before;
// S_OK when queued or already there, S_FALSE when the frame cannot render on a worker. The output must stay
// until the render is taken or cancelled (CVideoServices::CancelAndWait).
HRESULT HvRender_QueueFrame(const HvRenderOutput* output, int64_t frame, int32_t view, int32_t sliceOption,
                            int32_t multicam, int32_t secondSource);
// 1 when a background render of the frame would be queued (or the slot holds something), 0 otherwise.
HRESULT HvRender_WouldQueueFrame(const HvRenderOutput* output, int64_t frame, int32_t callerInt, int32_t view,
                                 void** slot, int32_t sliceOption, int32_t multicam, int32_t secondSource);
// 0 when the frame is a single source frame that passes through in the wanted format, 1 when it must be
// rendered (or there is nothing to render), or a failure.
HRESULT HvRender_NeedsRender(HVPROJECT* project, int32_t outputIndex, int64_t frame, const BITMAPINFOHEADER* format);
// The source's own format of a frame that is one source frame passing through (nested projects read it so),
// with the frame index in llFrame; E_FAIL when the frame must be rendered.
HRESULT HvRender_GetPassThroughFormat(HVPROJECT* project, int64_t frame, const HVGETFRAMEARGS* query,
                                      HVGETFRAMEINFO* out);
// Gives a buffer handed out by the driver back to the pool of video services.
void HvVideo_ReleaseFrameBuffer(CImageBuffer* buffer);
