// The object serializers: every persistent object of the model has one versioned byte record, used alike by
// the project file (shallow records in nested chunks), the undo log and the clipboard (deep records).
// Project_WriteObject and Project_ReadObject pick the record by the object kind, the integer that the undo
// log stores with each saved part and that the first int32 of the in-memory track (32), event (37),
// envelope set (65) and bus (5) records holds.
#pragma once
#include "project/recordio.h"

#include <stddef.h>

struct HVPROJECT;
struct HVTRACK;
struct HVEVENT;
struct HVPENDINGRIPPLE;
struct tHVLIST;

// Object kinds.
enum : uint32_t {
    HVOBJ_SETTINGS = 1,
    HVOBJ_AUDIOPROPS = 2,
    HVOBJ_NONE3 = 3,
    HVOBJ_MEDIAREF = 5,
    HVOBJ_AUDIOGRAPH = 6,
    HVOBJ_OUTSIDE = 7,
    HVOBJ_MARKER = 10,
    HVOBJ_TAKE = 16,
    HVOBJ_TRACK = 32,
    HVOBJ_TRACKAUDIO = 33,
    HVOBJ_TRACKVIDEO = 34,
    HVOBJ_TRACKPART35 = 35,
    HVOBJ_TRACKPART36 = 36,
    HVOBJ_EVENT = 37,
    HVOBJ_EVENTAUDIO = 38,
    HVOBJ_EVENTVIDEO = 39,
    HVOBJ_EVENTPART40 = 40,
    HVOBJ_EVENTPART41 = 41,
    HVOBJ_EVENTGROUP = 42,
    HVOBJ_TRACKPLUGIN = 43,
    HVOBJ_ENVELOPE = 64,
    HVOBJ_ENVELOPESET = 65,
    HVOBJ_MOTION = 66,
    HVOBJ_VIDEOFX = 67,
    HVOBJ_MASKFX = 68,
    HVOBJ_SUMMARY = 69,
    HVOBJ_PRERENDER = 70,
    HVOBJ_NONE71 = 71,
    HVOBJ_RIPPLE = 72,
    HVOBJ_PANCROP = 74,
    HVOBJ_TRACKGRAPH = 75,
    HVOBJ_NODEPLUGIN = 76,
    HVOBJ_SUMMARY2 = 77,
    HVOBJ_NODEORDER = 78,
    HVOBJ_EVENTGRAPH = 79,
    HVOBJ_NODEPLUGIN2 = 80,
};

// Owner kinds of effect chains.
enum : int {
    HVFXOWNER_EVENT = 1,
    HVFXOWNER_TRACK = 2,
    HVFXOWNER_TRACKMASK = 3,
    HVFXOWNER_VIDEOOUTPUT = 4,
    HVFXOWNER_MEDIA = 6,
    HVFXOWNER_TRANSITIONIN = 7,
    HVFXOWNER_TRANSITIONOUT = 8,
    HVFXOWNER_COMPOSITOR = 9,
    HVFXOWNER_PARENTCOMPOSITOR = 11,
};

// Language strings that label the chains in error details.
enum : unsigned {
    IDS_FXLABEL_FILTER = 1552,
    IDS_FXLABEL_TRACKMASK = 1553,
    IDS_FXLABEL_TRACK = 1560,
    IDS_MISSING_MEDIA = 1561,
    IDS_FXLABEL_TRANSITION = 1562,
    IDS_FXLABEL_EVENT = 1563,
    IDS_FXLABEL_MEDIA = 1564,
};

// The object is the record to write; for kinds 33 and 34 the track's audio or video part with the track as
// extra (required), for kind 74 extra points at the pan/crop byte mask. *bytes is 0 unless the write
// succeeds, then the bytes the record took. E_UNEXPECTED for kinds 3 and 43, E_INVALIDARG for kinds no
// writer knows.
HRESULT Project_WriteObject(void* object, uint32_t kind, void* extra, IStream* stream, uint32_t deep,
                            int32_t* bytes);
// Reads one record of the kind into the project. parent is the record that receives the object (its first
// int32 is its kind) and index the slot in the parent's list. E_INVALIDARG for a null project or a missing or
// wrong parent (checked before anything is read), E_NOTIMPL for kind 3. *bytes as for writing.
HRESULT Project_ReadObject(uint32_t kind, HVPROJECT* project, void* parent, uint32_t index, IStream* stream,
                           uint32_t deep, int32_t* bytes);

// The first int32 of a record: the kind of a parent, 0 for none.
inline int32_t Object_KindOf(const void* object) {
    return object ? *static_cast<const int32_t*>(object) : 0;
}

// Id list record (kind 42): an event group, and the sync links inside an event record.
struct HVIDLISTRECORD {
    int32_t size;  // 16
    int32_t value; // the list's own value (a group's kind word)
    int32_t count; // int64 ids that follow
    int32_t zero;
};
static_assert(sizeof(HVIDLISTRECORD) == 16, "the id list header is 16 bytes");

// Writes the header and the ids of list (null: none).
HRESULT IdList_Write(IStream* stream, const tHVLIST* list, int32_t value);
// Requires a header of exactly 16 bytes (else HV_E_RECORDSIZE, nothing consumed). *list is created (int64
// items) when ids follow or when createEmpty asks for it, and each id is appended in stored order; the ids
// read before a short read stay. value (optional) receives the list's value.
HRESULT IdList_Read(IStream* stream, tHVLIST** list, int32_t* value, int createEmpty);
// Frees a list made by IdList_Read.
void IdList_Free(tHVLIST** list);

// Pending ripple record (kind 72): packed, so its 64-bit fields lie off their natural alignment.
#pragma pack(push, 1)
struct HVRIPPLERECORD {
    int32_t size; // 64
    int64_t point;
    int64_t end;
    int64_t delta;
    uint32_t rippleFlags;
    int32_t trackCount;
    int32_t movedCount;
    int32_t extraCount;
    int64_t lastStart;
    int64_t lastEnd;
    int32_t rippleType;
};
#pragma pack(pop)
static_assert(sizeof(HVRIPPLERECORD) == 64, "the pending ripple record is 64 bytes");
static_assert(offsetof(HVRIPPLERECORD, end) == 12 && offsetof(HVRIPPLERECORD, rippleFlags) == 28 &&
                  offsetof(HVRIPPLERECORD, lastStart) == 44 && offsetof(HVRIPPLERECORD, rippleType) == 60,
              "pending ripple record offsets");

HRESULT PendingRipple_Write(const HVPENDINGRIPPLE* ripple, IStream* stream);
// A size word of 4 or less leaves the record as it was. Otherwise the lists are re-created with the record
// zeroed (cursorTime reads back 0), the fields taken and exactly the stored counts of ids read. A newer
// record (size above 64) is read as far as this layout goes and the rest skipped.
HRESULT PendingRipple_Read(IStream* stream, HVPENDINGRIPPLE* ripple);

// Prerendered-video record (kind 70): one file of the project's prerendered video.
struct HVPRERENDERHEADER {
    int32_t size; // 48
    int32_t two;  // 2
    int64_t id;
    int32_t pathBytes; // never 0
    int32_t zero;
    int64_t start;
    int64_t length;
    int32_t fileTime; // DOS date and time of the file
    int32_t rotation;
};
static_assert(sizeof(HVPRERENDERHEADER) == 48, "the prerendered-video header is 48 bytes");

#define HVPRERENDER_PATH_ROOM 520
// The stored fields of one prerendered file, as the prerender bookkeeping hands them over and takes them
// back.
struct HVPRERENDERRECORD {
    int64_t id;
    int64_t start;
    int64_t length;
    int64_t end; // start + length, filled by the reader
    int32_t fileTime;
    int32_t rotation;
    wchar_t path[HVPRERENDER_PATH_ROOM];
    const wchar_t* fileName; // into path, filled by the reader
};
// Writes nothing and returns 1 when fileTime is 0.
HRESULT PrerenderRecord_Write(const HVPRERENDERRECORD* record, IStream* stream);
// Requires exactly 48 (else HV_E_RECORDSIZE); a path size of 0 is HV_E_READ; longer paths are cut to the room
// and the rest skipped.
HRESULT PrerenderRecord_Read(IStream* stream, HVPRERENDERRECORD* record);

// Reads count plug-in entries into the effect chain held at *holder (created when missing; emptied first,
// and with a count of 0 or less only emptied), each bound to owner with its owner kind. An entry whose
// plug-in cannot be restored adds the error detail "name - label" (label: language string labelId, 0 for
// none) with HV_E_DETAIL and reading goes on. Without a plug-in host a stored entry cannot be read past and
// ends the read with E_NOTIMPL.
HRESULT FxChain_ReadEntries(IStream* stream, int32_t count, uint32_t deep, void** holder, void* owner,
                            int ownerKind, unsigned labelId);
// Writes the int32 count of a chain (0 for none) and each plug-in in chain order.
HRESULT FxChain_Write(void* chain, IStream* stream, uint32_t deep);
// The number of plug-ins of a chain, 0 for none.
int FxChain_GetCount(void* chain);
