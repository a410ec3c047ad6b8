// The slice render: one render slice into one frame. The tree is walked bottom-up: each track's own layer
// (its events, then its track effects and fade), composited into the layers below with the track's
// compositing block; at the root the output effects and fade. A slice that is one decoded source frame skips
// the tree. Also the tree-wide prefetch of source frames and the thread-safety test.
#pragma once
#include "video2/render/renderrecords.h"

#include "video2/render/imagepool/gpucontext.h"

class CImageBuffer;
class CImageBufferPool;
class CRenderer;

// One slice render's context (on the stack of the render).
struct HvRenderContext {
    HvRenderSlice* slice;
    CRenderer* renderer;
    int32_t viewIndex, viewCount;
    int64_t time;
    GPU_ACCELERATION gpu; // a private copy: its plug-in GPU switch is set per track
    int32_t kind;
    const HvFrameDescription* params;
    uint32_t opFlags; // the render quality mapped for frame operations, with 0x1000000
    int32_t highQuality;
    const void* output;
};

// The frame-operation flags of a render quality (with rectangles in 1/16384 pixel).
uint32_t HvRenderQuality_OpFlags(int32_t quality);

// Always hands back a frame (transparent black at worst); a direct-source read failure returns its code.
HRESULT HvRenderSlice_Render(HvRenderSlice* slice, CRenderer* renderer, CImageBuffer** out, int32_t viewIndex,
                             int32_t viewCount, const void* output, const GPU_ACCELERATION* accel, int32_t kind,
                             const HvFrameDescription* params);
CImageBuffer* HvRenderSlice_RenderTree(HvRenderSlice* slice, CRenderer* renderer, int32_t viewIndex,
                                       int32_t viewCount, const void* output, const GPU_ACCELERATION* accel,
                                       int32_t kind, const HvFrameDescription* params);
CImageBuffer* HvCompositingNode_Render(HvCompositingNode* node, HvRenderContext* context);
CImageBuffer* HvCompositingNode_Composite(HvCompositingNode* node, CImageBuffer* layer, CImageBuffer* destination,
                                          int layerFlag, HvRenderContext* context);
CImageBuffer* HvTrackRenderRecord_RenderLayer(HvTrackRenderRecord* record, HvRenderContext* context);
void HvRenderSlice_Prefetch(HvRenderSlice* slice, int32_t view);
void HvCompositingNode_Prefetch(HvCompositingNode* node, int32_t view);

int HvRenderSlice_IsThreadSafe(HvRenderSlice* slice);
int HvCompositingNode_IsThreadSafe(HvCompositingNode* node);
int HvTrackRenderRecord_IsThreadSafe(HvTrackRenderRecord* record);
int HvTrackRenderRecord_EventsThreadSafe(HvTrackRenderRecord* record);
int HvEventRenderRecord_IsThreadSafe(HvEventRenderRecord* event);
int HvCompositorEntry_IsThreadSafe(HvCompositingBlock* block);
int HvEffectList_IsThreadSafe(const HvEffectEntry* entries, int32_t count);
int HvCompositingNode_IsLeaf(const HvCompositingNode* node);
int HvCompositingNode_OwnsGroup(const HvCompositingNode* node);

// A transparent black frame of the renderer's output format.
CImageBuffer* HvRenderContext_ClearFrame(HvRenderContext* context);
CImageBufferPool* HvRenderContext_Pool(HvRenderContext* context);
