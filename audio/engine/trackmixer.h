// The mixer message handler and the track mixer: the one callback through which the core library's mixer
// drives the engine (transport, buffering, loop and block messages), and the per-output position counters,
// block counter, scratch buffer and static pan envelopes that the handler and the output mix share.
#pragma once
#include "hvcore/hvmixsetup.h"

#include <windows.h>
#include <mmreg.h>

#include <stdint.h>

struct HVPROJECT;
struct tHVENVELOPE;
class CHVAudio5Engine;
class CHVAudioEngineHostInterface;

// Output kinds of the position counters (the message numbers).
enum : int32_t {
    HVOUTPUT_BUS = 25,
    HVOUTPUT_SEND = 28,
    HVOUTPUT_MONITORBUS = 30,
    HVOUTPUT_MONITORSEND = 31,
};

struct HVOUTPUTCOUNTER {
    int64_t position;
    int32_t renderedReports;
    int32_t renderedSinceReport;
    int32_t inactive;
};

struct HVTRACKMIXER {
    CHVAudioEngineHostInterface* host;
    CHVAudio5Engine* engine;
    int64_t maxPosition;
    volatile LONG blockCounter;
    volatile LONG reportFlag;
    tHVENVELOPE* staticPan[4]; // types 1 (pan x), 96 (pan y), 101 (centre), 97 (smoothness)
    void* scratchBlock;
    float* scratch; // start rounded up to 64 bytes
    int64_t scratchBytes;
    HVOUTPUTCOUNTER* groupCounters;
    int32_t groupCount;
    HVOUTPUTCOUNTER* busCounters;
    int32_t busCount;
    HVOUTPUTCOUNTER* sendCounters;
    int32_t sendCount;
};

// The engine's render callback (the mixer setup record's).
// Counts the render passes of the main output (the envelopes' late free waits for them).
const volatile uint32_t* TrackMixer_RenderPassCounter();
int64_t CALLBACK HvAudioStream_RenderBlock(HVMIXERCALLCONTEXT* context, int32_t message, void* args, int32_t index,
                                           void* buffer, int32_t count, void* extra, int32_t flags2);

HRESULT TrackMixer_Create(CHVAudioEngineHostInterface* host, CHVAudio5Engine* engine, HVTRACKMIXER** out);
void TrackMixer_Destroy(HVTRACKMIXER** mixer);
void TrackMixer_AllocCounters(HVTRACKMIXER* mixer, HVPROJECT* project);
void TrackMixer_FreeCounters(HVTRACKMIXER* mixer);
int64_t TrackMixer_GetOutputPos(HVTRACKMIXER* mixer, int32_t kind, int32_t mixerType, int32_t mask, int32_t index);
void TrackMixer_AdvanceOutput(HVTRACKMIXER* mixer, int32_t kind, int32_t mixerType, int32_t mask, int32_t index,
                              int32_t count);
void TrackMixer_UpdateActivity(HVTRACKMIXER* mixer);
int64_t TrackMixer_GetSlowestPos(HVTRACKMIXER* mixer);
void TrackMixer_Stop(HVTRACKMIXER* mixer, int arg);
void TrackMixer_EndRender(HVTRACKMIXER* mixer, HVPROJECT* project);
HRESULT TrackMixer_Start(HVTRACKMIXER* mixer, HVPROJECT* project, const WAVEFORMATEX* format, int64_t position,
                         int arg);
HRESULT TrackMixer_BeginRender(HVTRACKMIXER* mixer, HVPROJECT* project, const WAVEFORMATEX* format,
                               int64_t position);
void TrackMixer_OnPositionReport(HVTRACKMIXER* mixer, HVPROJECT* project, int64_t position,
                                 HVMIXERCALLCONTEXT* context, int kind);
HRESULT TrackMixer_EnsureScratch(HVTRACKMIXER* mixer, const WAVEFORMATEX* format, int32_t frames);
int32_t TrackMixer_GetBlockCounter();
// The effect-graph notification callback given to a track's graph.
HRESULT CALLBACK TrackGraph_OnNotify(void* context, int32_t code, void* track, uint32_t bits);
