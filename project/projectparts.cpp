#include "project/projectparts.h"

#include "dialogs/appprefs.h"
#include "hvcore/hvmem.h"

namespace {

tHVLIST* NewList(int cbItem, uint32_t flags) {
    auto* list = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
    if (list && FAILED(HvList_CreateExZ(list, cbItem, 4, 16, flags, nullptr, 0, nullptr))) {
        HvMem_Free(list);
        return nullptr;
    }
    return list;
}

} // namespace

void Project_FreeOwnedList(tHVLIST*& list) {
    if (!list) return;
    HvList_Destroy(list);
    HvMem_Free(list);
    list = nullptr;
}

void ProjectAudio_InitDefaults(HVPROJECTAUDIO* audio) {
    ProjectAudio_SetDefaults(audio);
}

HRESULT PendingRipple_Init(HVPENDINGRIPPLE* ripple) {
    if (!ripple) return E_POINTER;
    PendingRipple_Free(ripple);
    ripple->cursorTime = -1;
    ripple->rippleTracks = NewList(sizeof(int32_t), 0x40000004);
    ripple->movedEvents = NewList(sizeof(int64_t), 0x40000004);
    ripple->extraEvents = NewList(sizeof(int64_t), 0x40000004);
    if (ripple->rippleTracks && ripple->movedEvents && ripple->extraEvents) return S_OK;
    PendingRipple_Free(ripple);
    return E_OUTOFMEMORY;
}

void PendingRipple_Free(HVPENDINGRIPPLE* ripple) {
    if (!ripple) return;
    Project_FreeOwnedList(ripple->rippleTracks);
    Project_FreeOwnedList(ripple->movedEvents);
    Project_FreeOwnedList(ripple->extraEvents);
    *ripple = HVPENDINGRIPPLE{};
}
