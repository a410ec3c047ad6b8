// The media project record: one media of the project's media list with its path, id, user-edited names,
// stream properties, effects, red-eye regions and metadata. Takes of the project file name their media by
// the id stored here. HVMEDIA::WriteProjectRecord and HVMEDIA::ReadProjectRecord (declared with HVMEDIA)
// are defined by the project model.
#pragma once
#include "media/mpool/media.h"
#include "project/recordio.h"

#include <stddef.h>

// Media project record, current version 96 bytes.
struct HVMEDIARECORD {
    int32_t size;  // 96
    int32_t flag9; // media flag bit 9 (0 or 1)
    uint64_t valueA;
    uint64_t valueB;
    int32_t wordC;
    int32_t wordD;
    int32_t wordE;
    int32_t pathBytes;
    int32_t commentBytes;
    int32_t tapeNameBytes;
    int32_t wordF;
    int32_t fxCount;
    int32_t streamCount;
    int32_t mediaId;
    int32_t displayNameBytes;
    int32_t regionCount;
    int32_t metadataCount; // one more with a UMID
    uint8_t reserved[20];
};
static_assert(sizeof(HVMEDIARECORD) == 96, "the media record is 96 bytes");
static_assert(offsetof(HVMEDIARECORD, pathBytes) == 36 && offsetof(HVMEDIARECORD, wordF) == 48 &&
                  offsetof(HVMEDIARECORD, mediaId) == 60 && offsetof(HVMEDIARECORD, metadataCount) == 72,
              "media record offsets");

// Media stream record, current version 144 bytes; value F lies unaligned at 68.
#pragma pack(push, 4)
struct HVMEDIASTREAMRECORD {
    int32_t size; // 144
    int32_t type;
    int32_t typeIndex;
    int32_t flag7;
    int32_t flag4;
    int32_t reserved1;
    int32_t wordA;
    int32_t wordB;
    int64_t valueC;
    int64_t valueD;
    double valueE; // written 0.0
    double pixelAspect;
    int32_t rotation;
    uint64_t valueF;
    char colorSpace[64];
    int32_t reserved2;
};
#pragma pack(pop)
static_assert(sizeof(HVMEDIASTREAMRECORD) == 144, "the media stream record is 144 bytes");
static_assert(offsetof(HVMEDIASTREAMRECORD, valueF) == 68 && offsetof(HVMEDIASTREAMRECORD, colorSpace) == 76,
              "media stream record offsets");

// The 56-byte stream record, before flag bit 4 was kept.
struct HVMEDIASTREAMRECORD56 {
    int32_t size; // 56
    int32_t type;
    int32_t typeIndex;
    int32_t flag7;
    int32_t wordA;
    int32_t wordB;
    int64_t valueC;
    int64_t valueD;
    double valueE;
    double pixelAspect;
};
static_assert(sizeof(HVMEDIASTREAMRECORD56) == 56, "the oldest media stream record is 56 bytes");

// The metadata item that carries a media's UMID: {int32 72, int32 type (1 basic, 2 extended), the bytes}.
inline constexpr GUID kUmidItem = {
    0x4C05A4B4, 0x4E50, 0x4E4E, {0x8F, 0x5A, 0x0D, 0x5F, 0x28, 0xEB, 0x9E, 0xDE}};
// The metadata item that holds stabilization data for the stabilize plug-in.
inline constexpr GUID kStabilizationItem = {
    0x5FA70E97, 0x0A30, 0x4ACA, {0xA6, 0xC9, 0x1C, 0x22, 0xDD, 0xE0, 0xF4, 0xAB}};

// Language strings of the media record.
enum : unsigned {
    IDS_STREAMS_UNMATCHED = 16953,
    IDS_REDEYE = 18339,
};
