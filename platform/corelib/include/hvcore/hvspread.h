// The spread control, field view: a grid of named fields, one row each, whose values live in the caller's
// block at given offsets. The user edits a value in place (double click, F2 or Enter; Enter or leaving the cell
// commits, Escape drops); the grid writes the block and tells its parent with WM_NOTIFY code 7.
#pragma once
#include "hvcore.h"

#define HVSPREAD_CLASS L"HvKrn_Spread_Class"

// Field kinds.
#define HVFIELD_OTHER 0
#define HVFIELD_STRING 1
#define HVFIELD_INT32 2
#define HVFIELD_BOOL 5
#define HVFIELD_DOUBLE 7
#define HVFIELD_INT64 9
#define HVFIELD_CUSTOM 255

// Row flags. A read-only row shows its value but never opens the in-place editor.
#define HVFIELD_FLAG_READONLY 0x8000

// Operations of a custom field's text callback: 12 text to value, 13 value to text. Nonzero when done.
#define HVFIELD_OP_TEXTTOVALUE 12
#define HVFIELD_OP_VALUETOTEXT 13
typedef int (*PFNHVFIELDTEXT)(int operation, void* value, int size, wchar_t* text, int room, void* data);

// One field (40 bytes). An empty name makes a section separator.
struct HVFIELDITEM {
    const wchar_t* pszName;
    uint32_t nOffset;
    uint32_t cbSize;
    uint16_t wKind;
    uint16_t wFlags; // HVFIELD_FLAG_*
    uint8_t reserved[4];
    PFNHVFIELDTEXT pfnText;
    void* pTextData;
};

// Messages (WM_USER based).
#define HVSPREAD_GETSEL 0x040E      // the selected row, -1 none
#define HVSPREAD_SETSEL 0x040F      // wParam the row
#define HVSPREAD_GETTABLE 0x0418    // the item table; wParam (int*, may be null) receives the count
#define HVSPREAD_SETTABLE 0x0419    // wParam the count, lParam the items
#define HVSPREAD_REFRESH 0x042F     // shows the block's values again
#define HVSPREAD_ENDEDIT 0x0430     // commits a running edit
// Notification codes (WM_NOTIFY, NMHDR.code).
#define HVSPREAD_N_REFRESH 4
#define HVSPREAD_N_EDITED 7

// The row's value as text (room characters).
HVCORE_FN(void) HvViewField_FormatValue(const HVFIELDITEM* item, const void* base, wchar_t* text, int room);
// Parses text into the row's value; FALSE when the text is not a value of the kind (the value stays).
HVCORE_FN(BOOL) HvViewField_ParseValue(const HVFIELDITEM* item, void* base, const wchar_t* text);

// A field-view spread control. base and defaults are the blocks the offsets point into (defaults may be null);
// the items stay the caller's. className null means HVSPREAD_CLASS.
HVCORE_FN(HWND)
HvViewField_CreateSpread(HWND parent, const RECT* rect, int id, void* base, const void* defaults,
                         const HVFIELDITEM* items, int count, DWORD flags, const wchar_t* className);
