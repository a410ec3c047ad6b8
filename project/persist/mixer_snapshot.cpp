#include "project/persist/mixer_snapshot.h"

#include "project/persist/stream_text.h"
#include "project/project.h"

#include "audio/audiodevice.h"
#include "audio/hostmixer.h"
#include "control/controlsurface.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"

#include <cstring>
#include <cwchar>
#include <initializer_list>

namespace {

template <typename T> void SafeRelease(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

HRESULT GetMixer(IHVMixer** mixer) {
    return HvHostMixer_QueryInterface(IID_IHVMixer, reinterpret_cast<void**>(mixer));
}

int32_t Route(const int32_t* routing, int index) {
    return index >= 0 && index < HVAUDIO_ROUTING_ENTRIES ? routing[index] : -1;
}

// The switch states are kept as the negations of the node's "off" predicates.
void TakeSwitches(IHVMixerNode* node, HVMIXERNODESTATE* s) {
    s->switches[0] = node->IsSwitch1Off() == S_OK ? 0 : 1;
    s->switches[1] = node->IsSwitch2Off() == S_OK ? 0 : 1;
    s->switches[2] = node->IsSwitch3Off() == S_OK ? 0 : 1;
}

void TakeNames(IHVMixerNode* node, HVMIXERNODESTATE* s, bool withName) {
    if (withName) node->GetName(s->name, HVMIXERNODE_TEXT);
    node->GetSecondName(s->secondName, HVMIXERNODE_TEXT);
    node->GetDefaultName(s->defaultName, HVMIXERNODE_TEXT);
    node->GetUserName(s->userName, HVMIXERNODE_TEXT);
    for (wchar_t* text : {s->name, s->secondName, s->defaultName, s->userName})
        text[HVMIXERNODE_TEXT - 1] = 0;
}

HRESULT TakeViewContexts(IHVMixerNode* node, HVMIXERNODESTATE* s) {
    for (int i = 0;; ++i) {
        IPersistStream* context = nullptr;
        HRESULT hr = node->GetViewContext(i, &context);
        if (hr != S_OK || !context) return S_OK;
        IStream* saved = MixerStream_Create();
        hr = saved ? context->Save(saved, FALSE) : E_OUTOFMEMORY;
        context->Release();
        if (SUCCEEDED(hr)) {
            IStream_SeekTo(saved, 0);
            if (!s->viewContexts.cbItem) hr = HvList_CreatePtrList(&s->viewContexts, 4, 4);
            if (SUCCEEDED(hr)) hr = HvList_InsertList(&s->viewContexts, -1, &saved, 1);
        }
        if (FAILED(hr)) {
            if (saved) saved->Release();
            return hr;
        }
    }
}

HRESULT TakeGraph(IHVMixerNode* node, HVMIXERNODESTATE* s, int which) {
    int32_t marker = 0;
    node->GetGraphMarker(which + 1, &marker);
    s->graphMarker[which] = marker;
    if (!marker) return S_OK;
    IUnknown* graph = nullptr;
    if (node->GetGraph(which + 1, &graph) != S_OK || !graph) return S_OK;
    IStream* stream = MixerStream_Create();
    HRESULT hr = stream ? HvGraph_SaveToStream(graph, stream) : E_OUTOFMEMORY;
    graph->Release();
    if (FAILED(hr)) {
        SafeRelease(stream);
        return hr;
    }
    IStream_SeekTo(stream, 0);
    s->graph[which] = stream;
    // A stored graph is a stream of the saved graph, whatever marker the node gave.
    if (s->graphMarker[which] == HVGRAPH_MARKER_MEMORY) s->graphMarker[which] = 1;
    return S_OK;
}

// One send stream: count entries of {int32 32, HVSENDENTRY}.
HRESULT TakeSends(IHVMixer* mixer, IHVMixerNode* node, bool incoming, int32_t* count, IStream** out) {
    int32_t n = 0;
    (incoming ? node->GetIncomingCount(&n) : node->GetOutgoingCount(&n));
    *count = 0;
    if (n <= 0) return S_OK;
    IStream* stream = MixerStream_Create();
    if (!stream) return E_OUTOFMEMORY;
    HRESULT hr = S_OK;
    for (int32_t i = 0; i < n && SUCCEEDED(hr); ++i) {
        HVSENDENTRY e{};
        e.size = HVSEND_ENTRY;
        hr = incoming ? node->GetIncoming(i, &e.kind, &e.number) : node->GetOutgoing(i, &e.kind, &e.number);
        if (FAILED(hr)) break;
        IHVMixerNode* other = nullptr;
        if (MixerNode_Find(mixer, e.kind, e.kind == HVNODE_BUS ? e.number - 1 : e.number, &other) != S_OK)
            continue;
        IHVMixerNode* from = incoming ? other : node;
        IHVMixerNode* to = incoming ? node : other;
        from->GetSendLevel(to, &e.level);
        from->GetSendSetting(to, &e.setting);
        from->GetSendValue(to, &e.value, &e.extra[0], &e.extra[1]);
        other->Release();
        int32_t prefix = HVSEND_ENTRY;
        hr = IStream_WriteExact(stream, &prefix, 4);
        if (SUCCEEDED(hr)) hr = IStream_WriteExact(stream, &e, sizeof e);
        if (SUCCEEDED(hr)) ++*count;
    }
    if (FAILED(hr) || !*count) {
        stream->Release();
        *count = 0;
        return hr;
    }
    IStream_SeekTo(stream, 0);
    *out = stream;
    return S_OK;
}

HRESULT ApplySends(IHVMixer* mixer, IHVMixerNode* node, bool incoming, int32_t count, IStream* sends) {
    if (!node || !sends || count == 0) return E_UNEXPECTED;
    HRESULT hr = IStream_SeekTo(sends, 0);
    for (int32_t i = 0; i < count && SUCCEEDED(hr); ++i) {
        int32_t prefix = 0;
        HVSENDENTRY e{};
        if (FAILED(IStream_ReadExact(sends, &prefix, 4)) || prefix != static_cast<int32_t>(HVSEND_ENTRY))
            break;
        if (FAILED(IStream_ReadExact(sends, &e, sizeof e))) break;
        IHVMixerNode* other = nullptr;
        if (MixerNode_Find(mixer, e.kind, e.kind == HVNODE_BUS ? e.number - 1 : e.number, &other) != S_OK)
            continue;
        IHVMixerNode* from = incoming ? other : node;
        IHVMixerNode* to = incoming ? node : other;
        from->SetSendLevel(to, e.level);
        from->SetSendSetting(to, e.setting);
        from->SetSendValue(to, e.value, e.extra[0], e.extra[1]);
        other->Release();
    }
    return S_OK;
}

void ApplyNames(IHVMixerNode* node, const HVMIXERNODESTATE* s) {
    node->SetSecondName(s->secondName);
    node->SetDefaultName(s->defaultName);
    node->SetUserName(s->userName);
}

void AttachViewContexts(IHVMixerNode* node, const HVMIXERNODESTATE* s) {
    for (int i = 0; s->viewContexts.cbItem && i < s->viewContexts.nItems; ++i) {
        IStream* saved = reinterpret_cast<IStream* const*>(s->viewContexts.pItems)[i];
        if (!saved) continue;
        IStream_SeekTo(saved, 0);
        node->AttachViewContext(saved);
    }
}

void ApplyLevels(IHVMixerNode* node, const HVMIXERNODESTATE* s) {
    for (int i = 0; i < 6; ++i) node->SetGain(kMixerGainMasks[i], s->gains[i]);
    node->SetPanner(s->pannerFloats, s->pannerInts);
    node->SetLevel(1, s->levels[0]);
    node->SetLevel(2, s->levels[1]);
    node->SetSwitch1(s->switches[0]);
    node->SetSwitch2(s->switches[1]);
    node->SetSwitch3(s->switches[2]);
    node->SetPannerMode(s->pannerInts[1]);
}

void ApplySynth(IHVMixerNode* node, HVMIXERNODESTATE* s) {
    if (s->kind != HVNODE_SYNTH || !s->synthState) return;
    IPersistStream* synth = nullptr;
    if (node->GetSoftSynth(&synth) == S_OK && synth) {
        IStream_SeekTo(s->synthState, 0);
        synth->Load(s->synthState);
        synth->Release();
    }
    SafeRelease(s->synthState);
}

void ApplyGraph(IHVMixerNode* node, HVMIXERNODESTATE* s, int which) {
    IStream* stream = s->graph[which];
    if (s->graphMarker[which] && stream) {
        IUnknown* graph = nullptr;
        IStream_SeekTo(stream, 0);
        if (s->graphMarker[which] == HVGRAPH_MARKER_MEMORY) {
            uint32_t size = 0;
            uint64_t total = MixerStream_Size(stream);
            IStream_SeekTo(stream, 0);
            if (SUCCEEDED(IStream_ReadExact(stream, &size, 4)) && size <= total - 4) {
                void* data = HvMem_AllocZ(size ? size : 1);
                if (data && SUCCEEDED(IStream_ReadExact(stream, data, size)))
                    HvGraph_CreateFromMem(&graph, data, size);
                HvMem_Free(data);
            }
        } else {
            HvGraph_CreateFromStream(&graph, stream, 1, 0);
        }
        SafeRelease(s->graph[which]);
        if (graph) {
            node->SetGraph(which + 1, graph);
            graph->Release();
        }
    } else if (s->clearGraph[which]) {
        node->SetGraph(which + 1, nullptr);
    }
}

// Change bits of the six gains (one bit per channel mask, with 0x808) and of three panner values.
uint32_t ChangeBits(IHVMixerNode* node, const HVMIXERNODESTATE* s) {
    uint32_t bits = 0;
    for (int i = 0; i < 6; ++i) {
        double now = 0;
        if (SUCCEEDED(node->GetGain(kMixerGainMasks[i], &now)) && now != s->gains[i])
            bits |= 0x808 | static_cast<uint32_t>(kMixerGainMasks[i]);
    }
    float floats[5] = {};
    int32_t ints[2] = {};
    if (SUCCEEDED(node->GetPanner(floats, ints))) {
        for (int i = 0; i < 3; ++i)
            if (floats[i] != s->pannerFloats[i]) bits |= 0x1000u << i;
    }
    return bits;
}

} // namespace

HRESULT MixerNode_Find(IHVMixer* mixer, int32_t kind, int32_t number, IHVMixerNode** node) {
    *node = nullptr;
    if (!mixer) return E_POINTER;
    HRESULT hr = mixer->GetNode(kind, number, node);
    if (hr == S_OK && !*node) hr = S_FALSE;
    return hr;
}

HRESULT MixerNodeState_Capture(HVMIXERNODESTATE* s, const HVPROJECTAUDIO* audio, int32_t kind, int32_t number,
                               int32_t outputPort, int32_t secondPort, int32_t, IHVMixerNode* node) {
    if (!s || !audio) return E_INVALIDARG;
    IHVMixer* mixer = nullptr;
    HRESULT hr = GetMixer(&mixer);
    if (FAILED(hr)) return hr;
    s->kind = kind;
    s->number = kind == HVNODE_BUS ? number - 1 : number;
    s->ports[0] = outputPort;
    s->secondPort = secondPort;
    if (node) {
        node->AddRef();
    } else {
        switch (kind) {
            case HVNODE_BUS:
                hr = MixerNode_Find(mixer, kind, number - 1, &node);
                break;
            case HVNODE_FX:
            case HVNODE_SYNTH:
            case HVNODE_AUX:
                hr = MixerNode_Find(mixer, kind, number, &node);
                break;
            case HVNODE_MONITOR:
                hr = MixerNode_Find(mixer, kind, 0, &node);
                break;
            default:
                hr = E_UNEXPECTED;
                break;
        }
        if (hr == S_FALSE) hr = E_UNEXPECTED;
    }
    if (SUCCEEDED(hr)) {
        if (kind == HVNODE_FX)
            s->ports[0] = number < audio->fxCount ? Route(audio->routing, HVROUTE_FX + number) : -1;
        if (kind == HVNODE_MONITOR) s->ports[0] = audio->routing[HVROUTE_DEFAULT];
        if (kind == HVNODE_BUS || kind == HVNODE_AUX) node->GetSecondPort(0, &s->secondPort, &s->portMode);
        TakeNames(node, s, s->ports[0] >= 0 && kind != HVNODE_MONITOR);
        node->GetGain(1, &s->gains[0]);
        node->GetGain(2, &s->gains[1]);
        node->GetLevel(1, &s->levels[0]);
        node->GetLevel(2, &s->levels[1]);
        TakeSwitches(node, s);
        node->GetPanner(s->pannerFloats, s->pannerInts);
        node->GetNodeNumber(&s->nodeNumber);
        node->GetOrderValue(&s->orderValue);
        hr = TakeSends(mixer, node, true, &s->inSendCount, &s->inSends);
        if (SUCCEEDED(hr)) hr = TakeSends(mixer, node, false, &s->outSendCount, &s->outSends);
    }
    if (SUCCEEDED(hr)) {
        s->chainPostVolume = node->IsChainPostVolume() == S_OK ? 1 : 0;
        hr = TakeViewContexts(node, s);
    }
    if (SUCCEEDED(hr) && kind == HVNODE_SYNTH) {
        IPersistStream* synth = nullptr;
        s->synthInfo.size = sizeof(HVSOFTSYNTHINFO);
        if (node->GetSoftSynth(&synth) == S_OK && synth) {
            IStream* state = MixerStream_Create();
            hr = state ? synth->Save(state, FALSE) : E_OUTOFMEMORY;
            synth->Release();
            if (SUCCEEDED(hr)) {
                IStream_SeekTo(state, 0);
                s->synthState = state;
            } else {
                SafeRelease(state);
            }
        }
    }
    if (SUCCEEDED(hr)) hr = TakeGraph(node, s, 0);
    s->clearGraph[0] = s->clearGraph[1] = 0;
    if (FAILED(hr)) {
        SafeRelease(s->graph[0]);
        SafeRelease(s->synthState);
    }
    SafeRelease(node);
    mixer->Release();
    return hr;
}

HRESULT MixerNodeState_CaptureMaster(HVMIXERNODESTATE* s, int32_t channels, const int32_t* routing,
                                     IHVMixerNode* node) {
    if (!s || !routing) return E_INVALIDARG;
    IHVMixer* mixer = nullptr;
    HRESULT hr = S_OK;
    if (node) {
        node->AddRef();
    } else {
        hr = GetMixer(&mixer);
        if (SUCCEEDED(hr)) hr = MixerNode_Find(mixer, HVNODE_MASTER, 0, &node);
        if (hr == S_FALSE) hr = E_UNEXPECTED;
        SafeRelease(mixer);
        if (FAILED(hr)) return hr;
    }
    s->kind = HVNODE_MASTER;
    s->number = 0;
    int pairs = (channels + 1) / 2;
    for (int i = 0; i < pairs && i < 10; ++i) s->ports[i] = routing[HVROUTE_MASTER + i];
    TakeNames(node, s, true);
    node->GetNodeNumber(&s->nodeNumber);
    node->GetOrderValue(&s->orderValue);
    hr = TakeViewContexts(node, s);
    for (int i = 0; i < 6; ++i) node->GetGain(kMixerGainMasks[i], &s->gains[i]);
    node->GetLevel(3, &s->levels[0]);
    node->GetLevel(3, &s->levels[1]);
    TakeSwitches(node, s);
    s->chainPostVolume = node->IsChainPostVolume() == S_OK ? 1 : 0;
    if (SUCCEEDED(hr)) hr = TakeGraph(node, s, 0);
    if (SUCCEEDED(hr)) hr = TakeGraph(node, s, 1);
    s->stateFlags = 0;
    s->clearGraph[0] = s->clearGraph[1] = 0;
    node->Release();
    return hr;
}

HRESULT MixerNodeState_Restore(HVMIXERNODESTATE* s, HVPROJECT* project, int notify) {
    if (!s || !project) return E_INVALIDARG;
    IHVMixer* mixer = nullptr;
    HRESULT hr = GetMixer(&mixer);
    if (FAILED(hr)) return hr;
    int32_t portCount = 0, busPorts = 0;
    mixer->GetPortCount(1, &portCount);
    mixer->GetPortCount(3, &busPorts);
    IHVMixerNode* node = nullptr;
    int32_t port = s->ports[0];
    switch (s->kind) {
        case HVNODE_MASTER:
        case HVNODE_MONITOR:
            MixerNode_Find(mixer, s->kind, 0, &node);
            if (port >= portCount) port = project->audio.routing[HVROUTE_DEFAULT];
            break;
        case HVNODE_BUS:
            if (port >= portCount) port = HVAUDIO_PORT_UNASSIGNED;
            if (MixerNode_Find(mixer, s->kind, s->number, &node) == S_OK)
                node->SetOutputPort(3, port);
            else
                mixer->CreateBus(port, &node);
            if (node) node->SetSecondPort(s->secondPort, s->portMode);
            break;
        case HVNODE_FX:
            if (MixerNode_Find(mixer, s->kind, s->number, &node) != S_OK) mixer->CreateFxChain(port, &node);
            break;
        case HVNODE_AUX:
            if (port != -2) {
                if (port >= portCount) {
                    port = HVAUDIO_PORT_UNASSIGNED;
                } else if (port < 0) {
                    int32_t plain = port & 0x7FFFFFFF;
                    port = plain > busPorts ? HVAUDIO_PORT_UNASSIGNED : (HVAUDIO_PORT_UNASSIGNED | plain);
                }
            }
            if (MixerNode_Find(mixer, s->kind, s->number, &node) == S_OK) {
                node->SetOutputPort(3, port);
                node->SetSecondPort(s->secondPort, s->portMode);
            } else {
                mixer->CreateAuxInput(port, &node);
            }
            break;
        default:
            break;
    }
    uint32_t changes = 0;
    if (node) {
        node->SetOrderValue(s->orderValue);
        if (notify) {
            int32_t current = -1;
            if (FAILED(node->GetOutputPort(&current)) || current != port) node->SetOutputPort(1, port);
        } else if (port != -1) {
            node->SetOutputPort(1, port);
        }
        ApplyNames(node, s);
        AttachViewContexts(node, s);
        if (notify) changes = ChangeBits(node, s);
        ApplyLevels(node, s);
        node->SetChainPostVolume(s->chainPostVolume);
        ApplySynth(node, s);
        ApplyGraph(node, s, 0);
        ApplyGraph(node, s, 1);
    }
    if (notify && changes) {
        if (s->kind == HVNODE_MASTER && project->audio.masterMode == 2)
            ControlSurface_NotifyChannelChange(node, changes & 0x3F, HVCS_WHAT_TRACKCHANGE, changes);
        else
            ControlSurface_NotifyChange(HVCS_TYPE_TRACK, HVCS_WHAT_TRACKCHANGE, changes, node, nullptr);
    }
    SafeRelease(node);
    mixer->Release();
    return S_OK;
}

HRESULT MixerNodeState_ApplyParts(HVMIXERNODESTATE* s, HVPROJECT* project, uint32_t parts) {
    if (!s || !project) return E_INVALIDARG;
    if (s->kind == 0) return S_OK;
    IHVMixer* mixer = nullptr;
    HRESULT hr = GetMixer(&mixer);
    if (FAILED(hr)) return hr;
    IHVMixerNode* node = nullptr;
    if (MixerNode_Find(mixer, s->kind, s->kind == HVNODE_MASTER || s->kind == HVNODE_MONITOR ? 0 : s->number,
                       &node) == S_OK) {
        if (parts & HVNODEPART_NAMES) {
            ApplyNames(node, s);
            AttachViewContexts(node, s);
        }
        if (parts & HVNODEPART_LEVELS) ApplyLevels(node, s);
        if (parts & HVNODEPART_SYNTH) ApplySynth(node, s);
        if ((parts & HVNODEPART_OUTSENDS) && s->outSends) {
            ApplySends(mixer, node, false, s->outSendCount, s->outSends);
            SafeRelease(s->outSends);
        }
        if ((parts & HVNODEPART_INSENDS) && s->inSends) {
            ApplySends(mixer, node, true, s->inSendCount, s->inSends);
            SafeRelease(s->inSends);
        }
        if (parts & HVNODEPART_ORDER) node->SetOrderValue(s->orderValue);
        node->Release();
    }
    mixer->Release();
    return S_OK;
}

HRESULT MixerNode_ApplyOutgoingSends(HVPROJECT*, IHVMixerNode* node, int32_t count, IStream* sends) {
    if (!node || !sends || count == 0) return E_UNEXPECTED;
    IHVMixer* mixer = nullptr;
    HRESULT hr = GetMixer(&mixer);
    if (FAILED(hr)) return hr;
    hr = ApplySends(mixer, node, false, count, sends);
    mixer->Release();
    return hr;
}

HRESULT MixerNode_ApplyIncomingSends(HVPROJECT*, IHVMixer* mixer, IHVMixerNode* node, int32_t,
                                     int32_t count, IStream* sends) {
    if (!mixer) return E_UNEXPECTED;
    return ApplySends(mixer, node, true, count, sends);
}

HRESULT MixerNode_ApplyOutgoingSendsById(HVPROJECT* project, int32_t kind, int32_t number, int32_t count,
                                         IStream* sends) {
    IHVMixer* mixer = nullptr;
    HRESULT hr = GetMixer(&mixer);
    if (FAILED(hr)) return hr;
    IHVMixerNode* node = nullptr;
    MixerNode_Find(mixer, kind, number, &node);
    hr = MixerNode_ApplyOutgoingSends(project, node, count, sends);
    SafeRelease(node);
    mixer->Release();
    return hr;
}

HRESULT MixerNode_ApplyIncomingSendsById(HVPROJECT* project, int32_t kind, int32_t number, int32_t count,
                                         IStream* sends) {
    IHVMixer* mixer = nullptr;
    HRESULT hr = GetMixer(&mixer);
    if (FAILED(hr)) return hr;
    IHVMixerNode* node = nullptr;
    MixerNode_Find(mixer, kind, number, &node);
    hr = MixerNode_ApplyIncomingSends(project, mixer, node, number, count, sends);
    SafeRelease(node);
    mixer->Release();
    return hr;
}

HRESULT ProjectAudio_ResetDevice(HVPROJECTAUDIO* audio) {
    if (!audio) return S_OK;
    HVAUDIODEVICEINFO device;
    HvAudioDevice_GetCurrent(&device);
    if (device.usePreviewDevice && device.previewDeviceShown) {
        audio->deviceType = HVAUDIODEVICE_PREVIEW;
        lstrcpynW(audio->deviceName, L"Preview Device", 260);
    } else if (audio->deviceType != device.type || std::wcscmp(audio->deviceName, device.name) != 0) {
        audio->deviceType = device.type;
        lstrcpynW(audio->deviceName, device.name, 260);
    }
    audio->routing[HVROUTE_MASTER] = device.ports[0];
    audio->routing[HVROUTE_DEFAULT] = device.ports[0];
    audio->routing[HVROUTE_MASTER + 1] = device.ports[1];
    audio->routing[HVROUTE_MASTER + 2] = device.ports[2];
    for (int i = 0; i < audio->busCount && HVROUTE_BUS + i < HVROUTE_FX; ++i)
        audio->routing[HVROUTE_BUS + i] = HVAUDIO_PORT_UNASSIGNED;
    return S_OK;
}

int MixerNodes_GetCount() {
    tHVLIST* list = HvHostMixer_GetNodeList();
    return list && list->cbItem ? list->nItems : 0;
}

HRESULT MixerNodes_CaptureEntry(int index, const HVPROJECTAUDIO* audio, HVMIXERNODESTATE* state) {
    tHVLIST* list = HvHostMixer_GetNodeList();
    if (!list || index < 0 || index >= MixerNodes_GetCount()) return E_INVALIDARG;
    IHVMixerNode* node = reinterpret_cast<IHVMixerNode**>(list->pItems)[index];
    if (!node) return S_FALSE;
    int32_t kind = 0, number = 0;
    node->GetKind(&kind);
    node->GetNodeNumber(&number);
    if (kind == HVNODE_MASTER)
        return MixerNodeState_CaptureMaster(state, audio->channelCount, audio->routing, node);
    int32_t port, second = -2;
    switch (kind) {
        case HVNODE_FX:
            port = Route(audio->routing, HVROUTE_FX + number);
            break;
        case HVNODE_SYNTH:
            port = Route(audio->routing, HVROUTE_SYNTH + number);
            break;
        case HVNODE_AUX:
            port = Route(audio->routing, HVROUTE_AUX + number);
            second = Route(audio->routing, HVROUTE_AUX2 + number);
            break;
        default:
            port = Route(audio->routing, HVROUTE_BUS - 1 + number);
            break;
    }
    return MixerNodeState_Capture(state, audio, kind, number, port, second, 0, node);
}

int32_t MixerNodes_GetOrderValue(int index) {
    tHVLIST* list = HvHostMixer_GetNodeList();
    if (!list || index < 0 || index >= MixerNodes_GetCount()) return -1;
    IHVMixerNode* node = reinterpret_cast<IHVMixerNode**>(list->pItems)[index];
    int32_t order = -1;
    if (node) node->GetOrderValue(&order);
    return node ? order : -1;
}
