// The audio output device the program plays through, as the engine host publishes it: its kind and name,
// the output ports of its first channel pairs, and the panner defaults of new mixer nodes. Projects take
// their device from here when they are created or opened on another machine.
#pragma once
#include <windows.h>

#include <stdint.h>

#define HVAUDIODEVICE_PREVIEW 14 // the preview device type
#define HVAUDIODEVICE_NAME_ROOM 260

struct HVAUDIODEVICEINFO {
    int32_t type;
    wchar_t name[HVAUDIODEVICE_NAME_ROOM];
    int32_t ports[3];           // output ports of the first three channel pairs; ports[0] is the default port
    int32_t usePreviewDevice;   // the application plays through its preview device...
    int32_t previewDeviceShown; // ...and offers it
    float pannerFloats[5];      // defaults of a node's panner values
    int32_t pannerInts[2];
};

// The current device. Until the engine host publishes one: type 0, no name, ports 0, 1 and 2, panner
// defaults 0 with float 4 at 1.
void HvAudioDevice_GetCurrent(HVAUDIODEVICEINFO* info);
void HvAudioDevice_SetCurrent(const HVAUDIODEVICEINFO* info);
// Back to the defaults above.
void HvAudioDevice_Reset();
