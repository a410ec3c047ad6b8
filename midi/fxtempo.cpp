#include "midi/fxtempo.h"

#include "project/currentproject.h"

#include <windows.h>

namespace {

SRWLOCK g_lock = SRWLOCK_INIT;
PFNFXTEMPOSERVICE g_service = nullptr;
void* g_context = nullptr;

} // namespace

void FxTempo_SetService(PFNFXTEMPOSERVICE service, void* context, PFNFXTEMPOSERVICE* previous,
                        void** previousContext) {
    AcquireSRWLockExclusive(&g_lock);
    if (previous) *previous = g_service;
    if (previousContext) *previousContext = g_context;
    g_service = service;
    g_context = context;
    ReleaseSRWLockExclusive(&g_lock);
}

int FxTempo_SyncProjectTempo() {
    AcquireSRWLockShared(&g_lock);
    PFNFXTEMPOSERVICE service = g_service;
    void* context = g_context;
    ReleaseSRWLockShared(&g_lock);
    if (!service) return 1;
    const HVTIMEDISPLAYSETTINGS* settings = HvApp_GetTimeDisplaySettings();
    const uint32_t meter = static_cast<uint32_t>(settings->noteValue) << 16 | settings->beatsPerMeasure;
    service(context, settings->tempo, meter);
    return 0;
}
