#include "project/persist/memory_stream.h"

#include <cstring>

void* IHvMemoryBufferStream::operator new(size_t size) noexcept {
    return GlobalAlloc(GPTR, size);
}

void IHvMemoryBufferStream::operator delete(void* block) noexcept {
    if (block) GlobalFree(block);
}

IHvMemoryBufferStream::IHvMemoryBufferStream()
    : refs_(1), buffer_(nullptr), size_(0), capacity_(0), position_(0), borrowed_(0) {}

IHvMemoryBufferStream::IHvMemoryBufferStream(void* data, ULONG capacity, ULONG size)
    : IHvMemoryBufferStream() {
    AttachBuffer(data, capacity, size);
}

IHvMemoryBufferStream::~IHvMemoryBufferStream() {
    FreeBuffer();
}

void IHvMemoryBufferStream::FreeBuffer() {
    if (buffer_ && !borrowed_) {
        HGLOBAL block = GlobalHandle(buffer_);
        GlobalUnlock(block);
        GlobalFree(block);
    }
    buffer_ = nullptr;
    size_ = capacity_ = position_ = 0;
    borrowed_ = 0;
}

bool IHvMemoryBufferStream::Grow(uint64_t needed) {
    if (borrowed_) return false;
    uint64_t capacity = (needed / kGrowth + 1) * kGrowth;
    if (capacity > UINT32_MAX) return false;
    if (!buffer_) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(capacity));
        if (!block) return false;
        buffer_ = static_cast<uint8_t*>(GlobalLock(block));
        if (!buffer_) {
            GlobalFree(block);
            return false;
        }
        size_ = position_ = 0;
    } else {
        HGLOBAL block = GlobalHandle(buffer_);
        GlobalUnlock(block);
        HGLOBAL grown = GlobalReAlloc(block, static_cast<SIZE_T>(capacity), GMEM_MOVEABLE | GMEM_ZEROINIT);
        if (!grown) {
            buffer_ = static_cast<uint8_t*>(GlobalLock(block));
            return false;
        }
        buffer_ = static_cast<uint8_t*>(GlobalLock(grown));
        if (!buffer_) {
            GlobalFree(grown);
            size_ = capacity_ = position_ = 0;
            return false;
        }
    }
    capacity_ = static_cast<uint32_t>(capacity);
    return true;
}

HRESULT IHvMemoryBufferStream::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IStream)) {
        *out = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG IHvMemoryBufferStream::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&refs_));
}

ULONG IHvMemoryBufferStream::Release() {
    LONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
}

HRESULT IHvMemoryBufferStream::Read(void* buffer, ULONG count, ULONG* read) {
    if (read) *read = 0;
    if (!buffer) return STG_E_INVALIDPOINTER;
    if (position_ > size_) return E_FAIL;
    uint32_t n = size_ - position_;
    if (count < n) n = count;
    if (count && !n) return E_FAIL;
    if (n) std::memcpy(buffer, buffer_ + position_, n);
    position_ += n;
    if (read) *read = n;
    return S_OK;
}

HRESULT IHvMemoryBufferStream::Write(const void* buffer, ULONG count, ULONG* written) {
    if (written) *written = 0;
    if (!buffer) return STG_E_INVALIDPOINTER;
    if (!count) return S_OK;
    if (!buffer_) {
        if (!Grow(count)) return E_FAIL;
    } else {
        uint64_t end = uint64_t{position_} + count;
        // A failed growth keeps the old buffer; the write is then cut at its capacity.
        if (end > capacity_) Grow(end);
    }
    uint32_t room = capacity_ > position_ ? capacity_ - position_ : 0;
    uint32_t n = count < room ? count : room;
    if (!n) return E_FAIL;
    std::memcpy(buffer_ + position_, buffer, n);
    position_ += n;
    if (position_ > size_) size_ = position_;
    if (written) *written = n;
    return S_OK;
}

HRESULT IHvMemoryBufferStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) {
    int64_t by = static_cast<int32_t>(move.LowPart);
    int64_t target;
    switch (origin) {
        case STREAM_SEEK_SET:
            target = by;
            break;
        case STREAM_SEEK_CUR:
            target = int64_t{position_} + by;
            break;
        case STREAM_SEEK_END:
            target = int64_t{size_} + by;
            break;
        default:
            return STG_E_INVALIDFUNCTION;
    }
    if (target < 0 || target > UINT32_MAX) return STG_E_INVALIDFUNCTION;
    if (static_cast<uint64_t>(target) > capacity_) {
        if (borrowed_) return STG_E_INVALIDFUNCTION;
        if (!Grow(static_cast<uint64_t>(target))) return E_OUTOFMEMORY;
    }
    position_ = static_cast<uint32_t>(target);
    if (position) position->QuadPart = position_;
    return S_OK;
}

HRESULT IHvMemoryBufferStream::SetSize(ULARGE_INTEGER size) {
    uint32_t n = size.LowPart;
    if (n > capacity_) {
        if (borrowed_) return STG_E_MEDIUMFULL;
        bool had = buffer_ != nullptr;
        if (!Grow(n)) return STG_E_MEDIUMFULL;
        if (!had) position_ = 0;
    }
    size_ = n;
    return S_OK;
}

HRESULT IHvMemoryBufferStream::CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                                      ULARGE_INTEGER* written) {
    if (!target) return STG_E_INVALIDPOINTER;
    if (count.QuadPart == 0x7FFFFFFFFFFFFFFFull) return E_UNEXPECTED;
    if (read) read->QuadPart = 0;
    if (written) written->QuadPart = 0;
    uint32_t available = size_ > position_ ? size_ - position_ : 0;
    uint32_t n = count.QuadPart < available ? static_cast<uint32_t>(count.QuadPart) : available;
    if (!n) return S_OK;
    // The target may be this very stream, whose buffer can move while it writes.
    void* copy = GlobalAlloc(GMEM_FIXED, n);
    if (!copy) return E_OUTOFMEMORY;
    std::memcpy(copy, buffer_ + position_, n);
    position_ += n;
    ULONG put = 0;
    HRESULT hr = target->Write(copy, n, &put);
    GlobalFree(copy);
    if (read) read->QuadPart = n;
    if (written) written->QuadPart = put;
    return hr;
}

HRESULT IHvMemoryBufferStream::Commit(DWORD) {
    return E_NOTIMPL;
}
HRESULT IHvMemoryBufferStream::Revert() {
    return E_NOTIMPL;
}
HRESULT IHvMemoryBufferStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return E_NOTIMPL;
}
HRESULT IHvMemoryBufferStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return E_NOTIMPL;
}
HRESULT IHvMemoryBufferStream::Stat(STATSTG*, DWORD) {
    return E_NOTIMPL;
}
HRESULT IHvMemoryBufferStream::Clone(IStream**) {
    return E_NOTIMPL;
}

HRESULT IHvMemoryBufferStream::AttachBuffer(void* data, ULONG capacity, ULONG size) {
    if (buffer_) return E_FAIL;
    if (capacity < size || (!data && capacity)) return E_INVALIDARG;
    buffer_ = static_cast<uint8_t*>(data);
    capacity_ = capacity;
    size_ = size;
    position_ = 0;
    borrowed_ = 1;
    return S_OK;
}

HRESULT IHvMemoryBufferStream::GetBuffer(void** data, ULONG* size) {
    if (!data || !size) return E_POINTER;
    *data = buffer_;
    *size = size_;
    return S_OK;
}
