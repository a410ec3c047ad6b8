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

void FreeList(tHVLIST*& list) {
    if (!list) return;
    HvList_Destroy(list);
    HvMem_Free(list);
    list = nullptr;
}

} // namespace

void ProjectAudio_InitDefaults(HVPROJECTAUDIO* audio) {
    if (!audio) return;
    const tHVAPPPREFS* prefs = AppPrefs_Get();
    audio->sampleRate = prefs->defaultSampleRate;
    audio->bitDepth = prefs->defaultBitDepth;
    audio->masterMode = 0;
    audio->busCount = 0;
}

HRESULT PendingRipple_Init(HVPENDINGRIPPLE* ripple) {
    if (!ripple) return E_POINTER;
    PendingRipple_Free(ripple);
    ripple->tracks = NewList(sizeof(void*), 0x40000000);
    return ripple->tracks ? S_OK : E_OUTOFMEMORY;
}

void PendingRipple_Free(HVPENDINGRIPPLE* ripple) {
    if (!ripple) return;
    FreeList(ripple->tracks);
    ripple->pending = 0;
}
