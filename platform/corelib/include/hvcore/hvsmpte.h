// SMPTE time code: the time-code record and the conversions and arithmetic on it.
//
// Types: 0 no rate (frames are hundredths of a second), 1 30 fps, 2 30000/1001 drop frame, 3 25 fps, 4 24
// fps, 5 30000/1001 non-drop, 6 24000/1001. Every result wraps at 24 hours.
#pragma once
#include "hvcore.h"

typedef struct HVSMPTE {
    int32_t type;
    int32_t hours;
    int32_t minutes;
    int32_t seconds;
    int32_t frames;
    int32_t reserved;
} HVSMPTE;

#ifdef __cplusplus
static_assert(sizeof(HVSMPTE) == 24, "HVSMPTE is six 32-bit fields");
#endif

// Frames per second counted by the time code of a type (30 for both 29.97 types); 0 for an unknown type.
HVCORE_FN(UINT) HVSMPTE_FramesPerSecond(int32_t type);
// The frame rate a time-code type stands for (29.97 as 30000/1001); 0 for an unknown type.
HVCORE_FN(double) HVSMPTE_TypeRate(int32_t type);
// Frames in 24 hours of time code of a type (drop frame: 2,589,408); 0 for an unknown type.
HVCORE_FN(DWORD) HVSMPTE_FramesPerDay(int32_t type);
// The frame count of the time code since 00:00:00:00, counted under its type (drop frame skips the dropped
// labels). Fields beyond their ranges count arithmetically; the result wraps at 24 hours.
HVCORE_FN(DWORD) HVSMPTE_SMPTEToFrameCount(const HVSMPTE* record);
// Fills hours, minutes, seconds and frames for a frame count under the record's type (wrapping at 24 hours).
HVCORE_FN(void) HVSMPTE_FrameCountToSMPTE(HVSMPTE* record, DWORD count);
// Nanotime (100 ns units) of the start of the time code's frame at a frame rate. A rate of 0 reads the frames
// as hundredths of a second.
HVCORE_FN(LONGLONG) HvHMSFToNanoTime(const HVSMPTE* record, double rate);
// Fills the time fields with the frame that contains a nanotime at a frame rate (wrapping at 24 hours).
HVCORE_FN(void) HvNanoTimeToHMSF(LONGLONG time, HVSMPTE* record, double rate);
// Parses "hh:mm:ss:ff" (";" "." or "," may separate too; leading groups may be left out) under the record's
// type. A dropped drop-frame label moves to the next valid one. HV_E_MALFORMED leaves the record unchanged.
HVCORE_FN(HRESULT) HVSMPTE_TextToSMPTE(const wchar_t* text, HVSMPTE* record);
// a := a + b and a := a - b, under a's type. A b of another type is taken as the time it stands for.
HVCORE_FN(void) HVSMPTE_AddSMPTE(HVSMPTE* a, const HVSMPTE* b);
HVCORE_FN(void) HVSMPTE_SubtractSMPTE(HVSMPTE* a, const HVSMPTE* b);
