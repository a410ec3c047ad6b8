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
