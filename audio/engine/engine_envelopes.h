// How the engine reads envelopes: an envelope by type from a set (absent when inactive), its points held
// steady while they are read, and its value at a time.
#pragma once
#include "audio/envelope.h"
#include "audio/envelope_eval.h"

#include <optional>

#include <stdint.h>

// The envelope of a type in a set, or null when there is none or it is switched off (flag bit 2).
tHVENVELOPE* EngineEnvelope_Find(const tHVENVELOPESET* set, int type);

// The points of an envelope for the length of a scope, read under the envelope's lock (so an edit that moves
// the points to a larger buffer waits): sorted by time, at least one when count > 0.
class EnvelopePoints {
public:
    explicit EnvelopePoints(tHVENVELOPE* envelope);
    ~EnvelopePoints();
    EnvelopePoints(const EnvelopePoints&) = delete;
    EnvelopePoints& operator=(const EnvelopePoints&) = delete;

    const tHVENVELOPE_PT* points = nullptr;
    uint32_t count = 0;

private:
    std::optional<HVEnvelopeReadProxy> proxy_;
};

// The value at a nanotime, interpolated by the point curves; the last point holds after it.
float EngineEnvelope_ValueAt(tHVENVELOPE* envelope, int64_t time);
// Overwrites the first point's value of a one-point envelope (the track mixer's static envelopes).
void EngineEnvelope_SetStaticValue(tHVENVELOPE* envelope, float value);
// A one-point envelope of a type with a value at time 0 (null when memory is short).
tHVENVELOPE* EngineEnvelope_CreateStatic(int type, float minimum, float maximum, float neutral, float value);
void EngineEnvelope_Destroy(tHVENVELOPE* envelope);
