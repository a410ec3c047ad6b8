#include "project/persist/mixer_records.h"
#include "project/persist/mixer_snapshot.h"
#include "project/persist/object_state.h"
#include "project/persist/stream_text.h"
#include "project/persist/undo_tags.h"
#include "project/project.h"

#include "audio/hostmixer.h"
#include "control/controlsurface.h"

#include "hvcore/hvmem.h"

#include <cstring>

namespace {

ULONG Since(IStream* stream, uint64_t start) {
    uint64_t now = start;
    IStream_Tell(stream, &now);
    return static_cast<ULONG>(now - start);
}

// Writes the project's audio properties with the node records the filter selects. The copy shares the
// pending node stream with the project; a write that used it up clears the project's pointer too.
HRESULT WriteAudio(HVPROJECT* p, IStream* stream, int withNodes, int32_t filterKind, int32_t filterNumber) {
    HVPROJECTAUDIO copy = p->audio;
    copy.filterKind = filterKind;
    copy.filterNumber = filterNumber;
    HRESULT hr = ProjectAudio_Write(&copy, stream, withNodes, 0);
    if (copy.pendingNodes != p->audio.pendingNodes) p->audio.pendingNodes = copy.pendingNodes;
    return hr;
}

HRESULT ReadAudio(HVPROJECT* p, IStream* stream, int withNodes) {
    HVPROJECTAUDIO block{};
    HRESULT hr = ProjectAudio_Read(stream, withNodes, &block);
    if (SUCCEEDED(hr)) Project_ApplyAudioProperties(p, &block);
    ProjectAudio_ReleasePending(&block);
    return hr;
}

// A fresh state of the live node of a kind and number (busses from 1); S_FALSE when the node does not exist.
HRESULT CaptureLive(HVPROJECT* p, int32_t kind, int32_t number, HVMIXERNODESTATE* state) {
    IHVMixer* mixer = nullptr;
    HRESULT hr = HvHostMixer_QueryInterface(IID_IHVMixer, reinterpret_cast<void**>(&mixer));
    if (FAILED(hr)) return S_FALSE;
    IHVMixerNode* node = nullptr;
    int32_t asked = kind == HVNODE_BUS ? number - 1 : kind == HVNODE_MASTER ? 0 : number;
    hr = MixerNode_Find(mixer, kind, asked, &node);
    mixer->Release();
    if (hr != S_OK) return S_FALSE;
    const int32_t* r = p->audio.routing;
    auto route = [r](int i) { return i >= 0 && i < HVAUDIO_ROUTING_ENTRIES ? r[i] : -1; };
    switch (kind) {
        case HVNODE_MASTER:
            hr = MixerNodeState_CaptureMaster(state, p->audio.channelCount, r, node);
            break;
        case HVNODE_BUS:
            hr = MixerNodeState_Capture(state, &p->audio, kind, number, route(HVROUTE_BUS - 1 + number), -2,
                                        0, node);
            break;
        case HVNODE_FX:
            hr = MixerNodeState_Capture(state, &p->audio, kind, number, route(HVROUTE_FX + number), -2, 0,
                                        node);
            break;
        case HVNODE_SYNTH:
            hr = MixerNodeState_Capture(state, &p->audio, kind, number, route(HVROUTE_SYNTH + number), -2, 0,
                                        node);
            break;
        case HVNODE_AUX:
            hr = MixerNodeState_Capture(state, &p->audio, kind, number, route(HVROUTE_AUX + number),
                                        route(HVROUTE_AUX2 + number), 0, node);
            break;
        default:
            hr = E_UNEXPECTED;
            break;
    }
    node->Release();
    return hr;
}

HRESULT WriteNodeRecord(HVPROJECT* p, const UndoPartHeader* part, IStream* stream, int partial) {
    if (part->subIndex != HVNODE_MASTER && part->subIndex != HVNODE_BUS && part->subIndex != HVNODE_FX &&
        part->subIndex != HVNODE_SYNTH && part->subIndex != HVNODE_AUX)
        return E_UNEXPECTED;
    HVMIXERNODESTATE* state = MixerNodeState_Alloc();
    if (!state) return E_OUTOFMEMORY;
    HRESULT hr = CaptureLive(p, part->subIndex, part->index, state);
    if (hr == S_OK) hr = MixerNodeState_Write(state, stream, 1, partial);
    MixerNodeState_Free(state);
    return hr == S_FALSE ? S_OK : hr;
}

// Reads a node record and queues it for the shell, which applies the queued states before the next step.
HRESULT QueueNodeRecord(HVPROJECT* p, IStream* stream, uint32_t partMask, HVMIXERNODESTATE** queued) {
    if (queued) *queued = nullptr;
    HVMIXERNODESTATE* state = MixerNodeState_Alloc();
    if (!state) return E_OUTOFMEMORY;
    HRESULT hr = MixerNodeState_Read(stream, 1, state);
    if (FAILED(hr)) {
        MixerNodeState_Free(state);
        return hr;
    }
    if (partMask & HVNODEPART_REBIND) {
        hr = MixerNodeState_ApplyParts(state, p, partMask);
        MixerNodeState_Free(state);
        return hr;
    }
    // Part mask 4 marks a gain and pan state, 8 a sends state.
    if (partMask & 4) state->stateFlags |= 0x1;
    if (partMask & 8) state->stateFlags |= 0x10;
    tHVLIST*& list = p->audio.pendingStates;
    if (!list) {
        list = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
        if (!list || FAILED(HvList_CreatePtrList(list, 4, 4))) {
            HvMem_Free(list);
            list = nullptr;
            MixerNodeState_Free(state);
            return E_OUTOFMEMORY;
        }
    }
    hr = HvList_InsertList(list, -1, &state, 1);
    if (FAILED(hr)) {
        MixerNodeState_Free(state);
        return hr;
    }
    if (queued) *queued = state;
    return S_OK;
}

HRESULT WriteAudioPart(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    uint64_t start = 0;
    IStream_Tell(stream, &start);
    bool withNodes = part->tag == UNDOTAG_AUDIO;
    HRESULT hr = WriteAudio(log->project, stream, withNodes, 0, withNodes ? part->index : 0);
    *bytes = Since(stream, start);
    return hr;
}

HRESULT ReadAudioPart(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    uint64_t start = 0;
    IStream_Tell(stream, &start);
    HRESULT hr = ReadAudio(log->project, stream, part->tag == UNDOTAG_AUDIO);
    *bytes = Since(stream, start);
    return hr;
}

uint32_t PartialOf(uint32_t tag) {
    return tag == UNDOTAG_BUSROUTING || tag == UNDOTAG_BUSLEVELS || tag == UNDOTAG_BUSSENDS;
}

HRESULT WriteBusPart(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    HVPROJECT* p = log->project;
    uint64_t start = 0;
    IStream_Tell(stream, &start);
    HRESULT hr = S_OK;
    bool partial = PartialOf(part->tag);
    if (part->variant == UNDOVARIANT_STATE || part->tag == UNDOTAG_BUSRESET) {
        hr = WriteNodeRecord(p, part, stream, partial ? 1 : 0);
    } else if (partial && (part->variant == UNDOVARIANT_RECREATE || part->variant == UNDOVARIANT_DELETE)) {
        hr = E_UNEXPECTED;
    } else if (part->variant == UNDOVARIANT_RECREATE) {
        hr = WriteAudio(p, stream, 1, part->subIndex, part->index);
    } else if (part->variant == UNDOVARIANT_DELETE) {
        hr = WriteAudio(p, stream, 1, 0, part->index);
    }
    *bytes = Since(stream, start);
    return hr;
}

HRESULT ReadBusPart(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    HVPROJECT* p = log->project;
    uint64_t start = 0;
    IStream_Tell(stream, &start);
    HRESULT hr = S_OK;
    if (part->chunkSize <= 24) {
        // The node did not exist when the part was saved.
        *bytes = 0;
        return S_OK;
    }
    if (part->tag == UNDOTAG_BUS && part->variant != UNDOVARIANT_STATE) {
        hr = ReadAudio(p, stream, 1);
    } else {
        uint32_t mask = part->tag == UNDOTAG_BUSLEVELS ? 4u : part->tag == UNDOTAG_BUSSENDS ? 8u : 0u;
        hr = QueueNodeRecord(p, stream, mask, nullptr);
        if (SUCCEEDED(hr) && part->tag == UNDOTAG_BUSRESET) {
            IHVMixer* mixer = nullptr;
            if (SUCCEEDED(HvHostMixer_QueryInterface(IID_IHVMixer, reinterpret_cast<void**>(&mixer)))) {
                IHVMixerNode* node = nullptr;
                int32_t asked = part->subIndex == HVNODE_BUS ? part->index - 1 : part->index;
                if (MixerNode_Find(mixer, part->subIndex, asked, &node) == S_OK) {
                    ControlSurface_NotifyChange(HVCS_TYPE_TRACK, HVCS_WHAT_CHAINREBUILT, 2, node, nullptr);
                    node->Release();
                }
                mixer->Release();
            }
        }
    }
    *bytes = Since(stream, start);
    return hr;
}

} // namespace

HRESULT AudioGraph_WriteOptional(IStream* stream, IUnknown* graph) {
    if (!stream) return E_INVALIDARG;
    int32_t present = graph ? 1 : 0;
    HRESULT hr = IStream_WriteExact(stream, &present, 4);
    if (SUCCEEDED(hr) && graph) hr = HvGraph_SaveToStream(graph, stream);
    return hr;
}

HRESULT AudioGraph_ReadOptional(IStream* stream, IUnknown** graph) {
    if (!stream || !graph) return E_INVALIDARG;
    *graph = nullptr;
    int32_t present = 0;
    HRESULT hr = IStream_ReadExact(stream, &present, 4);
    if (FAILED(hr) || !present) return hr;
    return HvGraph_CreateFromStream(graph, stream, 1, 0);
}

HRESULT UndoTags_WriteMixerObject(void* object, int kind, void* extra, IStream* stream, int flag,
                                  ULONG* bytes) {
    if (bytes) *bytes = 0;
    if (!stream) return E_INVALIDARG;
    uint64_t start = 0;
    IStream_Tell(stream, &start);
    const int32_t* words = static_cast<const int32_t*>(extra);
    HRESULT hr;
    switch (kind) {
        case 2:
            hr = object ? ProjectAudio_Write(static_cast<HVPROJECTAUDIO*>(object), stream, flag,
                                             words ? words[0] : 0)
                        : E_INVALIDARG;
            break;
        case 3:
            hr = E_UNEXPECTED;
            break;
        case 5:
            hr = object ? MixerNodeState_Write(static_cast<HVMIXERNODESTATE*>(object), stream, 1,
                                               words ? words[0] : 0)
                        : E_INVALIDARG;
            break;
        case 6:
            hr = AudioGraph_WriteOptional(stream, static_cast<IUnknown*>(extra));
            break;
        case 7:
            hr = extra ? ProjectFile_SaveObjectState(stream, flag, static_cast<IUnknown*>(extra))
                       : E_INVALIDARG;
            break;
        case 65: {
            auto* context = static_cast<IPersistStream*>(extra ? extra : object);
            hr = context ? context->Save(stream, FALSE) : E_INVALIDARG;
            break;
        }
        case 71:
            hr = S_OK;
            break;
        default:
            hr = E_INVALIDARG;
            break;
    }
    if (bytes) *bytes = Since(stream, start);
    return hr;
}

HRESULT UndoTags_ReadMixerObject(int kind, HVPROJECT* project, void* extra, IStream* stream, int flag,
                                 ULONG* bytes) {
    if (bytes) *bytes = 0;
    if (!stream) return E_INVALIDARG;
    uint64_t start = 0;
    IStream_Tell(stream, &start);
    const int32_t* words = static_cast<const int32_t*>(extra);
    HRESULT hr;
    switch (kind) {
        case 2:
            hr = project ? ReadAudio(project, stream, flag) : E_INVALIDARG;
            break;
        case 3:
            hr = E_NOTIMPL;
            break;
        case 5:
            hr = project
                     ? QueueNodeRecord(project, stream, words ? static_cast<uint32_t>(words[1]) : 0, nullptr)
                     : E_INVALIDARG;
            break;
        case 6:
            hr = AudioGraph_ReadOptional(stream, static_cast<IUnknown**>(extra));
            break;
        case 7:
            hr = extra ? ProjectFile_LoadObjectState(stream, flag, static_cast<IUnknown*>(extra))
                       : E_INVALIDARG;
            break;
        case 65: {
            auto* context = static_cast<IPersistStream*>(extra);
            hr = context ? context->Load(stream) : E_INVALIDARG;
            break;
        }
        case 71:
            hr = S_OK;
            break;
        default:
            hr = E_INVALIDARG;
            break;
    }
    if (bytes) *bytes = Since(stream, start);
    return hr;
}

HRESULT UndoTags_RegisterMixerTags() {
    const UndoPartHandler handlers[] = {
        {UNDOTAG_AUDIO, WriteAudioPart, ReadAudioPart}, {UNDOTAG_AUDIONONODES, WriteAudioPart, ReadAudioPart},
        {UNDOTAG_BUS, WriteBusPart, ReadBusPart},       {UNDOTAG_BUSROUTING, WriteBusPart, ReadBusPart},
        {UNDOTAG_BUSLEVELS, WriteBusPart, ReadBusPart}, {UNDOTAG_BUSSENDS, WriteBusPart, ReadBusPart},
        {UNDOTAG_BUSRESET, WriteBusPart, ReadBusPart},
    };
    for (const UndoPartHandler& h : handlers) {
        HRESULT hr = UndoParts_Register(&h);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}
