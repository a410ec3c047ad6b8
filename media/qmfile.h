// Files for media code: a synchronous file, and an asynchronous one for overlapped, unbuffered I/O with
// several requests in flight. A request names any offset and length; the file widens it to whole sectors and
// lays out the target buffer so that its data pointer lands on the requested byte (the bytes in front are the
// buffer's prefix), so nothing is copied.
#pragma once
#include "media/qmbuffer.h"
#include "media/qmtimer.h"

// The Win32 name would turn the library's CreateFile into CreateFileW.
#ifdef CreateFile
#undef CreateFile
#endif

namespace Quenmark {

// {7E6F77CD-2746-44FB-BA33-1ECA188BF9D7}
inline constexpr GUID IID_IFile = {
    0x7E6F77CD, 0x2746, 0x44FB, {0xBA, 0x33, 0x1E, 0xCA, 0x18, 0x8B, 0xF9, 0xD7}};
// {E314F6A6-14D0-47AB-9873-54E41A01915D}
inline constexpr GUID IID_IAsyncFile = {
    0xE314F6A6, 0x14D0, 0x47AB, {0x98, 0x73, 0x54, 0xE4, 0x1A, 0x01, 0x91, 0x5D}};
// {2EAFB0CD-9C64-4AE3-A7DA-7EAEDDBD128B}
inline constexpr GUID IID_IAsyncIOResult = {
    0x2EAFB0CD, 0x9C64, 0x4AE3, {0xA7, 0xDA, 0x7E, 0xAE, 0xDD, 0xBD, 0x12, 0x8B}};
// {E74F2832-447B-490B-94F3-3DFE1B8CB3F3}
inline constexpr GUID IID_ICreateFile = {
    0xE74F2832, 0x447B, 0x490B, {0x94, 0xF3, 0x3D, 0xFE, 0x1B, 0x8C, 0xB3, 0xF3}};

// CreateFile access (1 read, 2 write), share (1 read, 2 write), disposition and flags.
enum : uint32_t {
    kFileRead = 1,
    kFileWrite = 2,
    kOpenExisting = 0,
    kOpenAlways = 1,
    kCreateNew = 2,
    kCreateAlways = 3,
    kFileSequential = 1,
    kFileUnbuffered = 2,
    kFileAsynchronous = 4,
};

struct IAsyncIOResult;

struct IFile : public IUnknown {
    virtual uint64_t STDMETHODCALLTYPE GetSectorSize() = 0; // 3
    virtual int64_t STDMETHODCALLTYPE GetSize() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSize(int64_t size) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPath(BSTR* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAlignedRange(int64_t offset, uint32_t length, int64_t* alignedOffset,
                                                      uint64_t* alignedLength) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadAligned(void* pointer, int64_t offset, uint32_t length,
                                                  uint32_t* bytesRead) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteAligned(const void* pointer, int64_t offset, uint32_t length,
                                                   uint32_t* bytesWritten) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadBuffer(IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset,
                                                 uint32_t length, uint64_t* bytesRead) = 0; // 10
    virtual HRESULT STDMETHODCALLTYPE WriteBuffer(IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset,
                                                  uint32_t length, uint64_t* bytesWritten) = 0;
};

struct IAsyncFile : public IFile {
    virtual HRESULT STDMETHODCALLTYPE ReadAsync(IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset,
                                                uint32_t length, IAsyncIOResult** out) = 0; // 12
    virtual HRESULT STDMETHODCALLTYPE WriteAsync(IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset,
                                                 uint32_t length, IAsyncIOResult** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE WaitAny(DWORD timeout, IAsyncIOResult** out) = 0;
    virtual LONG STDMETHODCALLTYPE GetOutstandingCount() = 0; // 15
    virtual HRESULT STDMETHODCALLTYPE Drain() = 0;
    virtual HRESULT STDMETHODCALLTYPE CancelAll() = 0;
};

struct IAsyncIOResult : public IUnknown {
    virtual int32_t STDMETHODCALLTYPE GetOperation() = 0; // 3
    virtual uint64_t STDMETHODCALLTYPE GetBufferOffset() = 0;
    virtual int64_t STDMETHODCALLTYPE GetFileOffset() = 0;
    virtual uint64_t STDMETHODCALLTYPE GetLength() = 0;
    virtual int64_t STDMETHODCALLTYPE GetAlignedOffset() = 0;
    virtual uint64_t STDMETHODCALLTYPE GetAlignedLength() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBuffer(IBuffer** out) = 0;
    virtual BOOL STDMETHODCALLTYPE IsComplete() = 0; // 10
    virtual BOOL STDMETHODCALLTYPE IsPending() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetResult() = 0;
    virtual HRESULT STDMETHODCALLTYPE Wait(DWORD timeout) = 0; // 13
};

struct ICreateFile : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSectorSize(const wchar_t* path, uint64_t* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateFile(const wchar_t* path, uint32_t access, uint32_t share,
                                                 uint32_t disposition, uint32_t flags, REFIID riid,
                                                 void** out) = 0;
};

HRESULT CreateFile(ICreateBuffer* bufferFactory, const wchar_t* path, uint32_t access, uint32_t share,
                   uint32_t disposition, uint32_t flags, REFIID riid, void** out);
HRESULT GetSectorSize(const wchar_t* path, uint64_t* out);

class File : public Unknown, public IFile {
public:
    File();
    ~File();
    QM_DELETING_DESTRUCTOR(File)

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return Unknown::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return Unknown::Release(); }

    virtual HRESULT Open(const wchar_t* path, uint64_t sectorSize, DWORD access, DWORD share,
                         DWORD disposition, DWORD flags);
    virtual HRESULT PrepareRead(IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset, uint32_t length,
                                int64_t* alignedOffset, uint64_t* alignedLength);
    virtual HRESULT PrepareWrite(IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset, uint32_t length,
                                 int64_t* alignedOffset, uint64_t* alignedLength);

    STDMETHODIMP_(uint64_t) GetSectorSize() override { return sectorSize_; }
    STDMETHODIMP_(int64_t) GetSize() override;
    STDMETHODIMP SetSize(int64_t size) override;
    STDMETHODIMP GetPath(BSTR* out) override;
    STDMETHODIMP GetAlignedRange(int64_t offset, uint32_t length, int64_t* alignedOffset,
                                 uint64_t* alignedLength) override;
    STDMETHODIMP ReadAligned(void* pointer, int64_t offset, uint32_t length, uint32_t* bytesRead) override;
    STDMETHODIMP WriteAligned(const void* pointer, int64_t offset, uint32_t length,
                              uint32_t* bytesWritten) override;
    STDMETHODIMP ReadBuffer(IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset, uint32_t length,
                            uint64_t* bytesRead) override;
    STDMETHODIMP WriteBuffer(IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset, uint32_t length,
                             uint64_t* bytesWritten) override;

    void Lock() { EnterCriticalSection(&lock_); }
    void Unlock() { LeaveCriticalSection(&lock_); }

protected:
    bool Seek(int64_t offset);
    bool IsAlignedAccess(const void* pointer, int64_t offset, uint32_t length);

    CRITICAL_SECTION lock_;
    HANDLE handle_;
    int64_t cachedSize_;
    uint64_t sectorSize_;
    wchar_t path_[260];
};

class AsyncFile;

class AsyncIOResult final : public PoolableObject<AsyncIOResult>, public IAsyncIOResult {
public:
    AsyncIOResult(ObjectPool<AsyncIOResult>* pool, AsyncFile* file);
    ~AsyncIOResult();
    QM_DELETING_DESTRUCTOR(AsyncIOResult)

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return PoolableObject::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return PoolableObject::Release(); }

    virtual void Complete(uint64_t bytes, HRESULT hr);
    virtual void Reset();
    virtual HRESULT Begin(int32_t operation, IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset,
                          uint64_t length, int64_t alignedOffset, uint64_t alignedLength);

    STDMETHODIMP_(int32_t) GetOperation() override { return operation_; }
    STDMETHODIMP_(uint64_t) GetBufferOffset() override { return bufferOffset_; }
    STDMETHODIMP_(int64_t) GetFileOffset() override { return fileOffset_; }
    STDMETHODIMP_(uint64_t) GetLength() override { return length_; }
    STDMETHODIMP_(int64_t) GetAlignedOffset() override { return alignedOffset_; }
    STDMETHODIMP_(uint64_t) GetAlignedLength() override { return alignedLength_; }
    STDMETHODIMP GetBuffer(IBuffer** out) override;
    STDMETHODIMP_(BOOL) IsComplete() override { return state_ != 1; }
    STDMETHODIMP_(BOOL) IsPending() override;
    STDMETHODIMP GetResult() override { return result_; }
    STDMETHODIMP Wait(DWORD timeout) override;

private:
    friend class AsyncFile;
    Link<AsyncIOResult> listLink_; // in the file's in-flight or completed list
    OVERLAPPED overlapped_;
    volatile LONG state_; // -1 idle, 0 prepared, 1 in flight, 2 complete
    LONG handedOut_;
    DWORD threadId_;
    AsyncFile* file_;
    int32_t operation_;
    IBuffer* buffer_;
    uint64_t bufferOffset_;
    int64_t fileOffset_;
    uint64_t length_;
    int64_t alignedOffset_;
    uint64_t alignedLength_;
    HRESULT result_;
};

class AsyncFile final : public File, public IAsyncFile, public ObjectPool<AsyncIOResult> {
public:
    explicit AsyncFile(ICreateBuffer* bufferFactory);
    ~AsyncFile();
    QM_DELETING_DESTRUCTOR(AsyncFile)

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return Unknown::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return Unknown::Release(); }

    // Waits for one request (request given) or for any file-owned request (out given).
    virtual HRESULT Wait(AsyncIOResult* request, DWORD timeout, IAsyncIOResult** out);
    virtual HRESULT PrepareIO(int32_t operation, IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset,
                              uint32_t length, AsyncIOResult** request);

    // The request pool locks with the file.
    void Lock() override { File::Lock(); }
    void Unlock() override { File::Unlock(); }
    void Recycle(Link<AsyncIOResult>* link) override;

    STDMETHODIMP_(uint64_t) GetSectorSize() override { return File::GetSectorSize(); }
    STDMETHODIMP_(int64_t) GetSize() override { return File::GetSize(); }
    STDMETHODIMP SetSize(int64_t size) override { return File::SetSize(size); }
    STDMETHODIMP GetPath(BSTR* out) override { return File::GetPath(out); }
    STDMETHODIMP GetAlignedRange(int64_t offset, uint32_t length, int64_t* alignedOffset,
                                 uint64_t* alignedLength) override {
        return File::GetAlignedRange(offset, length, alignedOffset, alignedLength);
    }
    STDMETHODIMP ReadAligned(void* pointer, int64_t offset, uint32_t length, uint32_t* bytesRead) override;
    STDMETHODIMP WriteAligned(const void* pointer, int64_t offset, uint32_t length,
                              uint32_t* bytesWritten) override;
    STDMETHODIMP ReadBuffer(IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset, uint32_t length,
                            uint64_t* bytesRead) override;
    STDMETHODIMP WriteBuffer(IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset, uint32_t length,
                             uint64_t* bytesWritten) override;

    STDMETHODIMP ReadAsync(IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset, uint32_t length,
                           IAsyncIOResult** out) override;
    STDMETHODIMP WriteAsync(IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset, uint32_t length,
                            IAsyncIOResult** out) override;
    STDMETHODIMP WaitAny(DWORD timeout, IAsyncIOResult** out) override { return Wait(nullptr, timeout, out); }
    STDMETHODIMP_(LONG) GetOutstandingCount() override;
    STDMETHODIMP Drain() override;
    STDMETHODIMP CancelAll() override;

    IAsyncFile* AsyncFace() { return static_cast<IAsyncFile*>(this); }

private:
    friend class AsyncIOResult;
    HRESULT Start(int32_t operation, IBuffer* buffer, uint64_t bufferOffset, int64_t fileOffset,
                  uint32_t length, IAsyncIOResult** out);
    void Finish(AsyncIOResult* request);
    HRESULT WaitOne(AsyncIOResult* request, DWORD timeout);
    HRESULT WaitAnyOwned(DWORD timeout, IAsyncIOResult** out);

    ICreateBuffer* bufferFactory_;
    LinkedList<AsyncIOResult> inFlight_;
    LinkedList<AsyncIOResult> completed_;
};

// A small factory object that offers CreateFile and GetSectorSize with one buffer factory.
class CreateFileW final : public Unknown, public ICreateFile {
public:
    explicit CreateFileW(ICreateBuffer* bufferFactory);
    ~CreateFileW();
    QM_DELETING_DESTRUCTOR(CreateFileW)

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return Unknown::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return Unknown::Release(); }

    STDMETHODIMP GetSectorSize(const wchar_t* path, uint64_t* out) override;
    STDMETHODIMP CreateFile(const wchar_t* path, uint32_t access, uint32_t share, uint32_t disposition,
                            uint32_t flags, REFIID riid, void** out) override;

private:
    ICreateBuffer* bufferFactory_;
};

} // namespace Quenmark
