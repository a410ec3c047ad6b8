#include "audio/engine/engine_envelopes.h"

tHVENVELOPE* EngineEnvelope_Find(const tHVENVELOPESET* set, int type) {
    if (!set) return nullptr;
    tHVENVELOPE* envelope = HvEnvelopeSet_FindByType(set, type);
    if (!envelope || (envelope->flags & HVENVELOPE_F_NOTDRIVING)) return nullptr;
    return envelope;
}

EnvelopePoints::EnvelopePoints(tHVENVELOPE* envelope) : envelope_(envelope) {
    if (!envelope || envelope->points.cbItem <= 0) return;
    points = reinterpret_cast<const tHVENVELOPE_PT*>(envelope->points.pItems);
    count = static_cast<uint32_t>(envelope->points.nItems > 0 ? envelope->points.nItems : 0);
}

EnvelopePoints::~EnvelopePoints() = default;

float EngineEnvelope_ValueAt(tHVENVELOPE* envelope, int64_t time) {
    if (!envelope) return 0.0f;
    return static_cast<float>(HvEnvelope_GetValueAt(envelope, time, -1, 0));
}

void EngineEnvelope_SetStaticValue(tHVENVELOPE* envelope, float value) {
    if (!envelope || envelope->points.nItems < 1) return;
    reinterpret_cast<tHVENVELOPE_PT*>(envelope->points.pItems)[0].value = value;
}

tHVENVELOPE* EngineEnvelope_CreateStatic(int type, float minimum, float maximum, float neutral, float value) {
    tHVENVELOPE_PT first{};
    first.time = 0;
    first.value = value;
    first.curve = kHvCurveLinear;
    return HvEnvelope_Create(type, minimum, maximum, neutral, &first);
}

void EngineEnvelope_Destroy(tHVENVELOPE* envelope) {
    if (envelope) HvEnvelope_Release(envelope);
}
