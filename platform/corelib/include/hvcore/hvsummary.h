// Summary items: texts keyed by RIFF INFO-style four-character ids ('INAM' title, 'IART' artist, 'IENG'
// engineer, 'ICOP' rights, 'ICMT' comments), kept in insertion order.
#pragma once
#include "hvcore.h"
#include "hvlist.h"

#include <objidl.h>

#define HVSUMMARY_ID(a, b, c, d)                                                                             \
    ((uint32_t)(a) | ((uint32_t)(b) << 8) | ((uint32_t)(c) << 16) | ((uint32_t)(d) << 24))

typedef struct tHVSUMMARYITEM {
    uint32_t id;
    wchar_t* text; // HvMem block
} tHVSUMMARYITEM;

typedef struct HvSummary {
    tHVLIST items; // tHVSUMMARYITEM
} HvSummary;

// Sets (adds, or replaces) the text of an id; a null or empty text removes the item.
HVCORE_FN(HRESULT) HvSummary_SetItem(HvSummary* summary, uint32_t id, const wchar_t* text);
// The text of an id, or null.
HVCORE_FN(const wchar_t*) HvSummary_GetItemText(const HvSummary* summary, uint32_t id);
HVCORE_FN(int) HvSummary_GetCount(const HvSummary* summary);
HVCORE_FN(const tHVSUMMARYITEM*) HvSummary_GetItem(const HvSummary* summary, int index);
// Frees every text and the list; the summary can be used again afterwards.
HVCORE_FN(void) HvSummary_Free(HvSummary* summary);

// The summary's stream record: int32 16 (header size), int32 1 (version), int32 item count, int32 0; then per
// item uint32 id, uint32 byte count ((characters + 1) * 2) and the UTF-16 text with its NUL.
HVCORE_FN(HRESULT) HvSummary_Persist(const HvSummary* summary, IStream* stream);
// Adds the items of a record to summary (an id already present is replaced). HV_E_READ for a short read,
// HV_E_MALFORMED for a header, count or text size this library never writes; the items read before a failure
// stay.
HVCORE_FN(HRESULT) HvSummary_Create(IStream* stream, HvSummary* summary);
