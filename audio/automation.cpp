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

} // namespace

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
