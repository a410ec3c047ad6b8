#include "audio/engine/engine_envelopes.h"

tHVENVELOPE* EngineEnvelope_Find(const tHVENVELOPESET* set, int type) {
    if (!set) return nullptr;
    tHVENVELOPE* envelope = HvEnvelopeSet_FindByType(set, type);
    if (!envelope || (envelope->flags & HVENVELOPE_F_NOTDRIVING)) return nullptr;
    return envelope;
}

EnvelopePoints::EnvelopePoints(tHVENVELOPE* envelope) {
    if (!envelope) return;
    proxy_.emplace(envelope);
    const tHVLIST* list = proxy_->GetList();
    if (!list || list->nItems <= 0) return;
    points = reinterpret_cast<const tHVENVELOPE_PT*>(list->pItems);
    count = static_cast<uint32_t>(list->nItems);
}

EnvelopePoints::~EnvelopePoints() = default;

float EngineEnvelope_ValueAt(tHVENVELOPE* envelope, int64_t time) {
    if (!envelope) return 0.0f;
    HVEnvelopeReadProxy proxy(envelope);
    return proxy.GetValueAt(time, -1);
}

void EngineEnvelope_SetStaticValue(tHVENVELOPE* envelope, float value) {
    if (!envelope) return;
    // The track mixer's own one-point envelopes: nothing else edits them, and both point buffers agree.
    for (tHVLIST* list : envelope->buffers)
        if (list && list->nItems >= 1) reinterpret_cast<tHVENVELOPE_PT*>(list->pItems)[0].value = value;
}

tHVENVELOPE* EngineEnvelope_CreateStatic(int type, float minimum, float maximum, float neutral, float value) {
    tHVENVELOPE_PT first{};
    first.time = 0;
    first.value = value;
    first.curve = kHvCurveLinear;
    tHVENVELOPE* envelope = nullptr;
    if (FAILED(HvEnvelope_Create(&envelope, minimum, maximum, neutral, type, 1, &first))) return nullptr;
    return envelope;
}

void EngineEnvelope_Destroy(tHVENVELOPE* envelope) {
    if (envelope) HvEnvelope_FreeNow(envelope);
}
