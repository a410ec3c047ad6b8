// The clip list: the track view's ordered list of clip items that copy fills and paste inserts, written to
// the Windows clipboard as the data format "Quenmark Crale Data 5.0" with the 52-byte summary "Quenmark Crale
// Meta-Data 5.0", so that another running instance can paste it.
#pragma once
#include "project/event.h"

#include <objidl.h>
#include <windows.h>

#include <stdint.h>

struct HVPROJECT;
struct HVMEDIA;
struct MediaPool;
struct tHVLIST;

#define CLIP_DATA_FORMAT L"Quenmark Crale Data 5.0"
#define CLIP_METADATA_FORMAT L"Quenmark Crale Meta-Data 5.0"

// Item kinds (the first int of every item).
enum : int32_t {
    CLIP_HEADER = 48,
    CLIP_EVENTPIECE = 49,
    CLIP_ENVELOPEPIECE = 50,
    CLIP_MEDIARECORD = 51,
};

// The list header, written as is (64 bytes).
struct ClipHeader {
    int32_t kind; // 48
    int32_t dominantKind;
    int32_t itemCount;
    int32_t lowestSourceTrack;
    int32_t trackSpan;
    int32_t zero0;
    int64_t start;
    int64_t length;
    int32_t one0;
    int32_t zero1;
    int32_t zero2;
    int32_t one1;
    int64_t zero3;
};
static_assert(sizeof(ClipHeader) == 64, "the clip list header is 64 bytes");

// The stream record of an event or envelope piece (144 bytes).
struct ClipPieceRecord {
    int32_t kind;
    int32_t mediaType;
    int32_t reserved; // -1 for pieces made from a media region
    int32_t groupNumber;
    int32_t sourceTrack;
    int32_t zero0;
    uint32_t flags;
    int32_t cutEdges; // bit 1 start cut, bit 2 end cut
    int64_t start;
    int64_t length;
    int64_t snapOffset;
    double rate;
    HVFADERECORD fades;
    int32_t activeTake;
    int32_t takeCount;
    int32_t nameBytes;
    int32_t zero1;
};
static_assert(sizeof(ClipPieceRecord) == 144, "the piece record is 144 bytes");

// One take of a piece: a copy of the event's take that holds its own reference to its media.
struct ClipTake {
    int64_t offset;
    int64_t length;
    HVMEDIA* media;
    MediaPool* pool; // where the reference is held
    int32_t streamIndex;
    uint16_t channelFirst;
    uint16_t channelCount;
    wchar_t* name;
};

struct ClipPiece {
    ClipPieceRecord r;
    wchar_t* name;
    tHVENVELOPESET envelopes;
    HVEVENTAUDIOPART audio;
    HVEVENTVIDEOPART video;
    int32_t ownerKind;
    int32_t ownerNumber;
    ClipTake* takes; // r.takeCount entries
};

// A media record (generated media or an image sequence whose frame rate travels with the clip).
struct ClipMediaRecord {
    int32_t kind; // 51
    uint32_t flags; // 1 frame rate record, 2 a duplicated media travels with it
    int32_t ownsMedia;
    HVMEDIA* media;
    double frameRate;
    wchar_t path[260];
};

// The meta-data block (13 int32).
struct ClipMetaData {
    int32_t runCount;
    int32_t runKinds[8];
    int32_t processId;
    int32_t itemCount;
    int32_t videoPieces;
    int32_t audioPieces;
};
static_assert(sizeof(ClipMetaData) == 52, "the meta-data block is 52 bytes");

// The clip list holds pointers to items (first int32 = kind).
inline int32_t ClipItem_Kind(const void* item) {
    return *static_cast<const int32_t*>(item);
}
void* ClipList_Item(const tHVLIST* list, int index);
int ClipList_Count(const tHVLIST* list);
HRESULT ClipList_Append(tHVLIST* list, void* item);
// Frees every item (releasing the takes' media references) and empties the list.
void ClipList_Free(tHVLIST* list);
// Adds the header: with useRange the given start and length, else the span of the pieces.
HRESULT ClipList_AddHeader(tHVLIST* list, int useRange, int64_t start, int64_t length);
// Start, lowest source track, length, track span and dominant kind of a list (from its header when it has one).
const ClipHeader* ClipList_GetSummary(const tHVLIST* list, int64_t* start, int* lowestTrack, int64_t* length,
                                      int* trackSpan, int* dominantKind);
void ClipList_Sort(tHVLIST* list);
HRESULT ClipList_Write(const tHVLIST* list, IStream* stream);
HRESULT ClipList_Read(HVPROJECT* project, tHVLIST* list, IStream* stream);
void ClipList_BuildMetaData(const tHVLIST* list, ClipMetaData* out);
ClipPiece* ClipPiece_New(int takeCount, const wchar_t* name);
void ClipPiece_Free(ClipPiece* piece);
// The registered clipboard formats.
UINT ClipList_DataFormat();
UINT ClipList_MetaDataFormat();
