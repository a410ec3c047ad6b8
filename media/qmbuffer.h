// Pooled, reference-counted buffers whose memory comes straight from the virtual-memory manager, so that a
// buffer can be made read-only by page protection and grow or shrink in place. A media buffer is also a
// DirectShow media sample and carries a format, a time code, times and a sync type.
#pragma once
#include "media/qmbufferinfo.h"
#include "media/qmsample.h"
#include "media/qmtimecode.h"

namespace Quenmark {

// {8673AB0E-4EA7-4719-AA10-313E1BF8BFD6}
inline constexpr GUID IID_IBuffer = {
    0x8673AB0E, 0x4EA7, 0x4719, {0xAA, 0x10, 0x31, 0x3E, 0x1B, 0xF8, 0xBF, 0xD6}};
// {45F502F9-7A6D-4E11-B1B0-8E4BC14C0375}
inline constexpr GUID IID_IMediaBuffer = {
    0x45F502F9, 0x7A6D, 0x4E11, {0xB1, 0xB0, 0x8E, 0x4B, 0xC1, 0x4C, 0x03, 0x75}};
// {485459C9-E512-40E8-B833-B189A2F0FE3E}
inline constexpr GUID IID_IDirectShowBuffer = {
    0x485459C9, 0xE512, 0x40E8, {0xB8, 0x33, 0xB1, 0x89, 0xA2, 0xF0, 0xFE, 0x3E}};
// {845C6154-C15E-48BE-B46D-B8DC0310D1E0}
inline constexpr GUID IID_ICreateBuffer = {
    0x845C6154, 0xC15E, 0x48BE, {0xB4, 0x6D, 0xB8, 0xDC, 0x03, 0x10, 0xD1, 0xE0}};
// {4C8D3C7A-6FE5-4DC7-A914-292F8B506F2D}
inline constexpr GUID IID_ICreateMediaBuffer = {
    0x4C8D3C7A, 0x6FE5, 0x4DC7, {0xA9, 0x14, 0x29, 0x2F, 0x8B, 0x50, 0x6F, 0x2D}};

struct IBuffer : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE IsReadOnly() = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE SetReadOnly() = 0;
    virtual uint64_t STDMETHODCALLTYPE GetAlignment() = 0;
    virtual uint64_t STDMETHODCALLTYPE GetPrefix() = 0;
    virtual BYTE* STDMETHODCALLTYPE GetPointer() = 0;
    virtual uint64_t STDMETHODCALLTYPE GetLength() = 0;
    virtual BYTE* STDMETHODCALLTYPE GetWritePointer() = 0;
    virtual uint64_t STDMETHODCALLTYPE GetMaxLength() = 0; // 10
    virtual HRESULT STDMETHODCALLTYPE SetLength(uint64_t length) = 0;
    virtual HRESULT STDMETHODCALLTYPE AllocateFromInfo(IBufferInfo* info) = 0;
    virtual HRESULT STDMETHODCALLTYPE Allocate(uint64_t prefix, uint64_t alignment, uint64_t size) = 0;
    virtual HRESULT STDMETHODCALLTYPE AllocateSize(uint64_t size) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReallocateFromInfo(IBufferInfo* info, BOOL preserve) = 0; // 15
    virtual HRESULT STDMETHODCALLTYPE Reallocate(uint64_t prefix, uint64_t alignment, uint64_t size,
                                                 BOOL preserve) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReallocateSize(uint64_t size, BOOL preserve) = 0; // 17
};

struct IMediaBuffer : public IBuffer {
    virtual uint32_t STDMETHODCALLTYPE GetSyncType() = 0; // 18
    virtual uint32_t STDMETHODCALLTYPE GetSampleCount() = 0;
    virtual int64_t STDMETHODCALLTYPE GetStartTime() = 0; // 20
    virtual int64_t STDMETHODCALLTYPE GetDuration() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFormat(IFormatInfo** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTimecode(ISMPTETimecode** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSyncType(uint32_t value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSampleCount(uint32_t count) = 0; // 25
    virtual HRESULT STDMETHODCALLTYPE SetStartTime(int64_t time) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDuration(int64_t duration) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFormat(IFormatInfo* source) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetTimecode(ISMPTETimecode* source) = 0;
    virtual HRESULT STDMETHODCALLTYPE AllocateFromInfoWithFormat(IBufferInfo* info,
                                                                 IFormatInfo* format) = 0; // 30
    virtual HRESULT STDMETHODCALLTYPE AllocateWithFormat(uint64_t prefix, uint64_t alignment, uint64_t size,
                                                         IFormatInfo* format) = 0;
    virtual HRESULT STDMETHODCALLTYPE AllocateSizeWithFormat(uint64_t size, IFormatInfo* format) = 0; // 32
};

struct IDirectShowBuffer : public IMediaBuffer {
    virtual HRESULT STDMETHODCALLTYPE HasMediaType() = 0; // 33
};

struct ICreateBuffer : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateFromInfo(IBufferInfo* info, IBuffer** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE Create(uint64_t prefix, uint64_t alignment, uint64_t size,
                                             IBuffer** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSize(uint64_t size, IBuffer** out) = 0;
};

struct ICreateMediaBuffer : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateFromInfo(IBufferInfo* info, IFormatInfo* format,
                                                     IDirectShowBuffer** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE Create(uint64_t prefix, uint64_t alignment, uint64_t size,
                                             IFormatInfo* format, IDirectShowBuffer** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSize(uint64_t size, IFormatInfo* format,
                                                 IDirectShowBuffer** out) = 0;
};

// The memory block of a buffer and its state.
class BufferMembers {
public:
    // A page size or granularity of 0 is read from the system.
    BufferMembers(uint64_t pageSize, uint64_t granularity);
    virtual ~BufferMembers();
    BufferMembers(const BufferMembers&) = delete;
    BufferMembers& operator=(const BufferMembers&) = delete;

    virtual HRESULT Protect(bool readOnly);
    virtual HRESULT AllocateMemory(uint64_t prefix, uint64_t alignment, uint64_t size, bool preserve);
    virtual void Reset();

    BYTE* BlockBase() const { return base_; }
    uint64_t Committed() const { return committed_; }

protected:
    BOOL readOnly_ = FALSE;
    uint64_t prefix_ = 0;
    uint64_t alignment_ = 1;
    BYTE* data_ = nullptr;
    uint64_t length_ = 0;
    BYTE* base_ = nullptr;
    uint64_t committed_ = 0;
    uint64_t pageSize_;
    uint64_t granularity_;
};

class MediaBufferMembers : public BufferMembers, public Quenmark_DirectShow::MediaSampleMethods {
public:
    MediaBufferMembers(uint64_t pageSize, uint64_t granularity) : BufferMembers(pageSize, granularity) {}
    ~MediaBufferMembers() override;

    HRESULT AllocateMemory(uint64_t prefix, uint64_t alignment, uint64_t size, bool preserve) override;
    void Reset() override;
    virtual HRESULT AllocateMemoryWithFormat(uint64_t prefix, uint64_t alignment, uint64_t size,
                                             IFormatInfo* format);

    // IMediaSample operations that keep the buffer's own state in step.
    STDMETHODIMP SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    STDMETHODIMP SetSyncPoint(BOOL value) override;
    STDMETHODIMP SetActualDataLength(LONG length) override;
    STDMETHODIMP SetMediaType(AM_MEDIA_TYPE* type) override;
    void ResetSample() override { Reset(); }

    // The allocator that has the buffer out sets the object that turns media types into format descriptions.
    void SetMediaTypeConverter(IMediaTypeToFormatInfo* converter) { mediaTypeConverter_ = converter; }

protected:
    void RefreshSample();

    IFormatInfo* format_ = nullptr;
    ISMPTETimecode* timecode_ = nullptr;
    uint32_t syncType_ = 1;
    uint32_t sampleCount_ = 0;
    int64_t startTime_ = 0;
    int64_t duration_ = 0;
    IMediaTypeToFormatInfo* mediaTypeConverter_ = nullptr;
};

template <class Members, class Interface> class BufferMethods : public Interface, public virtual Members {
public:
    BufferMethods() : Members(0, 0) {}

    STDMETHODIMP IsReadOnly() override { return this->readOnly_ ? S_OK : S_FALSE; }
    STDMETHODIMP SetReadOnly() override { return this->Protect(true); }
    STDMETHODIMP_(uint64_t) GetAlignment() override { return this->alignment_; }
    STDMETHODIMP_(uint64_t) GetPrefix() override { return this->prefix_; }
    STDMETHODIMP_(BYTE*) GetPointer() override { return this->data_; }
    STDMETHODIMP_(uint64_t) GetLength() override { return this->length_; }
    STDMETHODIMP_(BYTE*) GetWritePointer() override { return this->readOnly_ ? nullptr : this->data_; }
    STDMETHODIMP_(uint64_t) GetMaxLength() override {
        return this->readOnly_ ? 0 : this->committed_ - this->prefix_;
    }
    STDMETHODIMP SetLength(uint64_t length) override {
        if (this->readOnly_) return E_UNEXPECTED;
        if (this->prefix_ + length > this->committed_) return E_INVALIDARG;
        this->length_ = length;
        return S_OK;
    }
    STDMETHODIMP AllocateFromInfo(IBufferInfo* info) override {
        if (!info) return E_POINTER;
        return this->Allocate(info->GetPrefix(), info->GetAlignment(), info->GetSize());
    }
    STDMETHODIMP Allocate(uint64_t prefix, uint64_t alignment, uint64_t size) override {
        return this->AllocateMemory(prefix, alignment, size, false);
    }
    STDMETHODIMP AllocateSize(uint64_t size) override { return this->Allocate(0, 1, size); }
    STDMETHODIMP ReallocateFromInfo(IBufferInfo* info, BOOL preserve) override {
        if (!info) return E_POINTER;
        return this->Reallocate(info->GetPrefix(), info->GetAlignment(), info->GetSize(), preserve);
    }
    STDMETHODIMP Reallocate(uint64_t prefix, uint64_t alignment, uint64_t size, BOOL preserve) override {
        return this->AllocateMemory(prefix, alignment, size, preserve != FALSE);
    }
    STDMETHODIMP ReallocateSize(uint64_t size, BOOL preserve) override {
        return this->Reallocate(this->prefix_, this->alignment_, size, preserve);
    }
};

template <class Members, class Interfaces>
class MediaBufferMethods : public BufferMethods<Members, Interfaces> {
public:
    STDMETHODIMP SetLength(uint64_t length) override {
        if (length > this->committed_ - this->prefix_) return E_INVALIDARG;
        this->length_ = length;
        this->props_.lActual = static_cast<LONG>(static_cast<uint32_t>(length));
        return S_OK;
    }
    STDMETHODIMP Allocate(uint64_t prefix, uint64_t alignment, uint64_t size) override {
        return AllocateWithFormat(prefix, alignment, size, nullptr);
    }

    STDMETHODIMP_(uint32_t) GetSyncType() override { return this->syncType_; }
    STDMETHODIMP_(uint32_t) GetSampleCount() override { return this->sampleCount_; }
    STDMETHODIMP_(int64_t) GetStartTime() override { return this->startTime_; }
    STDMETHODIMP_(int64_t) GetDuration() override { return this->duration_; }
    STDMETHODIMP GetFormat(IFormatInfo** out) override { return Hand(this->format_, out); }
    STDMETHODIMP GetTimecode(ISMPTETimecode** out) override { return Hand(this->timecode_, out); }
    STDMETHODIMP SetSyncType(uint32_t value) override {
        this->syncType_ = value;
        this->Quenmark_DirectShow::MediaSampleMethods::SetSyncPoint(value == 1);
        return S_OK;
    }
    STDMETHODIMP SetSampleCount(uint32_t count) override {
        this->sampleCount_ = count;
        return S_OK;
    }
    STDMETHODIMP SetStartTime(int64_t time) override {
        this->startTime_ = time;
        this->props_.tStart = time;
        this->props_.dwSampleFlags |= Quenmark_DirectShow::kSampleTimeValid;
        if (this->props_.dwSampleFlags & Quenmark_DirectShow::kSampleStopValid)
            this->props_.tStop = time + this->duration_;
        return S_OK;
    }
    STDMETHODIMP SetDuration(int64_t duration) override {
        this->duration_ = duration;
        if (this->props_.dwSampleFlags & Quenmark_DirectShow::kSampleTimeValid) {
            this->props_.tStop = this->startTime_ + duration;
            this->props_.dwSampleFlags |= Quenmark_DirectShow::kSampleStopValid;
        }
        return S_OK;
    }
    STDMETHODIMP SetFormat(IFormatInfo* source) override {
        return Keep(source, IID_IFormatInfo, &this->format_);
    }
    STDMETHODIMP SetTimecode(ISMPTETimecode* source) override {
        return Keep(source, IID_ISMPTETimecode, &this->timecode_);
    }
    STDMETHODIMP AllocateFromInfoWithFormat(IBufferInfo* info, IFormatInfo* format) override {
        if (!info) return E_POINTER;
        return AllocateWithFormat(info->GetPrefix(), info->GetAlignment(), info->GetSize(), format);
    }
    STDMETHODIMP AllocateWithFormat(uint64_t prefix, uint64_t alignment, uint64_t size,
                                    IFormatInfo* format) override {
        return this->AllocateMemoryWithFormat(prefix, alignment, size, format);
    }
    STDMETHODIMP AllocateSizeWithFormat(uint64_t size, IFormatInfo* format) override {
        return AllocateWithFormat(0, 1, size, format);
    }
    STDMETHODIMP HasMediaType() override {
        return (this->props_.dwSampleFlags & Quenmark_DirectShow::kSampleTypeChanged) ? S_OK : S_FALSE;
    }

private:
    template <class T> static HRESULT Hand(T* held, T** out) {
        if (!out) return E_POINTER;
        *out = held;
        if (!held) return S_FALSE;
        held->AddRef();
        return S_OK;
    }
    template <class T> static HRESULT Keep(T* source, REFIID iid, T** slot) {
        T* copy = nullptr;
        if (source) {
            HRESULT hr = source->CopyReadOnly(iid, reinterpret_cast<void**>(&copy));
            if (FAILED(hr)) return hr;
        }
        if (*slot) (*slot)->Release();
        *slot = copy;
        return S_OK;
    }
};

class Buffer final : public PoolableObject<Buffer>, public BufferMethods<BufferMembers, IBuffer> {
public:
    Buffer(ObjectPool<Buffer>* pool, uint64_t pageSize, uint64_t granularity)
        : BufferMembers(pageSize, granularity), PoolableObject(pool) {}
    QM_DELETING_DESTRUCTOR(Buffer)

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return PoolableObject::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return PoolableObject::Release(); }
    void OnRecycle() override { Reset(); }
    IBuffer* BufferFace() { return static_cast<IBuffer*>(this); }
};

class MediaBuffer final : public PoolableObject<MediaBuffer>,
                          public MediaBufferMethods<MediaBufferMembers, IDirectShowBuffer> {
public:
    MediaBuffer(ObjectPool<MediaBuffer>* pool, uint64_t pageSize, uint64_t granularity)
        : MediaBufferMembers(pageSize, granularity), PoolableObject(pool) {}
    QM_DELETING_DESTRUCTOR(MediaBuffer)

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return PoolableObject::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return PoolableObject::Release(); }
    void OnRecycle() override { Reset(); }
    IDirectShowBuffer* BufferFace() { return static_cast<IDirectShowBuffer*>(this); }
};

// A pool of buffers (at most 128 idle) with the system's page size and allocation granularity. Counting and
// locking belong to the embedding object (SetOuter) or to a derived class.
template <class T> class CreateBufferBase : public ObjectPool<T>, public IUnknown {
public:
    CreateBufferBase() : ObjectPool<T>(static_cast<IUnknown*>(this), 128) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        pageSize_ = info.dwPageSize;
        granularity_ = info.dwAllocationGranularity;
    }

    STDMETHODIMP_(ULONG) AddRef() override { return outer_ ? outer_->AddRef() : 1; }
    STDMETHODIMP_(ULONG) Release() override { return outer_ ? outer_->Release() : 1; }
    void Lock() override {
        if (outerLock_) outerLock_->Lock();
    }
    void Unlock() override {
        if (outerLock_) outerLock_->Unlock();
    }
    void SetOuter(IUnknown* outer, Locking* lock) {
        outer_ = outer;
        outerLock_ = lock;
    }

    virtual HRESULT AcquireOrCreate(T** out) {
        *out = this->Acquire();
        if (!*out) *out = NewObject<T>(this, pageSize_, granularity_);
        return *out ? S_OK : E_OUTOFMEMORY;
    }

protected:
    IUnknown* outer_ = nullptr;
    Locking* outerLock_ = nullptr;
    uint64_t pageSize_;
    uint64_t granularity_;
};

class CreateBuffer : public CreateBufferBase<Buffer>, public ICreateBuffer {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return CreateBufferBase::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return CreateBufferBase::Release(); }

    STDMETHODIMP CreateFromInfo(IBufferInfo* info, IBuffer** out) override;
    STDMETHODIMP Create(uint64_t prefix, uint64_t alignment, uint64_t size, IBuffer** out) override;
    STDMETHODIMP CreateSize(uint64_t size, IBuffer** out) override;
};

class CreateMediaBuffer : public CreateBufferBase<MediaBuffer>,
                          public ICreateMediaBuffer,
                          public ICreateBuffer {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return CreateBufferBase::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return CreateBufferBase::Release(); }

    STDMETHODIMP CreateFromInfo(IBufferInfo* info, IFormatInfo* format, IDirectShowBuffer** out) override;
    STDMETHODIMP Create(uint64_t prefix, uint64_t alignment, uint64_t size, IFormatInfo* format,
                        IDirectShowBuffer** out) override;
    STDMETHODIMP CreateSize(uint64_t size, IFormatInfo* format, IDirectShowBuffer** out) override;
    STDMETHODIMP CreateFromInfo(IBufferInfo* info, IBuffer** out) override;
    STDMETHODIMP Create(uint64_t prefix, uint64_t alignment, uint64_t size, IBuffer** out) override;
    STDMETHODIMP CreateSize(uint64_t size, IBuffer** out) override;
};

} // namespace Quenmark
