// The loop-information record that media files carry, note names and the time format of a frame rate.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#define LOOPF_ONESHOT 0x1u
#define LOOPF_ROOTNOTE 0x2u
#define LOOPF_BEATMAPPED 0x4u
#define LOOPF_ONESHOT_UNLESS_BEATMAPPED 0x8u
#define LOOPF_NORMALIZED 0x10u
#define LOOPF_THIRDKIND 0x20u

#define LOOPTYPE_LOOP 0
#define LOOPTYPE_ONESHOT 1
#define LOOPTYPE_BEATMAPPED 2
#define LOOPTYPE_THIRDKIND 3

#pragma pack(push, 4)
struct HvLoopInfo {
    uint32_t flags;       // LOOPF_*
    uint16_t rootNote;    // MIDI note number; 60 = C4
    uint16_t marker;      // 0x8000 in every record the program makes
    float reserved;       // 0 in every record the program makes
    uint32_t beats;       // number of beats
    uint16_t beatUnit;    // the starting value of the beat count computation
    uint16_t beatsPerBar; // 4 by default
    float tempo;          // beats per minute
};
#pragma pack(pop)
static_assert(sizeof(HvLoopInfo) == 24);
static_assert(offsetof(HvLoopInfo, beats) == 12 && offsetof(HvLoopInfo, beatUnit) == 16 &&
              offsetof(HvLoopInfo, tempo) == 20);

// The loop type of a record (LOOPTYPE_*).
int LoopInfo_GetType(const HvLoopInfo* record);
// The beat count of a loop of that length: the beat unit doubled until the tempo is at least 75 BPM; 0 when
// samples, rate or the beat unit is 0.
uint32_t LoopInfo_ComputeBeats(const HvLoopInfo* record, int64_t samples, int rate);
// Makes a record read from a file usable: beat unit, bar, beat count and tempo within their ranges.
void LoopInfo_Normalize(HvLoopInfo* record, int64_t samples, int rate, int markOneShot);
// The record's tempo (beatmapped: the stored one; else from its beats and length): 0, or 1 with 0 BPM when
// there is no record.
HRESULT LoopInfo_GetTempo(const HvLoopInfo* record, int64_t samples, int rate, double* bpm);
// The defaults: no flags, root note 60, beat unit 4, 4 beats to the bar, tempo 0. Returns the beat unit.
int LoopInfo_SetDefaults(HvLoopInfo* record);

// The name of a MIDI note ("C#4", "Db4"; "H" for B in German) into text (at least 32 characters): 0 gives
// the word for none (S_OK), 128 and above the word for error (E_FAIL).
HRESULT NoteName_Format(wchar_t* text, int note, int withOctave, int flats);

// A time-display format for a frame rate, written only into a record whose code is -1.
struct HvTimeFormatRecord {
    int32_t format;
    double frameRate;
};
void TimeFormat_PickForFrameRate(HvTimeFormatRecord* record);

#define IDS_NOTE_NONE 1977
#define IDS_NOTE_ERROR 18092
