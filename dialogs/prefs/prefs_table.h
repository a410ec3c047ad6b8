// The preferences field table: one 40-byte row per stored field that ties the field's place in the record to
// its metric id in the settings store and tells the field view how to show it. The core library's field view
// reads rows in exactly this layout.
#pragma once
#include <stdint.h>

// Type codes (low byte of the type word).
enum : uint16_t {
    HVPREF_RAW = 0, // a block without a text form; with size 0 the row is a group separator
    HVPREF_TEXT = 1,
    HVPREF_INT = 2,
    HVPREF_UINT = 3,
    HVPREF_HEX = 4, // bit sets, colours, single bytes, binary blocks
    HVPREF_BOOL = 5,
    HVPREF_FLOAT = 6,
    HVPREF_DOUBLE = 7,
    HVPREF_TIME = 9, // signed 64-bit time in 100-nanosecond units
};
#define HVPREF_TYPE_MASK 0x00FFu

// Flags (high byte of the type word).
enum : uint16_t {
    HVPREF_NOT_IN_TABLE_IO = 0x0200, // the table-driven load and save skip the row; its own code stores it
    HVPREF_USER_COLORS = 0x2000,     // a user colour set (read only by the field view)
    HVPREF_ALWAYS_STORE = 0x8000,    // stored even when it equals the default; a reset keeps what was loaded
};

// Metric ids of the rows: the stored range, and the id of the separator rows, which lies outside it.
#define HVPREF_FIRST_METRIC 10000u
#define HVPREF_LAST_METRIC 11251u
#define HVPREF_SEPARATOR_METRIC 11252u
#define HVPREF_TABLE_ROWS 1252

struct tHVPREFFIELD {
    const wchar_t* name; // null: not shown on the Internal page; "": group separator
    uint32_t offset;     // of the field in tHVAPPPREFS
    uint32_t size;       // in bytes
    uint16_t type;       // type code | flags
    uint16_t zero0;
    uint32_t zero1[3];
    uint32_t metric;
    uint32_t zero2;
};
static_assert(sizeof(tHVPREFFIELD) == 40, "the field view reads 40-byte rows");

extern const tHVPREFFIELD Prefs_FieldTable[HVPREF_TABLE_ROWS];

// Whether a row's field is loaded and stored by the table-driven load and save.
inline bool PrefField_IsStored(const tHVPREFFIELD& row) {
    return row.metric >= HVPREF_FIRST_METRIC && row.metric <= HVPREF_LAST_METRIC &&
           !(row.type & HVPREF_NOT_IN_TABLE_IO);
}
