// A COM stream over a growable global-memory block, or over a caller's buffer that it never grows or frees.
// The undo log stages parts in one; render jobs pass records in them.
#pragma once
#include <windows.h>
#include <objidl.h>

#include <stdint.h>

class IHvMemoryBufferStream final : public IStream {
public:
    // Capacity steps: the next multiple of this strictly above the needed size.
    static constexpr uint32_t kGrowth = 32768;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    IHvMemoryBufferStream();
    // Over a caller's buffer: attached only when capacity >= size.
    IHvMemoryBufferStream(void* data, ULONG capacity, ULONG size);
    ~IHvMemoryBufferStream();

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
    // Attaches a caller's buffer (borrowed). E_FAIL when a buffer is present, E_INVALIDARG when capacity <
    // size.
    virtual HRESULT STDMETHODCALLTYPE AttachBuffer(void* data, ULONG capacity, ULONG size);
    // The buffer (null when none) and the stream's length.
    virtual HRESULT STDMETHODCALLTYPE GetBuffer(void** data, ULONG* size);

    ULONG GetCapacity() const { return capacity_; }
    ULONG GetPosition() const { return position_; }

private:
    // Makes room for needed bytes by the growth rule; false when borrowed or out of memory.
    bool Grow(uint64_t needed);
    void FreeBuffer();

    volatile LONG refs_;
    uint8_t* buffer_;
    uint32_t size_;
    uint32_t capacity_;
    uint32_t position_;
    uint8_t borrowed_;
};
