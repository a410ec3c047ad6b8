// A media search: a reference-counted list of conditions (a field, an operator and its texts) that search
// results and saved smart folders hold, and its stream form inside the project file's smart folder records.
#pragma once
#include <windows.h>
#include <objidl.h>

#include "hvcore/hvlist.h"

#include <stdint.h>

#define HVSEARCH_TEXT_ROOM 260

// Operators: 0 contains and 1 does not contain (text fields); 2 less than, 3 greater than, 4 equal and
// 5 between (numeric fields).
enum : int32_t { HVSEARCHOP_CONTAINS = 0, HVSEARCHOP_LACKS, HVSEARCHOP_LESS, HVSEARCHOP_GREATER,
                 HVSEARCHOP_EQUAL, HVSEARCHOP_BETWEEN };

// One condition; a new one applies to every field with the contains operator and empty texts.
struct HVSEARCHCONDITION {
    int32_t anyField;
    int32_t fieldId;
    int32_t op;
    wchar_t text[HVSEARCH_TEXT_ROOM];
    wchar_t from[HVSEARCH_TEXT_ROOM];
    wchar_t to[HVSEARCH_TEXT_ROOM];
};

class CSearchDescription {
public:
    virtual ULONG AddRef();
    virtual ULONG Release();
    // The conditions (HVSEARCHCONDITION*), owned by the description.
    int Count() const { return conditions_.nItems; }
    HVSEARCHCONDITION* At(int i) const;
    // Appends a condition the description takes over.
    HRESULT Append(HVSEARCHCONDITION* condition);

private:
    friend CSearchDescription* SearchDescription_Create();
    CSearchDescription();
    ~CSearchDescription();
    volatile LONG refs_ = 1;
    tHVLIST conditions_{};
};

// A new description without conditions and with one reference; null when out of memory.
CSearchDescription* SearchDescription_Create();
// A new condition (zero-filled, all fields); null when out of memory. Freed with HvMem_Free.
HVSEARCHCONDITION* SearchCondition_New();

// Stream form: int32 version 1, int32 condition count, then each condition: int32 anyField, int32 fieldId,
// int32 op, and for operator 5 the texts from and to, else the text. A text is a uint32 byte length
// ((characters + 1) x 2, or 0 for none) and that many bytes of UTF-16 with the terminator.
HRESULT SearchDescription_Write(const CSearchDescription* description, IStream* stream);
// E_FAIL for a short header or a version other than 1; a failing condition read discards the description.
HRESULT SearchDescription_Read(IStream* stream, CSearchDescription** out);
HRESULT SearchCondition_Write(const HVSEARCHCONDITION* condition, IStream* stream);
HRESULT SearchCondition_Read(IStream* stream, HVSEARCHCONDITION** out);

// A text in the length-prefixed form. Reading: a length of 0 gives an empty text; a short length is E_FAIL;
// the text is cut to the room and to the bytes actually there, always terminated.
HRESULT Stream_WriteLengthText(IStream* stream, const wchar_t* text);
HRESULT Stream_ReadLengthText(IStream* stream, wchar_t* text, int room);
