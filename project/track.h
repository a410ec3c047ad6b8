// The track record: one row of the timeline with its sorted events, segment list, envelopes, automation
// interface and type part.
#pragma once
#include "audio/envelope.h"
#include "timeline/trackrow.h"

#include <windows.h>

struct HVPROJECT;
struct HVEVENT;
struct HVTRACKSTREAM;
struct HVDynamicBufferInterface;
class CHvReaderDataConverter;
struct GenericMetadataContainer;
class CTrackAutomationInterface;
class TrackKeyframeHost;

#define HVTRACK_KIND 32

// Track flag word.
enum : uint32_t {
    HVTRACK_F_MUTE = 0x1,
    HVTRACK_F_SOLO = 0x2,
    HVTRACK_F_UNNUMBERED = 0x4,
    HVTRACK_F_NODELETE = 0x8, // skipped by Project_DeleteObjects
    HVTRACK_F_GROUPSOLO = 0x20, // soloed through its track group
    HVTRACK_F_GROUPMUTE = 0x40, // muted through its track group
    HVTRACK_F_ARMED = 0x80,
    HVTRACK_F_LANESHOWN_A = 0x10000,
    HVTRACK_F_LANESTATE = 0x40000,
    HVTRACK_F_LANESHOWN = 0x80000,
    HVTRACK_F_RIPPLE = 0x100000,
    HVTRACK_F_SILENT = 0x20000, // derived from mute, solo and the mute-all mode; what the audio engine reads
    HVTRACK_F_NEEDSUPDATE = 0x200000,
    HVTRACK_F_DELETED = 0x400000,
    HVTRACK_F_SHOWAUTOMATION = 0x1000000,
};

#define HVTRACK_VIEWF_EXPANDEDEDIT 0x2u
#define HVTRACK_NO_NUMBER ((int32_t)0x80000000)

struct HVTRACKSEND {
    uint32_t flags;
    float level;
};

// A compositing stage of a video track: its own compositing into the tracks below, or the parent's.
struct HVTRACKCOMPOSITOR {
    int32_t mode; // 12 the 3D mode, 1000 a plug-in compositor, -1 a compositor named by classId
    float value;  // 1.0 by default
    GUID classId; // the compositing plug-in
};

// The type part: audio (kind tag 33), video (34), MIDI (35) or the fifth kind (36).
struct HVTRACKTYPEPART {
    int32_t kindTag;
    int32_t outputBus;   // audio: 0 the master, n bus n
    int32_t recordInput; // -1 the default record port
    int32_t reserved;
    HVTRACKSEND effectSends[32];
    HVTRACKSEND busSends[26];
    // Audio: record input kind (8 an input port) and channel, output mode (2 or 3), the pan block and two
    // settings blocks that belong to the mixer strip.
    int32_t recordInputKind;
    int32_t recordChannel;
    int32_t outputMode;
    uint32_t panBlock[5];
    uint8_t settingsA[256];
    uint8_t settingsB[208];
    // Video: three words of the track's video options, its option word, the fade colours of kinds 1, 3 and 4
    // (as the track keeps them), and its two compositing stages.
    int32_t videoWordA, videoWordB, videoWordC;
    uint32_t videoOptions; // bit 0x20: the compositing level in older files
    float fadeColors[3][4];
    int32_t secondCompositingWord;
    HVTRACKCOMPOSITOR compositor;
    HVTRACKCOMPOSITOR parentCompositor;
    void* motionData; // the track motion data of older files until converted
};

// Slots of a video track's videoFx: its effect chains.
enum : int {
    HVTRACKFX_VIDEO = 0,
    HVTRACKFX_MASK = 1,
    HVTRACKFX_COMPOSITOR = 2,
    HVTRACKFX_PARENTCOMPOSITOR = 3,
};

// An object that another part of the program keeps with a track; the track deletes it when it is freed.
struct HvTrackOwnedObject {
    virtual ~HvTrackOwnedObject() = default;
};

// The audio engine's render state of an audio track: written by the engine only, zero in a new track.
struct HVTRACKRENDER {
    HVDynamicBufferInterface* ringBuffer; // rendered audio ahead of the play position
    int64_t renderPos;                    // buffer position up to which the ring holds finished output
    volatile LONG resetRequested;         // the next render starts the ring afresh at its block
    int64_t fxLatency;                    // frames held inside the effect graph
    int32_t fxBypassState;                // effects were bypassed at the previous render
    int64_t silenceFrom;                  // buffer position from which the dry source is silent (-1 none)
    int64_t silentFrom;                   // buffer position from which the output is silent (-1 none)
    volatile LONG busyCount;              // renderers inside the track (the idle event is engineEvent)
    volatile LONG idleWaiters;            // threads waiting for busyCount to reach 0
    CHvReaderDataConverter* takeChains[2];
    CHvReaderDataConverter* monitorChain;
    void* recordTarget; // non-null while the track is recorded into
    volatile LONG meterListeners;
    volatile LONG meterListeners2;
    int32_t graphState[2];
};

struct HVTRACK {
    int32_t tag;       // 32
    int32_t mediaType; // 2 audio, 3 video, 4 MIDI, 5 a further kind
    HVPROJECT* project;
    wchar_t* name;
    wchar_t* description;
    uint32_t flags;
    uint32_t viewFlags;
    int32_t displayNumber;
    int32_t index;
    int32_t id;
    int32_t changeCount;
    tHVLIST* events;   // HVEVENT*, sorted by start, equal starts longer first
    tHVLIST* segments; // HVTRACKSEGMENT, built by the update pass
    int64_t cutTime;
    int64_t cutOutEventId;
    int32_t cutOutChanged;
    int64_t cutInEventId;
    int32_t cutInChanged;
    int64_t end;
    HVTRACKTYPEPART typePart;
    int32_t compositeLevel;
    void* trackGraph;
    int32_t graphDefaults[2];
    // Audio engine state: the stream record, and the manual-reset idle event (set while no renderer is inside).
    HVTRACKSTREAM* engineStream;
    CRITICAL_SECTION engineLock;
    HANDLE engineEvent;
    tHVLIST engineList; // owned by the engine's thread
    int32_t engineReady;
    uint32_t optionWord; // audio: bit 0 phase invert
    tHVENVELOPESET envelopes;
    int32_t colorIndex;
    int32_t height;
    HVTRACKROW* rowRecord;
    CTrackAutomationInterface* automation;
    GenericMetadataContainer* metadata;
    HvTrackOwnedObject* ownedObjects[3]; // deleted with the track
    HVTRACKRENDER render;
    IUnknown* engineReader;
    volatile LONG streamSuspendCount; // nests Track_SuspendStream; the engine leaves the track alone while above 0
    TrackKeyframeHost* keyframeHost;
    HVTRACKROW row; // the row record rowRecord points at
    int32_t midiTag;
    void* midiPort;
    void* videoFx[4]; // video: effect chains, released through their owner with the track
};

// The track's events as an array of its event list's items.
inline HVEVENT** Track_EventArray(const HVTRACK* track) {
    return reinterpret_cast<HVEVENT**>(track->events->pItems);
}
