#include "audio/audiodevice.h"
#include "dialogs/appprefs.h"
#include "hvcore/hvmem.h"
#include "project/persist/mixer_records.h"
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
    const tHVAPPPREFS* prefs = AppPrefs_Get();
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
