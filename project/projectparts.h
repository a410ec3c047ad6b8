// Records that the project record embeds for other parts of the model: the tempo map, the audio
// properties, the post-edit ripple state and the render link. Each keeps here only what creating, opening
// and closing a project needs; the code that works on them adds its own operations.
#pragma once
#include "hvcore/hvlist.h"

#define HVTEMPOMAP_TICKS_PER_QUARTER 24576u
#define HVTEMPOMAP_DEFAULT_TEMPO_US 500000

// Tempo, key and meter map.
struct HVTEMPOMAP {
    uint32_t ticksPerQuarter; // 24,576
    int32_t reserved;
    double secondsPerTick;  // reciprocal of ticksPerQuarter
    int32_t defaultTempoUs; // microseconds per quarter note
    uint32_t keyAndMeter;   // key in the high, meter (beats << 8 | note value) in the low 16 bits
    tHVLIST* changes;       // tempo changes sorted by tick
};

// Sets the map up from a tempo in BPM and a time signature (beats in the high, note value in the low 16
// bits).
HRESULT TempoMap_Init(HVTEMPOMAP* map, double bpm, uint32_t timeSignature, int key);
void TempoMap_Free(HVTEMPOMAP* map);

// Audio properties of the project.
struct HVPROJECTAUDIO {
    int32_t sampleRate;
    int32_t bitDepth;
    int32_t masterMode; // 0 stereo, 2 and 3 surround modes
    int32_t busCount;
};
void ProjectAudio_InitDefaults(HVPROJECTAUDIO* audio);

// Post-edit ripple pending after an edit.
struct HVPENDINGRIPPLE {
    int32_t pending;
    int32_t mode;
    int64_t position;
    int64_t delta;
    tHVLIST* tracks;
};
HRESULT PendingRipple_Init(HVPENDINGRIPPLE* ripple);
void PendingRipple_Free(HVPENDINGRIPPLE* ripple);

// State shared by the render front end and the transport.
struct HVRENDERLINK {
    int32_t rendering;
    int32_t flags;
    int64_t start;
    int64_t length;
};
