#include "video2/render/videoservices.h"
#include "video2/render/frameops.h"

#include "hvcore/hvlog.h"
#include "video2/render/imagepool/imagebufferpool.h"
#include "video2/render/imagepool/reservation.h"

#include <new>

namespace {

CVideoServices* g_services = nullptr;

} // namespace

CVideoServices::CVideoServices() : pool_(new (std::nothrow) CImageBufferPool) {}

CVideoServices::~CVideoServices() {
    delete pool_;
}

HRESULT CVideoServices::Init() {
    if (!pool_) return E_OUTOFMEMORY;
    ImageBufferPool_SetCopyFunction(HvDibCopyIBWhole);
    CImageBuffer* frame = pool_->Acquire(1920, 1080, 28, 0.0, false);
    if (!frame || !frame->LockBits(false)) {
        if (frame) pool_->Release(frame);
        return E_OUTOFMEMORY;
    }
    pool_->Release(frame);
    return S_OK;
}

void CVideoServices::Shutdown() {}

HRESULT HvVideoServices_Create(CVideoServices** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) CVideoServices;
    if (!*out || !(*out)->GetImageBufferPool()) {
        delete *out;
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void HvVideoServices_Shutdown(CVideoServices* services) {
    if (services) services->Shutdown();
}

void HvVideoServices_Destroy(CVideoServices* services) {
    delete services;
}

CVideoServices* HvVideoServices_Get() {
    return g_services;
}

HRESULT VideoServices_Startup() {
    CVideoServices* services = nullptr;
    HRESULT hr = HvVideoServices_Create(&services);
    if (SUCCEEDED(hr)) hr = services->Init();
    if (FAILED(hr)) {
        HvVideoServices_Destroy(services);
        HvLog_Write(L"video services: the image buffer pool could not be started (0x%08X)", unsigned(hr));
        return hr;
    }
    g_services = services;
    CImageBufferPool* pool = services->GetImageBufferPool();
    ImageBufferPool_SetGlobal(pool);
    for (const CImageBufferPool::ClassInfo& c : pool->GetClasses())
        HvLog_Write(L"image buffer pool: size class %I64d..%I64d bytes, %d buffer(s), budget %I64d", c.minSize,
                    c.maxSize, c.entries, c.budget);
    return S_OK;
}

void VideoServices_Stop() {
    if (!g_services) return;
    ImageBufferPool_SetGlobal(nullptr);
    HvVideoServices_Shutdown(g_services);
    HvVideoServices_Destroy(g_services);
    g_services = nullptr;
}
