// The owner of every image buffer: hands out buffers by frame size from budgeted size classes, counts their
// users, recycles released memory, and is the frame cache (buffers keyed by frame keys). A release pool keeps
// the GPU copies of released frames within a GPU budget.
#pragma once
#include "video2/render/imagepool/imagebuffer.h"
#include "video2/render/imagepool/releasepool.h"

#include "hvcore/hvdib.h"

#include <windows.h>

#include <vector>

class IHash;

// The pool's copy between buffers (the frame operations install theirs; the default copies on the CPU).
typedef HRESULT (*PFNIMAGEBUFFERCOPY)(class CImageBufferPool* pool, const GPU_ACCELERATION& accel,
                                      CImageBuffer** dst, CImageBuffer* src, unsigned long flags);
void ImageBufferPool_SetCopyFunction(PFNIMAGEBUFFERCOPY copy);

// The out-of-memory abort of a frame render: a must-succeed acquisition that fails throws this; the render
// entry's guarded region catches it.
struct ImageBufferPoolOutOfMemory {
    HRESULT hr;
};

class CImageBufferPool {
public:
    CImageBufferPool();
    virtual ~CImageBufferPool();
    CImageBufferPool(const CImageBufferPool&) = delete;
    CImageBufferPool& operator=(const CImageBufferPool&) = delete;

    CImageBuffer* Acquire(int32_t width, int32_t height, int32_t pixelType, double gamma, bool mustSucceed);
    CImageBuffer* AcquireBySize(int32_t bytes);
    CImageBuffer* AcquireRaw(int32_t bytes, const BITMAPINFOHEADER* header);
    CImageBuffer* AcquireFilled(int32_t width, int32_t height, int32_t pixelType, double gamma,
                                const tHVDIBPIXEL* colour, bool mustSucceed);
    void Release(CImageBuffer* buffer);
    CImageBuffer* ReleaseKeepAlpha(CImageBuffer* source, CImageBuffer* replacement);
    void AddUse(CImageBuffer* buffer, int32_t delta);
    CImageBuffer* CopyConvert(CImageBuffer* buffer, const GPU_ACCELERATION& accel, int32_t pixelType, double gamma,
                              unsigned long flags);
    CImageBuffer* ConvertTo(CImageBuffer* buffer, const GPU_ACCELERATION& accel, int32_t pixelType, double gamma,
                            unsigned long flags, bool mustSucceed);
    CImageBuffer* MakeWritable(CImageBuffer* buffer, const GPU_ACCELERATION& accel, int32_t pixelType,
                               double gamma, unsigned long flags, bool mustSucceed);
    CImageBuffer* Lookup(IHash* key, int32_t* code);
    bool Contains(IHash* key, int32_t* code);
    CImageBuffer* SetKey(CImageBuffer* buffer, IHash* key, int32_t code, bool expectUse, bool readerFrame);
    void ClearKeys();
    HRESULT RegisterFormat(int32_t width, int32_t height, int32_t pixelType, int64_t budget);
    void UnregisterFormat(int32_t width, int32_t height, int32_t pixelType);
    void SetMaxPending(int64_t maxPending);
    uint64_t SetGpuBudget(uint64_t bytes);
    int32_t CountBudgetedClasses();
    int32_t CountReusable(int32_t width, int32_t height, int32_t pixelType);
    void BeginCacheFill();
    void EndCacheFill();
    bool GetLastFailure(HRESULT* code, bool clear);

    // What the pool holds, for logs and tests.
    struct ClassInfo {
        int32_t registrations;
        int64_t minSize, maxSize, budget, totalBytes;
        int32_t entries;
    };
    std::vector<ClassInfo> GetClasses();
    int32_t GetUseCount(CImageBuffer* buffer);
    ReleasePoolEngine* GetReleasePool() { return releasePool_; }

    struct Entry {
        int32_t useCount;
        IHash* key;
        CImageBuffer* buffer;
        int64_t id;
        int32_t hits;
        int32_t expected;
        int32_t code;
        int32_t flags; // bit 0: read by the reader service
    };
    struct SizeClass {
        int32_t registrations;
        int64_t minSize, maxSize, budget;
        int32_t overBudgetCount;
        int64_t totalBytes;
        std::vector<Entry> entries;
    };

private:
    class Lock;
    SizeClass* FindClass(int64_t size, bool* mayGrow);
    SizeClass* CreateClass(int64_t minSize, int64_t maxSize, int32_t registrations, int64_t budget);
    Entry* TakeEntry(SizeClass* sizeClass, bool mayGrow);
    Entry* FindEntry(CImageBuffer* buffer, SizeClass** sizeClass);
    bool CanRecycle(const Entry& entry);
    void Trim();
    void ResetEntry(Entry* entry);
    [[noreturn]] void AbortOutOfMemory();

    std::vector<SizeClass> classes_; // sorted by minimum size
    CRITICAL_SECTION lock_;
    uint64_t nextId_ = 0;
    int64_t maxPending_ = 0;
    int32_t trimNeeded_ = 0;
    ReleasePoolEngine* releasePool_;
    int32_t fillMode_ = 0;
    uint64_t fillMark_ = 0;
    HRESULT lastFailure_ = S_OK;
};

// The size a format takes in the pool (the image size of its bitmap), 0 for a format the core library does
// not describe.
int64_t ImageBufferPool_FormatSize(int32_t width, int32_t height, int32_t pixelType);
// Less-than of the recycling order: fewer users, then (both keyed) reader frames first in fill mode and the
// smaller score plus id, then unkeyed before keyed, then the larger id minus score and the higher address.
bool ImageBufferPool_EntryBefore(const CImageBufferPool::Entry& a, const CImageBufferPool::Entry& b, bool fillMode);
