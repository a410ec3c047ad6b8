#include "media/qmbuffer.h"

#include <string.h>

namespace Quenmark {

namespace DS = Quenmark_DirectShow;

namespace {

uint64_t RoundUp(uint64_t value, uint64_t unit) {
    return (value + unit - 1) / unit * unit;
}

// Committed bytes of the region that starts at a block (0 when nothing is committed there).
uint64_t CommittedAt(void* base) {
    MEMORY_BASIC_INFORMATION mbi{};
    if (!base || !VirtualQuery(base, &mbi, sizeof(mbi)) || mbi.State != MEM_COMMIT) return 0;
    return mbi.RegionSize;
}

HRESULT LastError() {
    DWORD e = GetLastError();
    return e ? static_cast<HRESULT>(0x80070000L | (e & 0xFFFF)) : E_FAIL;
}

// Totals are 32-bit in the buffer's contract: anything that would reach 4 GiB is refused.
constexpr uint64_t kLargestTotal = 0xFFFFFFFFull;

} // namespace

BufferMembers::BufferMembers(uint64_t pageSize, uint64_t granularity)
    : pageSize_(pageSize), granularity_(granularity) {
    if (!pageSize_ || !granularity_) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        if (!pageSize_) pageSize_ = info.dwPageSize;
        if (!granularity_) granularity_ = info.dwAllocationGranularity;
    }
}

BufferMembers::~BufferMembers() {
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
}

HRESULT BufferMembers::Protect(bool readOnly) {
    if (!base_ || !committed_ || (readOnly_ != FALSE) == readOnly) return S_FALSE;
    DWORD old = 0;
    if (!VirtualProtect(base_, committed_, readOnly ? PAGE_READONLY : PAGE_READWRITE, &old))
        return LastError();
    readOnly_ = readOnly ? TRUE : FALSE;
    return S_OK;
}

HRESULT BufferMembers::AllocateMemory(uint64_t prefix, uint64_t alignment, uint64_t size, bool preserve) {
    if (readOnly_) return E_UNEXPECTED;
    if (preserve && length_ != 0 && (prefix != prefix_ || size < length_)) return E_INVALIDARG;
    if (!IsPowerOfTwo(alignment) || alignment > granularity_) return E_INVALIDARG;
    uint64_t unit = alignment < pageSize_ ? pageSize_ : alignment;
    if (prefix > kLargestTotal || size > kLargestTotal || RoundUp(prefix + size, unit) > kLargestTotal)
        return E_OUTOFMEMORY;
    uint64_t total = RoundUp(prefix + size, unit);

    if (total > committed_ || committed_ > 2 * total) {
        bool done = false;
        // Grow in place inside the block's reservation when it has room.
        if (base_ && total > committed_ && VirtualAlloc(base_, total, MEM_COMMIT, PAGE_READWRITE)) {
            committed_ = CommittedAt(base_);
            done = true;
        }
        if (!done) {
            uint64_t reserveSize = RoundUp(total, granularity_);
            void* reserved = total < reserveSize
                                 ? VirtualAlloc(nullptr, reserveSize, MEM_RESERVE, PAGE_READWRITE)
                                 : nullptr;
            void* block = total == 0 ? nullptr
                          : reserved ? VirtualAlloc(reserved, total, MEM_COMMIT, PAGE_READWRITE)
                                     : VirtualAlloc(nullptr, total, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
            if (block) {
                if (base_ && block != base_) {
                    if (preserve) memcpy(block, base_, prefix_ + length_);
                    VirtualFree(base_, 0, MEM_RELEASE);
                }
                base_ = static_cast<BYTE*>(block);
                committed_ = CommittedAt(block);
            } else {
                if (reserved) VirtualFree(reserved, 0, MEM_RELEASE);
                if (total > committed_) return E_OUTOFMEMORY;
                // A shrink that found no new memory keeps the block it has.
            }
        }
    }
    if (base_ && total < committed_) {
        VirtualFree(base_ + total, committed_ - total, MEM_DECOMMIT);
        committed_ = CommittedAt(base_);
    }
    if (!preserve) Reset();
    prefix_ = prefix;
    alignment_ = alignment;
    data_ = base_ ? base_ + prefix : nullptr;
    return S_OK;
}

void BufferMembers::Reset() {
    Protect(false);
    prefix_ = 0;
    alignment_ = 1;
    length_ = 0;
    data_ = base_;
}

// ---- media buffer members ----

MediaBufferMembers::~MediaBufferMembers() {
    if (format_) format_->Release();
    if (timecode_) timecode_->Release();
}

void MediaBufferMembers::RefreshSample() {
    SetBuffer(data_, static_cast<LONG>(static_cast<uint32_t>(committed_ - prefix_)));
}

HRESULT MediaBufferMembers::AllocateMemory(uint64_t prefix, uint64_t alignment, uint64_t size,
                                           bool preserve) {
    HRESULT hr = BufferMembers::AllocateMemory(prefix, alignment, size, preserve);
    if (SUCCEEDED(hr)) RefreshSample();
    return hr;
}

void MediaBufferMembers::Reset() {
    MediaSampleMethods::ResetSample();
    BufferMembers::Reset();
    if (format_) format_->Release();
    if (timecode_) timecode_->Release();
    format_ = nullptr;
    timecode_ = nullptr;
    syncType_ = 1;
    sampleCount_ = 0;
    startTime_ = 0;
    duration_ = 0;
    RefreshSample();
}

HRESULT MediaBufferMembers::AllocateMemoryWithFormat(uint64_t prefix, uint64_t alignment, uint64_t size,
                                                     IFormatInfo* format) {
    IFormatInfo* copy = nullptr;
    if (format) {
        HRESULT hr = format->CopyReadOnly(IID_IFormatInfo, reinterpret_cast<void**>(&copy));
        if (FAILED(hr)) return hr;
    }
    HRESULT hr = AllocateMemory(prefix, alignment, size, false);
    if (FAILED(hr)) {
        if (copy) copy->Release();
        return hr;
    }
    format_ = copy; // the reset of the allocation dropped the old one
    RefreshSample();
    return S_OK;
}

HRESULT MediaBufferMembers::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) {
    HRESULT hr = MediaSampleMethods::SetTime(start, stop);
    startTime_ = props_.tStart;
    duration_ = props_.tStop - props_.tStart;
    return hr;
}

HRESULT MediaBufferMembers::SetSyncPoint(BOOL value) {
    HRESULT hr = MediaSampleMethods::SetSyncPoint(value);
    syncType_ = value ? 1 : 2;
    return hr;
}

HRESULT MediaBufferMembers::SetActualDataLength(LONG length) {
    if (static_cast<uint32_t>(length) > committed_ - prefix_) return E_INVALIDARG;
    props_.lActual = length;
    length_ = static_cast<uint32_t>(length);
    return S_OK;
}

HRESULT MediaBufferMembers::SetMediaType(AM_MEDIA_TYPE* type) {
    if (!type) return MediaSampleMethods::SetMediaType(nullptr);
    if (type->majortype != mediaType_.majortype || type->subtype != mediaType_.subtype) return E_INVALIDARG;
    if (!mediaTypeConverter_) return E_UNEXPECTED;
    IFormatInfo* format = nullptr;
    HRESULT hr = mediaTypeConverter_->Convert(type, &format);
    if (FAILED(hr)) return hr;
    hr = MediaSampleMethods::SetMediaType(type);
    if (FAILED(hr)) {
        if (format) format->Release();
        return hr;
    }
    if (format_) format_->Release();
    format_ = format;
    return S_OK;
}

// ---- buffers ----

HRESULT Buffer::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IBuffer) {
        *ppv = BufferFace();
    } else if (riid == IID_IUnknown) {
        *ppv = static_cast<Unknown*>(this);
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT MediaBuffer::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IDirectShowBuffer || riid == IID_IMediaBuffer || riid == IID_IBuffer) {
        *ppv = BufferFace();
        AddRef();
        return S_OK;
    }
    return SampleQueryInterface(riid, ppv);
}

// ---- factories ----

namespace {

template <class T, class Face, class Alloc>
HRESULT MakeBuffer(CreateBufferBase<T>* factory, Face** out, Alloc&& alloc) {
    if (!out) return E_POINTER;
    *out = nullptr;
    T* buffer = nullptr;
    HRESULT hr = factory->AcquireOrCreate(&buffer);
    if (FAILED(hr)) return hr;
    hr = alloc(buffer);
    if (SUCCEEDED(hr)) {
        *out = buffer->BufferFace();
        (*out)->AddRef();
    }
    buffer->Release(); // a failed buffer goes straight back to the pool
    return hr;
}

} // namespace

HRESULT CreateBuffer::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    IUnknown* face;
    if (riid == IID_ICreateBuffer)
        face = static_cast<ICreateBuffer*>(this);
    else if (riid == IID_IUnknown)
        face = static_cast<CreateBufferBase<Buffer>*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    face->AddRef();
    *ppv = face;
    return S_OK;
}

HRESULT CreateBuffer::CreateFromInfo(IBufferInfo* info, IBuffer** out) {
    return MakeBuffer(this, out, [&](Buffer* b) { return b->AllocateFromInfo(info); });
}

HRESULT CreateBuffer::Create(uint64_t prefix, uint64_t alignment, uint64_t size, IBuffer** out) {
    return MakeBuffer(this, out, [&](Buffer* b) { return b->Allocate(prefix, alignment, size); });
}

HRESULT CreateBuffer::CreateSize(uint64_t size, IBuffer** out) {
    return MakeBuffer(this, out, [&](Buffer* b) { return b->AllocateSize(size); });
}

HRESULT CreateMediaBuffer::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    IUnknown* face;
    if (riid == IID_ICreateMediaBuffer)
        face = static_cast<ICreateMediaBuffer*>(this);
    else if (riid == IID_ICreateBuffer)
        face = static_cast<ICreateBuffer*>(this);
    else if (riid == IID_IUnknown)
        face = static_cast<CreateBufferBase<MediaBuffer>*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    face->AddRef();
    *ppv = face;
    return S_OK;
}

HRESULT CreateMediaBuffer::CreateFromInfo(IBufferInfo* info, IFormatInfo* format, IDirectShowBuffer** out) {
    return MakeBuffer(this, out, [&](MediaBuffer* b) { return b->AllocateFromInfoWithFormat(info, format); });
}

HRESULT CreateMediaBuffer::Create(uint64_t prefix, uint64_t alignment, uint64_t size, IFormatInfo* format,
                                  IDirectShowBuffer** out) {
    return MakeBuffer(this, out,
                      [&](MediaBuffer* b) { return b->AllocateWithFormat(prefix, alignment, size, format); });
}

HRESULT CreateMediaBuffer::CreateSize(uint64_t size, IFormatInfo* format, IDirectShowBuffer** out) {
    return MakeBuffer(this, out, [&](MediaBuffer* b) { return b->AllocateSizeWithFormat(size, format); });
}

HRESULT CreateMediaBuffer::CreateFromInfo(IBufferInfo* info, IBuffer** out) {
    IDirectShowBuffer* buffer = nullptr;
    HRESULT hr = CreateFromInfo(info, nullptr, out ? &buffer : nullptr);
    if (out) *out = buffer;
    return hr;
}

HRESULT CreateMediaBuffer::Create(uint64_t prefix, uint64_t alignment, uint64_t size, IBuffer** out) {
    IDirectShowBuffer* buffer = nullptr;
    HRESULT hr = Create(prefix, alignment, size, nullptr, out ? &buffer : nullptr);
    if (out) *out = buffer;
    return hr;
}

HRESULT CreateMediaBuffer::CreateSize(uint64_t size, IBuffer** out) {
    IDirectShowBuffer* buffer = nullptr;
    HRESULT hr = CreateSize(size, nullptr, out ? &buffer : nullptr);
    if (out) *out = buffer;
    return hr;
}

} // namespace Quenmark
