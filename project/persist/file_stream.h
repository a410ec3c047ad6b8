// A COM stream over an open Win32 file handle that can be fenced to the data of one chunk. The chunked file
// code pairs every handle with one of these: the RIFF functions move the handle's position for chunk headers
// and the record serializers read and write the chunk data through the stream. Both go through the handle's
// buffer when one is attached (hvcore/hvfilebuf.h), so they always agree on the position.
#pragma once
#include <windows.h>
#include <objidl.h>

#include <stdint.h>

class IHvFileStream final : public IStream {
public:
    // Blocks come zero-filled from the global heap; new answers null when memory is short.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    IHvFileStream();
    explicit IHvFileStream(HANDLE file);
    ~IHvFileStream();

    // The handle stays the creator's: the stream never closes it. While a buffer is attached to the handle,
    // direct Win32 calls on it need HvFileBuf_Flush first.
    HRESULT SetFileHandle(HANDLE file);
    HANDLE GetFileHandle() const { return file_; }
    // windowed: reads and seeks stay inside [start, start + size) and positions count from start; guarded:
    // writes and seeks below start are refused. Each flag can only be set while clear. (0, 0, 0, 0) makes the
    // stream a plain file stream again.
    HRESULT SetWindow(BOOL windowed, BOOL guarded, int64_t start, int64_t size);
    int64_t GetWindowStart() const { return windowStart_; }
    int64_t GetWindowSize() const { return windowSize_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override;
    HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG count, ULONG* written) override;
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
    HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                                     ULARGE_INTEGER* written) override;
    HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Revert() override;
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override;
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override;
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream** out) override;

private:
    bool Position(int64_t* position) const;
    int64_t WindowEnd() const { return windowStart_ + windowSize_; }

    HANDLE file_;
    int64_t windowStart_;
    int64_t windowSize_;
    int32_t windowed_;
    int32_t guarded_;
    volatile LONG refs_;
};
