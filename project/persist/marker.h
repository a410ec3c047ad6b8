// One entry of the project's marker lists (markers and regions, command markers, keyframe markers, CD track
// and index markers) and its byte record, which every stream that stores markers uses: the project file's
// marker lists, the undo log and the clipboard of the edit details. A marker list is a list of pointers
// (8-byte items) to entries; each entry is one heap block holding the fixed fields and, inline at its end,
// the name.
//
// The record (little-endian): int32 header size (40, or 48 when the type is not 0), int32 0, int64
// position, int64 length, int32 number, uint32 flags, int32 name byte count, int32 data byte count, and in
// a 48-byte header uint32 type and int32 0; then the name and the data text, each with its NUL, and for
// type "cdng" the 16-byte CD information.
#pragma once
#include "disc/cdmarkerinfo.h"

#include "hvcore/hvlist.h"

#include <windows.h>
#include <objidl.h>

#include <stddef.h>
#include <stdint.h>

#define HVMARKER_FLAG_REGION 0x1u
// The type of CD list entries that carry CD information.
#define HVMARKER_TYPE_CD 0x676E6463u // "cdng"
#define HVMARKER_MAX_NUMBER 99
// A record's name or data text is refused beyond this many bytes (32,767 characters and the NUL).
#define HVMARKER_MAX_TEXT_BYTES 65536u

struct _hvmarker {
    int64_t position; // nanotime
    int64_t length;   // regions
    int32_t number;   // shown on the marker bar; 0 none
    int32_t reserved0;
    int64_t reserved1; // the timeline's own; not carried by the record
    int32_t reserved2;
    uint16_t flags;            // bit 0: a region
    wchar_t* data;             // locked moveable global block, or null
    HVCDMARKERINFO* extension; // type "cdng" only
    uint32_t type;
    wchar_t name[1]; // inline, terminated

    // Writes the record at the stream's position.
    HRESULT Persist(IStream* stream, int unused) const;
    // Reads one record. 0 <= index < count replaces the entry at index (keeping its place); any other index
    // appends. With assignNumber a 40-byte record of number 0 receives MarkerList_FindFreeNumber.
    // PERSIST_E_UNKNOWNSIZE for a header size other than 40 and 48 (nothing consumed), HV_E_READ for a
    // short header, E_FAIL when the slot to replace is null.
    static HRESULT Create(IStream* stream, int unused, tHVLIST* list, int index, int assignNumber);
    // Frees the data text and the CD information.
    void FreeData();
    // FreeData on every entry, then frees the entries and empties the list.
    static HRESULT MarkerListDeleteAll(tHVLIST* list);
};

static_assert(offsetof(_hvmarker, position) == 0);

// A new entry (not in a list); name may be null. Freed with Marker_Free.
_hvmarker* Marker_New(int64_t position, int64_t length, uint16_t flags, int32_t number, const wchar_t* name);
void Marker_Free(_hvmarker* marker);
// Sets the data text (null clears it). E_OUTOFMEMORY leaves the old one.
HRESULT Marker_SetData(_hvmarker* marker, const wchar_t* text);
// Gives an entry type "cdng" with its CD information (allocated when missing), or type 0 without.
HRESULT Marker_SetCdInfo(_hvmarker* marker, int32_t cdFlags, const wchar_t* isrc);
_hvmarker* MarkerList_Get(const tHVLIST* list, int index);

// The lowest number 1..99 that no entry carries; 0 when all are taken or the list is null. Numbers outside
// 0..127 are ignored.
int MarkerList_FindFreeNumber(const tHVLIST* list);
