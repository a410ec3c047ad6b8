// Envelopes and envelope sets of tracks, busses and events: typed point lists over the owner's time span.
#pragma once
#include "hvcore/hvlist.h"

#define HVENVELOPESET_KIND 65

// Envelope point curve codes.
enum : int32_t {
    kHvCurveHold = 0,
    kHvCurveLinear = 1,
    kHvCurveFast = 2,
    kHvCurveSlow = -2,
    kHvCurveSmooth = 4,
    kHvCurveSharp = -4,
};

struct tHVENVELOPE_PT {
    int64_t time; // relative to the owner's start
    float value;
    int32_t curve;
    uint32_t flags; // 0x4 ripple mark
    int32_t reserved;
    int64_t reserved2[2];
};
static_assert(sizeof(tHVENVELOPE_PT) == 40, "an envelope point is 40 bytes");

struct tHVENVELOPESET;

struct tHVENVELOPE {
    int32_t type;
    int32_t reserved;
    double minimum, maximum, neutral;
    tHVENVELOPESET* set; // the set that holds it
    tHVLIST points;      // tHVENVELOPE_PT, sorted by time
};

struct tHVENVELOPESET {
    int32_t kind; // 65
    int32_t changeCount;
    void* owner;
    int64_t ownerStart;
    int64_t ownerLength;
    tHVLIST* envelopes; // tHVENVELOPE*, created on first use
};

// Sets a set up in place: kind 65, no envelopes, the owner.
void HvEnvelopeSet_Init(tHVENVELOPESET* set, void* owner);
// A new envelope with one first point (null first point: none), or null when memory is short.
tHVENVELOPE* HvEnvelope_Create(int type, double minimum, double maximum, double neutral,
                               const tHVENVELOPE_PT* firstPoint);
// Inserts at position (-1 appends); 1 (and nothing added) when an envelope of that type is already there.
HRESULT HvEnvelopeSet_Add(tHVENVELOPESET* set, tHVENVELOPE* envelope, int position);
// Creates and appends an envelope over the owner's span with `count` points; the set's result.
HRESULT HvEnvelopeSet_AddNew(tHVENVELOPESET* set, int64_t ownerStart, int64_t ownerLength, double minimum,
                             double maximum, double neutral, int type, int count,
                             const tHVENVELOPE_PT* points);
tHVENVELOPE* HvEnvelopeSet_FindByType(const tHVENVELOPESET* set, int type);
// Removes and frees the envelope of a type; non-zero when one was removed.
int HvEnvelopeSet_RemoveByType(tHVENVELOPESET* set, void* automation, int type);
// Removes and frees every envelope of the set (and its list).
void HvEnvelopeSet_RemoveAll(tHVENVELOPESET* set);
int HvEnvelopeSet_GetCount(const tHVENVELOPESET* set);
// The envelope's value at a time (relative to its owner's start), interpolated by each point's curve; the
// last point holds its value up to endLimit and beyond.
double HvEnvelope_GetValueAt(const tHVENVELOPE* envelope, int64_t time, int64_t endLimit, int flags);
// Shape of a curve between two values at the fraction u (0..1) of a segment.
double HvEnvelope_CurveValue(int curve, double from, double to, double u);
// Detaches an envelope from its set and frees it.
void HvEnvelope_Release(tHVENVELOPE* envelope);
