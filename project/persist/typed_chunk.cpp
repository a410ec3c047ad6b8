#include "project/persist/typed_chunk.h"

#include "project/persist/marker.h"
#include "project/persist/mixer_list.h"
#include "project/persist/mixer_records.h"
#include "project/persist/persist_hooks.h"
#include "project/persist/project_file_ids.h"

#include "hvcore/hvriff.h"
#include "hvcore/hvsummary.h"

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

HRESULT ProjectFile_WriteTypedChunk(HANDLE file, IHvFileStream* stream, GUID id, ...) {
    if (!stream) return E_INVALIDARG;
    uint64_t location;
    HRESULT hr = riff64_PrepareChunk(file, &id, &location);
    if (FAILED(hr)) return hr;
    TypedChunkHandler handler;
    if (!Find(id, &handler) || !handler.write) return E_UNEXPECTED;
    va_list args;
    va_start(args, id);
    hr = handler.write(stream, &args);
    va_end(args);
    if (FAILED(hr)) return hr;
    return riff64_CompleteChunk(file, location);
}

HRESULT ProjectFile_ReadTypedChunkV(HANDLE file, IHvFileStream* stream, uint64_t* size, const GUID& id,
                                    va_list* args) {
    if (!stream || !size) return E_INVALIDARG;
    uint64_t dataSize = *size;
    *size = 0;
    if (dataSize > HVRIFF64_MAX_SIZE) return E_INVALIDARG;
    uint64_t start;
    HRESULT hr = riff64_SaveLocation(file, &start);
    if (FAILED(hr)) return hr;
    TypedChunkHandler handler;
    HRESULT result = E_UNEXPECTED;
    if (Find(id, &handler) && handler.read) {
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
