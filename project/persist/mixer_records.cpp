#include "project/persist/mixer_records.h"

#include "project/persist/persist_results.h"
#include "project/persist/stream_text.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"

#include <cstring>
#include <cwchar>

const int32_t kMixerGainMasks[6] = {1, 2, 16, 32, 4, 8};

namespace {

#pragma pack(push, 4)
struct NodeHeader {
    uint32_t flags; // version in bits 0-26
    int32_t size;   // 200
    int32_t kind;
    int32_t outputPort;
    int32_t number; // busses from 1
    double gains[6];
    double levels[2];
    int32_t switches[3];
    float pannerFloats[5];
    int32_t pannerInts[2];
    int32_t nameBytes;
    int32_t defaultNameBytes;
    int32_t userNameBytes;
    int32_t contextCount;
    int32_t chainPostVolume;
    int32_t orderValue;
    int32_t secondPort;
    int32_t portMode;
    int32_t secondNameBytes;
    int32_t ports[10];
};
struct SynthBlock {
    int32_t size; // 28
    int32_t value;
    int32_t textBytes[3];
    int32_t values[2];
};
#pragma pack(pop)
static_assert(sizeof(NodeHeader) == HVNODERECORD_HEADER);
static_assert(offsetof(NodeHeader, gains) == 20);
static_assert(offsetof(NodeHeader, levels) == 68);
static_assert(offsetof(NodeHeader, switches) == 84);
static_assert(offsetof(NodeHeader, pannerFloats) == 96);
static_assert(offsetof(NodeHeader, nameBytes) == 124);
static_assert(offsetof(NodeHeader, contextCount) == 136);
static_assert(offsetof(NodeHeader, secondNameBytes) == 156);
static_assert(offsetof(NodeHeader, ports) == 160);
static_assert(sizeof(SynthBlock) == 28);

// The properties block.
#pragma pack(push, 4)
struct PropertiesBlock {
    int32_t size; // 2028
    int32_t masterMode;
    int32_t channelCount;
    int32_t deviceType;
    wchar_t deviceName[260];
    int32_t deviceOption;
    int32_t reservedValue;
    int32_t busCount;
    int32_t fxCount;
    int32_t synthCount;
    int32_t routeMaster[10];
    int32_t routeBus[32];
    int32_t routeFx[128];
    int32_t routeSynth[128];
    int32_t routeDefault;
    int32_t formatTag;
    int32_t sampleRate;
    int32_t bitDepth;
    int32_t routeFurther;
    int32_t auxCount;
    int32_t routeAux[32];
    int32_t routeAux2[32];
};
#pragma pack(pop)
static_assert(sizeof(PropertiesBlock) == HVAUDIOPROPS_BLOCK);
static_assert(offsetof(PropertiesBlock, deviceOption) == 536);
static_assert(offsetof(PropertiesBlock, routeMaster) == 556);
static_assert(offsetof(PropertiesBlock, routeBus) == 596);
static_assert(offsetof(PropertiesBlock, routeFx) == 724);
static_assert(offsetof(PropertiesBlock, routeSynth) == 1236);
static_assert(offsetof(PropertiesBlock, routeDefault) == 1748);
static_assert(offsetof(PropertiesBlock, routeFurther) == 1764);
static_assert(offsetof(PropertiesBlock, routeAux) == 1772);
static_assert(offsetof(PropertiesBlock, routeAux2) == 1900);

// Far above what any mixer holds; damaged counts and sizes stop here before anything is allocated.
constexpr int32_t kMaxNodes = 4096;
constexpr int32_t kMaxContexts = 256;
constexpr uint32_t kMaxTextBytes = 65536;

constexpr uint32_t kFlagsWritten = HVNODERECORD_VERSION | HVNODERECORD_F_PORTS | HVNODERECORD_F_INSENDS |
                                   HVNODERECORD_F_OUTSENDS | HVNODERECORD_F_NEWSYNTH;

int32_t TextBytes(const wchar_t* text) {
    return static_cast<int32_t>((std::wcslen(text) + 1) * sizeof(wchar_t));
}

void Release(IStream** stream) {
    if (*stream) (*stream)->Release();
    *stream = nullptr;
}

HRESULT Rewind(IStream* stream) {
    return IStream_SeekTo(stream, 0);
}

// Writes int64 size and the stream's bytes from its start (size 0 for none); the stream is rewound after.
HRESULT WriteSizedStream(IStream* target, IStream* source) {
    uint64_t size = MixerStream_Size(source);
    HRESULT hr = IStream_WriteExact(target, &size, 8);
    if (FAILED(hr) || !size) return hr;
    hr = Rewind(source);
    if (FAILED(hr)) return hr;
    ULARGE_INTEGER count, read{}, written{};
    count.QuadPart = size;
    hr = source->CopyTo(target, count, &read, &written);
    Rewind(source);
    if (FAILED(hr)) return hr;
    return written.QuadPart == size ? S_OK : HV_E_WRITE;
}

HRESULT WriteSends(IStream* target, int32_t count, IStream* sends) {
    if (!sends) count = 0;
    HRESULT hr = IStream_WriteExact(target, &count, 4);
    if (SUCCEEDED(hr)) hr = WriteSizedStream(target, count ? sends : nullptr);
    return hr;
}

// Reads within a record's body: every read lowers what remains, and no read may pass the body's end.
class Body {
public:
    Body(IStream* stream, uint32_t size) : stream_(stream), remaining_(size) {}
    bool Ended() const { return remaining_ == 0; }
    uint64_t Remaining() const { return remaining_; }
    HRESULT Read(void* out, uint32_t bytes) {
        if (bytes > remaining_) return HV_E_READ;
        HRESULT hr = IStream_ReadExact(stream_, out, bytes);
        if (SUCCEEDED(hr)) remaining_ -= bytes;
        return hr;
    }
    // int64 size and that many bytes into a new stream (null for size 0).
    HRESULT ReadSizedStream(IStream** out) {
        *out = nullptr;
        uint64_t size = 0;
        HRESULT hr = Read(&size, 8);
        if (FAILED(hr) || !size) return hr;
        if (size > remaining_) return HV_E_READ;
        IStream* copy = MixerStream_Create();
        if (!copy) return E_OUTOFMEMORY;
        ULARGE_INTEGER count, read{}, written{};
        count.QuadPart = size;
        hr = stream_->CopyTo(copy, count, &read, &written);
        if (SUCCEEDED(hr) && written.QuadPart != size) hr = HV_E_READ;
        if (FAILED(hr)) {
            copy->Release();
            return hr;
        }
        remaining_ -= size;
        Rewind(copy);
        *out = copy;
        return S_OK;
    }
    // bytes of UTF-16 into a 260-unit field, cut at 259 characters.
    HRESULT ReadText(wchar_t* field, int32_t bytes) {
        field[0] = 0;
        if (bytes == 0) return S_OK;
        if (bytes < 0 || static_cast<uint32_t>(bytes) > kMaxTextBytes || bytes % 2) return HV_E_READ;
        wchar_t* buffer = static_cast<wchar_t*>(HvMem_AllocZ(bytes + sizeof(wchar_t)));
        if (!buffer) return E_OUTOFMEMORY;
        HRESULT hr = Read(buffer, static_cast<uint32_t>(bytes));
        if (SUCCEEDED(hr)) lstrcpynW(field, buffer, HVMIXERNODE_TEXT);
        HvMem_Free(buffer);
        return hr;
    }

private:
    IStream* stream_;
    uint64_t remaining_;
};

void ReleaseOwned(HVMIXERNODESTATE* state) {
    Release(&state->outSends);
    Release(&state->inSends);
    Release(&state->graph[0]);
    Release(&state->graph[1]);
    Release(&state->synthState);
    Release(&state->trackParts);
    if (state->viewContexts.cbItem) {
        for (int i = 0; i < state->viewContexts.nItems; ++i)
            if (IStream* s = reinterpret_cast<IStream**>(state->viewContexts.pItems)[i]) s->Release();
        HvList_Destroy(&state->viewContexts);
    }
    state->viewContexts = tHVLIST{};
    for (wchar_t*& text : state->synthInfo.texts) {
        if (text) CoTaskMemFree(text);
        text = nullptr;
    }
}

HRESULT AddViewContext(HVMIXERNODESTATE* state, IStream* context) {
    if (!state->viewContexts.cbItem) {
        HRESULT hr = HvList_CreatePtrList(&state->viewContexts, 4, 4);
        if (FAILED(hr)) return hr;
    }
    return HvList_InsertList(&state->viewContexts, -1, &context, 1);
}

wchar_t* TaskText(const wchar_t* text) {
    size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
    if (copy) std::memcpy(copy, text, bytes);
    return copy;
}

HRESULT WriteSynthPart(HVMIXERNODESTATE* state, IStream* stream) {
    const HVSOFTSYNTHINFO& info = state->synthInfo;
    SynthBlock block{};
    block.size = sizeof block;
    block.value = info.value;
    for (int i = 0; i < 3; ++i)
        block.textBytes[i] = (info.textFlags & (2 << i)) && info.texts[i] ? TextBytes(info.texts[i]) : 0;
    block.values[0] = info.values[0];
    block.values[1] = info.values[1];
    int32_t blockSize = sizeof block;
    HRESULT hr = IStream_WriteExact(stream, &blockSize, 4);
    if (SUCCEEDED(hr)) hr = IStream_WriteExact(stream, &block, sizeof block);
    for (int i = 0; i < 3 && SUCCEEDED(hr); ++i)
        if (block.textBytes[i]) hr = IStream_WriteExact(stream, info.texts[i], block.textBytes[i]);
    if (SUCCEEDED(hr)) hr = WriteSizedStream(stream, state->synthState);
    return hr;
}

HRESULT ReadSynthText(Body& body, int32_t bytes, wchar_t** out) {
    wchar_t field[HVMIXERNODE_TEXT];
    HRESULT hr = body.ReadText(field, bytes);
    if (FAILED(hr) || !bytes) return hr;
    *out = TaskText(field);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT ReadSynthPart(Body& body, uint32_t flags, HVMIXERNODESTATE* state) {
    HVSOFTSYNTHINFO& info = state->synthInfo;
    HRESULT hr;
    if (!(flags & HVNODERECORD_F_NEWSYNTH)) {
        // The older form: the value and the first text as a character count and its units.
        int32_t words[2];
        hr = body.Read(words, sizeof words);
        if (FAILED(hr)) return hr;
        info.value = words[0];
        if (words[1] < 0 || words[1] > static_cast<int32_t>(kMaxTextBytes / 2)) return HV_E_READ;
        if (words[1]) {
            wchar_t field[HVMIXERNODE_TEXT];
            int32_t bytes = words[1] * 2;
            hr = body.ReadText(field, bytes);
            if (FAILED(hr)) return hr;
            field[words[1] < HVMIXERNODE_TEXT ? words[1] : HVMIXERNODE_TEXT - 1] = 0;
            info.texts[0] = TaskText(field);
            if (!info.texts[0]) return E_OUTOFMEMORY;
            info.textFlags |= 2;
        }
    } else {
        int32_t blockSize = 0;
        hr = body.Read(&blockSize, 4);
        if (FAILED(hr)) return hr;
        if (blockSize < static_cast<int32_t>(sizeof(SynthBlock)) || blockSize > 4096) return HV_E_READ;
        SynthBlock block{};
        hr = body.Read(&block, sizeof block);
        if (SUCCEEDED(hr) && blockSize > static_cast<int32_t>(sizeof block)) {
            uint8_t skip[4096];
            hr = body.Read(skip, blockSize - sizeof block);
        }
        if (FAILED(hr)) return hr;
        info.value = block.value;
        info.values[0] = block.values[0];
        info.values[1] = block.values[1];
        for (int i = 0; i < 3; ++i) {
            hr = ReadSynthText(body, block.textBytes[i], &info.texts[i]);
            if (FAILED(hr)) return hr;
            if (info.texts[i]) info.textFlags |= 2 << i;
        }
    }
    return body.Ended() ? S_OK : body.ReadSizedStream(&state->synthState);
}

// The name rules of a read record.
void SettleNames(HVMIXERNODESTATE* s, bool hadSecondName) {
    if (!hadSecondName) {
        lstrcpynW(s->secondName, s->defaultName, HVMIXERNODE_TEXT);
        s->defaultName[0] = 0;
    }
    if (s->kind == HVNODE_MONITOR) {
        s->defaultName[0] = s->secondName[0] = 0;
        return;
    }
    if (s->defaultName[0] && s->secondName[0] && std::wcscmp(s->defaultName, s->secondName) == 0) {
        if (s->kind != HVNODE_FX) s->defaultName[0] = 0;
        return;
    }
    if (!s->defaultName[0]) {
        lstrcpynW(s->defaultName, s->userName, HVMIXERNODE_TEXT);
        s->userName[0] = 0;
    }
    if (s->defaultName[0] && std::wcscmp(s->defaultName, s->name) == 0) s->defaultName[0] = 0;
}

HRESULT ReadSends(Body& body, int32_t* count, IStream** sends) {
    HRESULT hr = body.Read(count, 4);
    if (FAILED(hr)) return hr;
    if (*count < 0 || *count > kMaxNodes) return HV_E_READ;
    return body.Ended() ? S_OK : body.ReadSizedStream(sends);
}

HRESULT ReadGraph(Body& body, HVMIXERNODESTATE* state, int which) {
    HRESULT hr = body.Read(&state->graphMarker[which], 4);
    if (SUCCEEDED(hr) && !body.Ended()) hr = body.ReadSizedStream(&state->graph[which]);
    if (FAILED(hr)) return hr;
    state->clearGraph[which] = state->graphMarker[which] <= 0 && !state->graph[which];
    return S_OK;
}

HRESULT ReadBody(IStream* stream, int trackParts, const NodeHeader& h, uint32_t bodySize, bool hadSecondName,
                 HVMIXERNODESTATE* state) {
    Body body(stream, bodySize);
    HRESULT hr = S_OK;
    const int32_t counts[4] = {h.nameBytes, h.defaultNameBytes, h.userNameBytes,
                               hadSecondName ? h.secondNameBytes : 0};
    wchar_t* fields[4] = {state->name, state->defaultName, state->userName, state->secondName};
    for (int i = 0; i < 4 && SUCCEEDED(hr) && !body.Ended(); ++i) hr = body.ReadText(fields[i], counts[i]);
    SettleNames(state, hadSecondName);
    if (FAILED(hr) || body.Ended()) return hr;

    if (h.flags & HVNODERECORD_F_OUTSENDS) {
        hr = ReadSends(body, &state->outSendCount, &state->outSends);
        if (FAILED(hr) || body.Ended()) return hr;
    }
    if (h.flags & HVNODERECORD_F_INSENDS) {
        hr = ReadSends(body, &state->inSendCount, &state->inSends);
        if (FAILED(hr) || body.Ended()) return hr;
    }
    if (h.contextCount < 0 || h.contextCount > kMaxContexts) return HV_E_READ;
    for (int32_t i = 0; i < h.contextCount && !body.Ended(); ++i) {
        IStream* context = nullptr;
        hr = body.ReadSizedStream(&context);
        if (FAILED(hr)) return hr;
        if (!context) continue;
        hr = AddViewContext(state, context);
        if (FAILED(hr)) {
            context->Release();
            return hr;
        }
    }
    if (state->partial || body.Ended()) return S_OK;

    if (state->kind == HVNODE_SYNTH) {
        hr = ReadSynthPart(body, h.flags, state);
        if (FAILED(hr) || body.Ended()) return hr;
    }
    hr = ReadGraph(body, state, 0);
    if (FAILED(hr) || body.Ended()) return hr;
    if ((h.flags & 0x07FFFFFFu) >= HVNODERECORD_VERSION) {
        hr = ReadGraph(body, state, 1);
        if (FAILED(hr) || body.Ended()) return hr;
    }
    if (trackParts) hr = body.ReadSizedStream(&state->trackParts);
    if (SUCCEEDED(hr) && !body.Ended())
        hr = IStream_SkipBytes(stream, static_cast<int64_t>(body.Remaining()));
    return hr;
}

// Defaults of the parts of a block that an older, shorter block does not carry.
void PrepareBlock(PropertiesBlock* block) {
    std::memset(block, 0, sizeof *block);
    for (int32_t& port : block->routeAux) port = -2;
    for (int32_t& port : block->routeAux2) port = -2;
}

} // namespace

IStream* MixerStream_Create() {
    IStream* stream = nullptr;
    return SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) ? stream : nullptr;
}

uint64_t MixerStream_Size(IStream* stream) {
    if (!stream) return 0;
    STATSTG stat{};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return 0;
    return stat.cbSize.QuadPart;
}

HVMIXERNODESTATE* MixerNodeState_Init(HVMIXERNODESTATE* state) {
    if (!state) return nullptr;
    state->levels[0] = state->levels[1] = 1.0;
    for (double& gain : state->gains) gain = 1.0;
    state->synthInfo.size = sizeof(HVSOFTSYNTHINFO);
    state->orderValue = -1;
    state->secondPort = -2;
    state->portMode = 3;
    return state;
}

HVMIXERNODESTATE* MixerNodeState_Alloc() {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(HVMIXERNODESTATE));
    return MixerNodeState_Init(static_cast<HVMIXERNODESTATE*>(block));
}

void MixerNodeState_Clear(HVMIXERNODESTATE* state) {
    if (state) ReleaseOwned(state);
}

void MixerNodeState_Free(HVMIXERNODESTATE* state) {
    if (!state) return;
    ReleaseOwned(state);
    GlobalFree(state);
}

HRESULT MixerNodeState_Write(HVMIXERNODESTATE* state, IStream* stream, int trackParts, int partial) {
    if (!state || !stream) return E_INVALIDARG;
    NodeHeader h{};
    h.flags = kFlagsWritten | (partial ? HVNODERECORD_F_PARTIAL : 0);
    h.size = HVNODERECORD_HEADER;
    h.kind = state->kind;
    h.outputPort = state->ports[0];
    h.number = state->kind == HVNODE_BUS ? state->number + 1 : state->number;
    std::memcpy(h.gains, state->gains, sizeof h.gains);
    std::memcpy(h.levels, state->levels, sizeof h.levels);
    std::memcpy(h.switches, state->switches, sizeof h.switches);
    std::memcpy(h.pannerFloats, state->pannerFloats, sizeof h.pannerFloats);
    std::memcpy(h.pannerInts, state->pannerInts, sizeof h.pannerInts);
    h.nameBytes = TextBytes(state->name);
    h.defaultNameBytes = TextBytes(state->defaultName);
    h.userNameBytes = TextBytes(state->userName);
    h.secondNameBytes = TextBytes(state->secondName);
    h.contextCount = state->viewContexts.cbItem ? state->viewContexts.nItems : 0;
    h.chainPostVolume = state->chainPostVolume;
    h.orderValue = state->orderValue;
    h.secondPort = state->secondPort;
    h.portMode = state->portMode;
    std::memcpy(h.ports, state->ports, sizeof h.ports);

    int32_t headerSize = HVNODERECORD_HEADER;
    HRESULT hr = IStream_WriteExact(stream, &headerSize, 4);
    if (SUCCEEDED(hr)) hr = IStream_WriteExact(stream, &h, sizeof h);
    uint64_t sizeAt = 0;
    if (SUCCEEDED(hr)) hr = IStream_Tell(stream, &sizeAt);
    uint32_t bodySize = 0;
    if (SUCCEEDED(hr)) hr = IStream_WriteExact(stream, &bodySize, 4);
    if (SUCCEEDED(hr)) hr = IStream_WriteWideText(stream, state->name, h.nameBytes);
    if (SUCCEEDED(hr)) hr = IStream_WriteWideText(stream, state->defaultName, h.defaultNameBytes);
    if (SUCCEEDED(hr)) hr = IStream_WriteWideText(stream, state->userName, h.userNameBytes);
    if (SUCCEEDED(hr)) hr = IStream_WriteWideText(stream, state->secondName, h.secondNameBytes);
    if (SUCCEEDED(hr)) hr = WriteSends(stream, state->outSendCount, state->outSends);
    if (SUCCEEDED(hr)) hr = WriteSends(stream, state->inSendCount, state->inSends);
    for (int32_t i = 0; i < h.contextCount && SUCCEEDED(hr); ++i)
        hr = WriteSizedStream(stream, reinterpret_cast<IStream**>(state->viewContexts.pItems)[i]);
    if (!partial) {
        if (SUCCEEDED(hr) && state->kind == HVNODE_SYNTH) hr = WriteSynthPart(state, stream);
        for (int g = 0; g < 2 && SUCCEEDED(hr); ++g) {
            hr = IStream_WriteExact(stream, &state->graphMarker[g], 4);
            if (SUCCEEDED(hr)) hr = WriteSizedStream(stream, state->graph[g]);
        }
        // Track parts are written as the state holds them; a state without them writes size 0.
        if (SUCCEEDED(hr) && trackParts) hr = WriteSizedStream(stream, state->trackParts);
    }
    uint64_t end = 0;
    if (SUCCEEDED(hr)) hr = IStream_Tell(stream, &end);
    if (FAILED(hr)) return hr;
    if (end - sizeAt - 4 > UINT32_MAX) return E_FAIL;
    bodySize = static_cast<uint32_t>(end - sizeAt - 4);
    hr = IStream_SeekTo(stream, sizeAt);
    if (SUCCEEDED(hr)) hr = IStream_WriteExact(stream, &bodySize, 4);
    if (SUCCEEDED(hr)) hr = IStream_SeekTo(stream, end);
    return hr;
}

HRESULT MixerNodeState_ReadHeader(IStream* stream, uint8_t buffer[HVNODERECORD_HEADER], uint32_t* sizeOut) {
    if (!stream || !buffer) return E_INVALIDARG;
    std::memset(buffer, 0, HVNODERECORD_HEADER);
    uint32_t first = 0;
    HRESULT hr = IStream_ReadExact(stream, &first, 4);
    if (FAILED(hr)) return hr;
    uint32_t size;
    if ((first & ~(HVNODERECORD_F_NEWSYNTH | HVNODERECORD_F_PARTIAL)) == 2) {
        // The older form has no size before its header: the word read is its first field.
        std::memcpy(buffer, &first, 4);
        size = HVNODERECORD_OLD_HEADER;
        hr = IStream_ReadExact(stream, buffer + 4, size - 4);
    } else {
        size = first;
        if (size < HVNODERECORD_OLD_HEADER || size > 4096) return PERSIST_E_UNKNOWNSIZE;
        uint32_t keep = size < HVNODERECORD_HEADER ? size : HVNODERECORD_HEADER;
        hr = IStream_ReadExact(stream, buffer, keep);
        if (SUCCEEDED(hr) && size > keep) hr = IStream_SkipBytes(stream, size - keep);
    }
    if (sizeOut) *sizeOut = size;
    return hr;
}

HRESULT MixerNodeState_Read(IStream* stream, int trackParts, HVMIXERNODESTATE* state) {
    if (!stream || !state) return E_INVALIDARG;
    state->clearGraph[0] = state->clearGraph[1] = 0;
    NodeHeader h{};
    // What the older, shorter header does not carry.
    h.orderValue = -1;
    h.secondPort = -2;
    h.portMode = 3;
    h.secondNameBytes = 0;
    uint8_t buffer[HVNODERECORD_HEADER];
    uint32_t headerSize = 0;
    HRESULT hr = MixerNodeState_ReadHeader(stream, buffer, &headerSize);
    if (FAILED(hr)) return hr;
    std::memcpy(&h, buffer, headerSize < HVNODERECORD_HEADER ? headerSize : HVNODERECORD_HEADER);
    uint32_t bodySize = 0;
    hr = IStream_ReadExact(stream, &bodySize, 4);
    if (FAILED(hr)) return hr;

    state->kind = h.kind;
    state->partial = (h.flags & HVNODERECORD_F_PARTIAL) ? 1 : 0;
    state->ports[0] = h.outputPort;
    if ((h.kind == HVNODE_FX || h.kind == HVNODE_SYNTH) && h.outputPort < 0) state->ports[0] = 0;
    std::memcpy(state->ports + 1, h.ports + 1, sizeof(int32_t) * 9);
    if (h.flags & HVNODERECORD_F_PORTS) {
        state->secondPort = h.secondPort;
        state->portMode = h.portMode;
    } else {
        state->secondPort = -2;
        state->portMode = 3;
    }
    state->nodeNumber = h.number;
    state->number = h.kind == HVNODE_BUS ? h.number - 1 : h.number;
    state->orderValue = h.orderValue;
    std::memcpy(state->gains, h.gains, sizeof h.gains);
    std::memcpy(state->levels, h.levels, sizeof h.levels);
    std::memcpy(state->switches, h.switches, sizeof h.switches);
    std::memcpy(state->pannerFloats, h.pannerFloats, sizeof h.pannerFloats);
    std::memcpy(state->pannerInts, h.pannerInts, sizeof h.pannerInts);
    state->chainPostVolume = headerSize > offsetof(NodeHeader, chainPostVolume) ? h.chainPostVolume : 0;

    bool hadSecondName = headerSize >= HVNODERECORD_HEADER && h.secondNameBytes != 0;
    hr = ReadBody(stream, trackParts, h, bodySize, hadSecondName, state);
    if (FAILED(hr)) {
        Release(&state->synthState);
        Release(&state->graph[0]);
        Release(&state->graph[1]);
        Release(&state->trackParts);
    }
    return hr;
}

HRESULT ProjectAudio_WriteNodeOrder(HVPROJECTAUDIO* audio, IStream* stream) {
    if (!audio || !stream) return E_INVALIDARG;
    int32_t count = MixerNodes_GetCount();
    HRESULT hr = IStream_WriteExact(stream, &count, 4);
    for (int32_t i = 0; i < count && SUCCEEDED(hr); ++i) {
        int32_t order = MixerNodes_GetOrderValue(i);
        hr = IStream_WriteExact(stream, &order, 4);
    }
    return hr;
}

HRESULT ProjectAudio_WritePendingNodes(HVPROJECTAUDIO* audio, IStream* stream, int32_t* count, int allNodes) {
    if (!audio || !stream || !count) return E_INVALIDARG;
    IStream* pending = audio->pendingNodes;
    audio->pendingNodes = nullptr;
    if (!pending) return S_OK;
    HRESULT hr = Rewind(pending);
    int32_t stored = 0;
    if (SUCCEEDED(hr)) hr = IStream_ReadExact(pending, &stored, 4);
    if (SUCCEEDED(hr) && (stored < 0 || stored > kMaxNodes)) hr = HV_E_READ;
    HVMIXERNODESTATE* state = SUCCEEDED(hr) ? MixerNodeState_Alloc() : nullptr;
    if (SUCCEEDED(hr) && !state) hr = E_OUTOFMEMORY;
    for (int32_t i = 0; i < stored && SUCCEEDED(hr); ++i) {
        MixerNodeState_Clear(state);
        std::memset(state, 0, sizeof *state);
        MixerNodeState_Init(state);
        hr = MixerNodeState_Read(pending, 1, state);
        if (FAILED(hr)) break;
        // A list that starts with the monitor node is the whole mixer of another project: not taken over.
        if (i == 0 && allNodes && state->kind == HVNODE_MONITOR) break;
        if (!allNodes && state->kind != audio->filterKind) continue;
        hr = MixerNodeState_Write(state, stream, 1, state->partial);
        if (SUCCEEDED(hr) && allNodes) ++*count;
    }
    MixerNodeState_Free(state);
    pending->Release();
    return hr;
}

HRESULT ProjectAudio_CopyNodeOrder(IStream* source, IStream* target) {
    if (!source || !target) return E_INVALIDARG;
    int32_t count = 0;
    HRESULT hr = IStream_ReadExact(source, &count, 4);
    if (FAILED(hr)) return hr;
    if (count < 0 || count > kMaxNodes) return HV_E_READ;
    hr = IStream_WriteExact(target, &count, 4);
    for (int32_t i = 0; i < count && SUCCEEDED(hr); ++i) {
        int32_t order;
        hr = IStream_ReadExact(source, &order, 4);
        if (SUCCEEDED(hr)) hr = IStream_WriteExact(target, &order, 4);
    }
    return hr;
}

HRESULT ProjectAudio_Write(HVPROJECTAUDIO* audio, IStream* stream, int withNodes, int partial) {
    if (!audio || !stream) return E_INVALIDARG;
    uint32_t tag = HVAUDIOPROPS_TAG | (partial ? HVAUDIOPROPS_PARTIAL : 0);
    HRESULT hr = IStream_WriteExact(stream, &tag, 4);
    uint64_t sizeAt = 0;
    if (SUCCEEDED(hr)) hr = IStream_Tell(stream, &sizeAt);
    uint32_t bodySize = 0;
    if (SUCCEEDED(hr)) hr = IStream_WriteExact(stream, &bodySize, 4);

    PropertiesBlock block;
    PrepareBlock(&block);
    block.size = HVAUDIOPROPS_BLOCK;
    block.masterMode = audio->masterMode;
    block.channelCount = audio->channelCount;
    block.deviceType = audio->deviceType;
    lstrcpynW(block.deviceName, audio->deviceName, 260);
    block.deviceOption = audio->deviceOption;
    block.reservedValue = audio->reservedValue;
    block.busCount = audio->busCount;
    block.fxCount = audio->fxCount;
    block.synthCount = audio->synthCount;
    const int32_t* r = audio->routing;
    std::memcpy(block.routeMaster, r + HVROUTE_MASTER, sizeof block.routeMaster);
    std::memcpy(block.routeBus, r + HVROUTE_BUS, sizeof block.routeBus);
    std::memcpy(block.routeFx, r + HVROUTE_FX, sizeof block.routeFx);
    std::memcpy(block.routeSynth, r + HVROUTE_SYNTH, sizeof block.routeSynth);
    block.routeDefault = r[HVROUTE_DEFAULT];
    block.formatTag = audio->formatTag;
    block.sampleRate = audio->sampleRate;
    block.bitDepth = audio->bitDepth;
    block.routeFurther = r[HVROUTE_FURTHER];
    block.auxCount = audio->auxCount;
    std::memcpy(block.routeAux, r + HVROUTE_AUX, sizeof block.routeAux);
    std::memcpy(block.routeAux2, r + HVROUTE_AUX2, sizeof block.routeAux2);
    if (SUCCEEDED(hr)) hr = IStream_WriteExact(stream, &block, sizeof block);

    if (SUCCEEDED(hr) && withNodes && audio->filterKind != HVNODE_MASTER) {
        int32_t count;
        switch (audio->filterKind) {
            case HVNODE_BUS:
                count = audio->busCount;
                audio->filterNumber = -1;
                break;
            case HVNODE_FX:
                count = audio->fxCount;
                audio->filterNumber = -1;
                break;
            case HVNODE_SYNTH:
                count = audio->synthCount;
                break;
            case HVNODE_AUX:
                count = audio->auxCount;
                audio->filterNumber = -1;
                break;
            default:
                audio->filterKind = audio->filterNumber = 0;
                count = MixerNodes_GetCount();
                break;
        }
        uint64_t countAt = 0;
        hr = IStream_Tell(stream, &countAt);
        if (SUCCEEDED(hr)) hr = IStream_WriteExact(stream, &count, 4);
        int32_t written = 0;
        HVMIXERNODESTATE* state = SUCCEEDED(hr) ? MixerNodeState_Alloc() : nullptr;
        if (SUCCEEDED(hr) && !state) hr = E_OUTOFMEMORY;
        int nodes = MixerNodes_GetCount();
        for (int i = 0; i < nodes && SUCCEEDED(hr); ++i) {
            MixerNodeState_Clear(state);
            std::memset(state, 0, sizeof *state);
            MixerNodeState_Init(state);
            hr = MixerNodes_CaptureEntry(i, audio, state);
            if (hr == S_FALSE) {
                hr = S_OK;
                continue;
            }
            if (FAILED(hr)) break;
            bool pass = audio->filterKind == 0 ||
                        (state->kind == audio->filterKind &&
                         (audio->filterNumber == -1 || audio->filterNumber == state->number ||
                          state->kind == HVNODE_SYNTH));
            if (!pass) continue;
            hr = MixerNodeState_Write(state, stream, withNodes, partial);
            if (SUCCEEDED(hr)) ++written;
        }
        MixerNodeState_Free(state);
        // Pending records go before the order table so that a reader finds them within the count.
        if (SUCCEEDED(hr) && audio->pendingNodes)
            hr = ProjectAudio_WritePendingNodes(audio, stream, &written, audio->filterKind == 0);
        if (SUCCEEDED(hr)) hr = ProjectAudio_WriteNodeOrder(audio, stream);
        uint64_t end = 0;
        if (SUCCEEDED(hr)) hr = IStream_Tell(stream, &end);
        if (SUCCEEDED(hr)) hr = IStream_SeekTo(stream, countAt);
        if (SUCCEEDED(hr)) hr = IStream_WriteExact(stream, &written, 4);
        if (SUCCEEDED(hr)) hr = IStream_SeekTo(stream, end);
    }

    uint64_t end = 0;
    if (SUCCEEDED(hr)) hr = IStream_Tell(stream, &end);
    if (FAILED(hr)) return hr;
    bodySize = static_cast<uint32_t>(end - sizeAt - 4);
    hr = IStream_SeekTo(stream, sizeAt);
    if (SUCCEEDED(hr)) hr = IStream_WriteExact(stream, &bodySize, 4);
    if (SUCCEEDED(hr)) hr = IStream_SeekTo(stream, end);
    return hr;
}

HRESULT ProjectAudio_Read(IStream* stream, int withNodes, HVPROJECTAUDIO* audio) {
    if (!stream || !audio) return E_INVALIDARG;
    ProjectAudio_SetDefaults(audio);
    uint64_t start = 0;
    HRESULT hr = IStream_Tell(stream, &start);
    if (FAILED(hr)) return hr;
    uint32_t head[2];
    hr = IStream_ReadExact(stream, head, 4);
    if (FAILED(hr)) return hr;
    if ((head[0] & ~HVAUDIOPROPS_PARTIAL) != HVAUDIOPROPS_TAG) {
        IStream_SeekTo(stream, start);
        return PERSIST_E_TAG;
    }
    int partial = (head[0] & HVAUDIOPROPS_PARTIAL) ? 1 : 0;
    hr = IStream_ReadExact(stream, &head[1], 4);
    if (FAILED(hr)) return hr;
    uint64_t bodyStart = start + 8, bodyEnd = bodyStart + head[1];

    PropertiesBlock block;
    PrepareBlock(&block);
    uint32_t blockSize = IStream_PeekUInt32(stream);
    if (blockSize > head[1]) return HV_E_READ;
    uint32_t take = blockSize < HVAUDIOPROPS_BLOCK ? blockSize : HVAUDIOPROPS_BLOCK;
    hr = IStream_ReadExact(stream, &block, take);
    if (SUCCEEDED(hr) && blockSize > take) hr = IStream_SkipBytes(stream, blockSize - take);
    if (FAILED(hr)) return hr;
    audio->masterMode = block.masterMode;
    audio->channelCount = block.channelCount;
    audio->deviceType = block.deviceType;
    block.deviceName[259] = 0;
    lstrcpynW(audio->deviceName, block.deviceName, 260);
    audio->deviceOption = 1;
    audio->reservedValue = block.reservedValue;
    audio->busCount = block.busCount;
    audio->fxCount = block.fxCount;
    audio->synthCount = block.synthCount;
    int32_t* r = audio->routing;
    std::memcpy(r + HVROUTE_MASTER, block.routeMaster, sizeof block.routeMaster);
    std::memcpy(r + HVROUTE_BUS, block.routeBus, sizeof block.routeBus);
    std::memcpy(r + HVROUTE_FX, block.routeFx, sizeof block.routeFx);
    std::memcpy(r + HVROUTE_SYNTH, block.routeSynth, sizeof block.routeSynth);
    r[HVROUTE_DEFAULT] = block.routeDefault;
    audio->formatTag = block.formatTag;
    audio->sampleRate = block.sampleRate;
    audio->bitDepth = block.bitDepth;
    r[HVROUTE_FURTHER] = block.routeFurther;
    audio->auxCount = block.auxCount;
    std::memcpy(r + HVROUTE_AUX, block.routeAux, sizeof block.routeAux);
    std::memcpy(r + HVROUTE_AUX2, block.routeAux2, sizeof block.routeAux2);
    for (int i = 43; i < HVROUTE_AUX; ++i)
        if (r[i] < 0) r[i] = 0;

    uint64_t at = 0;
    hr = IStream_Tell(stream, &at);
    if (FAILED(hr) || at >= bodyEnd || !withNodes) return hr;
    int32_t count = 0;
    hr = IStream_ReadExact(stream, &count, 4);
    if (FAILED(hr)) return hr;
    if (count < 0 || static_cast<uint64_t>(count) > head[1] / HVNODERECORD_OLD_HEADER) return HV_E_READ;
    if (count == 0) return S_OK;
    IStream* pending = MixerStream_Create();
    IStream* order = MixerStream_Create();
    HVMIXERNODESTATE* state = MixerNodeState_Alloc();
    hr = pending && order && state ? IStream_WriteExact(pending, &count, 4) : E_OUTOFMEMORY;
    for (int32_t i = 0; i < count && SUCCEEDED(hr); ++i) {
        MixerNodeState_Clear(state);
        std::memset(state, 0, sizeof *state);
        MixerNodeState_Init(state);
        hr = MixerNodeState_Read(stream, withNodes, state);
        if (SUCCEEDED(hr)) hr = MixerNodeState_Write(state, pending, withNodes, partial);
    }
    MixerNodeState_Free(state);
    if (SUCCEEDED(hr)) hr = ProjectAudio_CopyNodeOrder(stream, order);
    if (FAILED(hr)) {
        if (pending) pending->Release();
        if (order) order->Release();
        return hr;
    }
    Rewind(order);
    audio->pendingNodes = pending;
    audio->nodeOrder = order;
    return S_OK;
}
