// Marker items of the timeline's marker lists: markers, regions (flag bit 0, with a length) and command
// markers. Lists hold pointers (8-byte items) to records allocated by this library.
#pragma once
#include "hvcore.h"
#include "hvlist.h"

#define HVMARKER_F_REGION 0x1u

typedef struct tHVMARKER {
    int64_t position; // nanotime
    int64_t length;   // regions only
    uint32_t flags;
    int32_t number;
    wchar_t* name;    // HvMem block or null
    wchar_t* command; // command markers: the command text, else null
} tHVMARKER;

// A new marker (name may be null), or null when memory is short.
HVCORE_FN(tHVMARKER*) HvMarker_Create(int64_t position, int64_t length, uint32_t flags, const wchar_t* name);
HVCORE_FN(void) HvMarker_Free(tHVMARKER* marker);
// Frees every marker of a list of marker pointers and empties the list; the list itself stays.
HVCORE_FN(HRESULT) HvMarkerList_DeleteAll(tHVLIST* list);
