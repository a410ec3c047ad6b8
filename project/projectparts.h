// Records that the project record embeds for other parts of the model: the tempo map, the audio
// properties, the post-edit ripple state and the render link. Each keeps here only what creating, opening
// and closing a project needs; the code that works on them adds its own operations.
#pragma once
#include "hvcore/hvlist.h"
#include "project/tempomap.h"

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
