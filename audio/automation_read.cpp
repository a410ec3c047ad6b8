// Reads of automated values at a time: the parameter's envelope in the owner's envelope set while the
// automation reads or writes, else the static value. The video renderer calls these on its workers.
#include "audio/automation.h"
#include "audio/envelope.h"
#include "audio/envelope_eval.h"

bool CAutomationInterface::GetParamEnvelopeType(int param, int index, int* type) {
    int t = -1;
    switch (param) {
    case 1:
        t = 0;
        break;
    case 3:
        t = 1;
        break;
    case 5:
        t = 96;
        break;
    case 7:
        t = 101;
        break;
    case 9:
        t = 97;
        break;
    case 10:
        t = index < 32 ? 64 + index : -1;
        break;
    case 12:
        t = index < 32 ? 424 + index : -1;
        break;
    case 14:
        t = index < 26 ? 3 + index : -1;
        break;
    case 16:
        t = index < 24 ? 400 + index : -1;
        break;
    case 18:
        t = index < 100 ? 301 + index : -1;
        break;
    case 19:
        t = 31;
        break;
    case 21:
        t = 29;
        break;
    case 23:
        t = 30;
        break;
    case 24:
        t = 200;
        break;
    case 25:
        t = 32;
        break;
    case 26:
        t = 33;
        break;
    default:
        break;
    }
    if (index < 0) t = -1;
    if (type) *type = t;
    return t >= 0;
}

tHVENVELOPE* CAutomationInterface::FindParamEnvelope(int param, int index) const {
    int type = -1;
    if (!envelopes_ || !GetParamEnvelopeType(param, index, &type)) return nullptr;
    return HvEnvelopeSet_FindByType(envelopes_, type);
}

float CAutomationInterface::GetEnvelopeValueAt(int param, int index, int64_t time) const {
    tHVENVELOPE* envelope = FindParamEnvelope(param, index);
    if (!envelope) return GetParamValue(param, index);
    const HVEnvelopeReadProxy proxy(envelope);
    const float value = proxy.GetValueAt(time, -1);
    if (envelope->type == 1 || envelope->type == 31) return envelope->minimum + envelope->maximum - value;
    return value;
}

float CAutomationInterface::GetParamValueAt(int param, int index, int64_t time) const {
    const int mode = GetAutomationMode();
    if (mode == 1 || mode == 2) return GetEnvelopeValueAt(param, index, time);
    return GetParamValue(param, index);
}
