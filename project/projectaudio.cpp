#include "audio/audiodevice.h"
#include "dialogs/prefs/prefs.h"
#include "hvcore/hvmem.h"
#include "project/persist/mixer_records.h"
#include "project/persist/mixer_snapshot.h"
#include "project/persist/stream_text.h"
#include "audio/hostmixer.h"
#include "project/project.h"
#include "project/projectparts.h"

#include <objidl.h>

#include <cstring>

void ProjectAudio_ReleasePending(HVPROJECTAUDIO* audio) {
    if (!audio) return;
    if (audio->pendingNodes) audio->pendingNodes->Release();
    if (audio->nodeOrder) audio->nodeOrder->Release();
    audio->pendingNodes = audio->nodeOrder = nullptr;
    if (tHVLIST* states = audio->pendingStates) {
        for (int i = 0; i < states->nItems; ++i)
            MixerNodeState_Free(reinterpret_cast<HVMIXERNODESTATE**>(states->pItems)[i]);
        HvList_Destroy(states);
        HvMem_Free(states);
        audio->pendingStates = nullptr;
    }
    audio->pendingDevice = 0;
}

void ProjectAudio_SetDefaults(HVPROJECTAUDIO* audio) {
    if (!audio) return;
    ProjectAudio_ReleasePending(audio);
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    HVAUDIODEVICEINFO device;
    HvAudioDevice_GetCurrent(&device);
    std::memset(audio, 0, sizeof *audio);
    audio->masterMode = 1;
    audio->channelCount = 2;
    if (device.usePreviewDevice && device.previewDeviceShown) {
        audio->deviceType = HVAUDIODEVICE_PREVIEW;
        lstrcpynW(audio->deviceName, L"Preview Device", 260);
    } else {
        audio->deviceType = device.type;
        lstrcpynW(audio->deviceName, device.name, 260);
    }
    // The device setting that reading a project always yields.
    audio->deviceOption = 1;
    audio->formatTag = 1;
    audio->sampleRate = prefs->defaultSampleRate;
    audio->bitDepth = prefs->defaultBitDepth;
    audio->routing[HVROUTE_MASTER] = device.ports[0];
    audio->routing[HVROUTE_MASTER + 1] = device.ports[1];
    audio->routing[HVROUTE_MASTER + 2] = device.ports[2];
    for (int i = HVROUTE_BUS; i < HVROUTE_FX; ++i) audio->routing[i] = HVAUDIO_PORT_UNASSIGNED;
    audio->routing[HVROUTE_DEFAULT] = device.ports[0];
}

void Project_ApplyAudioProperties(HVPROJECT* project, HVPROJECTAUDIO* block) {
    if (!project || !block) return;
    HVPROJECTAUDIO& audio = project->audio;
    tHVLIST* states = audio.pendingStates;
    int32_t device = audio.pendingDevice;
    audio.pendingStates = nullptr;
    ProjectAudio_ReleasePending(&audio);
    audio = *block;
    audio.pendingStates = states;
    audio.pendingDevice = device;
    audio.filterKind = audio.filterNumber = 0;
    block->pendingNodes = block->nodeOrder = nullptr;
    block->pendingStates = nullptr;
    Project_SetDirty(project, HVDIRTY_AUDIO);
}

HRESULT Project_ApplyPendingMixerState(HVPROJECT* project) {
    if (!project) return E_INVALIDARG;
    HVPROJECTAUDIO& audio = project->audio;
    HRESULT result = S_OK;
    if (tHVLIST* states = audio.pendingStates) {
        audio.pendingStates = nullptr;
        for (int i = 0; i < states->nItems; ++i) {
            HVMIXERNODESTATE* state = reinterpret_cast<HVMIXERNODESTATE**>(states->pItems)[i];
            HRESULT hr;
            if (state->stateFlags & 0x1)
                hr = MixerNodeState_ApplyParts(state, project, HVNODEPART_LEVELS);
            else if (state->stateFlags & 0x10)
                hr = MixerNodeState_ApplyParts(state, project, HVNODEPART_OUTSENDS | HVNODEPART_INSENDS);
            else
                hr = MixerNodeState_Restore(state, project, 1);
            if (FAILED(hr) && SUCCEEDED(result)) result = hr;
            MixerNodeState_Free(state);
        }
        HvList_Destroy(states);
        HvMem_Free(states);
    }
    if (IStream* order = audio.nodeOrder) {
        // The order values belong to the node list's entries in list order.
        tHVLIST* nodes = HvHostMixer_GetNodeList();
        int32_t count = 0;
        IStream_SeekTo(order, 0);
        if (nodes && SUCCEEDED(IStream_ReadExact(order, &count, 4))) {
            for (int32_t i = 0; i < count && i < nodes->nItems; ++i) {
                int32_t value;
                if (FAILED(IStream_ReadExact(order, &value, 4))) break;
                IHVMixerNode* node = reinterpret_cast<IHVMixerNode**>(nodes->pItems)[i];
                if (node && value != -1) node->SetOrderValue(value);
            }
        }
        order->Release();
        audio.nodeOrder = nullptr;
    }
    audio.pendingDevice = 0;
    return result;
}
