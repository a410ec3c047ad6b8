#include "hvcore/hvriff.h"

#include "hvcore/hvfilebuf.h"
#include "hvlasterror.h"

#include <cstring>

namespace {

#pragma pack(push, 1)
struct ChunkHeader {
    GUID id;
    uint64_t size;
};
struct FileHeader {
    GUID riff;
    uint64_t size;
    GUID fileId;
};
#pragma pack(pop)
static_assert(sizeof(ChunkHeader) == HVRIFF64_CHUNK_HEADER_SIZE);
static_assert(sizeof(FileHeader) == HVRIFF64_FILE_HEADER_SIZE);

HRESULT Tell(HANDLE file, uint64_t* pos) {
    LARGE_INTEGER zero{}, now{};
    if (!HvFileBuf_SetFilePointerEx(file, zero, &now, FILE_CURRENT)) return hvcore_internal::LastErrorResult();
    *pos = static_cast<uint64_t>(now.QuadPart);
    return S_OK;
}

HRESULT SeekTo(HANDLE file, uint64_t pos) {
    if (pos > static_cast<uint64_t>(INT64_MAX)) return E_INVALIDARG;
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(pos);
    return HvFileBuf_SetFilePointerEx(file, to, nullptr, FILE_BEGIN) ? S_OK : hvcore_internal::LastErrorResult();
}

HRESULT WriteAllToFile(HANDLE file, const void* data, uint64_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (size) {
        DWORD part = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!HvFileBuf_WriteFile(file, p, part, &written)) return HV_E_WRITE;
        if (written != part) return HV_E_WRITE;
        p += part;
        size -= part;
    }
    return S_OK;
}

HRESULT ReadAll(HANDLE file, void* data, DWORD size) {
    DWORD read = 0;
    if (!HvFileBuf_ReadFile(file, data, size, &read)) return HV_E_READ;
    return read == size ? S_OK : HV_E_READ;
}

uint64_t Padded(uint64_t size) {
    return (size + 7) & ~uint64_t{7};
}

HRESULT WritePadding(HANDLE file, uint64_t size) {
    static const uint8_t zeros[8] = {};
    uint64_t pad = Padded(size) - size;
    return pad ? WriteAllToFile(file, zeros, pad) : S_OK;
}

// Writes a 64-bit value at an absolute offset and returns to where the position was.
HRESULT PatchSize(HANDLE file, uint64_t at, uint64_t value, uint64_t back) {
    HRESULT hr = SeekTo(file, at);
    if (SUCCEEDED(hr)) hr = WriteAllToFile(file, &value, sizeof value);
    HRESULT hrBack = SeekTo(file, back);
    return FAILED(hr) ? hr : hrBack;
}

// Whether a chunk of padded size fits in what is left: exactly, or because the file lacks its last padding.
bool FitsIn(uint64_t padded, uint64_t left) {
    return padded <= left || Padded(left) == padded;
}

} // namespace

HRESULT riff64_WriteFileID(HANDLE file, const GUID* fileId, uint64_t bodySize) {
    if (!fileId || bodySize > HVRIFF64_MAX_SIZE) return E_INVALIDARG;
    FileHeader h{HVRIFF64_ID_RIFF, HVRIFF64_FILE_HEADER_SIZE + bodySize, *fileId};
    return WriteAllToFile(file, &h, sizeof h);
}

HRESULT riff64_ReadFileID(HANDLE file, uint64_t* bodySize, GUID* fileId) {
    if (bodySize) *bodySize = 0;
    if (fileId) *fileId = GUID{};
    FileHeader h;
    HRESULT hr = ReadAll(file, &h, sizeof h);
    if (FAILED(hr)) return hr;
    if (!IsEqualGUID(h.riff, HVRIFF64_ID_RIFF) || h.size < HVRIFF64_FILE_HEADER_SIZE ||
        h.size > HVRIFF64_MAX_SIZE)
        return HV_E_MALFORMED;
    if (bodySize) *bodySize = h.size - HVRIFF64_FILE_HEADER_SIZE;
    if (fileId) *fileId = h.fileId;
    return S_OK;
}

HRESULT riff64_PrepareChunk(HANDLE file, const GUID* id, uint64_t* location) {
    if (!id || !location) return E_POINTER;
    HRESULT hr = Tell(file, location);
    if (FAILED(hr)) return hr;
    ChunkHeader h{*id, 0};
    return WriteAllToFile(file, &h, sizeof h);
}

HRESULT riff64_PrepareList(HANDLE file, const GUID* listType, uint64_t* location) {
    if (!listType) return E_POINTER;
    HRESULT hr = riff64_PrepareChunk(file, &HVRIFF64_ID_LIST, location);
    if (FAILED(hr)) return hr;
    return WriteAllToFile(file, listType, sizeof *listType);
}

HRESULT riff64_CompleteChunk(HANDLE file, uint64_t location) {
    uint64_t end;
    HRESULT hr = Tell(file, &end);
    if (FAILED(hr)) return hr;
    uint64_t header = location == 0 ? HVRIFF64_FILE_HEADER_SIZE : HVRIFF64_CHUNK_HEADER_SIZE;
    if (end < location + header) return E_INVALIDARG;
    uint64_t size = end - location;
    hr = PatchSize(file, location + sizeof(GUID), size, end);
    if (FAILED(hr)) return hr;
    return WritePadding(file, size);
}

HRESULT riff64_WriteChunk(HANDLE file, const GUID* id, const void* data, uint64_t size, uint64_t* location) {
    if (!id || (size && !data)) return E_POINTER;
    if (size > HVRIFF64_MAX_SIZE) return E_INVALIDARG;
    uint64_t start;
    HRESULT hr = Tell(file, &start);
    if (FAILED(hr)) return hr;
    ChunkHeader h{*id, HVRIFF64_CHUNK_HEADER_SIZE + size};
    hr = WriteAllToFile(file, &h, sizeof h);
    if (SUCCEEDED(hr)) hr = WriteAllToFile(file, data, size);
    if (SUCCEEDED(hr)) hr = WritePadding(file, size);
    if (SUCCEEDED(hr) && location) *location = start;
    return hr;
}

HRESULT riff64_UpdateRIFFSize(HANDLE file, uint64_t location) {
    uint64_t here;
    HRESULT hr = Tell(file, &here);
    if (FAILED(hr)) return hr;
    LARGE_INTEGER size;
    if (!HvFileBuf_GetFileSizeEx(file, &size)) return hvcore_internal::LastErrorResult();
    uint64_t end = static_cast<uint64_t>(size.QuadPart);
    if (end < location + HVRIFF64_CHUNK_HEADER_SIZE) return E_INVALIDARG;
    return PatchSize(file, location + sizeof(GUID), end - location, here);
}

HRESULT riff64_ReadChunkHeader(HANDLE file, GUID* id, uint64_t* dataSize) {
    if (!id || !dataSize) return E_POINTER;
    *dataSize = 0;
    ChunkHeader h;
    HRESULT hr = ReadAll(file, &h, sizeof h);
    if (FAILED(hr)) return hr;
    *id = h.id;
    if (h.size < HVRIFF64_CHUNK_HEADER_SIZE || h.size > HVRIFF64_MAX_SIZE) return HV_E_MALFORMED;
    *dataSize = h.size - HVRIFF64_CHUNK_HEADER_SIZE;
    return S_OK;
}

HRESULT riff64_ReadListHeader(HANDLE file, GUID* listType, uint64_t* dataSize) {
    if (!listType || !dataSize) return E_POINTER;
    GUID id;
    uint64_t size;
    HRESULT hr = riff64_ReadChunkHeader(file, &id, &size);
    if (FAILED(hr)) return hr;
    if (!IsEqualGUID(id, HVRIFF64_ID_LIST) || size < HVRIFF64_LIST_TYPE_SIZE) return HV_E_MALFORMED;
    hr = ReadAll(file, listType, sizeof *listType);
    if (FAILED(hr)) return hr;
    *dataSize = size - HVRIFF64_LIST_TYPE_SIZE;
    return S_OK;
}

HRESULT riff64_FindChunkHeader(HANDLE file, const GUID* id, uint64_t* dataSize, uint64_t* limit) {
    if (!id || !dataSize || !limit) return E_POINTER;
    *dataSize = 0;
    while (*limit >= HVRIFF64_CHUNK_HEADER_SIZE) {
        GUID found;
        uint64_t size;
        HRESULT hr = riff64_ReadChunkHeader(file, &found, &size);
        if (FAILED(hr)) return hr;
        *limit -= HVRIFF64_CHUNK_HEADER_SIZE;
        if (!FitsIn(Padded(size), *limit)) return HV_E_MALFORMED;
        if (IsEqualGUID(found, *id)) {
            *dataSize = size;
            return S_OK;
        }
        int64_t skipped = riff64_SkipChunk(file, size);
        if (skipped < 0) return static_cast<HRESULT>(skipped);
        *limit = static_cast<uint64_t>(skipped) <= *limit ? *limit - static_cast<uint64_t>(skipped) : 0;
    }
    return HV_E_NOTFOUND;
}

HRESULT riff64_FindListChunk(HANDLE file, const GUID* listType, uint64_t* dataSize, uint64_t* limit) {
    if (!listType || !dataSize || !limit) return E_POINTER;
    for (;;) {
        uint64_t size;
        HRESULT hr = riff64_FindChunkHeader(file, &HVRIFF64_ID_LIST, &size, limit);
        if (FAILED(hr)) return hr;
        if (size < HVRIFF64_LIST_TYPE_SIZE) return HV_E_MALFORMED;
        GUID type;
        hr = ReadAll(file, &type, sizeof type);
        if (FAILED(hr)) return hr;
        *limit = *limit > HVRIFF64_LIST_TYPE_SIZE ? *limit - HVRIFF64_LIST_TYPE_SIZE : 0;
        if (IsEqualGUID(type, *listType)) {
            *dataSize = size - HVRIFF64_LIST_TYPE_SIZE;
            return S_OK;
        }
        int64_t skipped = riff64_SkipChunk(file, size - HVRIFF64_LIST_TYPE_SIZE);
        if (skipped < 0) return static_cast<HRESULT>(skipped);
        uint64_t taken = static_cast<uint64_t>(skipped);
        *limit = taken <= *limit ? *limit - taken : 0;
    }
}

int64_t riff64_SkipChunk(HANDLE file, uint64_t dataSize) {
    if (dataSize > HVRIFF64_MAX_SIZE) return E_INVALIDARG;
    uint64_t padded = Padded(dataSize);
    LARGE_INTEGER by;
    by.QuadPart = static_cast<LONGLONG>(padded);
    if (!HvFileBuf_SetFilePointerEx(file, by, nullptr, FILE_CURRENT)) return hvcore_internal::LastErrorResult();
    return static_cast<int64_t>(padded);
}

HRESULT riff64_ReadData(HANDLE file, void* buffer, uint32_t size) {
    if (!buffer && size) return E_POINTER;
    return size ? ReadAll(file, buffer, size) : S_OK;
}

HRESULT riff64_GetNumListEntries(HANDLE file, uint64_t dataSize, int32_t* count) {
    if (!count) return E_POINTER;
    *count = 0;
    uint64_t start;
    HRESULT hr = Tell(file, &start);
    if (FAILED(hr)) return hr;
    uint64_t left = dataSize;
    int32_t n = 0;
    while (left >= HVRIFF64_CHUNK_HEADER_SIZE) {
        GUID id;
        uint64_t size;
        hr = riff64_ReadChunkHeader(file, &id, &size);
        if (FAILED(hr)) break;
        left -= HVRIFF64_CHUNK_HEADER_SIZE;
        uint64_t padded = Padded(size);
        if (!FitsIn(padded, left)) {
            hr = HV_E_MALFORMED;
            break;
        }
        int64_t skipped = riff64_SkipChunk(file, size);
        if (skipped < 0) {
            hr = static_cast<HRESULT>(skipped);
            break;
        }
        left = padded <= left ? left - padded : 0;
        if (n == INT32_MAX) {
            hr = HV_E_MALFORMED;
            break;
        }
        ++n;
    }
    HRESULT back = SeekTo(file, start);
    if (FAILED(hr)) return hr;
    if (FAILED(back)) return back;
    *count = n;
    return S_OK;
}

HRESULT riff64_SaveLocation(HANDLE file, uint64_t* location) {
    if (!location) return E_POINTER;
    return Tell(file, location);
}

HRESULT riff64_RestoreLocation(HANDLE file, uint64_t location) {
    return SeekTo(file, location);
}

HRESULT riff_WriteFileID(HANDLE file, uint32_t formType) {
    const uint32_t header[3] = {HV_FOURCC('R', 'I', 'F', 'F'), 4, formType};
    return WriteAllToFile(file, header, sizeof header);
}

HRESULT riff_UpdateRIFFSize(HANDLE file, int32_t delta) {
    uint64_t here;
    HRESULT hr = Tell(file, &here);
    if (FAILED(hr)) return hr;
    uint32_t size = 0;
    hr = SeekTo(file, 4);
    if (SUCCEEDED(hr)) hr = ReadAll(file, &size, sizeof size);
    if (SUCCEEDED(hr)) {
        size = static_cast<uint32_t>(static_cast<int64_t>(size) + delta);
        hr = SeekTo(file, 4);
    }
    if (SUCCEEDED(hr)) hr = WriteAllToFile(file, &size, sizeof size);
    HRESULT back = SeekTo(file, here);
    return FAILED(hr) ? hr : back;
}

HRESULT riff_SaveLocation(HANDLE file, uint32_t* location) {
    if (!location) return E_POINTER;
    uint64_t pos;
    HRESULT hr = Tell(file, &pos);
    if (FAILED(hr)) return hr;
    if (pos > UINT32_MAX) return E_UNEXPECTED;
    *location = static_cast<uint32_t>(pos);
    return S_OK;
}

HRESULT riff_RestoreLocation(HANDLE file, uint32_t location) {
    return SeekTo(file, location);
}
