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
enum : uint32_t {
    HVRIPPLE_F_PENDING = 0x1,
    HVRIPPLE_F_FROZEN = 0x2,
    HVRIPPLE_F_METAATPOINT = 0x4, // the meta-data ripple position is point, else end
};
struct HVPENDINGRIPPLE {
    int64_t point;      // events starting at or after it are shifted
    int64_t end;        // end of the edited span
    int64_t delta;      // positive: later
    int64_t cursorTime; // -1: the cursor stays
    uint32_t rippleFlags;
    tHVLIST* rippleTracks; // int32 track ids
    tHVLIST* movedEvents;  // int64 ids of events the edit moved itself
    tHVLIST* extraEvents;  // int64 ids of events shifted whatever their position
    int64_t lastStart;
    int64_t lastEnd;
    int32_t rippleType;
};
// Creates the three id lists (zeroing the record); E_OUTOFMEMORY when one cannot be made.
HRESULT PendingRipple_Init(HVPENDINGRIPPLE* ripple);
// Destroys the lists and zeroes the record.
void PendingRipple_Free(HVPENDINGRIPPLE* ripple);

// State shared by the render front end and the transport.
struct HVRENDERLINK {
    int32_t rendering;
    int32_t flags;
    int64_t start;
    int64_t length;
};
