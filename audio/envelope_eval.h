// The value of an envelope at a time: the segment lookup, the six curve shapes, the end limit, the read proxy
// through which the audio, render and MIDI threads read an envelope, and gain in tenths of a decibel.
#pragma once
#include "audio/envelope.h"

// A reader's hold on an envelope for one read: enters the envelope's lock and takes its read list; the
// destructor leaves the lock. Lives on the reader's stack.
class HVEnvelopeReadProxy {
public:
    explicit HVEnvelopeReadProxy(tHVENVELOPE* envelope);
    virtual ~HVEnvelopeReadProxy();
    HVEnvelopeReadProxy(const HVEnvelopeReadProxy&) = delete;
    HVEnvelopeReadProxy& operator=(const HVEnvelopeReadProxy&) = delete;

    // The value at a local time with an end limit (-1: none); the envelope's neutral value without points.
    float GetValueAt(int64_t time, int64_t end) const;
    // The same, and the index of the point whose value holds there (-1 inside a moving segment).
    float GetValueAndHeldPoint(int64_t time, int64_t end, int* held) const;
    const tHVLIST* GetList() const { return list_; }
    tHVENVELOPE* GetEnvelope() const { return envelope_; }

private:
    const tHVLIST* list_ = nullptr;
    tHVENVELOPE* envelope_;
};

// The evaluation core over a point list; held receives the held point (or -1) when not null.
float HvEnvelope_EvaluatePoints(const tHVLIST* list, int64_t time, int64_t end, float neutral, int* held);
// The same over a point array, for callers that keep their own copy of the points.
float HvEnvelope_EvaluateArray(const tHVENVELOPE_PT* points, int count, int64_t time, int64_t end,
                               float neutral, int* held);
// The value of a proxy-shaped pair {list, envelope} (the list read under the envelope's lock by the caller).
float HvEnvelope_ValueOfReadPair(const tHVLIST* list, const tHVENVELOPE* envelope, int64_t time, int64_t end);
// The working list's value, without the lock: for the editing thread and readers holding the project lock.
float HvEnvelope_GetValueAt(const tHVENVELOPE* envelope, int64_t time, int64_t end);
// Index of the segment that covers a time in the working list; -1 without points.
int HvEnvelope_SegmentAt(const tHVENVELOPE* envelope, int64_t time);
// The editor's value of a given segment at a time, clamped to the envelope's limits.
double HvEnvelope_SegmentValue(const tHVENVELOPE* envelope, int segment, int64_t time);

// The shape of a curve over a segment, 0 at u = 0 and 1 at u = 1 (Hold: 0 throughout, codes the program
// does not know: linear). Every shape but Hold is a cubic Hermite segment whose end tangents, in units of the
// segment, HvEnvelope_CurveTangents gives: linear 1 and 1, fast 2 and 0, slow 0 and 2, smooth 0 and 0, sharp
// 3 and 3 (false for Hold). Keyframe lists of other kinds share these shapes.
double HvEnvelope_CurveShape(int curve, double u);
bool HvEnvelope_CurveTangents(int curve, double* m0, double* m1);

// Integer tenths of a decibel of a linear gain, not below floor (-600 for the display floor of -60 dB).
int HvEnvelope_GainToDbTenths(double gain, int floor);
double HvEnvelope_DbTenthsToGain(int tenths, int floor);
