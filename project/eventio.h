// Event records (object kind 37) with their fade record and sync links inline; takes (kind 16); the event's
// audio part (38) and video part (39). A deep event record also carries its takes, envelope set and type
// part, so that one deep record holds the whole event (undo log, clipboard, duplication).
#pragma once
#include "project/recordio.h"

#include <stddef.h>

struct HVPROJECT;
struct HVTRACK;
struct HVEVENT;
struct HVTAKE;
struct HVFADERECORD;
struct HVEVENTAUDIOPART;
struct HVEVENTVIDEOPART;

// Event header, current version 96 bytes; 80 (no metadata, sync master or id list) and 88 (no sync master or
// id list) are older cuts of it.
struct HVEVENTRECORD {
    int32_t size;   // 96
    uint32_t flags; // masked with 0x3E0BFFFF
    int32_t mediaType;
    int32_t reserved1;
    int64_t start;
    int64_t length;
    int32_t activeTake; // -1 none
    int32_t nameBytes;
    double playbackRate;
    int64_t anchorOffset;
    int32_t skip; // written 0; a reader skips the event when it is 2 or negative
    int32_t eventWord;
    int64_t id;
    int32_t groupCount;
    int32_t changeCount;
    int32_t metadataCount;
    int32_t reserved2;
    int64_t syncLinkMaster;
};
static_assert(sizeof(HVEVENTRECORD) == 96, "the event header is 96 bytes");
static_assert(offsetof(HVEVENTRECORD, playbackRate) == 40 && offsetof(HVEVENTRECORD, skip) == 56 &&
                  offsetof(HVEVENTRECORD, id) == 64 && offsetof(HVEVENTRECORD, metadataCount) == 80 &&
                  offsetof(HVEVENTRECORD, syncLinkMaster) == 88,
              "event header offsets");

// The oldest event form, 128 bytes, with the fades inline.
struct HVEVENTRECORDOLD {
    int32_t size; // 128
    uint16_t flags;
    uint16_t reserved1;
    int32_t mediaType;
    int32_t reserved2;
    int64_t start;
    int64_t length;
    int32_t activeTake;
    int32_t nameBytes;
    uint32_t fadeFlags;
    uint32_t fadeReserved;
    float gain;
    float normalizeGain;
    int32_t fadeInCurve;
    int32_t fadeOutCurve;
    int32_t crossInCurve;
    int32_t crossOutCurve;
    int64_t fadeInLength;
    int64_t fadeOutLength;
    int64_t savedFadeIn;
    double playbackRate;
    int64_t anchorOffset;
    int32_t skip;
    int32_t eventWord;
    int32_t idPresent;
    int32_t reserved3;
};
static_assert(sizeof(HVEVENTRECORDOLD) == 128, "the old event header is 128 bytes");
static_assert(offsetof(HVEVENTRECORDOLD, fadeFlags) == 40 && offsetof(HVEVENTRECORDOLD, fadeInLength) == 72 &&
                  offsetof(HVEVENTRECORDOLD, playbackRate) == 96 &&
                  offsetof(HVEVENTRECORDOLD, idPresent) == 120,
              "old event header offsets");

// Fade record, always 72 bytes.
struct HVFADERECORDDATA {
    int32_t size; // 72
    uint32_t fadeFlags;
    uint32_t reserved;
    float gain;
    float normalizeGain;
    int32_t fadeInCurve;
    int32_t fadeOutCurve;
    int32_t crossInCurve;
    int32_t crossOutCurve;
    int32_t pad;
    int64_t fadeInLength;
    int64_t fadeOutLength;
    int64_t savedFadeIn;
    int64_t savedFadeOut;
};
static_assert(sizeof(HVFADERECORDDATA) == 72, "the fade record is 72 bytes");
static_assert(offsetof(HVFADERECORDDATA, fadeInLength) == 40, "fade record offsets");

// Take record, 44 bytes (undo log and clipboard): the media by its path.
#pragma pack(push, 4)
struct HVTAKERECORD {
    int32_t size; // 44
    int32_t zero;
    int32_t streamIndex;
    uint16_t channelFirst;
    uint16_t channelCount;
    int64_t offset;
    int64_t length;
    int32_t nameBytes;   // 0: the default take name
    int32_t pathBytes;   // 0: no media
    int32_t secondBytes; // written 0
};
#pragma pack(pop)
static_assert(sizeof(HVTAKERECORD) == 44, "the take record is 44 bytes");

// Project-file take record, 42 bytes: the media by its id in the project's media list.
#pragma pack(push, 2)
struct HVTAKEFILERECORD {
    int32_t size; // 42
    int32_t seven;
    int32_t streamIndex;
    uint16_t channelFirst;
    uint16_t channelCount;
    int64_t offset;
    int64_t length;
    int32_t nameBytes;
    int32_t mediaId;
    uint16_t zero;
};
#pragma pack(pop)
static_assert(sizeof(HVTAKEFILERECORD) == 42 && offsetof(HVTAKEFILERECORD, mediaId) == 36,
              "the project-file take record is 42 bytes");

// Event audio part, current version 40 bytes; the pitch shift lies unaligned at 20.
#pragma pack(push, 4)
struct HVEVENTAUDIORECORD {
    int32_t size; // 40
    int32_t channelMode;
    uint32_t audioSwitches;
    int32_t stretchMode1;
    int32_t stretchMode2;
    double pitchShift;
    double secondShift;
    uint32_t graphFollows; // bit 0
};
#pragma pack(pop)
static_assert(sizeof(HVEVENTAUDIORECORD) == 40 && offsetof(HVEVENTAUDIORECORD, pitchShift) == 20,
              "the event audio part is 40 bytes");

// Event video part, current version 128 bytes (112 and 120 are older cuts).
struct HVEVENTVIDEORECORD {
    int32_t size; // 128
    uint32_t videoSwitches;
    double valueA;
    double valueB;
    uint8_t reserved[80];
    int32_t wordC;
    int32_t wordD;
    int32_t transitionInCount;
    int32_t transitionOutCount;
    double undersampleRate;
};
static_assert(sizeof(HVEVENTVIDEORECORD) == 128 && offsetof(HVEVENTVIDEORECORD, wordC) == 104 &&
                  offsetof(HVEVENTVIDEORECORD, undersampleRate) == 120,
              "the event video part is 128 bytes");

HRESULT Event_Write(HVEVENT* event, IStream* stream, uint32_t deep);
// Reads an event into the track: index naming an existing event re-initialises it in place (its contents
// released first), any other index makes a new one at its sorted place. A skip marker of 2 or less than 0
// reads as success with nothing changed (*outEvent null). *outActiveTake receives the stored active take
// index.
HRESULT Event_Read(IStream* stream, uint32_t deep, HVPROJECT* project, HVTRACK* track, int32_t index,
                   HVEVENT** outEvent, int32_t* outActiveTake);
HRESULT EventFades_Write(const HVFADERECORD* fades, IStream* stream);
HRESULT EventFades_Read(IStream* stream, HVFADERECORD* fades);

HRESULT Take_Write(const HVTAKE* take, IStream* stream, uint32_t deep);
HRESULT Take_WriteFileRecord(const HVTAKE* take, IStream* stream, uint32_t deep);
// Reads any take form into a new take holding one reference to its media in the project's pool (the
// program-wide pool with useGlobalPool); *take is null on failure.
HRESULT Take_ReadRecord(IStream* stream, HVPROJECT* project, int useGlobalPool, HVTAKE** take);
// Reads a take and attaches it to the event (made active when asked). A take whose media cannot be found is
// skipped with an error detail (for a top-level project) and is not an error of the event; a damaged record
// is.
HRESULT Take_Read(IStream* stream, uint32_t deep, HVPROJECT* project, HVEVENT* event, int useGlobalPool,
                  int makeActive);

HRESULT EventAudio_Write(HVEVENTAUDIOPART* part, IStream* stream, uint32_t deep);
HRESULT EventAudio_Read(IStream* stream, uint32_t deep, HVEVENTAUDIOPART* part, HVEVENT* event);
HRESULT EventVideo_Write(HVEVENTVIDEOPART* part, IStream* stream, uint32_t deep);
HRESULT EventVideo_Read(IStream* stream, uint32_t deep, HVEVENTVIDEOPART* part, HVEVENT* event);
