// The transport's state word and its video outputs, as the rest of the program asks about them. The transport
// client of the engine host keeps the word; any thread reads it without a lock.
#pragma once
#include "hvcore/hvlist.h"

// The state word.
#define HVTRANSPORT_S_PLAYING 0x1u          // timeline playback runs
#define HVTRANSPORT_S_RECORDING 0x2u        // recording to files
#define HVTRANSPORT_S_PREVIEW 0x4u          // media preview runs
#define HVTRANSPORT_S_ARMED 0x8u            // the record path runs in pre-roll, waiting for a punch-in
#define HVTRANSPORT_S_TIMELINEPREVIEW 0x10u // the preview runs in the timeline play mode
#define HVTRANSPORT_S_FORWARDSHUTTLE 0x80u
#define HVTRANSPORT_S_REVERSESHUTTLE 0x100u
#define HVTRANSPORT_S_SHUTTLEFROMSTOP 0x200u
#define HVTRANSPORT_S_SHUTTLERESTART 0x400u
#define HVTRANSPORT_S_SCRUB 0x800u
#define HVTRANSPORT_S_JOG 0x1000u

uint32_t HvTransport_GetStatus();
// The transport client publishes its state here.
void HvTransport_SetStatus(uint32_t status);
// Clears, then sets bits of the word in one step; returns the new word.
uint32_t HvTransport_UpdateStatus(uint32_t clear, uint32_t set);
// True while timeline playback or a preview runs (bits 0x1, 0x4 or 0x10).
bool HvTransport_IsRunning();
bool HvTransport_IsRecording();
// -1 while the playing flag is set, else 0.
int HvTransport_IsPlaying();
// The transport client's context project follows the application's current project: the model reports each
// change here, and the transport client installs the handler (null: none).
struct HVPROJECT;
typedef void (*PFNHVTRANSPORTPROJECT)(HVPROJECT* project);
void HvTransport_SetProjectHandler(PFNHVTRANSPORTPROJECT handler);
void HvTransport_CurrentProjectChanged(HVPROJECT* project);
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
