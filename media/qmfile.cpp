#include "media/qmfile.h"

#include "hvcore/hvfile.h"
#include "hvcore/hvvolume.h"

#include <string.h>

namespace Quenmark {

namespace {

HRESULT FromWin32(DWORD e) {
    return e ? static_cast<HRESULT>(0x80070000L | (e & 0xFFFF)) : E_FAIL;
}
HRESULT LastErrorResult() {
    return FromWin32(GetLastError());
}

constexpr uint64_t kLargestSpan = 0xFFFFFFFFull;

void AlignSpan(uint64_t sector, int64_t offset, uint64_t length, int64_t* alignedOffset,
               uint64_t* alignedLength) {
    int64_t start = offset - static_cast<int64_t>(static_cast<uint64_t>(offset) % sector);
    uint64_t span = static_cast<uint64_t>(offset - start) + length;
    *alignedOffset = start;
    *alignedLength = (span + sector - 1) / sector * sector;
}

} // namespace

// ---- free functions ----

HRESULT GetSectorSize(const wchar_t* path, uint64_t* out) {
    if (!out) return E_POINTER;
    *out = 1;
    if (!path) return E_POINTER;
    wchar_t root[260];
    if (!HvGetRootPathFromFilePath(path, root, 260)) return HV_E_VOLUMEROOT;
    UINT type = GetDriveTypeW(root);
    HRESULT result =
        (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR || type == DRIVE_REMOTE) ? S_FALSE : S_OK;
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (!GetDiskFreeSpaceW(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)) {
        *out = 1;
        return LastErrorResult();
    }
    *out = bytesPerSector ? bytesPerSector : 1;
    return result;
}

HRESULT CreateFile(ICreateBuffer* bufferFactory, const wchar_t* path, uint32_t access, uint32_t share,
                   uint32_t disposition, uint32_t flags, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    static const DWORD kDispositions[] = {OPEN_EXISTING, OPEN_ALWAYS, CREATE_NEW, CREATE_ALWAYS};
    if (disposition > 3) return E_INVALIDARG;
    if ((flags & kFileAsynchronous) && !(flags & kFileUnbuffered)) return E_INVALIDARG;
    if (!path) return E_POINTER;
    DWORD win32Flags = FILE_ATTRIBUTE_NORMAL;
    uint64_t sectorSize = 1;
    if (flags & kFileAsynchronous) win32Flags |= FILE_FLAG_OVERLAPPED;
    if (flags & kFileUnbuffered) {
        HRESULT hr = GetSectorSize(path, &sectorSize);
        if (FAILED(hr)) return hr;
        win32Flags |= FILE_FLAG_NO_BUFFERING;
    }
    if (flags & kFileSequential) win32Flags |= FILE_FLAG_SEQUENTIAL_SCAN;
    DWORD desired = ((access & kFileRead) ? GENERIC_READ : 0) | ((access & kFileWrite) ? GENERIC_WRITE : 0);
    DWORD shareMode =
        ((share & kFileRead) ? FILE_SHARE_READ : 0) | ((share & kFileWrite) ? FILE_SHARE_WRITE : 0);
    File* file = (flags & kFileAsynchronous) ? static_cast<File*>(NewObject<AsyncFile>(bufferFactory))
                                             : NewObject<File>();
    if (!file) return E_OUTOFMEMORY;
    HRESULT hr = file->QueryInterface(riid, out);
    if (SUCCEEDED(hr)) {
        hr = file->Open(path, sectorSize, desired, shareMode, kDispositions[disposition], win32Flags);
        if (FAILED(hr)) {
            static_cast<IUnknown*>(*out)->Release();
            *out = nullptr;
        }
    } else {
        *out = nullptr;
    }
    file->Release();
    return hr;
}

// ---- File ----

File::File() : handle_(INVALID_HANDLE_VALUE), cachedSize_(-1), sectorSize_(1), path_{} {
    InitializeCriticalSection(&lock_);
}

File::~File() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    DeleteCriticalSection(&lock_);
}

HRESULT File::QueryInterface(REFIID riid, void** ppv) {
    if (ppv && riid == IID_IFile) {
        *ppv = static_cast<IFile*>(this);
        AddRef();
        return S_OK;
    }
    return Unknown::QueryInterface(riid, ppv);
}

HRESULT File::Open(const wchar_t* path, uint64_t sectorSize, DWORD access, DWORD share, DWORD disposition,
                   DWORD flags) {
    HANDLE h = ::CreateFileW(path, access, share, nullptr, disposition, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastErrorResult();
    handle_ = h;
    LARGE_INTEGER size{};
    cachedSize_ = GetFileSizeEx(h, &size) ? size.QuadPart : -1;
    sectorSize_ = sectorSize ? sectorSize : 1;
    wcsncpy(path_, path, 259);
    path_[259] = 0;
    return S_OK;
}

int64_t File::GetSize() {
    Lock();
    if (cachedSize_ < 0) {
        LARGE_INTEGER size{};
        if (GetFileSizeEx(handle_, &size)) cachedSize_ = size.QuadPart;
    }
    int64_t size = cachedSize_;
    Unlock();
    return size;
}

HRESULT File::SetSize(int64_t size) {
    if (size < 0) return E_INVALIDARG;
    Lock();
    HRESULT hr = (Seek(size) && SetEndOfFile(handle_)) ? S_OK : E_FAIL;
    cachedSize_ = -1;
    Unlock();
    return hr;
}

HRESULT File::GetPath(BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocString(path_);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT File::GetAlignedRange(int64_t offset, uint32_t length, int64_t* alignedOffset,
                              uint64_t* alignedLength) {
    int64_t start = 0;
    uint64_t span = 0;
    AlignSpan(sectorSize_, offset, length, &start, &span);
    if (alignedOffset) *alignedOffset = start;
    if (alignedLength) *alignedLength = span;
    return S_OK;
}

bool File::Seek(int64_t offset) {
    LARGE_INTEGER to;
    to.QuadPart = offset;
    return SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) != FALSE;
}

bool File::IsAlignedAccess(const void* pointer, int64_t offset, uint32_t length) {
    if (reinterpret_cast<uintptr_t>(pointer) % sectorSize_ != 0 || offset < 0) return false;
    int64_t start = 0;
    uint64_t span = 0;
    AlignSpan(sectorSize_, offset, length, &start, &span);
    return start == offset && span == length;
}

HRESULT File::ReadAligned(void* pointer, int64_t offset, uint32_t length, uint32_t* bytesRead) {
    if (bytesRead) *bytesRead = 0;
    if (!pointer) return E_POINTER;
    if (!IsAlignedAccess(pointer, offset, length)) return E_INVALIDARG;
    Lock();
    DWORD n = 0;
    BOOL ok = Seek(offset) && HvReadFile(handle_, pointer, length, &n, nullptr);
    Unlock();
    if (bytesRead) *bytesRead = n;
    return ok && n == length ? S_OK : HV_E_READ;
}

HRESULT File::WriteAligned(const void* pointer, int64_t offset, uint32_t length, uint32_t* bytesWritten) {
    if (bytesWritten) *bytesWritten = 0;
    if (!pointer) return E_POINTER;
    if (!IsAlignedAccess(pointer, offset, length)) return E_INVALIDARG;
    Lock();
    DWORD n = 0;
    BOOL ok = Seek(offset) && WriteFile(handle_, pointer, length, &n, nullptr);
    cachedSize_ = -1;
    Unlock();
    if (bytesWritten) *bytesWritten = n;
    return ok && n == length ? S_OK : HV_E_WRITE;
}

HRESULT File::PrepareRead(IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset, uint32_t length,
                          int64_t* alignedOffset, uint64_t* alignedLength) {
    if (alignedOffset) *alignedOffset = 0;
    if (alignedLength) *alignedLength = 0;
    if (buffer->IsReadOnly() == S_OK) return E_UNEXPECTED;
    if (fileOffset < 0) return E_INVALIDARG;
    int64_t start = 0;
    uint64_t span = 0;
    AlignSpan(sectorSize_, fileOffset, length, &start, &span);
    if (span > kLargestSpan) return E_INVALIDARG;
    uint64_t neededPrefix, neededSize;
    bool preserve;
    if (bufferOffset != 0) {
        uintptr_t at = reinterpret_cast<uintptr_t>(buffer->GetWritePointer()) + bufferOffset;
        if (fileOffset != start || at % sectorSize_ != 0) return E_INVALIDARG;
        neededPrefix = buffer->GetPrefix();
        neededSize = bufferOffset + span;
        preserve = true;
    } else {
        neededPrefix = static_cast<uint64_t>(fileOffset - start);
        neededSize = span - neededPrefix;
        preserve = false;
    }
    if (buffer->GetPrefix() != neededPrefix || buffer->GetAlignment() < sectorSize_ ||
        buffer->GetMaxLength() < neededSize) {
        HRESULT hr = buffer->Reallocate(neededPrefix, sectorSize_, neededSize, preserve);
        if (FAILED(hr)) return hr;
        buffer->SetLength(bufferOffset);
    }
    if (alignedOffset) *alignedOffset = start;
    if (alignedLength) *alignedLength = span;
    return S_OK;
}

HRESULT File::PrepareWrite(IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset, uint32_t length,
                           int64_t* alignedOffset, uint64_t* alignedLength) {
    if (alignedOffset) *alignedOffset = 0;
    if (alignedLength) *alignedLength = 0;
    if (fileOffset < 0) return E_INVALIDARG;
    int64_t start = 0;
    uint64_t span = 0;
    AlignSpan(sectorSize_, fileOffset, length, &start, &span);
    if (span > kLargestSpan) return E_INVALIDARG;
    uint64_t have = buffer->GetLength();
    if (have < bufferOffset || have - bufferOffset < length) return E_INVALIDARG;
    uint64_t neededPrefix, neededSize;
    if (bufferOffset != 0) {
        uintptr_t at = reinterpret_cast<uintptr_t>(buffer->GetPointer()) + bufferOffset;
        if (fileOffset != start || at % sectorSize_ != 0) return E_INVALIDARG;
        neededPrefix = buffer->GetPrefix();
        neededSize = span + bufferOffset;
    } else {
        neededPrefix = static_cast<uint64_t>(fileOffset - start);
        neededSize = span - neededPrefix;
    }
    if (buffer->GetPrefix() < neededPrefix) return E_INVALIDARG;
    if (have < neededSize && buffer->GetAlignment() < sectorSize_) return E_INVALIDARG;
    if (alignedOffset) *alignedOffset = start;
    if (alignedLength) *alignedLength = span;
    return S_OK;
}

HRESULT File::ReadBuffer(IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset, uint32_t length,
                         uint64_t* bytesRead) {
    if (bytesRead) *bytesRead = 0;
    if (!buffer) return E_POINTER;
    int64_t start = 0;
    uint64_t span = 0;
    HRESULT hr = PrepareRead(buffer, bufferOffset, fileOffset, length, &start, &span);
    if (FAILED(hr)) return hr;
    BYTE* at = bufferOffset ? buffer->GetWritePointer() + bufferOffset
                            : buffer->GetWritePointer() - buffer->GetPrefix();
    Lock();
    DWORD n = 0;
    BOOL ok = Seek(start) && HvReadFile(handle_, at, static_cast<DWORD>(span), &n, nullptr);
    Unlock();
    if (!ok) n = 0;
    int64_t useful = start + static_cast<int64_t>(n) - fileOffset;
    if (useful < 0) useful = 0;
    buffer->SetLength(bufferOffset + static_cast<uint64_t>(useful));
    if (bytesRead) *bytesRead = static_cast<uint64_t>(useful);
    return ok && start + static_cast<int64_t>(n) >= fileOffset + static_cast<int64_t>(length) ? S_OK
                                                                                              : HV_E_READ;
}

HRESULT File::WriteBuffer(IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset, uint32_t length,
                          uint64_t* bytesWritten) {
    if (bytesWritten) *bytesWritten = 0;
    if (!buffer) return E_POINTER;
    int64_t start = 0;
    uint64_t span = 0;
    HRESULT hr = PrepareWrite(buffer, bufferOffset, fileOffset, length, &start, &span);
    if (FAILED(hr)) return hr;
    const BYTE* from = bufferOffset ? buffer->GetPointer() + bufferOffset
                                    : buffer->GetPointer() - static_cast<uint64_t>(fileOffset - start);
    Lock();
    DWORD n = 0;
    BOOL ok = Seek(start) && WriteFile(handle_, from, static_cast<DWORD>(span), &n, nullptr);
    cachedSize_ = -1;
    Unlock();
    if (!ok) n = 0;
    int64_t useful = start + static_cast<int64_t>(n) - fileOffset;
    if (bytesWritten) *bytesWritten = useful > 0 ? static_cast<uint64_t>(useful) : 0;
    return ok && start + static_cast<int64_t>(n) >= fileOffset + static_cast<int64_t>(length) ? S_OK
                                                                                              : HV_E_WRITE;
}

// ---- requests ----

AsyncIOResult::AsyncIOResult(ObjectPool<AsyncIOResult>* pool, AsyncFile* file)
    : PoolableObject(pool), listLink_(this), overlapped_{}, state_(-1), handedOut_(0), threadId_(0),
      file_(file), operation_(-1), buffer_(nullptr), bufferOffset_(0), fileOffset_(-1), length_(0),
      alignedOffset_(-1), alignedLength_(0), result_(S_FALSE) {}

AsyncIOResult::~AsyncIOResult() {
    if (buffer_) buffer_->Release();
    if (overlapped_.hEvent) CloseHandle(overlapped_.hEvent);
}

HRESULT AsyncIOResult::QueryInterface(REFIID riid, void** ppv) {
    if (ppv && riid == IID_IAsyncIOResult) {
        *ppv = static_cast<IAsyncIOResult*>(this);
        AddRef();
        return S_OK;
    }
    return Unknown::QueryInterface(riid, ppv);
}

HRESULT AsyncIOResult::Begin(int32_t operation, IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset,
                             uint64_t length, int64_t alignedOffset, uint64_t alignedLength) {
    if (!overlapped_.hEvent) {
        overlapped_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!overlapped_.hEvent) return E_OUTOFMEMORY;
    }
    if (buffer) buffer->AddRef();
    if (buffer_) buffer_->Release();
    buffer_ = buffer;
    state_ = 0;
    handedOut_ = 0;
    operation_ = operation;
    bufferOffset_ = bufferOffset;
    fileOffset_ = fileOffset;
    length_ = length;
    alignedOffset_ = alignedOffset;
    alignedLength_ = alignedLength;
    result_ = S_FALSE;
    overlapped_.Offset = static_cast<DWORD>(static_cast<uint64_t>(alignedOffset));
    overlapped_.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(alignedOffset) >> 32);
    return S_OK;
}

void AsyncIOResult::Complete(uint64_t bytes, HRESULT hr) {
    result_ = hr;
    length_ = bytes;
    if (operation_ == 0 && buffer_) {
        int64_t useful = alignedOffset_ + static_cast<int64_t>(bytes) - fileOffset_;
        buffer_->SetLength(bufferOffset_ + static_cast<uint64_t>(useful > 0 ? useful : 0));
    }
    state_ = 2;
}

void AsyncIOResult::Reset() {
    if (buffer_) buffer_->Release();
    buffer_ = nullptr;
    state_ = -1;
    operation_ = -1;
    fileOffset_ = alignedOffset_ = -1;
    result_ = S_FALSE;
    handedOut_ = 0;
    bufferOffset_ = length_ = alignedLength_ = 0;
    overlapped_.Internal = overlapped_.InternalHigh = 0;
    overlapped_.Offset = overlapped_.OffsetHigh = 0;
}

HRESULT AsyncIOResult::GetBuffer(IBuffer** out) {
    if (!out) return E_POINTER;
    *out = buffer_;
    if (!buffer_) return E_UNEXPECTED;
    buffer_->AddRef();
    return S_OK;
}

BOOL AsyncIOResult::IsPending() {
    return state_ == 1 && overlapped_.Internal == STATUS_PENDING;
}

HRESULT AsyncIOResult::Wait(DWORD timeout) {
    if (state_ != 1) return result_;
    HRESULT hr = file_->Wait(this, timeout, nullptr);
    return SUCCEEDED(hr) ? result_ : hr;
}

// ---- AsyncFile ----

AsyncFile::AsyncFile(ICreateBuffer* bufferFactory)
    : ObjectPool<AsyncIOResult>(static_cast<IAsyncFile*>(this), 128), bufferFactory_(bufferFactory) {
    if (bufferFactory_) bufferFactory_->AddRef();
}

AsyncFile::~AsyncFile() {
    // Requests the file still owns must not complete into freed memory: cancel them (whoever started them)
    // and let them finish before the handle closes.
    Lock();
    if (!inFlight_.IsEmpty() && handle_ != INVALID_HANDLE_VALUE) CancelIoEx(handle_, nullptr);
    Unlock();
    Drain();
    if (bufferFactory_) bufferFactory_->Release();
}

HRESULT AsyncFile::QueryInterface(REFIID riid, void** ppv) {
    if (ppv && riid == IID_IAsyncFile) {
        *ppv = AsyncFace();
        AddRef();
        return S_OK;
    }
    return File::QueryInterface(riid, ppv);
}

HRESULT AsyncFile::ReadAligned(void*, int64_t, uint32_t, uint32_t* bytesRead) {
    if (bytesRead) *bytesRead = 0;
    return E_NOTIMPL;
}

HRESULT AsyncFile::WriteAligned(const void*, int64_t, uint32_t, uint32_t* bytesWritten) {
    if (bytesWritten) *bytesWritten = 0;
    return E_NOTIMPL;
}

HRESULT AsyncFile::ReadBuffer(IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset, uint32_t length,
                              uint64_t* bytesRead) {
    if (bytesRead) *bytesRead = 0;
    if (!buffer) return E_POINTER;
    IAsyncIOResult* request = nullptr;
    HRESULT hr = ReadAsync(buffer, bufferOffset, fileOffset, length, &request);
    if (FAILED(hr)) return hr;
    hr = request->Wait(INFINITE);
    if (SUCCEEDED(hr) && bytesRead) *bytesRead = request->GetLength();
    request->Release();
    return hr;
}

HRESULT AsyncFile::WriteBuffer(IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset, uint32_t length,
                               uint64_t* bytesWritten) {
    if (bytesWritten) *bytesWritten = 0;
    if (!buffer) return E_POINTER;
    IAsyncIOResult* request = nullptr;
    HRESULT hr = WriteAsync(buffer, bufferOffset, fileOffset, length, &request);
    if (FAILED(hr)) return hr;
    hr = request->Wait(INFINITE);
    if (SUCCEEDED(hr) && bytesWritten) *bytesWritten = request->GetLength();
    request->Release();
    return hr;
}

HRESULT AsyncFile::PrepareIO(int32_t operation, IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset,
                             uint32_t length, AsyncIOResult** request) {
    *request = nullptr;
    int64_t start = 0;
    uint64_t span = 0;
    ComHolder<IBuffer> made;
    HRESULT hr;
    if (operation == 0 && !buffer) {
        if (bufferOffset != 0) return E_INVALIDARG;
        if (!bufferFactory_) return E_UNEXPECTED;
        if (fileOffset < 0) return E_INVALIDARG;
        AlignSpan(sectorSize_, fileOffset, length, &start, &span);
        hr = bufferFactory_->Create(0, sectorSize_, span, made.Out());
        if (FAILED(hr)) return hr;
        buffer = made.Get();
        hr = PrepareRead(buffer, 0, fileOffset, length, &start, &span);
    } else if (operation == 0) {
        hr = PrepareRead(buffer, bufferOffset, fileOffset, length, &start, &span);
    } else {
        hr = PrepareWrite(buffer, bufferOffset, fileOffset, length, &start, &span);
    }
    if (FAILED(hr)) return hr;
    AsyncIOResult* r = Acquire();
    if (!r) {
        r = NewObject<AsyncIOResult>(this, this);
        if (!r) return E_OUTOFMEMORY;
    }
    // Requests in the file's own lists must not keep the file alive: give back the pool's reference.
    AsyncFace()->Release();
    hr = r->Begin(operation, buffer, bufferOffset, fileOffset, length, start, span);
    if (FAILED(hr)) {
        r->Release();
        return hr;
    }
    *request = r;
    return S_OK;
}

HRESULT AsyncFile::Start(int32_t operation, IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset,
                         uint32_t length, IAsyncIOResult** out) {
    if (out) *out = nullptr;
    Lock();
    AsyncIOResult* r = nullptr;
    HRESULT hr = PrepareIO(operation, buffer, bufferOffset, fileOffset, length, &r);
    if (FAILED(hr)) {
        Unlock();
        return hr;
    }
    BYTE* address = operation == 0 ? r->buffer_->GetWritePointer() : r->buffer_->GetPointer();
    if (r->bufferOffset_ != 0)
        address += r->bufferOffset_;
    else
        address -= static_cast<uint64_t>(r->fileOffset_ - r->alignedOffset_);
    r->state_ = 1;
    ResetEvent(r->overlapped_.hEvent);
    BOOL ok;
    if (operation == 0) {
        ok = HvReadFile(handle_, address, static_cast<DWORD>(r->alignedLength_), nullptr, &r->overlapped_);
    } else {
        ok = WriteFile(handle_, address, static_cast<DWORD>(r->alignedLength_), nullptr, &r->overlapped_);
        cachedSize_ = -1;
    }
    DWORD error = ok ? 0 : GetLastError();
    if (ok || error == ERROR_IO_PENDING) {
        r->threadId_ = GetCurrentThreadId();
        inFlight_.PushBack(&r->listLink_);
        r->AddRef(); // the caller's, or the list's
        if (out) {
            r->handedOut_ = 1;
            *out = r;
            AsyncFace()->AddRef(); // held until the request returns to the pool
        }
        hr = S_FALSE;
    } else {
        r->Complete(0, FromWin32(error));
        hr = FromWin32(error);
    }
    Unlock();
    r->Release(); // the creation reference
    return hr;
}

HRESULT AsyncFile::ReadAsync(IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset, uint32_t length,
                             IAsyncIOResult** out) {
    return Start(0, buffer, bufferOffset, fileOffset, length, out);
}

HRESULT AsyncFile::WriteAsync(IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset, uint32_t length,
                              IAsyncIOResult** out) {
    if (out) *out = nullptr;
    if (!buffer) return E_POINTER;
    return Start(1, buffer, bufferOffset, fileOffset, length, out);
}

void AsyncFile::Finish(AsyncIOResult* r) {
    Lock();
    if (r->state_ == 1) { // a second waiter finds it finished already
        DWORD bytes = 0;
        HRESULT hr = GetOverlappedResult(handle_, &r->overlapped_, &bytes, FALSE) ? S_OK : LastErrorResult();
        r->Complete(bytes, hr);
        inFlight_.Remove(&r->listLink_);
        if (!r->handedOut_) completed_.PushBack(&r->listLink_);
    }
    Unlock();
}

namespace {
DWORD Remaining(DWORD timeout, Timer& timer) {
    if (timeout == INFINITE) return INFINITE;
    int64_t elapsedMs = timer.GetElapsed() / 10000;
    return elapsedMs >= timeout ? 0 : timeout - static_cast<DWORD>(elapsedMs);
}
} // namespace

HRESULT AsyncFile::WaitOne(AsyncIOResult* r, DWORD timeout) {
    Timer timer;
    for (;;) {
        if (r->state_ != 1) return S_OK;
        DWORD rc = WaitForSingleObjectEx(r->overlapped_.hEvent, Remaining(timeout, timer), TRUE);
        if (rc == WAIT_OBJECT_0) {
            Finish(r);
            return S_OK;
        }
        if (rc == WAIT_IO_COMPLETION) continue;
        if (rc == WAIT_TIMEOUT) return HV_E_TIMEOUT;
        if (rc == WAIT_FAILED) return LastErrorResult();
        return E_UNEXPECTED;
    }
}

HRESULT AsyncFile::WaitAnyOwned(DWORD timeout, IAsyncIOResult** out) {
    constexpr int kMaxWatched = 16;
    Timer timer;
    for (;;) {
        AsyncIOResult* watched[kMaxWatched];
        HANDLE events[kMaxWatched];
        DWORD n = 0;
        Lock();
        if (AsyncIOResult* done = completed_.PopFront()) {
            done->handedOut_ = 1;
            *out = done; // the list's reference becomes the caller's
            AsyncFace()->AddRef();
            Unlock();
            return S_OK;
        }
        for (Link<AsyncIOResult>* l = inFlight_.First(); l && n < kMaxWatched; l = inFlight_.Next(l)) {
            if (l->object->handedOut_) continue;
            l->object->AddRef();
            watched[n] = l->object;
            events[n] = l->object->overlapped_.hEvent;
            ++n;
        }
        Unlock();
        if (n == 0) return S_FALSE;
        DWORD rc = WaitForMultipleObjectsEx(n, events, FALSE, Remaining(timeout, timer), TRUE);
        if (rc < WAIT_OBJECT_0 + n) Finish(watched[rc - WAIT_OBJECT_0]);
        for (DWORD i = 0; i < n; ++i) watched[i]->Release();
        if (rc < WAIT_OBJECT_0 + n || rc == WAIT_IO_COMPLETION) continue;
        if (rc == WAIT_TIMEOUT) return HV_E_TIMEOUT;
        if (rc == WAIT_FAILED) return LastErrorResult();
        return E_UNEXPECTED;
    }
}

HRESULT AsyncFile::Wait(AsyncIOResult* request, DWORD timeout, IAsyncIOResult** out) {
    if (out) {
        *out = nullptr;
        return WaitAnyOwned(timeout, out);
    }
    if (!request) return E_POINTER;
    return WaitOne(request, timeout);
}

LONG AsyncFile::GetOutstandingCount() {
    Lock();
    LONG n = inFlight_.count + completed_.count;
    Unlock();
    return n;
}

HRESULT AsyncFile::Drain() {
    Lock();
    bool any = !inFlight_.IsEmpty() || !completed_.IsEmpty();
    while (Link<AsyncIOResult>* first = inFlight_.First()) {
        AsyncIOResult* r = first->object;
        if (FAILED(WaitOne(r, INFINITE)) && r->state_ == 1) {
            // The wait itself failed: the request can never be finished, so drop it from the list rather
            // than loop for ever.
            r->Complete(0, E_UNEXPECTED);
            inFlight_.Remove(&r->listLink_);
            if (!r->handedOut_) completed_.PushBack(&r->listLink_);
        }
    }
    while (Link<AsyncIOResult>* done = completed_.First()) {
        completed_.Remove(done);
        done->object->Release(); // the list's reference
    }
    Unlock();
    return any ? S_OK : S_FALSE;
}

HRESULT AsyncFile::CancelAll() {
    Lock();
    if (!inFlight_.IsEmpty()) CancelIo(handle_);
    HRESULT hr = Drain();
    Unlock();
    return hr;
}

void AsyncFile::Recycle(Link<AsyncIOResult>* link) {
    AsyncIOResult* r = link->object;
    if (r->state_ == 1) WaitOne(r, INFINITE); // the I/O still writes into its buffer
    Lock();
    if (r->state_ == 1) { // the wait failed: keep the list consistent before the request is reused
        r->Complete(0, E_UNEXPECTED);
        inFlight_.Remove(&r->listLink_);
    }
    bool handedOut = r->handedOut_ != 0;
    r->Reset();
    if (!inUse_.Holds(link)) {
        Unlock();
        return;
    }
    inUse_.Remove(link);
    if (free_.count < maxFree_)
        free_.PushFront(link);
    else
        r->DeletingDestructor(1);
    Unlock();
    if (handedOut) AsyncFace()->Release();
}

// ---- CreateFileW ----

CreateFileW::CreateFileW(ICreateBuffer* bufferFactory) : bufferFactory_(bufferFactory) {
    if (bufferFactory_) bufferFactory_->AddRef();
}

CreateFileW::~CreateFileW() {
    if (bufferFactory_) bufferFactory_->Release();
}

HRESULT CreateFileW::QueryInterface(REFIID riid, void** ppv) {
    if (ppv && riid == IID_ICreateFile) {
        *ppv = static_cast<ICreateFile*>(this);
        AddRef();
        return S_OK;
    }
    return Unknown::QueryInterface(riid, ppv);
}

HRESULT CreateFileW::GetSectorSize(const wchar_t* path, uint64_t* out) {
    return ::Quenmark::GetSectorSize(path, out);
}

HRESULT CreateFileW::CreateFile(const wchar_t* path, uint32_t access, uint32_t share, uint32_t disposition,
                                uint32_t flags, REFIID riid, void** out) {
    return ::Quenmark::CreateFile(bufferFactory_, path, access, share, disposition, flags, riid, out);
}

} // namespace Quenmark
