// One video frame: a bottom-up bitmap in CPU memory with OpenCL copies that move on demand. The location state
// says which copy holds the current pixels; an operation that needs them elsewhere moves them there first.
// Buffers come from the image buffer pool, which owns them.
#pragma once
#include "video2/render/imagepool/gpucontext.h"

#include <windows.h>

class ReleasePoolEngine;

enum : int32_t {
    IBLOC_CPU = 0,
    IBLOC_MAPPED = 1,
    IBLOC_CLIMAGE = 2,
    IBLOC_CLBUFFER = 3,
    IBLOC_GLTEXTURE = 4,
};

class CImageBuffer {
public:
    CImageBuffer() = default;
    virtual ~CImageBuffer();
    CImageBuffer(const CImageBuffer&) = delete;
    CImageBuffer& operator=(const CImageBuffer&) = delete;

    BITMAPINFOHEADER* GetBitmapInfo() { return &m_bmi.bmiHeader; }
    int32_t GetPixelType() const { return m_nPixelType; }
    int32_t GetWidth() const { return m_sizeFrame.cx; }
    int32_t GetHeight() const { return m_sizeFrame.cy; }
    double GetGamma() const { return m_dGamma; }
    uint32_t GetBytesPerPixel() const;
    RECT* GetImageRect() { return &m_rcImage; }
    SIZE* GetFrameSize() { return &m_sizeFrame; }
    int32_t GetStride(bool bottomUpView) const;
    int32_t GetSourceAttribute() const { return m_nSourceAttribute; }
    void SetSourceAttribute(int32_t value) { m_nSourceAttribute = value; }
    int32_t HasAlpha() const { return m_fHasAlpha; }
    void SetHasAlpha(int32_t value) { m_fHasAlpha = value; }
    int32_t IsRawData() const { return m_fRawData; }
    int32_t IsCached() const { return m_fCached; }
    int32_t GetLocation() const { return m_eLocation; }
    int64_t GetAllocatedBytes() const { return m_cbAlloc; }
    bool IsGpuCapable() const;
    bool HasCpuView() const { return m_pvBits != nullptr; }
    bool HasPendingEvent() const { return m_clEvent != nullptr; }

    // Maps the CPU memory when it has no view yet; does not move pixels.
    void* GetBits();
    // Makes the CPU copy current; with topRow the visual top row (the last row in memory).
    void* LockBits(bool topRow);
    // Ends every GPU state, downloading when preserve is set.
    void SyncToCPU(bool preserve, bool allowMap);
    cl_mem GetOpenCLImage(cl_context context, cl_command_queue queue, bool upload, void* bits);
    cl_mem GetOpenCLBuffer(cl_context context, cl_command_queue queue, bool upload);
    void SetPendingEvent(cl_event event);
    void ReleaseOpenCLImage();
    void ReleaseGPU();
    void FreeMemory();
    HRESULT SetFormat(int32_t width, int32_t height, int32_t pixelType, double gamma, bool forceRealloc,
                      int32_t stride);
    void SetRawData(int32_t size, const BITMAPINFOHEADER* header);
    HANDLE GetFileMapping();

    // Pool side: the memory a new buffer gets, and its GPU retention list.
    HRESULT AllocateMapping(int64_t bytes);
    void AttachReleasePool(ReleasePoolEngine* pool);
    // Reformats within the allocation (VirtualAlloc when it is too small); false when memory is short.
    bool Reformat(int32_t width, int32_t height, int32_t pixelType, double gamma);
    void ResetForReuse();
    void SetCached(int32_t cached) { m_fCached = cached; }
    int32_t m_msRender = 0;

private:
    friend class CImageBufferPool;
    int32_t RowBytes() const;
    HRESULT Allocate(int64_t bytes);

    BITMAPINFO m_bmi{};
    RGBQUAD m_colors[255]{}; // the rest of the 256-entry colour table
    RECT m_rcImage{};
    SIZE m_sizeFrame{};
    int32_t m_nPixelType = 0;
    double m_dGamma = 0;
    void* m_pvBits = nullptr;
    int32_t m_lStride = 0;
    int32_t m_nSourceAttribute = 0;
    int32_t m_fHasAlpha = 0;
    int32_t m_fRawData = 0;
    int32_t m_fCached = 0;
    int64_t m_cbAlloc = 0;
    cl_mem m_clImage = nullptr;
    int32_t m_nImageWidth = 0, m_nImageHeight = 0;
    int32_t m_clChannelType = 0;
    cl_mem m_clBuffer = nullptr;
    int64_t m_cbCLBuffer = 0;
    void* m_pvMapped = nullptr;
    int32_t m_lMappedPitch = 0;
    int32_t m_eLocation = IBLOC_CPU;
    cl_event m_clEvent = nullptr;
    cl_command_queue m_clQueue = nullptr;
    uint32_t m_dwGpuThread = 0;
    ReleasePoolEngine* m_pReleasePool = nullptr;
    HANDLE m_hMapping = INVALID_HANDLE_VALUE;
};
