// Changing the points of one envelope: insert without changing the shape, set a segment's value or curve,
// delete, move the selected run in time and value, flip, paste, thin, and the point commands of the envelope
// menu. They work on the working list, keep the set's point selection consistent and run on the UI thread
// inside the caller's undo bracket.
#pragma once
#include "audio/envelope.h"

#include <windows.h>

// Point commands of the envelope menu.
enum : int {
    HVENVCMD_PROPERTIES = 374,
    HVENVCMD_LINEAR = 32401,
    HVENVCMD_FAST = 32402,
    HVENVCMD_SLOW = 32403,
    HVENVCMD_MAXIMUM = 32404,
    HVENVCMD_DEFAULT = 32405,
    HVENVCMD_MINIMUM = 32406,
    HVENVCMD_DELETE = 32417,
    HVENVCMD_ADD = 32418,
    HVENVCMD_SELECTALL = 32419,
    HVENVCMD_RESET = 32420,
    HVENVCMD_SETTO = 32421,
    HVENVCMD_SMOOTH = 32425,
    HVENVCMD_SHARP = 32426,
    HVENVCMD_HIGH1 = 32546,
    HVENVCMD_HIGH2 = 32547,
    HVENVCMD_LOW1 = 32548,
    HVENVCMD_LOW2 = 32549,
    HVENVCMD_FLIP = 32553,
    HVENVCMD_HOLD = 32554,
    HVENVCMD_THIN = 32555,
};

int HvEnvelope_HasPointAt(const tHVENVELOPE* envelope, int64_t time);
// The point that starts the segment covering a time takes the value (and the curve).
void HvEnvelope_SetValueOfSegmentAt(tHVENVELOPE* envelope, int64_t time, float value);
void HvEnvelope_SetSegmentAt(tHVENVELOPE* envelope, int64_t time, float value, int curve);
// value = maximum - (value - minimum); whether it changed.
int HvEnvelope_FlipPoint(tHVENVELOPE* envelope, int index);
int HvEnvelope_IsPointSelected(int index, const tHVENVELOPE* envelope, const tHVENVELOPESET* set);

// Inserts {time, value, the preceding point's curve}; the new index, or -1 when a point has that time (its
// value set when replace), the time lies before the first point, or memory is short.
int HvEnvelopeSet_InsertPoint(tHVENVELOPESET* set, tHVENVELOPE* envelope, int64_t time, float value,
                              int replace);
// Inserts with the envelope's own value there, so the shape does not change.
int HvEnvelopeSet_InsertPointAt(tHVENVELOPESET* set, tHVENVELOPE* envelope, int64_t time, int replace);
int HvEnvelopeSet_InsertPointAtPixel(tHVENVELOPESET* set, tHVENVELOPE* envelope, POINT pixel);
// Refuses point 0; 1 when deleted.
int HvEnvelopeSet_DeletePoint(tHVENVELOPESET* set, tHVENVELOPE* envelope, int index);
void HvEnvelopeSet_DeleteSelectedPoints(tHVENVELOPESET* set, tHVENVELOPE* envelope);
// The Insert key: a point 10 pixels right of the last selected one, added to the run.
void HvEnvelopeSet_InsertPointAfterSelection(tHVENVELOPESET* set, tHVENVELOPE* envelope);
// Moves the selected run by dt and dv (a factor for gain-like types whose points differ), limited to the
// envelope's range and the set's length; 1 when something moved.
int HvEnvelopeSet_MoveSelectedPoints(tHVENVELOPESET* set, tHVENVELOPE* envelope, int64_t dt, float dv,
                                     float reference, int allowTime);
// Writes a block of points shifted by offset over the points of the range it covers.
HRESULT HvEnvelope_PastePoints(tHVENVELOPE* envelope, int64_t offset, const tHVENVELOPE_PT* points, int count,
                               int pin);
// Point thinning over [start, start + count): marks the points to keep, deletes the others.
void HvEnvelope_MarkPointsToKeep(tHVENVELOPESET* set, tHVENVELOPE* envelope, int start, int count, int64_t gap);
int HvEnvelopeSet_DeleteUnmarkedPoints(tHVENVELOPESET* set, tHVENVELOPE* envelope, int start, int count);
int HvEnvelopeSet_ThinPoints(tHVENVELOPESET* set, tHVENVELOPE* envelope, int start, int count, int64_t gap);

// One point command for point index (position: the clicked pixel); 1 when the envelope changed.
int HvEnvelopeSet_DoPointCommand(tHVENVELOPESET* set, int command, tHVENVELOPE* envelope, int index,
                                 POINT position, int mode);
// Texts of the three limits.
void HvEnvelope_GetLimitLabels(tHVENVELOPE* envelope, wchar_t* minimum, wchar_t* maximum, wchar_t* neutral,
                               int size);
void HvEnvelope_PrepareLimitMenu(tHVENVELOPE* envelope, HMENU menu);
// Velocity presets -2, -1 and 1: the value and its text; 1 for these on a velocity envelope.
int HvEnvelope_GetVelocityPreset(const tHVENVELOPE* envelope, int preset, float* value, wchar_t* text, int size);

// A value as its text: decibels for gain-like types, the parameter text for effect parameters, else percent.
void HvEnvelope_FormatValue(tHVENVELOPE* envelope, double value, wchar_t* text, int size);
// Typed text back to a value, clamped to the limits; false for text that is not a number.
bool HvEnvelope_ParseValue(tHVENVELOPE* envelope, const wchar_t* text, float* value);

// Timeline and pixel positions of the set's view (the rectangle it was last drawn in).
int64_t HvEnvelopeSet_PixelToTime(const tHVENVELOPESET* set, int x);
int HvEnvelopeSet_TimeToPixel(const tHVENVELOPESET* set, int64_t localTime);
// Local time of a set to timeline time and back (display span applied).
int64_t HvEnvelopeSet_LocalToTimeline(const tHVENVELOPESET* set, int64_t local);
int64_t HvEnvelopeSet_TimelineToLocal(const tHVENVELOPESET* set, int64_t timeline);
