// The event record: media placed on a track for a span of timeline time, with its takes, fades, envelopes
// and its audio or video part.
#pragma once
#include "audio/envelope.h"

struct HVPROJECT;
struct HVTRACK;
struct HVTAKE;
struct HVEVENT;
struct GenericMetadataContainer;

#define HVEVENT_KIND 37
#define HVEVENT_NAME_ROOM 260
#define HVEVENT_UNBOUNDED_LENGTH 0x1FFFFFFFFFFFFFFFLL

// Event flag word (persisted masked with 0x3E0BFFFF).
enum : uint32_t {
    HVEVENT_F_STATE = 0x1,
    HVEVENT_F_MUTE = 0x2,
    HVEVENT_F_SWITCH4 = 0x4,
    HVEVENT_F_LOCK = 0x8,
    HVEVENT_F_SELECTED = 0x10,
    HVEVENT_F_VIDEOSWITCH = 0x20,
    // The recorder's marks, stored with the event so that an undo step restores them: the event is being
    // recorded into (its active take is the growing recording), and its length follows the recording.
    HVEVENT_F_RECORDING = 0x40,
    HVEVENT_F_OPENENDED = 0x80,
    HVEVENT_F_LOOP = 0x100,
    HVEVENT_F_NORMALIZE = 0x200,
    HVEVENT_F_COMPOSITED = 0x400,
    HVEVENT_F_QUICKFADES = 0x10000,
    HVEVENT_F_TAKECHOSEN = 0x20000,
    HVEVENT_F_POSITIONLOCK = 0x80000,
    HVEVENT_F_PITCHMODE = 0x30000000,
};

// Run-time flag word (never persisted).
enum : uint32_t {
    HVEVENT_F2_SYNCOK = 0x4,
    HVEVENT_F2_NORIPPLE = 0x8,
    HVEVENT_F2_MOVEMARK = 0x40,
    HVEVENT_F2_MOVEMARK2 = 0x80,
    HVEVENT_F2_GROUPED = 0x200,
    HVEVENT_F2_DETACHED = 0x2000,
};

// Fade record flags.
enum : uint32_t {
    HVFADE_F_AUTOFADEIN = 0x1,
    HVFADE_F_SAVEDIN = 0x2,
    HVFADE_F_SAVEDOUT = 0x4,
    HVFADE_F_QUICKFADES = 0x8,
    HVFADE_F_NOAUTOXFADE = 0x10,
    HVFADE_F_STARTMOVED = 0x20,
    HVFADE_F_ENDMOVED = 0x40,
    HVFADE_F_XFADEMARK = 0x80,
    HVFADE_F_CHANGED = 0x100,
    HVFADE_F_TRIMMARK = 0x200,
};

struct HVFADERECORD {
    uint32_t fadeFlags;
    uint32_t reserved;
    float gain;
    float normalizeGain;
    int32_t fadeInCurve;
    int32_t fadeOutCurve;
    int32_t crossInCurve;
    int32_t crossOutCurve;
    int64_t fadeInLength;
    int64_t fadeOutLength;
    int64_t savedFadeIn;
    int64_t savedFadeOut;
};
static_assert(sizeof(HVFADERECORD) == 64, "the fade record is 64 bytes");

typedef void (*PFNEVENTEXTENT)(HVEVENT* event);

// The event's edit state.
struct HVEVENTEXTENT {
    PFNEVENTEXTENT callback; // when the active take changes or the event is released
    int64_t previousStart;
    int64_t previousLength;
    int32_t editMark;
    int32_t dragDelta;
};

// Audio part (media type 2, kind tag 38).
struct HVEVENTAUDIOPART {
    int32_t kindTag;
    int32_t channelMode; // 1000 both channels ... 1006 swap
    uint32_t audioSwitches;
    int32_t stretchMode1;
    int32_t stretchMode2;
    int32_t reserved;
    double pitchShift;
    double secondShift;
    void* fxGraph; // the event's audio FX graph, null without effects
};

// Audio switch bits.
enum : uint32_t {
    HVAUDIO_SW_INVERTPHASE = 0x1,
    HVAUDIO_SW_LOCKTOSTRETCH = 0x2,
    HVAUDIO_SW_METHODMASK = 0xC,
    HVAUDIO_SW_FORMANTS = 0x10,
};

// Video part (media type 3, kind tag 39).
struct HVEVENTVIDEOPART {
    int32_t kindTag;
    uint32_t videoSwitches;
    float colors[3][4]; // kinds 2 background, 3 fade from, 4 fade to; RGBA
    // Two values and two words the event record carries unchanged; joining two video events requires A, B
    // and C to be equal.
    double valueA, valueB; // 1.0 for a new event
    int32_t wordC, wordD;  // 0 for a new event
    tHVENVELOPESET transitionIn;
    tHVENVELOPESET transitionOut;
    double undersampleRate;
    void* fxChains[3]; // the event's effect chain, then the two transition effects (in, out)
    void* motion;
    void* panCrop;
    void* keptReader; // the event's open video reader, released when the active take changes
};

struct HVEVENT {
    int32_t tag; // 37
    int32_t mediaType;
    HVTRACK* track;
    wchar_t* name;
    uint32_t flags;
    uint32_t flags2;
    int64_t start;
    int64_t length;
    double playbackRate;
    int64_t id;
    int32_t groupCount;
    int32_t changeCount;
    tHVLIST* syncLinks;
    int64_t syncLinkMaster;
    int64_t anchorOffset;
    int64_t avSyncOffset;
    int64_t avSyncPartner;
    int32_t syncGroupNumber;
    int32_t persistedWord; // -1 at creation
    HVTAKE* activeTake;
    tHVLIST* takes;
    HVFADERECORD fades;
    tHVENVELOPESET envelopes;
    GenericMetadataContainer* metadata;
    int32_t partTag; // 38 audio, 39 video, 40 and 41 the further kinds
    int32_t reserved;
    HVEVENTAUDIOPART audio;
    HVEVENTVIDEOPART video;
    HVEVENTEXTENT* extent;
    HVEVENTEXTENT ownExtent;
};

// A deleted or cut event that no track holds any more: edits to it raise no dirty bits.
inline bool Event_IsDetached(const HVEVENT* event) {
    return (event->flags2 & HVEVENT_F2_DETACHED) != 0;
}

// A take: an alternative piece of media that an event can play.
struct HVMEDIA;
struct HVTAKE {
    int32_t tag;        // 16
    int32_t nameInline; // the name lies behind the record and is not freed separately
    HVEVENT* event;
    int64_t offset; // timeline units
    int64_t length;
    HVMEDIA* media;
    int32_t streamIndex;
    uint16_t channelFirst;
    uint16_t channelCount;
    wchar_t* name; // null: the default take name
};
#define HVTAKE_KIND 16
