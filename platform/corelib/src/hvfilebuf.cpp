#include "hvcore/hvfilebuf.h"

#include "hvcore/hvresult.h"

#include <cstring>

namespace {

// The buffer holds the file bytes [base, base + length); the bytes [dirtyFrom, dirtyTo) of it are newer than
// the file. position and size are the logical ones the callers see.
struct FileBuffer {
    HANDLE file;
    uint8_t* data;
    uint32_t capacity;
    uint32_t length;
    uint32_t dirtyFrom;
    uint32_t dirtyTo;
    int64_t base;
    int64_t position;
    int64_t size;
    DWORD failure; // the Win32 error of the first failed flush, 0 when none
};

// Few handles are ever buffered at once: a save and an open or two.
constexpr int kSlots = 16;
FileBuffer* g_slots[kSlots];
SRWLOCK g_bufferListLock = SRWLOCK_INIT;
volatile LONG g_attached = 0;

FileBuffer* Find(HANDLE file) {
    if (g_attached == 0) return nullptr;
    FileBuffer* found = nullptr;
    AcquireSRWLockShared(&g_bufferListLock);
    for (FileBuffer* b : g_slots)
        if (b && b->file == file) {
            found = b;
            break;
        }
    ReleaseSRWLockShared(&g_bufferListLock);
    return found;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

BOOL SeekFile(HANDLE file, int64_t at) {
    LARGE_INTEGER to;
    to.QuadPart = at;
    return SetFilePointerEx(file, to, nullptr, FILE_BEGIN);
}

// Writes the dirty bytes to the file.
BOOL WriteDirty(FileBuffer* b) {
    if (b->dirtyTo <= b->dirtyFrom) return TRUE;
    DWORD count = b->dirtyTo - b->dirtyFrom, put = 0;
    BOOL ok = SeekFile(b->file, b->base + b->dirtyFrom) &&
              WriteFile(b->file, b->data + b->dirtyFrom, count, &put, nullptr);
    if (ok && put != count) {
        SetLastError(ERROR_DISK_FULL);
        ok = FALSE;
    }
    b->dirtyFrom = b->dirtyTo = 0;
    if (!ok && !b->failure) b->failure = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    return ok;
}

// Writes the dirty bytes and empties the buffer at the logical position.
BOOL Drop(FileBuffer* b) {
    BOOL ok = WriteDirty(b);
    b->base = b->position;
    b->length = 0;
    return ok;
}

BOOL Read(FileBuffer* b, void* buffer, DWORD count, DWORD* read) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    DWORD done = 0;
    BOOL ok = TRUE;
    while (done < count) {
        int64_t offset = b->position - b->base;
        if (offset >= 0 && offset < b->length) {
            DWORD part = static_cast<DWORD>(b->length - offset);
            if (part > count - done) part = count - done;
            std::memcpy(out + done, b->data + offset, part);
            done += part;
            b->position += part;
            continue;
        }
        DWORD got = 0;
        if (!Drop(b) || !SeekFile(b->file, b->position)) {
            ok = FALSE;
            break;
        }
        if (count - done >= b->capacity) {
            // A large read goes straight to the caller's memory.
            ok = ReadFile(b->file, out + done, count - done, &got, nullptr);
            done += got;
            b->position += got;
            b->base = b->position;
            break;
        }
        ok = ReadFile(b->file, b->data, b->capacity, &got, nullptr);
        b->length = ok ? got : 0;
        if (!ok || got == 0) break; // a failure, or the end of the file: fewer bytes, like ReadFile
    }
    if (read) *read = done;
    return ok;
}

BOOL Write(FileBuffer* b, const void* buffer, DWORD count, DWORD* written) {
    if (written) *written = 0;
    if (b->failure) return Fail(b->failure);
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    DWORD done = 0;
    while (done < count) {
        int64_t offset = b->position - b->base;
        // Bytes go into the buffer when they continue or overwrite what it holds.
        if (offset >= 0 && offset <= b->length && offset < b->capacity) {
            uint32_t at = static_cast<uint32_t>(offset);
            DWORD part = b->capacity - at;
            if (part > count - done) part = count - done;
            std::memcpy(b->data + at, in + done, part);
            if (b->dirtyTo <= b->dirtyFrom) {
                b->dirtyFrom = at;
                b->dirtyTo = at + part;
            } else {
                if (at < b->dirtyFrom) b->dirtyFrom = at;
                if (at + part > b->dirtyTo) b->dirtyTo = at + part;
            }
            if (at + part > b->length) b->length = at + part;
            done += part;
            b->position += part;
            if (b->position > b->size) b->size = b->position;
            continue;
        }
        if (!Drop(b)) return FALSE;
        if (count - done >= b->capacity) {
            // A large write goes straight to the file.
            DWORD want = count - done, put = 0;
            if (!SeekFile(b->file, b->position) || !WriteFile(b->file, in + done, want, &put, nullptr)) {
                if (!b->failure) b->failure = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
                return FALSE;
            }
            done += put;
            b->position += put;
            b->base = b->position;
            if (b->position > b->size) b->size = b->position;
            if (put < want) {
                b->failure = ERROR_DISK_FULL;
                break;
            }
        }
    }
    if (written) *written = done;
    return TRUE;
}

BOOL Sync(FileBuffer* b) {
    BOOL ok = Drop(b);
    if (!SeekFile(b->file, b->position)) return FALSE;
    return ok;
}

} // namespace

HRESULT HvFileBuf_Attach(HANDLE file, uint32_t capacity) {
    if (!file || file == INVALID_HANDLE_VALUE) return E_INVALIDARG;
    if (Find(file)) return S_FALSE;
    LARGE_INTEGER zero{}, now{}, size{};
    if (!SetFilePointerEx(file, zero, &now, FILE_CURRENT) || !GetFileSizeEx(file, &size)) return E_INVALIDARG;
    if (!capacity) capacity = HVFILEBUF_DEFAULT_CAPACITY;
    auto* b = static_cast<FileBuffer*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(FileBuffer)));
    if (!b) return E_OUTOFMEMORY;
    b->data = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, capacity));
    if (!b->data) {
        HeapFree(GetProcessHeap(), 0, b);
        return E_OUTOFMEMORY;
    }
    b->file = file;
    b->capacity = capacity;
    b->base = b->position = now.QuadPart;
    b->size = size.QuadPart;
    HRESULT hr = E_OUTOFMEMORY;
    AcquireSRWLockExclusive(&g_bufferListLock);
    for (FileBuffer*& slot : g_slots)
        if (!slot) {
            slot = b;
            InterlockedIncrement(&g_attached);
            hr = S_OK;
            break;
        }
    ReleaseSRWLockExclusive(&g_bufferListLock);
    if (FAILED(hr)) {
        HeapFree(GetProcessHeap(), 0, b->data);
        HeapFree(GetProcessHeap(), 0, b);
    }
    return hr;
}

HRESULT HvFileBuf_Detach(HANDLE file) {
    FileBuffer* b = Find(file);
    if (!b) return S_FALSE;
    BOOL ok = Sync(b);
    bool failed = !ok || b->failure;
    AcquireSRWLockExclusive(&g_bufferListLock);
    for (FileBuffer*& slot : g_slots)
        if (slot == b) {
            slot = nullptr;
            InterlockedDecrement(&g_attached);
        }
    ReleaseSRWLockExclusive(&g_bufferListLock);
    HeapFree(GetProcessHeap(), 0, b->data);
    HeapFree(GetProcessHeap(), 0, b);
    return failed ? HV_E_WRITE : S_OK;
}

HRESULT HvFileBuf_Flush(HANDLE file) {
    FileBuffer* b = Find(file);
    if (!b) return S_OK;
    BOOL ok = Sync(b);
    return ok && !b->failure ? S_OK : HV_E_WRITE;
}

BOOL HvFileBuf_ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read) {
    FileBuffer* b = Find(file);
    if (!b) {
        DWORD got = 0;
        BOOL ok = ReadFile(file, buffer, count, &got, nullptr);
        if (read) *read = got;
        return ok;
    }
    if (!buffer && count) return Fail(ERROR_INVALID_PARAMETER);
    return Read(b, buffer, count, read);
}

BOOL HvFileBuf_WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written) {
    FileBuffer* b = Find(file);
    if (!b) {
        DWORD put = 0;
        BOOL ok = WriteFile(file, buffer, count, &put, nullptr);
        if (written) *written = put;
        return ok;
    }
    if (!buffer && count) return Fail(ERROR_INVALID_PARAMETER);
    return Write(b, buffer, count, written);
}

BOOL HvFileBuf_SetFilePointerEx(HANDLE file, LARGE_INTEGER move, LARGE_INTEGER* position, DWORD method) {
    FileBuffer* b = Find(file);
    if (!b) return SetFilePointerEx(file, move, position, method);
    int64_t from;
    switch (method) {
        case FILE_BEGIN:
            from = 0;
            break;
        case FILE_CURRENT:
            from = b->position;
            break;
        case FILE_END:
            from = b->size;
            break;
        default:
            return Fail(ERROR_INVALID_PARAMETER);
    }
    int64_t target;
    if (__builtin_add_overflow(from, move.QuadPart, &target)) return Fail(ERROR_INVALID_PARAMETER);
    if (target < 0) return Fail(ERROR_NEGATIVE_SEEK);
    // Past the end the system may refuse a position (its limit depends on the volume): it is asked, so that
    // a hostile length fails as it would without the buffer. The buffer seeks before every access anyway.
    if (target > b->size && !SeekFile(b->file, target)) return FALSE;
    b->position = target;
    if (position) position->QuadPart = target;
    return TRUE;
}

BOOL HvFileBuf_GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
    FileBuffer* b = Find(file);
    if (!b) return GetFileSizeEx(file, size);
    if (!size) return Fail(ERROR_INVALID_PARAMETER);
    size->QuadPart = b->size;
    return TRUE;
}

BOOL HvFileBuf_SetEndOfFile(HANDLE file) {
    FileBuffer* b = Find(file);
    if (!b) return SetEndOfFile(file);
    if (!Sync(b)) return FALSE;
    if (!SetEndOfFile(file)) return FALSE;
    b->size = b->position;
    return TRUE;
}
