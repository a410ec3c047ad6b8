// A point of the envelope tests.
#pragma once
#include "audio/envelope.h"

namespace envelopetest {

inline tHVENVELOPE_PT Pt(int64_t time, float value, int curve = kHvCurveLinear) {
    tHVENVELOPE_PT p{};
    p.time = time;
    p.value = value;
    p.curve = curve;
    return p;
}

} // namespace envelopetest
