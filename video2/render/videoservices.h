// Video services: the owner of the image buffer pool. Start-up creates them after the audio host and shut-down
// destroys them; render workers, the reader service and the renderers join them in later work.
#pragma once
#include <windows.h>

class CImageBufferPool;

class CVideoServices {
public:
    CVideoServices();
    ~CVideoServices();
    CVideoServices(const CVideoServices&) = delete;
    CVideoServices& operator=(const CVideoServices&) = delete;

    // Applies the configuration and proves the pool by acquiring and releasing one 1920 x 1080 frame of pixel
    // type 28; a failure leaves the services unusable.
    HRESULT Init();
    void Shutdown();
    CImageBufferPool* GetImageBufferPool() const { return pool_; }

private:
    CImageBufferPool* pool_;
};

HRESULT HvVideoServices_Create(CVideoServices** out);
void HvVideoServices_Shutdown(CVideoServices* services);
void HvVideoServices_Destroy(CVideoServices* services);
// The program's video services (null outside their start-up slot).
CVideoServices* HvVideoServices_Get();

// The start-up slot "video services": creates and initialises them, or destroys them again on failure.
HRESULT VideoServices_Startup();
void VideoServices_Stop();
