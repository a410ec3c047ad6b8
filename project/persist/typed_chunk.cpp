#include "project/persist/typed_chunk.h"

#include "project/persist/marker.h"
#include "project/persist/mixer_list.h"
#include "project/persist/mixer_records.h"
#include "project/persist/persist_hooks.h"
#include "project/persist/project_file_ids.h"
#include "project/persist/chunk_io.h"
#include "project/persist/typed_chunk_model.h"

#include "project/persist/memory_stream.h"

#include "hvcore/hvriff.h"
#include "hvcore/hvsummary.h"

#include <cstdlib>
#include <cstring>

namespace {

using namespace projectfile;

HRESULT WriteMarker(IStream* stream, va_list* args) {
    const _hvmarker* marker = va_arg(*args, const _hvmarker*);
    return marker ? marker->Persist(stream, 0) : E_INVALIDARG;
}
HRESULT ReadMarker(IStream* stream, va_list* args) {
    tHVLIST* list = va_arg(*args, tHVLIST*);
    return _hvmarker::Create(stream, 0, list, -1, 0);
}
HRESULT WriteSummary(IStream* stream, va_list* args) {
    return HvSummary_Persist(va_arg(*args, const HvSummary*), stream);
}
HRESULT ReadSummary(IStream* stream, va_list* args) {
    return HvSummary_Create(stream, va_arg(*args, HvSummary*));
}
HRESULT WriteSettings(IStream* stream, va_list* args) {
    return Persist_Hooks().writeSettings(va_arg(*args, HVPROJECT*), stream, 0);
}
HRESULT ReadSettings(IStream* stream, va_list* args) {
    HVPROJECT* project = va_arg(*args, HVPROJECT*);
    DWORD* formatWord = va_arg(*args, DWORD*);
    DWORD ignored = 0;
    return Persist_Hooks().readSettings(stream, 0, project, formatWord ? formatWord : &ignored);
}

HRESULT WriteAudioProperties(IStream* stream, va_list* args) {
    HVPROJECTAUDIO* audio = va_arg(*args, HVPROJECTAUDIO*);
    int withNodes = va_arg(*args, int);
    int partial = va_arg(*args, int);
    return ProjectAudio_Write(audio, stream, withNodes, partial);
}
HRESULT ReadAudioProperties(IStream* stream, va_list* args) {
    return ProjectAudio_Read(stream, 0, va_arg(*args, HVPROJECTAUDIO*));
}
HRESULT WriteMixerNode(IStream* stream, va_list* args) {
    HVMIXERNODESTATE* state = va_arg(*args, HVMIXERNODESTATE*);
    int trackParts = va_arg(*args, int);
    int partial = va_arg(*args, int);
    return MixerNodeState_Write(state, stream, trackParts, partial);
}
HRESULT ReadMixerNode(IStream* stream, va_list* args) {
    return MixerNodeState_Read(stream, 0, va_arg(*args, HVMIXERNODESTATE*));
}

HRESULT ReadOlderAudio(IStream* stream, va_list* args) {
    return ProjectAudio_ReadLegacy(stream, va_arg(*args, HVPROJECTAUDIO*));
}
HRESULT ReadOlderNode(IStream* stream, va_list* args) {
    return MixerNodeState_ReadLegacy(stream, va_arg(*args, HVMIXERNODESTATE*));
}

HRESULT NoReader(IStream*, va_list*) {
    return E_UNEXPECTED;
}

const TypedChunkHandler kBuiltIn[] = {
    {kMarkerChunk, WriteMarker, ReadMarker},
    {kSummaryChunk, WriteSummary, ReadSummary},
    {kFolderSettingsChunk, WriteSummary, ReadSummary},
    {kHeaderChunk, WriteSettings, ReadSettings},
    {kAudioPropertiesChunk, WriteAudioProperties, ReadAudioProperties},
    {kMixerNodeChunk, WriteMixerNode, ReadMixerNode},
    {kOlderAudioPropertiesChunk, nullptr, ReadOlderAudio},
    {kOlderMixerNodeChunk, nullptr, ReadOlderNode},
    // Media records are framed by the media list itself.
    {kMediaChunk, nullptr, nullptr},
    {kTrackLegacyAudioFxChunk, nullptr, NoReader},
};

constexpr int kCapacity = 64;
TypedChunkHandler g_registered[kCapacity];
int g_count = 0;
SRWLOCK g_lock = SRWLOCK_INIT;

const TypedChunkHandler* FindBuiltIn(const GUID& id) {
    for (const TypedChunkHandler& h : kBuiltIn)
        if (IsEqualGUID(h.id, id)) return &h;
    int count = 0;
    const TypedChunkHandler* model = ProjectFile_ModelChunkHandlers(&count);
    for (int i = 0; i < count; ++i)
        if (IsEqualGUID(model[i].id, id)) return &model[i];
    return nullptr;
}

// Copies the handler of an id into out; false when the id has none.
bool Find(const GUID& id, TypedChunkHandler* out) {
    if (const TypedChunkHandler* builtIn = FindBuiltIn(id)) {
        *out = *builtIn;
        return true;
    }
    bool found = false;
    AcquireSRWLockShared(&g_lock);
    for (int i = 0; i < g_count && !found; ++i) {
        if (IsEqualGUID(g_registered[i].id, id)) {
            *out = g_registered[i];
            found = true;
        }
    }
    ReleaseSRWLockShared(&g_lock);
    return found;
}

} // namespace

HRESULT ProjectFile_RegisterTypedChunk(const TypedChunkHandler* handler) {
    if (!handler || (!handler->write && !handler->read)) return E_INVALIDARG;
    if (FindBuiltIn(handler->id)) return E_ACCESSDENIED;
    HRESULT hr = S_OK;
    AcquireSRWLockExclusive(&g_lock);
    int i = 0;
    while (i < g_count && !IsEqualGUID(g_registered[i].id, handler->id)) ++i;
    if (i < g_count)
        g_registered[i] = *handler;
    else if (g_count < kCapacity)
        g_registered[g_count++] = *handler;
    else
        hr = E_OUTOFMEMORY;
    ReleaseSRWLockExclusive(&g_lock);
    return hr;
}

void ProjectFile_UnregisterTypedChunk(const GUID& id) {
    AcquireSRWLockExclusive(&g_lock);
    for (int i = 0; i < g_count; ++i) {
        if (IsEqualGUID(g_registered[i].id, id)) {
            g_registered[i] = g_registered[--g_count];
            break;
        }
    }
    ReleaseSRWLockExclusive(&g_lock);
}

bool ProjectFile_HasTypedChunkWriter(const GUID& id) {
    TypedChunkHandler h;
    return Find(id, &h) && h.write;
}

bool ProjectFile_HasTypedChunkReader(const GUID& id) {
    TypedChunkHandler h;
    return Find(id, &h) && h.read && h.read != NoReader;
}

namespace {

// Records are staged in memory and reach the file in one write with their chunk header and padding, and
// chunks are read whole into memory for their reader: a project of many small records then costs two file
// calls per record instead of a dozen. Larger chunks are read through the fenced file stream.
constexpr uint64_t kMaxStagedRead = 16u << 20;

// One read buffer per nesting level of the calling thread.
struct Staging {
    uint8_t* data = nullptr;
    size_t capacity = 0;
    ~Staging() { std::free(data); }
    bool Reserve(size_t size) {
        if (size <= capacity) return true;
        size_t grown = capacity ? capacity : 4096;
        while (grown < size) grown *= 2;
        void* more = std::realloc(data, grown);
        if (!more) return false;
        data = static_cast<uint8_t*>(more);
        capacity = grown;
        return true;
    }
};
constexpr int kLevels = 4;
thread_local Staging t_staging[kLevels];
thread_local int t_depth = 0;

struct DepthGuard {
    int level;
    DepthGuard() : level(t_depth++) {}
    ~DepthGuard() { --t_depth; }
};

HRESULT WriteWhole(HANDLE file, const void* data, size_t size) {
    DWORD written = 0;
    if (!HvFileBuf_WriteFile(file, data, static_cast<DWORD>(size), &written))
        return HV_HRESULT_FROM_WIN32(GetLastError());
    return written == size ? S_OK : HV_E_WRITE;
}

} // namespace

HRESULT ProjectFile_WriteTypedChunk(HANDLE file, IHvFileStream* stream, GUID id, ...) {
    if (!stream) return E_INVALIDARG;
    TypedChunkHandler handler;
    if (!Find(id, &handler) || !handler.write) {
        // The chunk is begun as for any id, so that the file shows where the save stopped.
        uint64_t location;
        HRESULT hr = riff64_PrepareChunk(file, &id, &location);
        return FAILED(hr) ? hr : E_UNEXPECTED;
    }
    IHvMemoryBufferStream* staged = new IHvMemoryBufferStream();
    if (!staged) return E_OUTOFMEMORY;
    // Room for the chunk header first; the record follows it.
    uint8_t header[HVRIFF64_CHUNK_HEADER_SIZE] = {};
    ULONG n = 0;
    HRESULT hr = staged->Write(header, sizeof header, &n);
    va_list args;
    va_start(args, id);
    if (SUCCEEDED(hr)) hr = handler.write(staged, &args);
    va_end(args);
    ULONG size = 0;
    void* data = nullptr;
    if (SUCCEEDED(hr)) {
        LARGE_INTEGER zero{};
        ULARGE_INTEGER end{};
        hr = staged->Seek(zero, STREAM_SEEK_END, &end);
        size = static_cast<ULONG>(end.QuadPart);
    }
    uint64_t padded = Chunk_PaddedSize(size);
    uint8_t zeros[8] = {};
    if (SUCCEEDED(hr) && padded > size) hr = staged->Write(zeros, static_cast<ULONG>(padded - size), &n);
    if (SUCCEEDED(hr)) hr = staged->GetBuffer(&data, &n);
    if (SUCCEEDED(hr)) {
        uint64_t chunkSize = size;
        std::memcpy(data, &id, sizeof id);
        std::memcpy(static_cast<uint8_t*>(data) + sizeof id, &chunkSize, 8);
        hr = WriteWhole(file, data, static_cast<size_t>(padded));
    }
    staged->Release();
    return hr;
}

HRESULT ProjectFile_ReadTypedChunkV(HANDLE file, IHvFileStream* stream, uint64_t* size, const GUID& id,
                                    va_list* args) {
    if (!stream || !size) return E_INVALIDARG;
    uint64_t dataSize = *size;
    *size = 0;
    if (dataSize > HVRIFF64_MAX_SIZE) return E_INVALIDARG;
    uint64_t padded = Chunk_PaddedSize(dataSize);
    TypedChunkHandler handler;
    bool known = Find(id, &handler) && handler.read;
    if (known && padded <= kMaxStagedRead && t_depth < kLevels) {
        DepthGuard level;
        Staging& staging = t_staging[level.level];
        if (!staging.Reserve(static_cast<size_t>(padded) + 8)) return E_OUTOFMEMORY;
        DWORD got = 0;
        if (padded && !HvFileBuf_ReadFile(file, staging.data, static_cast<DWORD>(padded), &got))
            return HV_HRESULT_FROM_WIN32(GetLastError());
        // The last chunk of a file may lack its padding, not its data.
        if (got < dataSize) return HV_E_READ;
        if (got < padded) {
            LARGE_INTEGER by;
            by.QuadPart = static_cast<LONGLONG>(padded - got);
            if (!HvFileBuf_SetFilePointerEx(file, by, nullptr, FILE_CURRENT))
                return HV_HRESULT_FROM_WIN32(GetLastError());
        }
        *size = padded;
        IHvMemoryBufferStream* view = new IHvMemoryBufferStream(
            staging.data, static_cast<ULONG>(staging.capacity), static_cast<ULONG>(dataSize));
        if (!view) return E_OUTOFMEMORY;
        HRESULT result = handler.read(view, args);
        view->Release();
        return result;
    }
    uint64_t start;
    HRESULT hr = riff64_SaveLocation(file, &start);
    if (FAILED(hr)) return hr;
    HRESULT result = E_UNEXPECTED;
    if (known) {
        hr = stream->SetWindow(TRUE, TRUE, static_cast<int64_t>(start), static_cast<int64_t>(dataSize));
        if (FAILED(hr)) return hr;
        result = handler.read(stream, args);
        stream->SetWindow(FALSE, FALSE, 0, 0);
    }
    hr = riff64_RestoreLocation(file, start);
    if (FAILED(hr)) return hr;
    int64_t skipped = riff64_SkipChunk(file, dataSize);
    if (skipped < 0) return static_cast<HRESULT>(skipped);
    *size = static_cast<uint64_t>(skipped);
    return result;
}

HRESULT ProjectFile_ReadTypedChunk(HANDLE file, IHvFileStream* stream, uint64_t* size, GUID id, ...) {
    va_list args;
    va_start(args, id);
    HRESULT hr = ProjectFile_ReadTypedChunkV(file, stream, size, id, &args);
    va_end(args);
    return hr;
}

HRESULT ProjectFile_ForEachMember(HANDLE file, uint64_t dataSize, const GUID& id, ListMemberFn member,
                                  void* context) {
    uint64_t remaining = dataSize;
    while (remaining > 0) {
        if (remaining < HVRIFF64_CHUNK_HEADER_SIZE) return HV_E_READ;
        GUID chunk;
        uint64_t size;
        HRESULT hr = riff64_ReadChunkHeader(file, &chunk, &size);
        if (FAILED(hr)) return hr == HV_E_MALFORMED ? hr : HV_E_READ;
        remaining -= HVRIFF64_CHUNK_HEADER_SIZE;
        // A member that claims more than its list holds is refused before anything reads it.
        if (size > remaining) return HV_E_MALFORMED;
        uint64_t padded = 0;
        if (IsEqualGUID(chunk, id)) {
            hr = member(context, size, &padded);
            if (FAILED(hr)) return hr;
        } else {
            int64_t skipped = riff64_SkipChunk(file, size);
            if (skipped < 0) return static_cast<HRESULT>(skipped);
            padded = static_cast<uint64_t>(skipped);
        }
        remaining = padded < remaining ? remaining - padded : 0;
    }
    return S_OK;
}
