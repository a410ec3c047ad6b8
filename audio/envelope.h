// Envelopes and envelope sets of tracks, busses, events, transitions and the video output: time-ordered
// points with curve shapes over the owner's time span.
//
// An envelope keeps two point buffers. Edits (UI thread, or the thread loading a project) go to the working
// list; the audio engine, the render and MIDI threads read the read list under the envelope's lock
// (HVEnvelopeReadProxy, envelope_eval.h). Both are the same buffer except while an edit had to grow the
// buffer: then the edit lands in the spare buffer, which is published under the lock, so a reader never walks
// an array that is being reallocated or freed.
#pragma once
#include "hvcore/hvlist.h"

#include <guiddef.h>

#define HVENVELOPE_KIND 64
#define HVENVELOPESET_KIND 65

// Curve codes: the shape of the segment from a point to the next. Any other code evaluates as linear.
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
    int64_t time; // local to the set, ascending
    float value;
    int32_t reserved1;
    int32_t curve; // shape of the segment to the next point
    int32_t reserved2;
    int64_t anchorTime; // the keyframe view's scratch copy of the time while a drag runs; not stored in files
    float secondValue;  // MIDI lanes: the bank of a program lane, the entry of a system-exclusive lane
    uint32_t flags; // HVENVPT_F_*; files keep the pin flag alone
};
static_assert(sizeof(tHVENVELOPE_PT) == 40, "an envelope point is 40 bytes");

// Point flags.
enum : uint32_t {
    HVENVPT_F_SELECTED = 0x1,
    HVENVPT_F_CURRENT = 0x2, // the current keyframe; the ripple shift's transient mark of moved points
    HVENVPT_F_PINNED = 0x4,
    HVENVPT_F_THIN_FLAT = 0x8, // transient marks of the point thinning
    HVENVPT_F_THIN_UP = 0x10,
    HVENVPT_F_THIN_KEEP = 0x20,
};

// Envelope flags.
enum : uint32_t {
    HVENVELOPE_F_FXAUTOMATIONOFF = 0x2, // automation off for the bound plug-in
    HVENVELOPE_F_NOTDRIVING = 0x4,      // the owner's automation does not follow the envelope
    HVENVELOPE_F_HIDDEN = 0x8,
    HVENVELOPE_F_GAINLIKE = 0x40, // an effect parameter that behaves like a gain
    HVENVELOPE_F_PANLIKE = 0x80,  // an effect parameter that behaves like a pan
};

// Envelope types.
enum : int32_t {
    HVENV_VOLUME = 0,
    HVENV_PAN = 1,
    HVENV_GAIN = 2,
    HVENV_BUSSEND_FIRST = 3, // sends to busses A to Z: 3..28
    HVENV_BUSSEND_LAST = 28,
    HVENV_COMPOSITE = 29,
    HVENV_FADETOCOLOR = 30,
    HVENV_MUTE = 31,
    HVENV_MOTIONBLUR = 32,
    HVENV_SUPERSAMPLE = 33,
    HVENV_FXSEND_FIRST = 64, // sends to assignable effect chains 1 to 32: 64..95
    HVENV_FXSEND_LAST = 95,
    HVENV_SURROUND_FRONTBACK = 96,
    HVENV_SURROUND_SMOOTHNESS = 97,
    HVENV_GAIN2 = 99,
    HVENV_GAIN3 = 100,
    HVENV_SURROUND_CENTER = 101,
    HVENV_EVENT_VOLUME = 199,
    HVENV_TRANSITION = 200,
    HVENV_EVENT_FADE = 201,
    HVENV_VELOCITY = 202,
    HVENV_FXPARAM_FIRST = 301, // effect parameter slots 0..99: 301..400
    HVENV_FXPARAM_LAST = 400,
    HVENV_MIDI_FIRST = 0x1000000, // MIDI message envelopes of MIDI tracks
};

// The length of track and bus sets.
#define HVENVSET_TRACK_LENGTH 0x2000000000000000LL
// Transition sets run over a normalised 0..1000000.
#define HVENVSET_TRANSITION_LENGTH 1000000LL

struct tHVENVELOPESET;

struct tHVENVELOPE {
    int32_t kind;        // 64
    tHVENVELOPESET* set; // the set that holds it; null while detached
    uint8_t* pointMarks; // one byte a point (plus 4) while a track's envelopes follow moved events
    uint32_t flags;      // HVENVELOPE_F_*
    int32_t type;
    int64_t reserved;
    uint32_t paramIndex;   // effect-parameter envelopes: the parameter's index in the plug-in
    int32_t plugInIndex;   // effect-parameter envelopes: the plug-in's place in the chain, -1 unbound
    GUID plugInClass;      // effect-parameter envelopes: the plug-in's class id
    int32_t paramDataType; // 0 integer, 1 float, 2 boolean, 3 enumeration, 4 no plug-in information
    int32_t curveCaps;     // 1: the parameter allows jumps only
    int32_t remapMark;     // transient mark of the effect-chain remapping pass
    int32_t orphaned;      // its plug-in was removed and the envelope kept
    float minimum, maximum, neutral;
    int32_t defaultCurve; // curve of the point of a reset envelope
    CRITICAL_SECTION lock;
    uint32_t capacity[2]; // recorded capacity of each buffer, a multiple of 1024
    tHVLIST* buffers[2];  // tHVENVELOPE_PT lists
    int32_t workingIndex;
    int32_t readIndex;
    tHVLIST* working; // every edit and UI operation uses this buffer
    tHVLIST* read;    // published under the lock; the engines and read proxies use this one
    int32_t paramInfoValid;
    wchar_t plugInName[64];
    wchar_t paramLabel[32];
    wchar_t paramUnit[32];
    int32_t batchDepth;
    int32_t batchSwitched;
    tHVLIST* itemNames; // 64-byte names of an enumerated parameter, from minimum to maximum
    int64_t midiStep;
    float midiLastValue;
    int64_t midiNextTime;
};

struct tHVENVELOPESET {
    int32_t kind; // 65
    int32_t reserved;
    int64_t ownerStart;  // origin: timeline time of local time 0
    int64_t ownerLength; // length in local time
    int64_t displaySpan; // 0, or the timeline length the local length is stretched onto
    tHVLIST* envelopes;  // tHVENVELOPE*, created on first use
    int32_t changeCount; // bumped by every envelope added or removed; never 0 after a change
    // The view state the set was last drawn with.
    int32_t viewRect[4];
    int64_t viewStart;
    int64_t viewSpan;
    int32_t selectedEnvelope;
    int32_t hotEnvelope;
    int32_t selectionStart; // first selected point of the selected envelope, -1 none
    int32_t selectionCount;
    int32_t fxFilter; // effect-parameter envelopes shown: -1 all, -2 none, else that type only
    int32_t reserved2;
    void* owner; // first int32 its kind: 5 bus context, 32 track, 36/37 event, 73 the video output
    void* view;
};

// Owner kinds (the first word of the owner record).
enum : int32_t {
    HVENVOWNER_BUS = 5,
    HVENVOWNER_TRACK = 32,
    HVENVOWNER_EVENT = 37,
    HVENVOWNER_VIDEOOUTPUT = 73,
};

// The working points and their count.
inline tHVENVELOPE_PT* HvEnvelope_Points(const tHVENVELOPE* envelope) {
    return reinterpret_cast<tHVENVELOPE_PT*>(envelope->working->pItems);
}
inline int HvEnvelope_PointCount(const tHVENVELOPE* envelope) {
    return envelope->working->nItems;
}

// The owner kind of a set (0 without owner).
int HvEnvelopeSet_OwnerKind(const tHVENVELOPESET* set);

// Sets the set up in place: kind 65, the owner, the current timeline view; other fields as the caller
// cleared them.
void HvEnvelopeSet_Init(tHVENVELOPESET* set, void* owner);

// A new detached envelope with `count` points as given (null points: one default point). E_OUTOFMEMORY or the
// list's error, with *out null.
HRESULT HvEnvelope_Create(tHVENVELOPE** out, double minimum, double maximum, double neutral, int type,
                          int count, const tHVENVELOPE_PT* points);
// Detaches and frees an envelope: at once, or after more than eight audio render passes while the transport
// plays or the host mixer runs.
void HvEnvelope_Free(tHVENVELOPE* envelope);
void HvEnvelope_FreeNow(tHVENVELOPE* envelope);
HRESULT HvEnvelope_DeferFree(tHVENVELOPE* envelope);
// Frees every envelope queued for a late free; the audio engine calls it on its stop and reset commands.
void HvEnvelope_FlushDeferred();
// The audio render pass counter the deferred free stamps with: the engine registers its counter (null: 0).
void HvEnvelope_SetRenderPassCounter(const volatile uint32_t* counter);
uint32_t HvAudio_RenderPassCounter();

// Replaces all points by one {0, neutral, default curve} and publishes it.
void HvEnvelope_ResetPoints(tHVENVELOPE* envelope);

// Nestable bracket around a series of edits: inside it insertions never publish; the outermost end does.
void HvEnvelope_BeginBatch(tHVENVELOPE* envelope);
void HvEnvelope_EndBatch(tHVENVELOPE* envelope);
void HvEnvelopeSet_BeginBatch(tHVENVELOPESET* set);
void HvEnvelopeSet_EndBatch(tHVENVELOPESET* set);

// True when `added` more points need a larger working buffer.
bool HvEnvelope_NeedsGrowth(const tHVENVELOPE* envelope, int added);
// The step every insertion takes first: makes room for `added` points; true when the edit moved to the other
// buffer (publish after the insertion unless a batch is open).
bool HvEnvelope_PrepareGrowth(tHVENVELOPE* envelope, int added);
// After an insertion that moved buffers: publishes the working buffer unless a batch is open.
void HvEnvelope_PublishIfSwitched(tHVENVELOPE* envelope, bool switched);
// Makes the working buffer the read buffer (under the lock).
void HvEnvelope_Publish(tHVENVELOPE* envelope);

// Separates equal neighbouring times (5, 5, 5 becomes 5, 6, 7), then sorts by time.
void HvEnvelope_SortPoints(tHVENVELOPE* envelope);
// Mute, and effect parameters that are boolean or enumerated and allow jumps only.
bool HvEnvelope_IsDiscrete(tHVENVELOPE* envelope);

tHVENVELOPE* HvEnvelopeSet_FindByType(const tHVENVELOPESET* set, int type);
// The envelope at an index, or null.
tHVENVELOPE* HvEnvelopeSet_GetAt(const tHVENVELOPESET* set, int index);
int HvEnvelopeSet_GetCount(const tHVENVELOPESET* set);
int HvEnvelopeSet_IndexOf(const tHVENVELOPESET* set, const tHVENVELOPE* envelope);
// Inserts an existing envelope (index -1 appends); 1 (and nothing inserted) when one of its type is there.
HRESULT HvEnvelopeSet_Insert(tHVENVELOPESET* set, tHVENVELOPE* envelope, int index);
// Stores origin and length, creates and appends an envelope; 1 when the type is already there. The new
// envelope becomes the selected one.
HRESULT HvEnvelopeSet_AddNew(tHVENVELOPESET* set, int64_t origin, int64_t length, double minimum,
                             double maximum, double neutral, int type, int count, const tHVENVELOPE_PT* points);
// Removes and frees the first envelope of a type (and resets the automation parameter it drove, when an
// automation interface is given); 1 when one was removed, 0 when none was there.
int HvEnvelopeSet_RemoveByType(tHVENVELOPESET* set, class CAutomationInterface* automation, int type);
// Frees every envelope and the list.
void HvEnvelopeSet_RemoveAll(tHVENVELOPESET* set);
// Sets or clears the hidden flag of the first envelope of a type; 1 when found.
int HvEnvelopeSet_ShowType(tHVENVELOPESET* set, int type, bool visible);
// Points every envelope's owner link at this set (after the set record was copied).
void HvEnvelopeSet_RelinkOwners(tHVENVELOPESET* set);
tHVENVELOPE* HvEnvelopeSet_GetSelectedEnvelope(const tHVENVELOPESET* set);
tHVENVELOPE* HvEnvelopeSet_GetHotEnvelope(const tHVENVELOPESET* set);
void* HvEnvelopeSet_GetView(tHVENVELOPESET* set);
int HvEnvelopeSet_CountForPlugIn(const tHVENVELOPESET* set, int plugInIndex);
// The change counter rule: n + 1, or 1 when that is not above 1.
void HvEnvelopeSet_BumpChangeCount(tHVENVELOPESET* set);

// Point marks (type -1: every envelope).
uint8_t HvEnvelope_GetPointMark(const tHVENVELOPE* envelope, int index);
HRESULT HvEnvelopeSet_AllocPointMarks(tHVENVELOPESET* set, int type);
void HvEnvelopeSet_FreePointMarks(tHVENVELOPESET* set, int type);
void HvEnvelopeSet_DetachPointMarks(tHVENVELOPESET* set, int type);
void HvEnvelopeSet_SharePointMarks(tHVENVELOPESET* set, const tHVENVELOPESET* from, int type);

// The pan family (types 1, 96, 97, 101): adding or removing one changes the pan layout.
bool HvEnvelope_IsPanFamily(int type);
// Gain-like types (0, 3-28, 64-95, and effect parameters with the gain flag) are shown in decibels and moved
// proportionally.
bool HvEnvelope_IsGainLike(const tHVENVELOPE* envelope);
bool HvEnvelope_IsFxParam(int type);
