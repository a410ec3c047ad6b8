#include "shell/appupdate.h"

#include "audio/transport.h"
#include "project/project.h"
#include "project/tracklist.h"
#include "shell/currentproject.h"

#include <windows.h>

namespace {

uint32_t g_words[4];
volatile LONG g_flushing = 0;
PFNHVFRAMEUPDATE g_hook = nullptr;
void* g_hookContext = nullptr;

uint32_t Exchange(int index) {
    return __atomic_exchange_n(&g_words[index], 0u, __ATOMIC_ACQ_REL);
}

} // namespace

uint32_t* HvApp_GetUpdateWord(int index) {
    return index >= 0 && index < 4 ? &g_words[index] : nullptr;
}

void HvApp_OrUpdateWord(int index, uint32_t bits) {
    if (uint32_t* word = HvApp_GetUpdateWord(index)) __atomic_fetch_or(word, bits, __ATOMIC_RELAXED);
}

int HvApp_FlushFrameUpdates() {
    if (Project_DeferUiFlushIfLocked(App_GetCurrentProject())) return 1;
    if (InterlockedCompareExchange(&g_flushing, 1, 0) != 0) return 1;
    bool pending = false;
    for (uint32_t& word : g_words) pending |= __atomic_load_n(&word, __ATOMIC_ACQUIRE) != 0;
    if (!pending) {
        InterlockedExchange(&g_flushing, 0);
        return 1;
    }
    uint64_t first = Exchange(HVUPDATE_FIRST) | (uint64_t(Exchange(HVUPDATE_FIRST_HIGH)) << 32);
    uint64_t second = Exchange(HVUPDATE_PROJECT) | (uint64_t(Exchange(HVUPDATE_PROJECT_HIGH)) << 32);
    HvFrame_ApplyUpdates(first, second);
    InterlockedExchange(&g_flushing, 0);
    return 0;
}

void HvApp_SetFrameUpdateHook(PFNHVFRAMEUPDATE hook, void* context, PFNHVFRAMEUPDATE* previous,
                              void** previousContext) {
    if (previous) *previous = g_hook;
    if (previousContext) *previousContext = g_hookContext;
    g_hook = hook;
    g_hookContext = context;
}

void HvFrame_ApplyUpdates(uint64_t first, uint64_t second) {
    // Deleted tracks may still be read by the audio engine until playback stops.
    if ((second & HVDIRTY_TRACKLIST) && !HvTransport_IsRunning()) {
        if (HVPROJECT* project = App_GetCurrentProject()) Project_FreeDeletedTracks(project);
    }
    if (g_hook) g_hook(first, second, g_hookContext);
}
