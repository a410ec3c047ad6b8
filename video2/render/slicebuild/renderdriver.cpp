#include "video2/render/slicebuild/renderdriver.h"
#include "video2/render/slicebuild/slicebuild.h"

#include "audio/automation.h"
#include "dialogs/prefs/prefs.h"
#include "hvcore/hvfiorec.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/projectlock.h"
#include "project/videoformat.h"
#include "rizu/divazaz/hvguard.h"
#include "video2/render/frameops.h"
#include "video2/render/passthrough.h"
#include "video2/render/renderer.h"
#include "video2/render/videoservices.h"
#include "video2/render/imagepool/framekey.h"
#include "video2/render/imagepool/imagebufferpool.h"

#include <cmath>
#include <cstring>

namespace {

constexpr HRESULT kNotFound = HRESULT(0x8004E00A);
// The last frame index a prefetch was asked for, program-wide; a lost update only repeats or skips one.
volatile int64_t g_lastPrefetched = -1000000;

HvFrameRequest MakeRequest(const HvRenderOutput* output, int64_t frame, int32_t secondSource, int32_t view,
                           CImageBuffer* target) {
    HvFrameRequest request{};
    request.secondView = secondSource != -1 ? 1 : 0;
    request.bypassRect[0] = g_AppPrefs.videoBypassSelectionX;
    request.bypassRect[1] = g_AppPrefs.videoBypassSelectionY;
    request.bypassRect[2] = g_AppPrefs.videoBypassSelectionWidth;
    request.bypassRect[3] = g_AppPrefs.videoBypassSelectionHeight;
    request.viewIndex = view > 0 ? view : 0;
    request.viewCount = view > 0 ? 2 : 1;
    request.output = output;
    request.frameIndex = frame;
    request.target = target;
    return request;
}

void GiveCacheLimits(CRenderer* renderer) {
    const tHVAPPPREFS* p = &g_AppPrefs;
    const int64_t budget = p->enableDynamicVideoCaching ? int64_t(p->maxVideoRamBufferMB) * 1048576 : 0;
    renderer->SetCacheLimits(budget, p->ramCacheInsertionThresholdPercent);
}

CImageBuffer* RotateFrame(CImageBuffer* frame, int32_t code, double* aspect) {
    CImageBufferPool* pool = HvVideoServices_Get()->GetImageBufferPool();
    const GPU_ACCELERATION& gpu = *HvGpu_ContextBlock();
    if (code == 2) {
        CImageBuffer* turned = pool->Acquire(frame->GetWidth(), frame->GetHeight(), frame->GetPixelType(),
                                             frame->GetGamma(), false);
        if (!turned) return frame;
        HvDibRotate180IB(pool, gpu, turned, frame);
        return pool->ReleaseKeepAlpha(frame, turned);
    }
    if (code != 1 && code != 3) return frame;
    CImageBuffer* turned =
        pool->Acquire(frame->GetHeight(), frame->GetWidth(), frame->GetPixelType(), frame->GetGamma(), false);
    if (!turned) return frame;
    if (aspect && *aspect != 0) *aspect = 1 / *aspect;
    HvDibRotate90IB(pool, gpu, turned, frame, code == 1 ? 0 : 1);
    return pool->ReleaseKeepAlpha(frame, turned);
}

// The one slice of a frame that is a single picture, or null when the frame is planned as several.
HvRenderSlice* SingleSlice(CRenderer* renderer) {
    const tHVLIST* slices = renderer->GetSliceList(0);
    if (renderer->CountActiveSlices(0) > 1 || slices->nItems <= 0) return nullptr;
    return reinterpret_cast<HvRenderSlice*>(slices->pItems);
}

// Effects and readers of outside code run in here: a fault among them is reported under the region's name
// (the crash report says where it happened) instead of tearing through the caller's thread unnamed.
HRESULT RenderFromCookedSlices(CRenderer* renderer, CImageBuffer** buffer, HvFrameRequest* request,
                               const GPU_ACCELERATION* gpu) {
    HRESULT hr = E_FAIL;
    HvSeh_Guard("Engine_RenderFromCookedSlices", [&]() -> intptr_t {
        renderer->PrepareRequest(request);
        hr = renderer->Render(buffer, request, gpu, false);
        return 0;
    });
    return hr;
}

} // namespace

int64_t HvRender_FrameTime(int64_t frame, double rate) {
    const int64_t t = int64_t(std::floor(double(frame) * 10000000.0 / rate + 0.00001));
    // Kept as a signed 51-bit value.
    return (t << 13) >> 13;
}

void HvRender_DescribeFormat(HvRenderDescription* d, const HVVIDEOFORMATDESC* f, int planningFlag) {
    std::memset(d, 0, sizeof(*d));
    d->pixelType = f->pixelFormat;
    d->width = f->width;
    d->height = f->height;
    d->fieldsA = d->fieldsB = 1;
    d->quality = f->activeQuality > 0 ? f->activeQuality : 2;
    d->outputPixelType = 0; // the format has no separate output type; planning never converts
    (void)planningFlag;
    static_assert(sizeof(HvFrameDescription) == sizeof(f->frameInfo), "the frame description is copied whole");
    std::memcpy(&d->frame, &f->frameInfo, sizeof(d->frame));
    if (d->pixelType != 32) d->frame.gamma = 0;
    d->rotation = f->rotation;
    if (d->rotation == 1 || d->rotation == 3) {
        std::swap(d->width, d->height);
        if (d->frame.pixelAspect != 0) d->frame.pixelAspect = 1 / d->frame.pixelAspect;
    }
    d->prefetch = 1;
    d->resample = 1;
}

HRESULT HvRender_CookFrame(CRenderer** out, HVPROJECT* project, const HvRenderDescription* description, int64_t time,
                           int64_t frame, int32_t secondSource, const void*, int32_t, int32_t sliceOption,
                           int32_t planningFlag) {
    *out = nullptr;
    CVideoServices* services = HvVideoServices_Get();
    if (!services || !project) return E_UNEXPECTED;
    ProjectLockHold hold(project, 0);
    if (Project_CountTracksOfType(project, 3) == 0) return 1;
    const int index = Project_GetVideoFormatIndex(project, 0);
    if (Project_IsVideoBusMuted(project, index)) return 1;
    if (!Project_IsVideoBusSoloed(project, index) && project->videoBusAutomation &&
        project->videoBusAutomation->GetParamValueAt(19, 0, time) != 0)
        return 1;
    HvRenderDescription d = *description;
    if (planningFlag) d.outputPixelType = 0;
    CRenderer* renderer = services->GetRenderer(&d);
    if (!renderer) return E_OUTOFMEMORY;
    renderer->SetPrefetchSources(Project_GetNestingDepth(project) <= 0 ? 1 : 0);
    HRESULT hr = HvRenderSlice_PlanFrame(project, &d, frame, renderer->GetSliceList(0), renderer->GetAccumulator(0),
                                         renderer->GetAccumulator(1), sliceOption, 1, nullptr);
    if (SUCCEEDED(hr) && secondSource != -1)
        hr = HvRenderSlice_PlanFrame(project, &d, frame, renderer->GetSliceList(1), nullptr, nullptr, sliceOption, 0,
                                     nullptr);
    if (FAILED(hr)) {
        services->ReleaseRenderer(renderer);
        return hr;
    }
    *out = renderer;
    return S_OK;
}

HRESULT HvRender_GetCookedRenderer(CRenderer** out, HVPROJECT* project, int32_t outputIndex, int64_t frame,
                                   int32_t sliceOption, int32_t multicam, int32_t secondSource, const void* clip,
                                   int32_t planningFlag) {
    *out = nullptr;
    for (;;) {
        HVPROJECTVIDEOFORMAT* format = Project_LockVideoFormat(project, outputIndex, 0);
        if (!format) return 1; // the output is gone
        const int32_t changes = format->changeCount;
        HvRenderDescription d;
        HvRender_DescribeFormat(&d, &format->desc, planningFlag);
        Project_UnlockVideoFormat(project, format, 0, 0);
        if (!(d.frame.frameRate > 0) || d.width <= 0 || d.height <= 0) return E_UNEXPECTED;
        const int64_t time = HvRender_FrameTime(frame, d.frame.frameRate);
        CRenderer* renderer = nullptr;
        const HRESULT hr = HvRender_CookFrame(&renderer, project, &d, time, frame, secondSource, clip, multicam,
                                              sliceOption, planningFlag);
        if (hr == 1) return 1;
        format = Project_LockVideoFormat(project, outputIndex, 0);
        const bool stable = format && format->changeCount == changes;
        if (format) Project_UnlockVideoFormat(project, format, 0, 0);
        if (stable || !format) {
            if (FAILED(hr)) return hr;
            *out = renderer;
            return S_OK;
        }
        if (SUCCEEDED(hr)) HvVideoServices_Get()->ReleaseRenderer(renderer);
        Sleep(1);
    }
}

HRESULT HvRender_RenderFrame(int64_t frame, const HvRenderOutput* output, BITMAPINFOHEADER** outHeader,
                             double* outGamma, void** outBits, LONG* outStride, double* outAspect,
                             CImageBuffer** outBuffer, float outFailureColour[4], int32_t* outSourceAttribute,
                             uint32_t flags, CImageBuffer* target, int32_t sliceOption, int32_t swapRedBlue,
                             int32_t secondSource, const void* clip, int32_t planningFlag, int32_t rotate,
                             int32_t, int32_t view, int32_t multicam, int32_t* outImageAttribute) {
    if (outHeader) *outHeader = nullptr;
    if (outGamma) *outGamma = 0;
    if (outBits) *outBits = nullptr;
    if (outStride) *outStride = 0;
    if (outAspect) *outAspect = 0;
    if (outBuffer) *outBuffer = nullptr;
    if (outSourceAttribute) *outSourceAttribute = 0;
    if (outImageAttribute) *outImageAttribute = 0;
    if (outFailureColour) std::memset(outFailureColour, 0, sizeof(float) * 4);
    CVideoServices* services = HvVideoServices_Get();
    if (!output || !output->project || !services) return E_UNEXPECTED;
    const GPU_ACCELERATION gpu = *HvGpu_ContextBlock();
    CRenderer* renderer = nullptr;
    HRESULT hr = HvRender_GetCookedRenderer(&renderer, output->project, output->index, frame, sliceOption, multicam,
                                            secondSource, clip, planningFlag);
    CImageBuffer* buffer = nullptr;
    if (hr == S_OK) {
        GiveCacheLimits(renderer);
        CImageBuffer* into = (flags & HVRENDERFRAME_F_TARGET) ? target : nullptr;
        HvFrameRequest request = MakeRequest(output, frame, secondSource, view, into);
        hr = kNotFound;
        if (!into) {
            if (IHash* key = renderer->CreateFrameKey(&request)) {
                hr = services->LookupFrame(key, &buffer);
                key->Release();
            }
        }
        if (hr == kNotFound) hr = RenderFromCookedSlices(renderer, &buffer, &request, &gpu);
        const HvRenderDescription& d = renderer->GetDescription();
        // Frames are composited upright and only turned on the way out, so a 90-degree output's frame has the
        // format's own size and pixel aspect until then; measuring it against the turned description would
        // take every such frame for a reduced one and hand out a distorted aspect.
        const bool turned = d.rotation == 1 || d.rotation == 3;
        const int width = turned ? d.height : d.width, height = turned ? d.width : d.height;
        double aspect = turned && d.frame.pixelAspect != 0 ? 1 / d.frame.pixelAspect : d.frame.pixelAspect;
        if (hr == S_OK && buffer) {
            if (!into && (buffer->GetWidth() != width || buffer->GetHeight() != height))
                aspect = (double(width) * aspect / height) * buffer->GetHeight() / buffer->GetWidth();
            if (rotate && !into) buffer = RotateFrame(buffer, d.rotation, &aspect);
            CImageBufferPool* pool = services->GetImageBufferPool();
            if (swapRedBlue) {
                buffer = pool->MakeWritable(buffer, gpu, buffer->GetPixelType(), buffer->GetGamma(), 3, false);
                if (buffer) HvDib_SwapRedBlue(buffer);
            }
        }
        if (buffer && hr == S_OK) {
            if (outHeader) *outHeader = buffer->GetBitmapInfo();
            if (outGamma) *outGamma = buffer->GetGamma();
            if (outBits) *outBits = buffer->LockBits(false);
            if (outStride) *outStride = buffer->GetStride(false);
            if (outSourceAttribute) *outSourceAttribute = buffer->GetSourceAttribute();
            if (outImageAttribute) *outImageAttribute = buffer->HasAlpha();
            if (outAspect) *outAspect = aspect;
            if (outBuffer) {
                *outBuffer = buffer;
                buffer = nullptr;
            }
        }
        if (buffer) services->GetImageBufferPool()->Release(buffer);
        services->ReleaseRenderer(renderer);
    }
    if (FAILED(hr) && outFailureColour) {
        const float err[4] = {g_AppPrefs.defVidErrRed, g_AppPrefs.defVidErrGreen, g_AppPrefs.defVidErrBlue,
                               g_AppPrefs.defVidErrAlpha};
        outFailureColour[0] = err[0], outFailureColour[1] = err[1], outFailureColour[2] = err[2];
        outFailureColour[3] = 1.0f;
    }
    return hr;
}

void HvRender_PrefetchFrame(const HvRenderOutput* output, int64_t frame, int32_t, int32_t view, void** slot,
                            int32_t sliceOption, int32_t multicam, int32_t secondSource) {
    CVideoServices* services = HvVideoServices_Get();
    if (!services || !output || (slot && *slot)) return;
    const int64_t last = g_lastPrefetched;
    const int64_t depth = services->GetPrefetchDepth();
    if (last - frame >= 0 && last - frame <= depth) return;
    g_lastPrefetched = frame;
    HvRender_QueueFrame(output, frame, view, sliceOption, multicam, secondSource);
}

HRESULT HvRender_QueueFrame(const HvRenderOutput* output, int64_t frame, int32_t view, int32_t sliceOption,
                            int32_t multicam, int32_t secondSource) {
    CVideoServices* services = HvVideoServices_Get();
    if (!services || !output) return E_UNEXPECTED;
    CRenderer* renderer = nullptr;
    const HRESULT hr = HvRender_GetCookedRenderer(&renderer, output->project, output->index, frame, sliceOption,
                                                  multicam, secondSource, nullptr, 0);
    if (hr != S_OK) return FAILED(hr) ? hr : S_FALSE;
    HRESULT result = S_FALSE;
    if (renderer->IsThreadSafe()) {
        GiveCacheLimits(renderer);
        const HvFrameRequest request = MakeRequest(output, frame, secondSource, view, nullptr);
        services->QueuePrefetch(renderer, &request);
        result = S_OK;
    }
    services->ReleaseRenderer(renderer);
    return result;
}

HRESULT HvRender_WouldQueueFrame(const HvRenderOutput* output, int64_t frame, int32_t, int32_t view, void** slot,
                                 int32_t sliceOption, int32_t multicam, int32_t secondSource) {
    CVideoServices* services = HvVideoServices_Get();
    if (slot && *slot) return 1;
    if (!services || !output) return E_UNEXPECTED;
    CRenderer* renderer = nullptr;
    const HRESULT hr = HvRender_GetCookedRenderer(&renderer, output->project, output->index, frame, sliceOption,
                                                  multicam, secondSource, nullptr, 0);
    if (hr != S_OK) return hr;
    HRESULT result = 0;
    if (renderer->IsThreadSafe()) {
        const HvFrameRequest request = MakeRequest(output, frame, secondSource, view, nullptr);
        result = services->WouldQueueFrame(renderer, &request) ? 1 : 0;
    }
    services->ReleaseRenderer(renderer);
    return result;
}

HRESULT HvRender_NeedsRender(HVPROJECT* project, int32_t outputIndex, int64_t frame, const BITMAPINFOHEADER* format) {
    CRenderer* renderer = nullptr;
    const HRESULT hr = HvRender_GetCookedRenderer(&renderer, project, outputIndex, frame, 1, 1, -1, nullptr, 0);
    if (hr != S_OK) return hr;
    HRESULT result = 1;
    if (HvRenderSlice* slice = SingleSlice(renderer)) {
        const HvRenderDescription& d = renderer->GetDescription();
        if (HvRenderSlice_QueryCompressedPassThrough(slice, &d, format, d.frame.fieldOrder, slice->kind != 0))
            result = 0;
    }
    HvVideoServices_Get()->ReleaseRenderer(renderer);
    return result;
}

HRESULT HvRender_GetPassThroughFormat(HVPROJECT* project, int64_t frame, const HVGETFRAMEARGS* query,
                                      HVGETFRAMEINFO* out) {
    if (!project || !query || !out) return E_POINTER;
    CRenderer* renderer = nullptr;
    if (HvRender_GetCookedRenderer(&renderer, project, Project_GetVideoFormatIndex(project, 0), frame, 1, 1, -1,
                                   nullptr, 0) != S_OK)
        return E_FAIL;
    HRESULT hr = E_FAIL;
    if (HvRenderSlice* slice = SingleSlice(renderer)) {
        hr = HvRenderSlice_PassThroughQuery(slice, &renderer->GetDescription(), query, out);
        if (SUCCEEDED(hr)) out->llFrame = frame;
    }
    HvVideoServices_Get()->ReleaseRenderer(renderer);
    return hr;
}

void HvVideo_ReleaseFrameBuffer(CImageBuffer* buffer) {
    if (buffer && HvVideoServices_Get()) HvVideoServices_Get()->GetImageBufferPool()->Release(buffer);
}
