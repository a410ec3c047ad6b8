#include "audio/automation.h"

#include "hvcore/hvmem.h"

#include <new>

namespace {

template <class T, class Owner> T* CreateIn(Owner* owner) {
    void* block = HvMem_AllocZ(sizeof(T));
    return block ? new (block) T(owner) : nullptr;
}

template <class T> void DestroyIn(T* object) {
    if (!object) return;
    object->~T();
    HvMem_Free(object);
}

// Parameters at unity until set: volume (1), the surround and send levels (7, 9, 10, 14), composite level
// (21).
float ParamDefault(int param) {
    switch (param) {
        case 1:
        case 7:
        case 9:
        case 10:
        case 14:
        case 21:
            return 1.0f;
        default:
            return 0.0f;
    }
}

bool InRange(int param, int index) {
    return param >= 0 && param < CAutomationInterface::kParamCount && index >= 0 &&
           index < CAutomationInterface::kIndexCount;
}

} // namespace

float CAutomationInterface::GetParamValue(int param, int index) const {
    if (!InRange(param, index) || !(valueSet_[param] & (1u << index))) return ParamDefault(param);
    return values_[param][index];
}

void CAutomationInterface::SetParamValue(int param, int index, int, float value) {
    if (!InRange(param, index)) return;
    values_[param][index] = value;
    valueSet_[param] |= 1u << index;
}

CVideoBusAutomationInterface* CVideoBusAutomationInterface::Create(HVPROJECT* project) {
    return CreateIn<CVideoBusAutomationInterface>(project);
}

void CVideoBusAutomationInterface::Destroy(CVideoBusAutomationInterface* automation) {
    DestroyIn(automation);
}

CTrackAutomationInterface* CTrackAutomationInterface::Create(HVTRACK* track) {
    return CreateIn<CTrackAutomationInterface>(track);
}

void CTrackAutomationInterface::Destroy(CTrackAutomationInterface* automation) {
    DestroyIn(automation);
}

void CAutomationInterface::ResetParamToDefault(int param, int index) {
    if (!InRange(param, index)) return;
    valueSet_[param] &= ~(1u << index);
}

bool HvAutomation_EnvelopeTypeToParam(int type, int* id, int* instance) {
    int i = 0, n = 0;
    switch (type) {
        case 0: i = 1; break;
        case 1: i = 3; break;
        case 96: i = 5; break;
        case 97: i = 9; break;
        case 101: i = 7; break;
        case 29: i = 21; break;
        case 30: i = 23; break;
        case 31: i = 19; break;
        case 32: i = 25; break;
        case 33: i = 26; break;
        case 200: i = 24; break;
        default:
            if (type >= 64 && type <= 95) i = 10, n = type - 64;
            else if (type >= 3 && type <= 28) i = 14, n = type - 3;
            else if (type >= 301 && type <= 400) i = 18, n = type - 301;
            else if (type >= 400 && type <= 423) i = 16, n = type - 400;
            else if (type >= 424 && type <= 455) i = 12, n = type - 424;
    }
    *id = i;
    *instance = n;
    return i != 0;
}
