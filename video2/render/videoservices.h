// Video services: the process-wide home of frame rendering. They own the image buffer pool, the reader
// service, up to 300 frame renderers handed out by render description, and up to 16 render workers that
// render queued frame requests ahead of playback and leave the results in the pool's cache, where the
// player later finds them. Start-up creates them after the audio host; shut-down destroys them.
#pragma once
#include "video2/render/renderer.h"

#include "hvcore/hvlist.h"

#include <windows.h>

class CImageBufferPool;
class CReaderService;
class HvMonitor;
struct IHash;
struct IHvReadVideoStream;

#define HVVS_RENDERERS 300
#define HVVS_MAXWORKERS 16

class CVideoServices {
public:
    CVideoServices();
    virtual ~CVideoServices();
    CVideoServices(const CVideoServices&) = delete;
    CVideoServices& operator=(const CVideoServices&) = delete;

    HRESULT Init();
    void Shutdown();
    CImageBufferPool* GetImageBufferPool() const { return pool_; }
    CReaderService* GetReaderService() const { return readerService_; }
    // The clipboard video stream with one more reference, or null while there is none.
    IHvReadVideoStream* GetClipboardStream();
    void SetRendererCacheElements(int32_t perTrack, int32_t total, int32_t threads);
    int32_t GetRendererCacheElements() const { return rendererCacheElements_; }
    void SetWorkerCountFromProcessors(int32_t minimum, int32_t maximum);
    void SetWorkerCount(int32_t count);
    int32_t GetWorkerCount();
    // A renderer configured for the description, with one use; waits while every slot is in use.
    CRenderer* GetRenderer(const HvRenderDescription* description);
    // The new use count, -1 when the renderer is not in a slot.
    int32_t AddRendererUse(CRenderer* renderer, int32_t delta);
    int32_t ReleaseRenderer(CRenderer* renderer) { return AddRendererUse(renderer, -1); }
    void QueuePrefetch(CRenderer* renderer, const HvFrameRequest* request);
    bool WouldQueueFrame(CRenderer* renderer, const HvFrameRequest* request);
    // Waits for a queued or running render of the key; 0x8004E00A when nobody renders it.
    HRESULT LookupFrame(IHash* key, CImageBuffer** out);
    void ClearQueue();
    // Drops the queued requests for an output (every output when null) and waits until no worker renders
    // for it any more: whoever owns the output, its project or the renderers planned from them may then let
    // them go.
    void CancelAndWait(const void* output);
    int32_t GetPrefetchDepth();
    // Requests waiting and running, for tests.
    int32_t CountRequests();

private:
    struct Request {
        CRenderer* renderer;
        HvFrameRequest frame;
        IHash* key;
        int32_t workerIndex; // -1: any
        CImageBuffer* result;
        HRESULT resultCode;
    };
    struct Worker {
        CVideoServices* owner;
        volatile LONG stop;
        volatile LONG stopping;
        HANDLE thread;
        int32_t index;
    };
    static DWORD WINAPI WorkerMain(void* param);
    void Work(Worker* worker);
    void Complete(Request* request);
    bool IsPending(IHash* key);
    int FindSlot(CRenderer* renderer);

    CImageBufferPool* pool_ = nullptr;
    CReaderService* readerService_ = nullptr;
    IHvReadVideoStream* clipboardStream_ = nullptr;
    int32_t rendererCacheElements_ = 1;
    HvMonitor* monitor_ = nullptr;
    CRenderer* renderers_[HVVS_RENDERERS] = {};
    int32_t rendererUse_[HVVS_RENDERERS] = {};
    tHVLIST queue_{};
    tHVLIST inProgress_{};
    Worker workers_[HVVS_MAXWORKERS] = {};
    int32_t workerCount_ = 0;
};

HRESULT HvVideoServices_Create();
CVideoServices* HvVideoServices_Get();
void HvVideoServices_Shutdown();
void HvVideoServices_Destroy();

// The start-up slot "video services": creates, initialises and configures them from the preferences, proves
// the pool with one 1920 x 1080 frame, and destroys them again on failure.
HRESULT VideoServices_Startup();
void VideoServices_Stop();
// Drops every queued frame render and source read and waits for the running ones: nothing renders or reads
// for a project any more, so it may be closed.
void VideoServices_Quiesce();
// Applies the video rendering preferences (start-up and whenever the preferences are applied).
void VideoServices_ApplyPreferences(CVideoServices* services, bool atStartup);
