#include "project/persist/file_stream.h"

#include "hvcore/hvfilebuf.h"

namespace {

// Copies go through a bounded buffer, whatever count the caller asks for.
constexpr ULONG kCopyBlock = 1u << 20;

} // namespace

void* IHvFileStream::operator new(size_t size) noexcept {
    return GlobalAlloc(GPTR, size);
}

void IHvFileStream::operator delete(void* block) noexcept {
    if (block) GlobalFree(block);
}

IHvFileStream::IHvFileStream()
    : file_(nullptr), windowStart_(0), windowSize_(0), windowed_(0), guarded_(0), refs_(1) {}

IHvFileStream::IHvFileStream(HANDLE file) : IHvFileStream() {
    file_ = file;
}

IHvFileStream::~IHvFileStream() {
    file_ = nullptr;
    windowStart_ = windowSize_ = 0;
    windowed_ = guarded_ = 0;
}

HRESULT IHvFileStream::SetFileHandle(HANDLE file) {
    if (!file || file == INVALID_HANDLE_VALUE) return E_INVALIDARG;
    file_ = file;
    return S_OK;
}

HRESULT IHvFileStream::SetWindow(BOOL windowed, BOOL guarded, int64_t start, int64_t size) {
    if ((windowed && windowed_) || (guarded && guarded_)) return E_INVALIDARG;
    if ((windowed || guarded) && (start < 0 || size < 0 || size > INT64_MAX - start)) return E_INVALIDARG;
    if (windowed) {
        windowStart_ = start;
        windowSize_ = size;
    }
    windowed_ = windowed ? 1 : 0;
    if (guarded) windowStart_ = start;
    guarded_ = guarded ? 1 : 0;
    return S_OK;
}

bool IHvFileStream::Position(int64_t* position) const {
    LARGE_INTEGER zero{}, now{};
    if (!HvFileBuf_SetFilePointerEx(file_, zero, &now, FILE_CURRENT)) return false;
    *position = now.QuadPart;
    return true;
}

HRESULT IHvFileStream::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IStream)) {
        *out = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG IHvFileStream::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&refs_));
}

ULONG IHvFileStream::Release() {
    LONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
}

HRESULT IHvFileStream::Read(void* buffer, ULONG count, ULONG* read) {
    if (!file_) return STG_E_READFAULT;
    if (!buffer) return STG_E_INVALIDPOINTER;
    if (read) *read = 0;
    ULONG ask = count;
    if (windowed_) {
        int64_t at;
        if (!Position(&at)) return STG_E_READFAULT;
        if (at < windowStart_ || at > WindowEnd()) return STG_E_ACCESSDENIED;
        int64_t left = WindowEnd() - at;
        if (static_cast<int64_t>(ask) > left) ask = static_cast<ULONG>(left);
    }
    DWORD got = 0;
    if (ask && !HvFileBuf_ReadFile(file_, buffer, ask, &got)) return S_FALSE;
    if (read) *read = got;
    return got < count ? S_FALSE : S_OK;
}

HRESULT IHvFileStream::Write(const void* buffer, ULONG count, ULONG* written) {
    if (!file_) return STG_E_WRITEFAULT;
    if (!buffer) return STG_E_INVALIDPOINTER;
    if (written) *written = 0;
    int64_t at;
    if (!Position(&at)) return STG_E_WRITEFAULT;
    if (guarded_ && at < windowStart_) return STG_E_ACCESSDENIED;
    DWORD put = 0;
    if (count && !HvFileBuf_WriteFile(file_, buffer, count, &put)) return STG_E_WRITEFAULT;
    if (written) *written = put;
    if (windowed_ && at + put > WindowEnd()) windowSize_ = at + put - windowStart_;
    return put < count ? STG_E_MEDIUMFULL : S_OK;
}

HRESULT IHvFileStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) {
    if (!file_) return STG_E_INVALIDFUNCTION;
    const bool fenced = windowed_ || guarded_;
    const int64_t base = fenced ? windowStart_ : 0;
    int64_t target;
    switch (origin) {
        case STREAM_SEEK_SET:
            if (__builtin_add_overflow(move.QuadPart, base, &target)) return STG_E_INVALIDFUNCTION;
            break;
        case STREAM_SEEK_CUR: {
            int64_t at;
            if (!Position(&at)) return STG_E_INVALIDFUNCTION;
            if (__builtin_add_overflow(at, move.QuadPart, &target)) return STG_E_INVALIDFUNCTION;
            break;
        }
        case STREAM_SEEK_END:
            if (windowed_) {
                if (__builtin_add_overflow(WindowEnd(), move.QuadPart, &target)) return STG_E_INVALIDFUNCTION;
            } else {
                LARGE_INTEGER size;
                if (!HvFileBuf_GetFileSizeEx(file_, &size)) return STG_E_INVALIDFUNCTION;
                if (__builtin_add_overflow(size.QuadPart, move.QuadPart, &target))
                    return STG_E_INVALIDFUNCTION;
            }
            break;
        default:
            if (!Position(&target)) return STG_E_INVALIDFUNCTION;
            break;
    }
    // Positions outside the fence are refused, never clamped.
    if (target < 0 || (fenced && target < windowStart_) || (windowed_ && target > WindowEnd()))
        return STG_E_INVALIDFUNCTION;
    LARGE_INTEGER to;
    to.QuadPart = target;
    if (!HvFileBuf_SetFilePointerEx(file_, to, nullptr, FILE_BEGIN)) return STG_E_INVALIDFUNCTION;
    if (position) position->QuadPart = static_cast<ULONGLONG>(target - base);
    return S_OK;
}

HRESULT IHvFileStream::SetSize(ULARGE_INTEGER) {
    return E_NOTIMPL;
}

HRESULT IHvFileStream::CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                              ULARGE_INTEGER* written) {
    if (!target) return STG_E_INVALIDPOINTER;
    if (count.QuadPart == 0x7FFFFFFFFFFFFFFFull) return E_UNEXPECTED;
    if (read) read->QuadPart = 0;
    if (written) written->QuadPart = 0;
    ULONG block = count.QuadPart < kCopyBlock ? static_cast<ULONG>(count.QuadPart) : kCopyBlock;
    void* buffer = GlobalAlloc(GPTR, block ? block : 1);
    if (!buffer) return E_OUTOFMEMORY;
    HRESULT hr = S_OK;
    uint64_t left = count.QuadPart, totalRead = 0, totalWritten = 0;
    while (left) {
        ULONG ask = left < block ? static_cast<ULONG>(left) : block;
        ULONG got = 0, put = 0;
        HRESULT r = Read(buffer, ask, &got);
        if (FAILED(r)) {
            hr = r;
            break;
        }
        totalRead += got;
        if (got) {
            hr = target->Write(buffer, got, &put);
            totalWritten += put;
            if (FAILED(hr)) break;
        }
        if (got < ask) break;
        left -= got;
    }
    GlobalFree(buffer);
    if (read) read->QuadPart = totalRead;
    if (written) written->QuadPart = totalWritten;
    return hr;
}

HRESULT IHvFileStream::Commit(DWORD) {
    return S_OK;
}
HRESULT IHvFileStream::Revert() {
    return E_NOTIMPL;
}
HRESULT IHvFileStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return E_NOTIMPL;
}
HRESULT IHvFileStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return E_NOTIMPL;
}

HRESULT IHvFileStream::Stat(STATSTG* stat, DWORD) {
    if (!stat) return STG_E_INVALIDPOINTER;
    ZeroMemory(stat, sizeof *stat);
    stat->type = STGTY_STREAM;
    stat->grfMode = 2;
    stat->cbSize.QuadPart = windowed_ ? static_cast<ULONGLONG>(windowSize_) : 0;
    return S_OK;
}

HRESULT IHvFileStream::Clone(IStream**) {
    return E_NOTIMPL;
}
