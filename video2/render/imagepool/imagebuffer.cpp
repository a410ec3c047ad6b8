#include "video2/render/imagepool/imagebuffer.h"
#include "video2/render/imagepool/releasepool.h"

#include "dialogs/appprefs.h"
#include "hvcore/hvdib.h"
#include "hvcore/hvlog.h"

#include <algorithm>
#include <cstring>

namespace {

HvOpenCLEntryPoints& CL() {
    return *HvOpenCL_EntryPoints();
}

// Holds the GPU lock around an OpenCL call when calls are serialised.
class ClCall {
public:
    ClCall() : lock_(CL().serialize ? CL().gpuLock : nullptr) {
        if (lock_) EnterCriticalSection(lock_);
    }
    ~ClCall() {
        if (lock_) LeaveCriticalSection(lock_);
    }
    ClCall(const ClCall&) = delete;
    ClCall& operator=(const ClCall&) = delete;

private:
    CRITICAL_SECTION* lock_;
};

void ReleaseMem(cl_mem& mem) {
    if (!mem) return;
    ClCall call;
    if (CL().releaseMemObject) CL().releaseMemObject(mem);
    mem = nullptr;
}

void ReleaseEvent(cl_event& event) {
    if (!event) return;
    ClCall call;
    if (CL().releaseEvent) CL().releaseEvent(event);
    event = nullptr;
}

void WaitEvent(cl_event event) {
    if (!event) return;
    ClCall call;
    if (CL().waitForEvents) CL().waitForEvents(1, &event);
}

} // namespace

CImageBuffer::~CImageBuffer() {
    SyncToCPU(false, true);
    if (m_pReleasePool) {
        m_pReleasePool->Remove(this);
        m_pReleasePool->Release();
        m_pReleasePool = nullptr;
    }
    FreeMemory();
}

uint32_t CImageBuffer::GetBytesPerPixel() const {
    return HvPixelTypeBitCount(DWORD(m_nPixelType)) / 8;
}

int32_t CImageBuffer::RowBytes() const {
    const int64_t bits = int64_t(HvPixelTypeBitCount(DWORD(m_nPixelType))) * m_sizeFrame.cx;
    return int32_t((bits + 31) / 8) & ~3;
}

int32_t CImageBuffer::GetStride(bool bottomUpView) const {
    const int32_t stride = m_eLocation == IBLOC_MAPPED ? m_lMappedPitch : m_lStride;
    if (!bottomUpView) return stride;
    return stride ? -stride : -RowBytes();
}

bool CImageBuffer::IsGpuCapable() const {
    const GPU_ACCELERATION* g = HvGpu_ContextBlock();
    const bool type = m_nPixelType == HVPIXELTYPE_BGRA32 || m_nPixelType == HVPIXELTYPE_BGRA32_HV ||
                      m_nPixelType == HVPIXELTYPE_BGRAF;
    return type && uint64_t(m_sizeFrame.cx) <= g->cxMaxImage && uint64_t(m_sizeFrame.cy) <= g->cyMaxImage;
}

void* CImageBuffer::GetBits() {
    uint64_t savedBudget = 0;
    bool lowered = false;
    if (m_pReleasePool && m_pReleasePool->Contains(this)) {
        m_pReleasePool->Remove(this);
        savedBudget = m_pReleasePool->GetBudget();
    }
    DWORD error = 0;
    bool first = true;
    for (;;) {
        if (!m_pvBits && m_hMapping != INVALID_HANDLE_VALUE && m_hMapping) {
            m_pvBits = MapViewOfFile(m_hMapping, FILE_MAP_WRITE, 0, 0, SIZE_T(m_cbAlloc));
            if (!m_pvBits) error = GetLastError();
        }
        if (m_pvBits || !m_pReleasePool) break;
        if (first) HvLog_Write(L"Could not map ImageBuffer! error: %d size: %I64d", int(error), m_cbAlloc);
        first = false;
        // Free GPU copies of other frames and try again.
        const uint64_t budget = m_pReleasePool->GetBudget();
        if (!lowered) savedBudget = budget, lowered = true;
        m_pReleasePool->SetBudget(budget * 3 / 4);
        m_pReleasePool->Trim();
        if (budget * 3 / 4 == 0) break;
    }
    if (lowered) m_pReleasePool->SetBudget(savedBudget);
    if (!m_pvBits) HvLog_Write(L"m_pvBits is NULL! %I64d", m_cbAlloc);
    return m_pvBits;
}

void* CImageBuffer::LockBits(bool topRow) {
    SyncToCPU(true, true);
    auto* p = static_cast<uint8_t*>(m_eLocation == IBLOC_MAPPED ? m_pvMapped : GetBits());
    if (p && topRow && m_sizeFrame.cy > 0) {
        const int32_t stride = m_eLocation == IBLOC_MAPPED ? m_lMappedPitch : (m_lStride ? m_lStride : RowBytes());
        p += int64_t(stride) * (m_sizeFrame.cy - 1);
    }
    return p;
}

void CImageBuffer::SyncToCPU(bool preserve, bool) {
    if (m_eLocation == IBLOC_MAPPED && !preserve) {
        m_eLocation = IBLOC_CLIMAGE;
        m_pvMapped = nullptr;
        m_lMappedPitch = 0;
    }
    if (m_eLocation == IBLOC_GLTEXTURE) m_eLocation = IBLOC_CLIMAGE;
    if (m_eLocation == IBLOC_CLIMAGE) {
        if (!preserve) {
            WaitEvent(m_clEvent);
        } else if (void* bits = GetBits()) {
            const size_t origin[3] = {0, 0, 0};
            const size_t region[3] = {size_t(m_nImageWidth), size_t(m_nImageHeight), 1};
            ClCall call;
            if (CL().enqueueReadImage)
                CL().enqueueReadImage(m_clQueue, m_clImage, 1, origin, region, size_t(m_lStride), 0, bits, 0,
                                      nullptr, nullptr);
        }
        ReleaseEvent(m_clEvent);
        m_eLocation = IBLOC_CPU;
    }
    if (m_eLocation == IBLOC_CLBUFFER) {
        if (preserve) {
            if (void* bits = GetBits()) {
                ClCall call;
                if (CL().enqueueReadBuffer)
                    CL().enqueueReadBuffer(m_clQueue, m_clBuffer, 1, 0, size_t(m_cbCLBuffer), bits, 0, nullptr,
                                           nullptr);
            }
        } else {
            WaitEvent(m_clEvent);
        }
        ReleaseEvent(m_clEvent);
        m_eLocation = IBLOC_CPU;
    }
}

cl_mem CImageBuffer::GetOpenCLImage(cl_context context, cl_command_queue queue, bool upload, void* bits) {
    if (m_pReleasePool) m_pReleasePool->Remove(this);
    if (bits) SyncToCPU(false, true);
    if (m_eLocation == IBLOC_GLTEXTURE) m_eLocation = IBLOC_CLIMAGE;
    if (m_eLocation != IBLOC_CPU) return m_clImage;
    m_clQueue = queue;
    m_dwGpuThread = GetCurrentThreadId();
    const bool isFloat = m_nPixelType == HVPIXELTYPE_BGRAF;
    const cl_image_format_rec format{isFloat ? HVCL_RGBA : HVCL_BGRA, isFloat ? HVCL_FLOAT : HVCL_UNORM_INT8};
    ReleaseMem(m_clBuffer);
    if (m_clImage && (m_nImageWidth != m_sizeFrame.cx || m_nImageHeight != m_sizeFrame.cy ||
                      m_clChannelType != int32_t(format.type)))
        ReleaseOpenCLImage();
    if (!m_clImage && CL().createImage2D) {
        ClCall call;
        cl_int err = 0;
        m_clImage = CL().createImage2D(context, HVCL_MEM_READ_WRITE, &format, size_t(m_sizeFrame.cx),
                                       size_t(m_sizeFrame.cy), 0, nullptr, &err);
        m_nImageWidth = m_sizeFrame.cx;
        m_nImageHeight = m_sizeFrame.cy;
        m_clChannelType = int32_t(format.type);
    }
    if (!m_clImage) return nullptr;
    cl_event event = nullptr;
    if (upload) {
        const void* src = bits ? bits : GetBits();
        const size_t origin[3] = {0, 0, 0};
        const size_t region[3] = {size_t(m_sizeFrame.cx), size_t(m_sizeFrame.cy), 1};
        const bool blocking = AppPrefs_Get()->openCLBlockingWrites != 0;
        ClCall call;
        const cl_int err = CL().enqueueWriteImage
                               ? CL().enqueueWriteImage(queue, m_clImage, blocking, origin, region,
                                                        size_t(m_lStride), 0, src, 0, nullptr,
                                                        blocking ? nullptr : &event)
                               : -2;
        if (err < 0) return m_clImage;
        if (!blocking && AppPrefs_Get()->openCLFlushWrites && CL().flush) CL().flush(queue);
    }
    m_eLocation = IBLOC_CLIMAGE;
    SetPendingEvent(event);
    return m_clImage;
}

cl_mem CImageBuffer::GetOpenCLBuffer(cl_context context, cl_command_queue queue, bool upload) {
    if (m_pReleasePool) m_pReleasePool->Remove(this);
    if (m_eLocation != IBLOC_CPU) return m_clBuffer;
    m_clQueue = queue;
    m_dwGpuThread = GetCurrentThreadId();
    ReleaseOpenCLImage();
    if (m_clBuffer && m_cbCLBuffer != m_cbAlloc) ReleaseMem(m_clBuffer);
    if (!m_clBuffer) {
        ClCall call;
        cl_int err = 0;
        m_clBuffer = CL().createBuffer
                         ? CL().createBuffer(context, HVCL_MEM_READ_WRITE, size_t(m_cbAlloc), nullptr, &err)
                         : nullptr;
        if (!m_clBuffer) return nullptr;
        m_cbCLBuffer = m_cbAlloc;
    }
    cl_event event = nullptr;
    if (upload) {
        const bool blocking = AppPrefs_Get()->openCLBlockingWrites != 0;
        ClCall call;
        const cl_int err =
            CL().enqueueWriteBuffer ? CL().enqueueWriteBuffer(queue, m_clBuffer, blocking, 0, size_t(m_cbCLBuffer),
                                                              GetBits(), 0, nullptr, blocking ? nullptr : &event)
                                    : -2;
        if (err < 0) return m_clBuffer;
    }
    m_eLocation = IBLOC_CLBUFFER;
    SetPendingEvent(event);
    return m_clBuffer;
}

void CImageBuffer::SetPendingEvent(cl_event event) {
    ReleaseEvent(m_clEvent);
    m_clEvent = event;
}

void CImageBuffer::ReleaseOpenCLImage() {
    ReleaseMem(m_clImage);
    if (m_clQueue && CL().finish) {
        ClCall call;
        CL().finish(m_clQueue);
    }
}

void CImageBuffer::ReleaseGPU() {
    if (m_eLocation != IBLOC_CPU) SyncToCPU(m_fCached != 0, false);
    ReleaseOpenCLImage();
    ReleaseMem(m_clBuffer);
}

void CImageBuffer::FreeMemory() {
    SyncToCPU(false, true);
    ReleaseGPU();
    if (m_hMapping != INVALID_HANDLE_VALUE && m_hMapping) {
        if (m_pvBits) UnmapViewOfFile(m_pvBits);
        CloseHandle(m_hMapping);
        m_hMapping = INVALID_HANDLE_VALUE;
    } else if (m_pvBits) {
        VirtualFree(m_pvBits, 0, MEM_RELEASE);
    }
    m_pvBits = nullptr;
}

HRESULT CImageBuffer::Allocate(int64_t bytes) {
    FreeMemory();
    m_cbAlloc = 0;
    m_lStride = 0;
    std::memset(&m_bmi.bmiHeader, 0, sizeof m_bmi.bmiHeader);
    m_pvBits = VirtualAlloc(nullptr, SIZE_T(bytes), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!m_pvBits) return E_OUTOFMEMORY;
    m_cbAlloc = bytes;
    return S_OK;
}

HRESULT CImageBuffer::AllocateMapping(int64_t bytes) {
    m_hMapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, DWORD(uint64_t(bytes) >> 32),
                                    DWORD(bytes), nullptr);
    if (!m_hMapping) {
        m_hMapping = INVALID_HANDLE_VALUE;
        return HRESULT_FROM_WIN32(GetLastError());
    }
    m_cbAlloc = bytes;
    return S_OK;
}

void CImageBuffer::AttachReleasePool(ReleasePoolEngine* pool) {
    m_pReleasePool = pool;
    if (pool) pool->AddRef();
}

HRESULT CImageBuffer::SetFormat(int32_t width, int32_t height, int32_t pixelType, double gamma,
                                bool forceRealloc, int32_t stride) {
    SyncToCPU(false, true);
    if (width == m_sizeFrame.cx && height == m_sizeFrame.cy && pixelType == m_nPixelType && gamma == m_dGamma &&
        (stride == 0 || stride == m_lStride) && !forceRealloc && !m_fRawData)
        return S_OK;
    BITMAPINFOHEADER header;
    DWORD bytes = 0;
    HRESULT hr = HvVideo_InitBitmapInfo(&header, DWORD(pixelType), width, height, &bytes);
    if (FAILED(hr)) return hr;
    int64_t size = bytes;
    if (stride) size = std::max<int64_t>(size, int64_t(stride < 0 ? -stride : stride) * height);
    if (m_cbAlloc < size || forceRealloc) {
        hr = Allocate(size);
        if (FAILED(hr)) return hr;
    }
    m_bmi.bmiHeader = header;
    m_dGamma = gamma;
    m_nPixelType = pixelType;
    m_fRawData = 0;
    m_rcImage = RECT{0, 0, width, height};
    m_sizeFrame = SIZE{width, height};
    m_lStride = stride ? stride : RowBytes();
    return S_OK;
}

bool CImageBuffer::Reformat(int32_t width, int32_t height, int32_t pixelType, double gamma) {
    if (width == m_sizeFrame.cx && height == m_sizeFrame.cy && pixelType == m_nPixelType && gamma == m_dGamma &&
        !m_fRawData)
        return true;
    BITMAPINFOHEADER header;
    DWORD bytes = 0;
    if (FAILED(HvVideo_InitBitmapInfo(&header, DWORD(pixelType), width, height, &bytes))) return false;
    if (m_cbAlloc < int64_t(bytes) && FAILED(Allocate(bytes))) return false;
    m_bmi.bmiHeader = header;
    m_dGamma = gamma;
    m_nPixelType = pixelType;
    m_fRawData = 0;
    m_sizeFrame = SIZE{width, height};
    m_lStride = RowBytes();
    m_rcImage = RECT{0, 0, width, height};
    return true;
}

void CImageBuffer::SetRawData(int32_t size, const BITMAPINFOHEADER* header) {
    SyncToCPU(false, true);
    if (m_cbAlloc < size && FAILED(Allocate(size))) return;
    m_fRawData = 1;
    m_lStride = size;
    if (header) m_bmi.bmiHeader = *header;
}

HANDLE CImageBuffer::GetFileMapping() {
    SyncToCPU(false, true);
    return m_hMapping;
}

void CImageBuffer::ResetForReuse() {
    m_fCached = m_fRawData = m_fHasAlpha = 0;
    m_nPixelType = 0;
    m_dGamma = 0;
    m_nSourceAttribute = 0;
}
