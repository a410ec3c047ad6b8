// Track records: the track header (object kind 32) and, by media type, the audio part (33) or the video
// part (34). A deep header also carries the track's events, envelope set and type part, so that one deep
// header holds the whole track (the undo log); the project file writes the three shallow into chunks.
#pragma once
#include "project/recordio.h"

#include <stddef.h>

struct HVPROJECT;
struct HVTRACK;
struct HVTRACKTYPEPART;

// Track header, current version 56 bytes; older ones are 28 (flags to placement only), 32, 36, 40, 48 and
// 52 (the current layout cut there).
struct HVTRACKHEADERRECORD {
    int32_t size;   // 56
    uint32_t flags; // without 0x80 (armed)
    int32_t height;
    int32_t mediaType;
    int32_t nameBytes;
    int32_t colorIndex;
    int32_t placement; // 0 at the reader's index, 1 appended
    int32_t id;
    int32_t changeCount;
    int32_t automationMode; // automation slot 2
    int32_t writeMode;      // slot 0
    int32_t adjustment;     // slot 1
    int32_t metadataCount;
    int32_t descriptionBytes;
};
static_assert(sizeof(HVTRACKHEADERRECORD) == 56, "the track header is 56 bytes");
static_assert(offsetof(HVTRACKHEADERRECORD, id) == 28 && offsetof(HVTRACKHEADERRECORD, metadataCount) == 48,
              "track header offsets");

// Audio part, current version 784 bytes.
struct HVTRACKAUDIORECORD {
    int32_t size; // 784
    int32_t recordInput;
    int32_t outputBus;
    uint32_t panBlock[5];
    uint8_t settingsA[256];
    uint8_t settingsB[208];
    int32_t reserved;
    int32_t recordChannel;
    int32_t graphWord2;
    uint32_t optionWord;
    int32_t graphWord1;
    float volume;       // parameter 1
    float pan;          // parameter 3
    float pan2;         // parameter 5
    float sends[32];    // parameter 10
    float busSends[26]; // parameter 14
    float param7;
    float param9;
    int32_t muted; // parameter 19 is not 0.0
    int32_t plugInCount;
    int32_t recordInputKind; // 0 reads as 8
    int32_t outputMode;      // written, not read
};
static_assert(sizeof(HVTRACKAUDIORECORD) == 784, "the track audio part is 784 bytes");
static_assert(offsetof(HVTRACKAUDIORECORD, settingsA) == 32 &&
                  offsetof(HVTRACKAUDIORECORD, settingsB) == 288 &&
                  offsetof(HVTRACKAUDIORECORD, recordChannel) == 500 &&
                  offsetof(HVTRACKAUDIORECORD, volume) == 516 && offsetof(HVTRACKAUDIORECORD, sends) == 528 &&
                  offsetof(HVTRACKAUDIORECORD, busSends) == 656 &&
                  offsetof(HVTRACKAUDIORECORD, param7) == 760 &&
                  offsetof(HVTRACKAUDIORECORD, plugInCount) == 772,
              "track audio part offsets");

// Video part, current version 180 bytes (149 to 180 read with this layout).
struct HVTRACKVIDEORECORD {
    int32_t size; // 180
    int32_t wordA;
    int32_t wordB;
    uint32_t options;
    float fadeColor1[4];
    uint8_t reserved1[16];
    float fadeColor3[4];
    float fadeColor4[4];
    uint8_t reserved2[16];
    int32_t secondCompositingWord;
    int32_t compositingMode;
    float compositingValue;
    GUID compositorClass;
    int32_t compositorChainCount;
    int32_t parentMode;
    float parentValue;
    GUID parentClass;
    int32_t parentChainCount;
    int32_t wordC;
    int32_t fxChainCount;
    float compositeLevel; // parameter 21
    float fade;           // parameter 23
    int32_t compositingLevel;
    int32_t muted; // parameter 19 is not 0.0
};
static_assert(sizeof(HVTRACKVIDEORECORD) == 180, "the track video part is 180 bytes");
static_assert(offsetof(HVTRACKVIDEORECORD, fadeColor3) == 48 &&
                  offsetof(HVTRACKVIDEORECORD, secondCompositingWord) == 96 &&
                  offsetof(HVTRACKVIDEORECORD, compositorClass) == 108 &&
                  offsetof(HVTRACKVIDEORECORD, parentMode) == 128 &&
                  offsetof(HVTRACKVIDEORECORD, wordC) == 156 &&
                  offsetof(HVTRACKVIDEORECORD, compositingLevel) == 172,
              "track video part offsets");

// Video part of 100 to 128 bytes.
struct HVTRACKVIDEORECORD1 {
    int32_t size;
    int32_t wordA;
    int32_t wordB;
    uint32_t options;
    float fadeColor1[4];
    uint8_t reserved1[16];
    float fadeColor3[4];
    float fadeColor4[4];
    uint8_t reserved2[16];
    int32_t wordC;
    int32_t compositingMode;
    float compositingValue;        // sizes 108 and up
    int32_t secondCompositingWord; // sizes 112 and up
    GUID compositorClass;
};
static_assert(sizeof(HVTRACKVIDEORECORD1) == 128, "the oldest track video part is at most 128 bytes");

// Video part of 140 or 148 bytes.
struct HVTRACKVIDEORECORD2 {
    int32_t size;
    int32_t wordA;
    int32_t wordB;
    uint32_t options;
    float fadeColor1[4];
    uint8_t reserved1[16];
    float fadeColor3[4];
    float fadeColor4[4];
    uint8_t reserved2[16];
    int32_t wordC;
    int32_t compositingMode;
    float compositingValue;
    int32_t secondCompositingWord;
    GUID compositorClass;
    int32_t fxChainCount;
    int32_t maskChainCount;
    int32_t compositorChainCount;
    float compositeLevel; // default 1.0
    float fade;           // default 0.0
};
static_assert(sizeof(HVTRACKVIDEORECORD2) == 148, "the second track video part form is 148 bytes");

// Header placements.
enum : int32_t {
    HVTRACK_PLACE_AT_INDEX = 0,
    HVTRACK_PLACE_APPEND = 1,
};

HRESULT Track_WriteHeader(HVTRACK* track, IStream* stream, int32_t placement, uint32_t deep);
// update 0: creates a track of the stored media type at the index (placement 0) or at the end (placement 1;
// other placements E_UNEXPECTED, nothing created). update != 0: changes the track at the index (E_POINTER
// when there is none). *outTrack (optional) receives the track, also when a later part of a deep read fails.
HRESULT Track_ReadHeader(IStream* stream, uint32_t deep, HVPROJECT* project, HVTRACK** outTrack,
                         int32_t index, int32_t update);
HRESULT Track_WriteAudioPart(HVTRACKTYPEPART* part, IStream* stream, uint32_t deep, HVTRACK* track);
HRESULT Track_ReadAudioPart(IStream* stream, uint32_t deep, HVTRACKTYPEPART* part, HVTRACK* track);
HRESULT TrackVideo_Write(HVTRACKTYPEPART* part, IStream* stream, uint32_t deep, HVTRACK* track);
// Reads the size word and dispatches: 100 to 128, 140 and 148, 149 and up (newer sizes read to 180 and the
// rest skipped); any other size HV_E_READ.
HRESULT TrackVideo_Read(IStream* stream, uint32_t deep, HVTRACKTYPEPART* part, HVTRACK* track);
HRESULT TrackVideo_ReadV2(IStream* stream, uint32_t deep, HVTRACKTYPEPART* part, HVTRACK* track,
                          uint32_t size);
HRESULT TrackVideo_ReadV3(IStream* stream, uint32_t deep, HVTRACKTYPEPART* part, HVTRACK* track,
                          uint32_t size);

// Takes stored track motion data (kind 66) over for a track: into its 2D motion unless that is in use, then
// freed.
HRESULT Track_AdoptMotionData(HVTRACK* track, void* motion);
// The same for an event: converted into its pan/crop keyframes unless it has pan/crop data of its own.
struct HVEVENT;
HRESULT Event_AdoptMotionData(HVEVENT* event, void* motion);
