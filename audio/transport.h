// The engine host's transport state and its video outputs, as the rest of the program asks about them.
#pragma once
#include "hvcore/hvlist.h"

// Transport status bits.
#define HVTRANSPORT_S_PLAYING 0x1u
#define HVTRANSPORT_S_PREVIEW 0x2u
#define HVTRANSPORT_S_ARMED 0x10u
#define HVTRANSPORT_S_RECORDING 0x20u

uint32_t HvTransport_GetStatus();
// The transport (its owner, the engine host) publishes its status here.
void HvTransport_SetStatus(uint32_t status);
// True while timeline playback or media preview runs.
bool HvTransport_IsRunning();
bool HvTransport_IsRecording();
// -1 while the playing flag is set, else 0.
int HvTransport_IsPlaying();
// True while the host mixer's engine mixer processes audio.
bool HvHostMixer_IsActive();
void HvHostMixer_SetActive(bool active);

// One video output of the transport.
struct HvVideoOutputInfo {
    int32_t index;
    int32_t kind; // 0 the main output
    wchar_t name[64];
};

// The transport's video outputs: fills `outputs` and `descriptions` (lists of HvVideoOutputInfo, created
// here) with one entry per output; the count of the first list is the number of outputs.
HRESULT Transport_QueryVideoOutputs(tHVLIST* outputs, tHVLIST* descriptions);
// The number of video outputs the transport offers (1 unless the engine host says otherwise).
int Transport_GetVideoOutputCount();
void Transport_SetVideoOutputCount(int count);
