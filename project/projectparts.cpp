#include "project/projectparts.h"

#include "dialogs/appprefs.h"
#include "hvcore/hvmem.h"

#include <cmath>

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

HRESULT TempoMap_Init(HVTEMPOMAP* map, double bpm, uint32_t timeSignature, int key) {
    if (!map) return E_POINTER;
    TempoMap_Free(map);
    map->ticksPerQuarter = HVTEMPOMAP_TICKS_PER_QUARTER;
    map->secondsPerTick = 1.0 / HVTEMPOMAP_TICKS_PER_QUARTER;
    map->defaultTempoUs =
        bpm > 0 ? static_cast<int32_t>(std::lround(60000000.0 / bpm)) : HVTEMPOMAP_DEFAULT_TEMPO_US;
    uint32_t beats = (timeSignature >> 16) & 0xFF, note = timeSignature & 0xFF;
    map->keyAndMeter = (static_cast<uint32_t>(key & 0xFFFF) << 16) | (beats << 8) | note;
    // Each change is {tick, microseconds per quarter, ramp flag}.
    map->changes = NewList(16, 0x40000000);
    return map->changes ? S_OK : E_OUTOFMEMORY;
}

void TempoMap_Free(HVTEMPOMAP* map) {
    if (map) FreeList(map->changes);
}

void ProjectAudio_InitDefaults(HVPROJECTAUDIO* audio) {
    ProjectAudio_SetDefaults(audio);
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
