#include "project/persist/mixer_list.h"

#include "project/persist/mixer_snapshot.h"
#include "project/persist/persist_hooks.h"
#include "project/persist/persist_results.h"
#include "project/persist/project_file_ids.h"
#include "project/persist/stream_text.h"
#include "project/persist/typed_chunk.h"
#include "project/project.h"

#include "audio/audiodevice.h"
#include "hvcore/hverror.h"
#include "hvcore/hvlang.h"
#include "hvcore/hvriff.h"

#include <cstring>
#include <cwchar>

namespace {

using namespace projectfile;

constexpr UINT kStringOldestMixer = 1551;
constexpr uint32_t kLegacyBlock = 556;
constexpr int32_t kLegacyNodeTag = 1;
// Far above any mixer; a damaged count cannot ask for more.
constexpr int32_t kMaxLegacyPorts = 256;

// Reads within an older record's body: reading stops without error where the body ends.
class LegacyBody {
public:
    LegacyBody(IStream* stream, uint32_t size) : stream_(stream), remaining_(size) {}
    bool Ended() const { return remaining_ == 0; }
    HRESULT Read(void* out, uint32_t bytes) {
        if (bytes > remaining_) return HV_E_READ;
        HRESULT hr = IStream_ReadExact(stream_, out, bytes);
        if (SUCCEEDED(hr)) remaining_ -= bytes;
        return hr;
    }
    HRESULT Skip(uint32_t bytes) {
        if (bytes > remaining_) return HV_E_READ;
        HRESULT hr = IStream_SkipBytes(stream_, bytes);
        if (SUCCEEDED(hr)) remaining_ -= bytes;
        return hr;
    }
    // int32 character count and that many UTF-16 units; what does not fit the field is skipped.
    HRESULT ReadText(wchar_t* field) {
        field[0] = 0;
        int32_t count = 0;
        HRESULT hr = Read(&count, 4);
        if (FAILED(hr) || count == 0) return hr;
        if (count < 0 || static_cast<uint64_t>(count) * 2 > remaining_) return HV_E_READ;
        int32_t keep = count < HVMIXERNODE_TEXT - 1 ? count : HVMIXERNODE_TEXT - 1;
        hr = Read(field, static_cast<uint32_t>(keep) * 2);
        if (SUCCEEDED(hr)) field[keep] = 0;
        if (SUCCEEDED(hr) && count > keep) hr = Skip(static_cast<uint32_t>(count - keep) * 2);
        return hr;
    }
    uint64_t remaining_;

private:
    IStream* stream_;
};

HRESULT SkipChunk(HANDLE file, uint64_t size, uint64_t* padded) {
    int64_t skipped = riff64_SkipChunk(file, size);
    if (skipped < 0) return static_cast<HRESULT>(skipped);
    *padded = static_cast<uint64_t>(skipped);
    return S_OK;
}

// Writes count at the stream's start and leaves it at its end.
HRESULT FinishPending(IStream* pending, int32_t count) {
    uint64_t end = 0;
    HRESULT hr = IStream_Tell(pending, &end);
    if (SUCCEEDED(hr)) hr = IStream_SeekTo(pending, 0);
    if (SUCCEEDED(hr)) hr = IStream_WriteExact(pending, &count, 4);
    if (SUCCEEDED(hr)) hr = IStream_SeekTo(pending, end);
    return hr;
}

void SetPending(HVPROJECT* project, IStream* pending) {
    if (project->audio.pendingNodes) project->audio.pendingNodes->Release();
    project->audio.pendingNodes = pending;
}

HRESULT WriteNodeChunk(HANDLE file, IHvFileStream* stream, HVMIXERNODESTATE* state) {
    return ProjectFile_WriteTypedChunk(file, stream, kMixerNodeChunk, state, 0, 0);
}

// Node records that a read left pending (no mixer made them into nodes yet) are saved again as they are, so
// that opening and saving a project without an audio engine keeps its busses.
HRESULT WritePendingNodeChunks(HANDLE file, IHvFileStream* stream, IStream* pending) {
    if (!pending) return S_OK;
    uint64_t keep = 0;
    IStream_Tell(pending, &keep);
    int32_t count = 0;
    HRESULT hr = IStream_SeekTo(pending, 0);
    if (SUCCEEDED(hr)) hr = IStream_ReadExact(pending, &count, 4);
    HVMIXERNODESTATE* state = MixerNodeState_Alloc();
    if (!state) hr = E_OUTOFMEMORY;
    for (int32_t i = 0; i < count && SUCCEEDED(hr); ++i) {
        MixerNodeState_Clear(state);
        std::memset(state, 0, sizeof *state);
        MixerNodeState_Init(state);
        hr = MixerNodeState_Read(pending, 0, state);
        if (SUCCEEDED(hr)) hr = WriteNodeChunk(file, stream, state);
    }
    MixerNodeState_Free(state);
    IStream_SeekTo(pending, keep);
    return hr;
}

} // namespace

HRESULT ProjectFile_WriteMixerList(HANDLE file, IHvFileStream* stream, HVPROJECT* project) {
    if (!stream || !project) return E_INVALIDARG;
    uint64_t location;
    HRESULT hr = riff64_PrepareList(file, &kMixerList, &location);
    if (FAILED(hr)) return hr;
    hr = ProjectFile_WriteTypedChunk(file, stream, kAudioPropertiesChunk, &project->audio, 0, 0);
    if (FAILED(hr)) return hr;
    // A node that cannot be captured or written drops the rest of the nodes, not the save.
    int count = MixerNodes_GetCount();
    HVMIXERNODESTATE* state = MixerNodeState_Alloc();
    bool ok = state != nullptr;
    for (int i = 0; i < count && ok; ++i) {
        MixerNodeState_Clear(state);
        std::memset(state, 0, sizeof *state);
        MixerNodeState_Init(state);
        HRESULT node = MixerNodes_CaptureEntry(i, &project->audio, state);
        if (node == S_FALSE) continue;
        ok = SUCCEEDED(node) && SUCCEEDED(WriteNodeChunk(file, stream, state));
    }
    MixerNodeState_Free(state);
    if (ok) WritePendingNodeChunks(file, stream, project->audio.pendingNodes);
    return riff64_CompleteChunk(file, location);
}

HRESULT ProjectFile_ReadMixerList(HANDLE file, HvTask* task, IHvFileStream* stream, HVPROJECT* project,
                                  uint64_t dataSize) {
    if (!stream || !project) return E_INVALIDARG;
    if (dataSize < 1) return HV_E_READ;
    uint64_t start;
    HRESULT hr = riff64_SaveLocation(file, &start);
    if (FAILED(hr)) return hr;
    GUID id;
    uint64_t size;
    if (dataSize < HVRIFF64_CHUNK_HEADER_SIZE || FAILED(riff64_ReadChunkHeader(file, &id, &size))) {
        riff64_RestoreLocation(file, start);
        return HV_E_READ;
    }
    ProjectAudio_SetDefaults(&project->audio);
    if (!IsEqualGUID(id, kAudioPropertiesChunk)) {
        hr = riff64_RestoreLocation(file, start);
        if (FAILED(hr)) return hr;
        return ProjectFile_ReadLegacyMixerList(file, task, stream, project, dataSize);
    }
    uint64_t remaining = dataSize - HVRIFF64_CHUNK_HEADER_SIZE;
    if (size > remaining) return HV_E_MALFORMED;
    uint64_t padded = size;
    hr = ProjectFile_ReadTypedChunk(file, stream, &padded, id, &project->audio);
    if (FAILED(hr)) return hr;
    ProjectAudio_ResetDevice(&project->audio);
    remaining = padded < remaining ? remaining - padded : 0;

    IStream* pending = MixerStream_Create();
    HVMIXERNODESTATE* state = MixerNodeState_Alloc();
    int32_t count = 0;
    hr = pending && state ? IStream_WriteExact(pending, &count, 4) : E_OUTOFMEMORY;
    while (SUCCEEDED(hr) && remaining > 0) {
        if (remaining < HVRIFF64_CHUNK_HEADER_SIZE) {
            hr = HV_E_READ;
            break;
        }
        hr = riff64_ReadChunkHeader(file, &id, &size);
        if (FAILED(hr)) break;
        remaining -= HVRIFF64_CHUNK_HEADER_SIZE;
        if (size > remaining) {
            hr = HV_E_MALFORMED;
            break;
        }
        padded = size;
        if (IsEqualGUID(id, kMixerNodeChunk)) {
            MixerNodeState_Clear(state);
            std::memset(state, 0, sizeof *state);
            MixerNodeState_Init(state);
            hr = ProjectFile_ReadTypedChunk(file, stream, &padded, id, state);
            if (SUCCEEDED(hr)) hr = MixerNodeState_Write(state, pending, 0, 0);
            if (SUCCEEDED(hr)) ++count;
        } else {
            hr = SkipChunk(file, size, &padded);
        }
        remaining = padded < remaining ? remaining - padded : 0;
    }
    MixerNodeState_Free(state);
    if (SUCCEEDED(hr)) hr = FinishPending(pending, count);
    if (FAILED(hr)) {
        if (pending) pending->Release();
        return hr;
    }
    SetPending(project, pending);
    return S_OK;
}

HRESULT ProjectFile_ReadLegacyMixerList(HANDLE file, HvTask* task, IHvFileStream* stream, HVPROJECT* project,
                                        uint64_t dataSize) {
    uint64_t start;
    HRESULT hr = riff64_SaveLocation(file, &start);
    if (FAILED(hr)) return hr;
    GUID id;
    uint64_t size;
    hr = dataSize >= HVRIFF64_CHUNK_HEADER_SIZE ? riff64_ReadChunkHeader(file, &id, &size) : HV_E_READ;
    riff64_RestoreLocation(file, start);
    if (FAILED(hr)) return HV_E_READ;
    if (IsEqualGUID(id, kLegacyMixerPropsChunk)) {
        if (task && Persist_Hooks().openedKind(project) == 0) {
            wchar_t text[512];
            HvLoadString(HvLang_GetCurrent(), kStringOldestMixer, text, 512);
            HvErrorHandler_DetailsAddString(PERSIST_S_OLDMIXER, L"%s", text);
        }
        return S_FALSE;
    }
    hr = ProjectFile_ReadOlderMixerList(file, stream, project, dataSize);
    if (FAILED(hr)) {
        riff64_RestoreLocation(file, start);
        return HV_E_READ;
    }
    return hr;
}

HRESULT ProjectFile_ReadOlderMixerList(HANDLE file, IHvFileStream* stream, HVPROJECT* project,
                                       uint64_t dataSize) {
    if (!stream || !project) return E_INVALIDARG;
    if (dataSize < 1) return HV_E_READ;
    uint64_t start;
    HRESULT hr = riff64_SaveLocation(file, &start);
    if (FAILED(hr)) return hr;
    GUID id;
    uint64_t size;
    if (dataSize < HVRIFF64_CHUNK_HEADER_SIZE || FAILED(riff64_ReadChunkHeader(file, &id, &size))) {
        riff64_RestoreLocation(file, start);
        return HV_E_READ;
    }
    ProjectAudio_SetDefaults(&project->audio);
    if (!IsEqualGUID(id, kOlderAudioPropertiesChunk)) return HV_E_READ;
    uint64_t remaining = dataSize - HVRIFF64_CHUNK_HEADER_SIZE;
    if (size > remaining) return HV_E_MALFORMED;
    uint64_t padded = size;
    hr = ProjectFile_ReadLegacyMixerChunk(file, stream, &padded, id, &project->audio);
    if (FAILED(hr)) return hr;
    remaining = padded < remaining ? remaining - padded : 0;
    HVAUDIODEVICEINFO device;
    HvAudioDevice_GetCurrent(&device);
    int deviceChanged = project->audio.deviceType != device.type;
    ProjectAudio_AdoptCurrentDevice(&project->audio);

    IStream* pending = MixerStream_Create();
    HVMIXERNODESTATE* state = MixerNodeState_Alloc();
    int32_t count = 0;
    bool nodesOk = pending && state && SUCCEEDED(IStream_WriteExact(pending, &count, 4));
    while (remaining > 0) {
        if (remaining < HVRIFF64_CHUNK_HEADER_SIZE) return HV_E_READ;
        hr = riff64_ReadChunkHeader(file, &id, &size);
        if (FAILED(hr)) break;
        remaining -= HVRIFF64_CHUNK_HEADER_SIZE;
        if (size > remaining) {
            hr = HV_E_MALFORMED;
            break;
        }
        padded = size;
        if (IsEqualGUID(id, kOlderMixerNodeChunk) && nodesOk) {
            MixerNodeState_Clear(state);
            std::memset(state, 0, sizeof *state);
            MixerNodeState_Init(state);
            HRESULT node = ProjectFile_ReadLegacyMixerChunk(file, stream, &padded, id, state);
            if (SUCCEEDED(node)) {
                MixerNodeState_AdoptCurrentDevice(state, deviceChanged);
                node = MixerNodeState_Write(state, pending, 0, 0);
            }
            // A node that cannot be read drops every node record, not the project.
            if (SUCCEEDED(node))
                ++count;
            else
                nodesOk = false;
            if (!padded) hr = SkipChunk(file, size, &padded);
        } else {
            hr = SkipChunk(file, size, &padded);
        }
        if (FAILED(hr)) break;
        remaining = padded < remaining ? remaining - padded : 0;
    }
    MixerNodeState_Free(state);
    if (FAILED(hr) || !nodesOk || FAILED(FinishPending(pending, count))) {
        if (pending) pending->Release();
        return FAILED(hr) ? hr : S_OK;
    }
    SetPending(project, pending);
    return S_OK;
}

HRESULT ProjectFile_ReadLegacyMixerChunk(HANDLE file, IHvFileStream* stream, uint64_t* size, const GUID& id,
                                         void* target) {
    if (!IsEqualGUID(id, kOlderAudioPropertiesChunk) && !IsEqualGUID(id, kOlderMixerNodeChunk)) return E_FAIL;
    return ProjectFile_ReadTypedChunk(file, stream, size, id, target);
}

HRESULT ProjectFile_SkipUnsupportedChunk(HANDLE file, IHvFileStream* stream, uint64_t* size) {
    if (!stream || !size) return E_INVALIDARG;
    uint64_t start;
    HRESULT hr = riff64_SaveLocation(file, &start);
    if (FAILED(hr)) return hr;
    stream->SetWindow(TRUE, TRUE, static_cast<int64_t>(start), static_cast<int64_t>(*size));
    stream->SetWindow(FALSE, FALSE, 0, 0);
    hr = SkipChunk(file, *size, size);
    return FAILED(hr) ? hr : E_UNEXPECTED;
}

HRESULT ProjectAudio_ReadLegacy(IStream* stream, HVPROJECTAUDIO* audio) {
    if (!stream || !audio) return E_INVALIDARG;
    uint64_t start = 0;
    HRESULT hr = IStream_Tell(stream, &start);
    if (FAILED(hr)) return hr;
    uint32_t tag = 0, bodySize = 0;
    hr = IStream_ReadExact(stream, &tag, 4);
    if (FAILED(hr)) return hr;
    if (tag != HVAUDIOPROPS_TAG) {
        IStream_SeekTo(stream, start);
        return PERSIST_E_TAG;
    }
    hr = IStream_ReadExact(stream, &bodySize, 4);
    if (FAILED(hr)) return hr;
    LegacyBody body(stream, bodySize);
    uint8_t block[kLegacyBlock] = {};
    hr = body.Read(block, kLegacyBlock);
    if (FAILED(hr)) return hr;
    auto word = [&](size_t at) {
        int32_t v;
        std::memcpy(&v, block + at, 4);
        return v;
    };
    audio->masterMode = word(0);
    audio->deviceType = word(4);
    std::memcpy(audio->deviceName, block + 8, 520);
    audio->deviceName[259] = 0;
    audio->deviceOption = word(528);
    audio->reservedValue = word(532);
    int32_t busses = word(536) - 1;
    audio->busCount = busses < 0 ? 0 : busses > 32 ? 32 : busses;
    int32_t chains = word(540);
    audio->fxCount = chains < 0 ? 0 : chains > 128 ? 128 : chains;
    audio->formatTag = word(544) ? word(544) : 1;
    audio->sampleRate = word(548);
    audio->bitDepth = word(552);
    audio->channelCount = 2;
    // The ports follow while the body lasts: the master, each bus, each FX chain, the default port.
    int32_t* r = audio->routing;
    int32_t* order[1 + 32 + 128 + 1];
    int n = 0;
    order[n++] = &r[HVROUTE_MASTER];
    for (int i = 0; i < audio->busCount; ++i) order[n++] = &r[HVROUTE_BUS + i];
    for (int i = 0; i < audio->fxCount; ++i) order[n++] = &r[HVROUTE_FX + i];
    order[n++] = &r[HVROUTE_DEFAULT];
    for (int i = 0; i < n && !body.Ended() && n <= kMaxLegacyPorts; ++i) {
        hr = body.Read(order[i], 4);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT MixerNodeState_ReadLegacy(IStream* stream, HVMIXERNODESTATE* s) {
    if (!stream || !s) return E_INVALIDARG;
    uint64_t start = 0;
    HRESULT hr = IStream_Tell(stream, &start);
    if (FAILED(hr)) return hr;
    int32_t tag = 0;
    uint32_t bodySize = 0;
    hr = IStream_ReadExact(stream, &tag, 4);
    if (FAILED(hr)) return hr;
    if (tag != kLegacyNodeTag) {
        IStream_SeekTo(stream, start);
        return PERSIST_E_TAG;
    }
    hr = IStream_ReadExact(stream, &bodySize, 4);
    if (FAILED(hr)) return hr;
    LegacyBody body(stream, bodySize);
#define STEP(expr)                                                                                           \
    do {                                                                                                     \
        if (body.Ended()) return S_OK;                                                                       \
        hr = (expr);                                                                                         \
        if (FAILED(hr)) return hr;                                                                           \
    } while (0)
    int32_t kind = 0, variant = 0, number = 0;
    STEP(body.Read(&kind, 4));
    s->kind = kind;
    STEP(body.Read(&variant, 4));
    if (kind == 3)
        s->kind = variant ? HVNODE_BUS : HVNODE_MASTER;
    else if (kind == 4 && variant)
        s->kind = HVNODE_BUS;
    else if (kind == 5)
        s->kind = HVNODE_FX;
    STEP(body.Read(&s->ports[0], 4));
    STEP(body.ReadText(s->name));
    STEP(body.ReadText(s->defaultName));
    STEP(body.ReadText(s->userName));
    STEP(body.Read(&number, 4));
    if (s->kind == HVNODE_BUS && number == 0) s->kind = HVNODE_MASTER;
    s->nodeNumber = number;
    s->number = s->kind == HVNODE_BUS ? number - 1 : number;
    uint32_t skip = 0;
    STEP(body.Read(&skip, 4));
    STEP(body.Skip(skip));
    STEP(body.Read(s->gains, 16));
    double pan[2] = {};
    STEP(body.Read(pan, 16));
    s->pannerFloats[0] = static_cast<float>(pan[0]);
    s->pannerFloats[1] = static_cast<float>(pan[1]);
    STEP(body.Read(s->switches, 12));
    STEP(body.Read(&s->graphMarker[0], 4));
    uint64_t graphSize = 0;
    STEP(body.Read(&graphSize, 8));
#undef STEP
    if (!graphSize) return S_OK;
    if (graphSize > body.remaining_) return HV_E_READ;
    IStream* graph = MixerStream_Create();
    if (!graph) return E_OUTOFMEMORY;
    ULARGE_INTEGER count, read{}, written{};
    count.QuadPart = graphSize;
    hr = stream->CopyTo(graph, count, &read, &written);
    if (SUCCEEDED(hr) && written.QuadPart != graphSize) hr = HV_E_READ;
    if (FAILED(hr)) {
        graph->Release();
        return hr;
    }
    IStream_SeekTo(graph, 0);
    if (s->graph[0]) s->graph[0]->Release();
    s->graph[0] = graph;
    s->graphPresent = 1;
    return S_OK;
}

void ProjectAudio_AdoptCurrentDevice(HVPROJECTAUDIO* audio) {
    if (!audio) return;
    HVAUDIODEVICEINFO device;
    HvAudioDevice_GetCurrent(&device);
    if (audio->deviceType != device.type || std::wcscmp(audio->deviceName, device.name) != 0) {
        audio->deviceType = device.type;
        lstrcpynW(audio->deviceName, device.name, 260);
    }
    for (int i = 0; i < 3; ++i) audio->routing[HVROUTE_MASTER + i] = device.ports[i];
    for (int i = 0; i < audio->busCount && HVROUTE_BUS + i < HVROUTE_FX; ++i)
        if (audio->routing[HVROUTE_BUS + i] >= 0) audio->routing[HVROUTE_BUS + i] = device.ports[0];
    audio->routing[HVROUTE_DEFAULT] = device.ports[0];
}

void MixerNodeState_AdoptCurrentDevice(HVMIXERNODESTATE* s, int deviceChanged) {
    if (!s || !deviceChanged) return;
    HVAUDIODEVICEINFO device;
    HvAudioDevice_GetCurrent(&device);
    if (s->kind == HVNODE_MASTER) {
        for (int i = 0; i < 3; ++i) s->ports[i] = device.ports[i];
    } else if ((s->kind == HVNODE_BUS && s->ports[0] >= 0) || s->kind == HVNODE_MONITOR) {
        s->ports[0] = device.ports[0];
    }
    s->pannerFloats[0] = device.pannerFloats[0];
    s->pannerFloats[1] = device.pannerFloats[1];
    s->pannerFloats[3] = 1.0f;
    s->pannerFloats[4] = device.pannerFloats[4];
    s->pannerInts[0] = device.pannerInts[0];
    s->pannerInts[1] = device.pannerInts[1];
}
