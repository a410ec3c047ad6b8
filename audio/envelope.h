// Envelopes and envelope sets of tracks, busses and events: typed point lists over the owner's time span.
#pragma once
#include "hvcore/hvlist.h"

#include <guiddef.h>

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

// One point, a 40-byte element of the point lists (the audio engine's point lookup shares this layout).
struct tHVENVELOPE_PT {
    int64_t time; // relative to the owner's start, ascending
    float value;
    int32_t reserved1;
    int32_t curve; // shape of the segment to the next point
    int32_t reserved2;
    int64_t anchorTime; // the keyframe view's scratch copy of the time while a drag runs
    float secondValue;  // MIDI lanes: the bank of a program lane, the entry of a system-exclusive lane
    uint32_t flags;     // 0x1 selected, 0x2 current keyframe, 0x4 pinned (the only bit files keep)
};
static_assert(sizeof(tHVENVELOPE_PT) == 40, "an envelope point is 40 bytes");

#define HVENVELOPE_KIND 64

// Point flags.
enum : uint32_t {
    HVENVPT_F_SELECTED = 0x1,
    HVENVPT_F_CURRENT = 0x2,
    HVENVPT_F_PINNED = 0x4,
};

// Envelope flags.
enum : uint32_t {
    HVENVELOPE_F_FXAUTOMATIONOFF = 0x2,
    HVENVELOPE_F_NOTDRIVING = 0x4,
    HVENVELOPE_F_HIDDEN = 0x8,
    HVENVELOPE_F_GAINLIKE = 0x40,
    HVENVELOPE_F_PANLIKE = 0x80,
};

struct tHVENVELOPESET;

struct tHVENVELOPE {
    int32_t kind;        // 64
    tHVENVELOPESET* set; // the set that holds it; null while detached
    uint8_t* pointMarks; // per-point marks while a track's envelopes follow moved events
    uint32_t flags;
    int32_t type;
    int64_t reserved;
    uint32_t paramIndex;   // effect-parameter envelopes: the parameter's index in the plug-in
    int32_t plugInIndex;   // effect-parameter envelopes: the plug-in's place in the chain, -1 unbound
    GUID plugInClass;      // effect-parameter envelopes: the plug-in's class id
    int32_t paramDataType; // 0 integer, 1 float, 2 boolean, 3 enumeration, 4 no plug-in information
    int32_t curveCaps;     // 1: the parameter allows jumps only
    int32_t remapMark;
    int32_t orphaned; // its plug-in was removed and the envelope kept
    float minimum, maximum, neutral;
    int32_t defaultCurve;
    tHVLIST points; // tHVENVELOPE_PT, sorted by time
};

struct tHVENVELOPESET {
    int32_t kind; // 65
    int32_t reserved;
    int64_t ownerStart;  // timeline time of local time 0
    int64_t ownerLength; // length in local time
    int64_t displaySpan; // 0, or the timeline length the local length is stretched onto
    tHVLIST* envelopes;  // tHVENVELOPE*, created on first use
    int32_t changeCount; // bumped by every envelope added or removed
    // The view state the set was last drawn with; the envelope set record carries it.
    int32_t viewRect[4];
    int64_t viewStart;
    int64_t viewSpan;
    int32_t selectedEnvelope;
    int32_t hotEnvelope;
    int32_t selectionStart;
    int32_t selectionCount;
    int32_t fxFilter; // effect-parameter envelopes shown: -1 all, -2 none, else that type only
    int32_t reserved2;
    void* owner; // first int32 its kind: 5 bus, 32 track, 37 event, 73 the video output
    void* view;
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
// Ties an effect-parameter envelope to its plug-in parameter.
void HvEnvelope_SetFxIdentity(tHVENVELOPE* envelope, uint32_t paramIndex, int32_t plugInIndex,
                              const GUID& plugInClass);
// Inserts a point at its place by time (after the points of the same time); its index, or -1 when memory is
// short.
int HvEnvelope_InsertPointSorted(tHVENVELOPE* envelope, const tHVENVELOPE_PT& point);
// The change counter rule: n+1, or 1 when that is not above 1.
void HvEnvelopeSet_BumpChangeCount(tHVENVELOPESET* set);
