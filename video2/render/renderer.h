// The frame renderer: turns one planned output frame into an image buffer. Configured for one render
// description, it holds per view the slices the planner fills for the frame at hand, renders them, merges
// fields or sums weighted sub-frames, places the bypass view, converts to the output format and keys
// expensive frames in the frame cache. Renderers live in the slots of video services.
#pragma once
#include "video2/render/renderdesc.h"
#include "video2/render/renderrecords.h"
#include "video2/render/temporalacc.h"

#include "hvcore/hvlist.h"

#include <windows.h>

class CImageBuffer;
class CVideoServices;
struct GPU_ACCELERATION;
struct IHash;

// The caller's description of one frame to render.
struct HvFrameRequest {
    const void* passThrough; // a direct pass-through of one source frame; its bytes after the first 8 enter
                             // the key (passThroughBytes of them)
    int32_t passThroughBytes;
    int32_t secondView; // 1: the bypass view (view 1) is wanted too
    float bypassRect[4]; // x, y, width, height as fractions of the frame
    int32_t viewIndex, viewCount;
    const void* output; // the output reference, handed to the slice render
    int64_t frameIndex;
    CImageBuffer* target; // a caller's frame to read a pass-through frame into, or null
};

class CRenderer {
public:
    CRenderer(CVideoServices* owner, int32_t trackCacheElements);
    virtual ~CRenderer();
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    HRESULT SetDescription(const HvRenderDescription* description);
    const HvRenderDescription& GetDescription() const { return description_; }
    CVideoServices* GetOwner() const { return owner_; }
    void SetCacheLimits(int64_t cacheBudget, int32_t insertThreshold);
    void SetPrefetchSources(int32_t prefetch) { prefetchSources_ = prefetch; }
    tHVLIST* GetSliceList(int32_t view);
    HvTemporalAcc* GetAccumulator(int32_t index);
    int32_t CountActiveSlices(int32_t view);
    void ClearSlices(int32_t view);
    bool IsThreadSafe();
    IHash* CreateFrameKey(const HvFrameRequest* request);
    void PrepareRequest(const HvFrameRequest* request);
    HRESULT Render(CImageBuffer** out, const HvFrameRequest* request, const GPU_ACCELERATION* accel,
                   bool expectUse);
    void SetFailure(HRESULT hr) { failure_ = hr; }
    HRESULT GetFailure() const { return failure_; }
    IUnknown* GetTrackCache() const { return trackCache_; }
    int32_t GetTrackCacheElements() const { return trackCacheElements_; }
    // The slice planner and the render steps reach the renderer's view of the pool through its owner.
    class CImageBufferPool* GetPool() const;

private:
    struct ViewKeys {
        IHash* key0 = nullptr;
        IHash* key1 = nullptr;
        int32_t sameAsSecond = 0;
        int32_t mode = -1; // 1: split screen
    };
    IHash* ListKey(int32_t view);
    ViewKeys BuildViewKeys(const HvFrameRequest* request);
    void PrepareView(int32_t view, IHash* key, const HvFrameRequest* request);
    HRESULT RenderView(int32_t view, CImageBuffer** out, IHash* key, const HvFrameRequest* request,
                       const GPU_ACCELERATION* accel, bool expectUse);
    HRESULT RenderSubFrames(tHVLIST* list, CImageBuffer** out, CImageBuffer** second, bool fields,
                            const HvFrameRequest* request, const GPU_ACCELERATION* accel);
    CImageBuffer* MaybeCacheFrame(CImageBuffer* frame, uint32_t microseconds, IHash* key, bool expectUse);
    CImageBuffer* CombineSplitScreen(CImageBuffer* frame, const GPU_ACCELERATION* accel, CImageBuffer* second,
                                     const float bypassRect[4]);

    HvRenderDescription description_{};
    CVideoServices* owner_;
    int64_t cacheBudget_ = 0;
    int32_t insertThreshold_ = 100;
    int32_t prefetchSources_ = 0;
    tHVLIST* sliceLists_[2] = {};
    HvTemporalAcc accumulators_[3];
    IUnknown* trackCache_ = nullptr;
    int32_t trackCacheElements_;
    HRESULT failure_ = S_OK;
};

// Microsecond and millisecond clocks of the render timings.
uint32_t HvGetMillisec();
uint64_t HvGetMicrosec();
