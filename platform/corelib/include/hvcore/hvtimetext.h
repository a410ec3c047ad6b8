// Times as text in any ruler format: the time display record that the rulers, readouts and the project share,
// the conversion of a nanotime (100 ns units) to measures, beats and ticks, and the label text of a time.
#pragma once
#include "hvcore.h"

// The time display record: five 64-bit words, handed by address, so its layout is fixed.
struct HVTIMEDISPLAYSETTINGS {
    int32_t format;          // HVTIMEFORMAT_*
    int32_t sampleRate;      // samples per second
    double frameRate;        // frames per second of the frame-based formats
    double tempo;            // beats per minute
    int64_t offset;          // ruler offset: the time that reads as zero
    uint16_t noteValue;      // meter note value (4 = quarter note)
    uint16_t beatsPerMeasure;
    uint32_t ticksPerQuarter; // ticks per beat
};
#ifdef __cplusplus
static_assert(sizeof(HVTIMEDISPLAYSETTINGS) == 40, "five 64-bit words");
#endif

enum {
    HVTIMEFORMAT_SAMPLES = 0,
    HVTIMEFORMAT_TIME = 1,
    HVTIMEFORMAT_SECONDS = 2,
    HVTIMEFORMAT_TIMEFRAMES = 3,
    HVTIMEFORMAT_FRAMES = 4,
    HVTIMEFORMAT_MEASURES = 5,
    HVTIMEFORMAT_SMPTE_NDF2997 = 6,
    HVTIMEFORMAT_SMPTE_30 = 7,
    HVTIMEFORMAT_SMPTE_DF2997 = 8,
    HVTIMEFORMAT_SMPTE_EBU = 9,
    HVTIMEFORMAT_SMPTE_FILM = 10,
    HVTIMEFORMAT_FEET16 = 15,
    HVTIMEFORMAT_FEET35 = 16,
    HVTIMEFORMAT_CDTIME = 17,
    HVTIMEFORMAT_SMPTE_IVTC = 18,
};

// Characters a time text may take, its terminating zero included.
#define HVTIMETEXT_MAX 48

// Label detail: 1 leaves out the finest field (milliseconds, frames, ticks) where the ruler's ticks never
// carry it.
#define HVTIMETEXT_COARSE 0x1

// Measures, beats and ticks (all counted from 0) of a time at the record's tempo and meter; a negative time
// counts backwards from zero with negative measures.
HVCORE_FN(void) HvNanoTimeToMeasures(const struct HVTIMEDISPLAYSETTINGS* format, LONGLONG time, LONGLONG* measures,
                                     LONGLONG* beats, LONGLONG* ticks);
// Writes the time as the record's format shows it (the record's offset is not applied: the caller passes the
// time it wants shown) into a buffer of at least HVTIMETEXT_MAX characters; returns the number of characters.
HVCORE_FN(int) HvNanoTimeToText(wchar_t* buffer, const struct HVTIMEDISPLAYSETTINGS* format, LONGLONG time,
                                DWORD flags);
// The SMPTE type (HVSMPTE) a format counts in and its frame rate; 0 for the formats that are not time code.
HVCORE_FN(int32_t) HvTimeFormat_SmpteType(int32_t format, double* rate);
