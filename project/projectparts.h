// Records that the project record embeds for other parts of the model: the tempo map, the audio
// properties, the post-edit ripple state and the render link. Each keeps here only what creating, opening
// and closing a project needs; the code that works on them adds its own operations.
#pragma once
#include "hvcore/hvlist.h"
#include "project/tempomap.h"

// Audio properties of the project: the master's format and output device, the node counts and the routing
// table that gives every mixer node its output port, and what a read left pending for the mixer.
#define HVAUDIO_ROUTING_ENTRIES 364
#define HVAUDIO_PORT_UNASSIGNED ((int32_t)0x80000000)
// Sections of the routing table.
enum : int {
    HVROUTE_MASTER = 0,  // 0-9: master ports per channel pair
    HVROUTE_BUS = 10,    // 10-41: busses 1-32
    HVROUTE_FX = 42,     // 42-169: assignable FX chains
    HVROUTE_SYNTH = 170, // 170-297: soft synths
    HVROUTE_AUX = 298,   // 298-329: aux input busses
    HVROUTE_AUX2 = 330,  // 330-361: second ports of the aux input busses
    HVROUTE_DEFAULT = 362,
    HVROUTE_FURTHER = 363,
};

struct IStream;

struct HVPROJECTAUDIO {
    int32_t sampleRate;
    int32_t bitDepth;
    int32_t masterMode; // 1 stereo, 2 5.1 surround
    int32_t busCount;
    int32_t channelCount; // 2 or 6
    int32_t deviceType;   // 14: the preview device
    wchar_t deviceName[260];
    int32_t deviceOption;
    int32_t reservedValue; // kept as read
    int32_t fxCount;       // assignable FX chains
    int32_t synthCount;
    int32_t auxCount;
    int32_t formatTag; // 1 PCM
    int32_t routing[HVAUDIO_ROUTING_ENTRIES];
    // Set by a caller that wants only some nodes written: kind (0 all) and number (-1 any).
    int32_t filterKind;
    int32_t filterNumber;
    IStream* pendingNodes; // node records read and not yet made into mixer nodes: int32 count, records
    IStream* nodeOrder;    // the last node order table read
    int32_t pendingDevice;
    tHVLIST* pendingStates; // HVMIXERNODESTATE* queued by undo steps
};
// The defaults of a new project (ProjectAudio_SetDefaults) on a zeroed record.
void ProjectAudio_InitDefaults(HVPROJECTAUDIO* audio);
// Master mode stereo with 2 channels, the application's device (the preview device when it plays through
// it), no busses, FX chains, soft synths or aux inputs, PCM at the preferred rate and width, routing: master
// ports and default port from the device, busses not assigned, everything else 0. What is pending is
// released first.
void ProjectAudio_SetDefaults(HVPROJECTAUDIO* audio);
// Releases what the record holds (pending streams and states); the fields stay.
void ProjectAudio_ReleasePending(HVPROJECTAUDIO* audio);
struct HVPROJECT;
// Takes over a block read from a stream: the device, master mode, counts and routing table, and the node
// records and node order it read (the block no longer holds them). The project's queued node states stay.
void Project_ApplyAudioProperties(HVPROJECT* project, HVPROJECTAUDIO* block);

// Destroys a list that the project record owns and frees its block; the pointer becomes null.
void Project_FreeOwnedList(tHVLIST*& list);
// Applies what undo steps queued for the mixer: each pending node state (a gain-and-pan state and a sends
// state only in those parts, any other state whole) and the node order read last; the queue is emptied.
HRESULT Project_ApplyPendingMixerState(HVPROJECT* project);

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
