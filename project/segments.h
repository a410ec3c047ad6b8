// Track segment lists: the gapless cut of a track's timeline into spans during which the same events play
// in the same way, built by the update pass and read by the audio engine, the video renderer and snapping.
#pragma once
#include <windows.h>
#include <stdint.h>

struct HVEVENT;
struct HVTRACK;
struct HVPROJECT;
struct HVMEDIASTREAM;

// Side flags.
enum : uint32_t {
    HVSIDE_F_LOOP = 0x1,
    HVSIDE_F_MUTE = 0x2,
    HVSIDE_F_NORIPPLE = 0x4,
    HVSIDE_F_OFFLINE = 0x8,
    HVSIDE_F_METHODMASK = 0x30,
    HVSIDE_F_INVERTPHASE = 0x200,
    HVSIDE_F_LOCKTOSTRETCH = 0x400,
    HVSIDE_F_FORMANTS = 0x800,
};

// Segment flags.
enum : uint32_t {
    HVSEG_F_TAIL = 0x2,
    HVSEG_F_ALT_A = 0x4,
    HVSEG_F_ALT_B = 0x8,
    HVSEG_F_CUTOUT = 0x10,
    HVSEG_F_CUTIN = 0x20,
};

#define HVSEGMENT_SENTINEL_START 0x3FFFFFFFFFFFFFFFLL

struct HVSEGMENTSIDE {
    int64_t mediaPosition;
    HVMEDIASTREAM* stream;
    int32_t curve;
    int16_t channelFirst;
    int16_t channelCount;
    int32_t channelMode;
    float gainIn;
    float gainOut;
    int64_t fadeOffset;
    int64_t fadeLength;
    double rate;
    double pitchShift;
    double secondPitchRatio;
    void* eventFxGraph;
    int32_t stretchMode;
    int64_t eventStart;
    int64_t sourceStart;
    int64_t eventId;
    uint32_t sideFlags;
    int64_t reserved[7];
};

struct HVTRACKSEGMENT {
    HVEVENT* event;
    HVEVENT* partner;
    HVEVENT* under;
    int64_t start;
    HVSEGMENTSIDE sideA;
    HVSEGMENTSIDE sideB;
    uint32_t flags;
};
static_assert(sizeof(HVTRACKSEGMENT) == 408, "segment list items are 408 bytes");

// Rebuilds the track's segments, the automatic fades of its events and its end; clears its update mark.
HRESULT Track_UpdateSegments(HVTRACK* track, int commit, int keepLengths);
HRESULT Track_UpdateSegmentsAfterEdit(HVTRACK* track, int keepLengths);
// Runs the pass over the marked (or all) tracks and the video bus, then sets the project and transport
// length. 1 when no track was updated, else the last pass result.
HRESULT Project_UpdateLength(HVPROJECT* project, int all, int revalidatePrerenders);
