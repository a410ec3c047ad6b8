// The project's tempo, key and meter map: musical positions in ticks (24,576 per quarter note) against
// timeline time in Nanotime (100 ns units). Default values plus a tick-sorted list of changes; a change may
// start a tempo ramp, which the map expands into generated in-between changes (curve -1), one per quarter
// note at the default resolution.
//
// The meter word: beats per measure in the low 16 bits, note value in the high 16 bits (4/4 = 0x00040004,
// 6/8 = 0x00080006). Tempos are microseconds per quarter note (500,000 = 120 BPM).
#pragma once
#include "hvcore/hvlist.h"

#include <windows.h>
#include <objidl.h>

#include <stddef.h>
#include <stdint.h>

struct HVTIMEDISPLAYSETTINGS;

#define HVTEMPOMAP_TICKS_PER_QUARTER 24576u
#define HVTEMPOMAP_DEFAULT_TEMPO_US 500000u
#define HVTEMPOMAP_NO_KEY 127u

// Ramp shapes of a tempo change (any other value ramps linearly).
enum : int32_t {
    HVTEMPO_CURVE_GENERATED = -1, // a generated ramp point
    HVTEMPO_CURVE_STEP = 0,
    HVTEMPO_CURVE_LINEAR = 1,
    HVTEMPO_CURVE_EASEOUT = 2, // quadratic, fast start
    HVTEMPO_CURVE_EASEIN = 3,  // quadratic, slow start
    HVTEMPO_CURVE_S = 4,       // cubic smoothstep
    HVTEMPO_CURVE_INVERSES = 5,
};

struct HVTEMPOCHANGE {
    int64_t time; // computed by the refresh, never supplied by callers
    int64_t tick;
    uint32_t tempo;   // 0: sets no tempo
    int32_t curve;    // ramp to the next change that sets a tempo
    uint32_t key;     // 0: none
    uint32_t meter;   // 0: none
    int32_t sortLast; // of two changes at one tick, the one with this set sorts after the other
    double markValue;
    void* markData; // not owned
};
static_assert(sizeof(HVTEMPOCHANGE) == 56);
static_assert(offsetof(HVTEMPOCHANGE, tempo) == 16 && offsetof(HVTEMPOCHANGE, markValue) == 40);

struct HVTEMPOMAP {
    uint32_t ticksPerQuarter;
    double quartersPerTick; // 1 / ticksPerQuarter
    uint32_t tempo;         // default tempo
    uint32_t key;           // default key: a MIDI note (pitch class = key mod 12); 127 none
    uint32_t meter;         // default meter
    tHVLIST* changes;       // HVTEMPOCHANGE by tick, generated ramp points included
    tHVLIST* userChanges;   // the changes without generated points, as of the last normalisation
    uint32_t initialTempo;
    uint32_t initialKey;
    int64_t playTickOffset; // live conversions while the transport plays
    int64_t playTimeOffset;
    double defaultMarkValue; // before the first meter change
    void* defaultMarkData;
    int64_t markOffset;
    volatile LONG suspendCount; // ramp suspension, changed with locked instructions only
};

// Beats per measure and note value of a meter word.
inline uint32_t Meter_Beats(uint32_t meter) {
    return meter & 0xFFFF;
}
inline uint32_t Meter_NoteValue(uint32_t meter) {
    return meter >> 16;
}
inline uint32_t Meter_Make(uint32_t beats, uint32_t noteValue) {
    return (noteValue << 16) | (beats & 0xFFFF);
}

// Life cycle. Init keeps the change list (emptied) or creates it, and tells the tempo service.
HRESULT TempoMap_Init(HVTEMPOMAP* map, uint32_t tempo, uint32_t key, uint32_t meter);
void TempoMap_Free(HVTEMPOMAP* map);
// The tempo of a new project from the preferences: "Default Tempo" within the preference bounds, else the
// middle of those bounds, as microseconds per quarter note.
uint32_t TempoMap_DefaultTempoFromPreferences();

// Conversions and lookups: never fail; without a list they use the defaults.
int64_t TempoMap_TicksToTime(const HVTEMPOMAP* map, int64_t ticks);
int64_t TempoMap_TicksToTimeF(const HVTEMPOMAP* map, double ticks);
int64_t TempoMap_TimeToTicks(const HVTEMPOMAP* map, int64_t time);
// TimeToTicks inside a structured-exception guard; a fault gives the default tempo's answer.
int64_t TempoMap_TimeToTicksSafe(const HVTEMPOMAP* map, int64_t time);
// The transport's linear-walk forms, with the play offsets while it plays.
int64_t TempoMap_TicksToTimeLive(const HVTEMPOMAP* map, int64_t ticks);
int64_t TempoMap_TimeToTicksLive(const HVTEMPOMAP* map, int64_t time);
uint32_t TempoMap_GetTempoAt(const HVTEMPOMAP* map, int64_t tick, int32_t* index);
uint32_t TempoMap_GetMeterAt(const HVTEMPOMAP* map, int64_t tick, int32_t* index);
uint32_t TempoMap_GetKeyAt(const HVTEMPOMAP* map, int64_t tick);
// Tick of the first change at or after tick; -1 when there is none.
int64_t TempoMap_NextChangeTick(const HVTEMPOMAP* map, int64_t tick);
// Tick of the first change after tick that sets a key; -1 when there is none.
int64_t TempoMap_NextKeyChangeTick(const HVTEMPOMAP* map, int64_t tick);
uint32_t TempoMap_GetChangeCount(const HVTEMPOMAP* map);
int64_t TempoMap_GetChangeTick(const HVTEMPOMAP* map, int32_t index);
// Index of the last change at or before a tick / a time; -1 when there is none.
int32_t TempoMap_FindChangeAtTick(const HVTEMPOMAP* map, int64_t tick);
int32_t TempoMap_FindChangeAtTime(const HVTEMPOMAP* map, int64_t time);
// Curve of the last user tempo change at or before tick (0 when none) and its index (-1).
int32_t TempoMap_GetCurveAt(const HVTEMPOMAP* map, int64_t tick, int32_t* index);
// 1 when a change with start < tick < start + length sets another tempo / key than the one at start.
int TempoMap_HasTempoChangeIn(const HVTEMPOMAP* map, int64_t start, int64_t length);
int TempoMap_HasKeyChangeIn(const HVTEMPOMAP* map, int64_t start, int64_t length);
// Length in ticks of a measure of the meter set by the nearest meter change before index (the default meter
// when none) and that change's tick; with useMark the larger of it and the change's mark value.
double TempoMap_GetMeasureLength(const HVTEMPOMAP* map, int32_t index, int64_t* tick, int useMark);
// Whole measures (from 0) and the ticks into the last one; writes the meter in force there into format.
void TempoMap_TicksToMeasures(const HVTEMPOMAP* map, HVTIMEDISPLAYSETTINGS* format, int64_t ticks,
                              int64_t* measures, int64_t* rest);
int64_t TempoMap_MeasuresToTicks(const HVTEMPOMAP* map, uint32_t ticksPerQuarter, int64_t measures,
                                 int32_t beats, int64_t ticks);

// Fixed-tempo and fixed-meter helpers.
int64_t Tempo_TicksToTimeAtBpm(double bpm, int64_t ticks);
int64_t Tempo_TimeToTicksAtBpm(double bpm, int64_t time);
double Tempo_ToBpm(uint32_t tempo);
void Meter_TicksToMeasures(uint32_t meter, HVTIMEDISPLAYSETTINGS* format, int64_t ticks, int64_t* measures,
                           int64_t* rest);
int64_t Meter_MeasuresToTicks(uint32_t meter, uint32_t ticksPerQuarter, int64_t measures, int32_t beats,
                              int64_t ticks);

// Editing. Each edit ends in a refresh; E_INVALIDARG for a map never initialised, a bad index or a
// missing list.
HRESULT TempoMap_Refresh(HVTEMPOMAP* map, int noNotify);
HRESULT TempoMap_Normalize(HVTEMPOMAP* map);
void TempoMap_StripRampPoints(HVTEMPOMAP* map);
int32_t TempoMap_ExpandRamp(HVTEMPOMAP* map, int32_t a, int32_t b);
HRESULT TempoMap_SetChange(HVTEMPOMAP* map, int64_t tick, uint32_t tempo, int32_t curve, uint32_t key,
                           uint32_t meter, int noNotify);
// Each non-zero value replaces the field of the last change at or before tick; -1 clears it.
HRESULT TempoMap_SetValuesAt(HVTEMPOMAP* map, int64_t tick, uint32_t tempo, uint32_t key, uint32_t meter);
HRESULT TempoMap_SetValuesAtIndex(HVTEMPOMAP* map, int32_t index, int64_t tick, uint32_t tempo, int32_t curve,
                                  uint32_t key, uint32_t meter);
HRESULT TempoMap_DeleteChange(HVTEMPOMAP* map, int32_t index);
HRESULT TempoMap_DeleteRange(HVTEMPOMAP* map, int64_t start, int64_t length);
HRESULT TempoMap_SetChangeTick(HVTEMPOMAP* map, int32_t index, int64_t tick);
// Moves the change at *index to *tick; *index receives its new index.
HRESULT TempoMap_MoveChange(HVTEMPOMAP* map, int32_t* index, int64_t* tick);
HRESULT TempoMap_ShiftChanges(HVTEMPOMAP* map, int64_t fromTick, int64_t delta);
HRESULT TempoMap_ScaleTempos(HVTEMPOMAP* map, double factor);
// low and high in tenths of BPM.
HRESULT TempoMap_ClampTempos(HVTEMPOMAP* map, uint32_t low, uint32_t high);
void TempoMap_GetBpmRange(const HVTEMPOMAP* map, int32_t* low, int32_t* high);
// resume 0 suspends ramps (the first suspension removes the generated points), non-zero resumes (the last
// resumption puts them back).
HRESULT TempoMap_SuspendRamps(HVTEMPOMAP* map, int resume);
// Copies the changes of the tick range [start, start + length) to [destination, destination + length),
// replacing the changes there, with their tempos multiplied by factor.
HRESULT TempoMap_CopyRange(HVTEMPOMAP* map, int64_t start, int64_t length, int64_t destination,
                           double factor);

// Marks of meter changes, at position + markOffset (by change time when byTime, else by tick).
int64_t TempoMap_SetMark(HVTEMPOMAP* map, int64_t position, double value, void* data, int byTime);
double TempoMap_GetMark(const HVTEMPOMAP* map, int64_t position, void** data, int byTime);
int64_t TempoMap_SetMarkAtTick(HVTEMPOMAP* map, int64_t tick, double value, void* data);
double TempoMap_GetMarkAtTick(const HVTEMPOMAP* map, int64_t tick, void** data);

// The tempo-override switch: while on, the two calls below set the tempo at overrideTick for the one
// conversion or lookup and put the previous tempo back.
void TempoMap_SetTempoOverride(int on);
int TempoMap_GetTempoOverride();
int64_t TempoMap_TimeToTicksWithTempoAt(HVTEMPOMAP* map, int64_t time, int64_t tick, uint32_t tempo);
uint32_t TempoMap_GetTempoAtWithOverride(HVTEMPOMAP* map, int64_t tick, int64_t overrideTick, uint32_t tempo);

// A tempo description: the tempo, key and meter in force at the start of a time range and the changes in
// it, relative to that start. Its record form: int32 header size (40, the version), u32 tempo, u32 key,
// u32 meter, int32 measure offset (ticks from the measure boundary at or before the start to the start),
// int64 length of the range, int32 change count, int32 change size (32), u32 reserved (0); then per
// change int64 time, int64 tick, u32 tempo, u32 key, u32 meter, int32 curve.
struct HVTEMPODESCCHANGE {
    int64_t time; // relative to the range start
    int64_t tick; // relative to the range start's tick
    uint32_t tempo;
    uint32_t key;
    uint32_t meter;
    int32_t curve;
};
static_assert(sizeof(HVTEMPODESCCHANGE) == 32);

struct HVTEMPODESCRIPTION {
    uint32_t tempo;
    uint32_t key;
    uint32_t meter;
    int32_t measureOffset;
    int64_t length;
    tHVLIST changes; // HVTEMPODESCCHANGE
};

#define HVTEMPODESC_HEADER_SIZE 40
#define HVTEMPODESC_MAX_CHANGES 1000000

HRESULT TempoDescription_Init(HVTEMPODESCRIPTION* description);
void TempoDescription_Free(HVTEMPODESCRIPTION* description);
HRESULT TempoDescription_Write(const HVTEMPODESCRIPTION* description, IStream* stream);
// 0x8004E083 for a header or change size it does not know, 0x8004E008 for a short read, E_INVALIDARG for a
// change count past HVTEMPODESC_MAX_CHANGES.
HRESULT TempoDescription_Read(IStream* stream, HVTEMPODESCRIPTION* description);

// Builds the map from a description: its values as defaults, its changes at their ticks.
HRESULT TempoMap_InitFrom(HVTEMPOMAP* map, const HVTEMPODESCRIPTION* description);
// The time range [start, start + length): the values in force at start and the changes in the range.
// includeGenerated 0 leaves generated ramp points out (the ramps travel as curves); otherwise every change
// goes as a plain step.
HRESULT TempoMap_ExportRange(HVTEMPODESCRIPTION* description, const HVTEMPOMAP* map, int64_t start,
                             int64_t length, int includeGenerated);
// Builds the map from a description, its changes shifted by the measure offset so that the range start
// keeps its place in the measure.
HRESULT TempoMap_ImportRange(const HVTEMPODESCRIPTION* description, HVTEMPOMAP* map);

// The project level: the current project's map (the loading project on its loading thread).
int64_t Project_TicksToTime(int64_t ticks);
int64_t Project_TimeToTicks(int64_t time);
int64_t Project_TimeToTicksSafe(int64_t time);
double Project_GetBpmAt(int64_t tick);
uint32_t Project_GetMeterAt(int64_t tick);
double Project_GetTicksPerMeasureAt(int64_t tick);
double Project_GetTicksPerBeatAt(int64_t tick);

// Transport hooks: the transport's BPM refreshes the current project's map when it changes; its meter
// raises the meter update bit when it changes.
void TempoMap_SetTransportBpm(double bpm);
void TempoMap_SetTransportMeter(uint32_t meter);
double TempoMap_GetTransportBpm();
uint32_t TempoMap_GetTransportMeter();
