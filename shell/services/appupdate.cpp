#include "shell/services/appupdate.h"

#include "shell/services/appflags.h"
#include "shell/services/appframe.h"

#include <windows.h>

namespace {

uint32_t g_words[4];
volatile LONG g_flushing = 0;
volatile LONG g_flushRequested = 0; // a flush asked for off the UI thread is posted to the frame once
PFNHVFRAMEUPDATE g_hook = nullptr;
void* g_hookContext = nullptr;
HvAppProjectUpdateHooks g_project = {};

uint32_t Exchange(int index) {
    return __atomic_exchange_n(&g_words[index], 0u, __ATOMIC_ACQ_REL);
}

// Windows hear of changes on the UI thread only. Before a UI thread is recorded (no message loop yet) the
// calling thread may flush: there are no windows to protect.
bool MayApply() {
    const uint32_t ui = HvApp_GetUIThreadId();
    return ui == 0 || ui == GetCurrentThreadId();
}

// Off the UI thread the flush is handed to the frame; the bits wait in the words until it runs.
void RequestUiFlush() {
    if (InterlockedExchange(&g_flushRequested, 1) != 0) return;
    HWND frame = HvApp_GetFrameWindow();
    if (!frame || !PostMessageW(frame, WM_HVFRAME_FLUSHUPDATES, 0, 0))
        InterlockedExchange(&g_flushRequested, 0); // the idle step picks the bits up anyway
}

} // namespace

uint32_t* HvApp_GetUpdateWord(int index) {
    return index >= 0 && index < 4 ? &g_words[index] : nullptr;
}

void HvApp_OrUpdateWord(int index, uint32_t bits) {
    if (uint32_t* word = HvApp_GetUpdateWord(index)) __atomic_fetch_or(word, bits, __ATOMIC_RELAXED);
}

int HvApp_FlushFrameUpdates() {
    if (g_project.deferFlush && g_project.deferFlush()) return 1;
    if (!MayApply()) {
        RequestUiFlush();
        return 1;
    }
    InterlockedExchange(&g_flushRequested, 0);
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

void HvApp_SetProjectUpdateHooks(const HvAppProjectUpdateHooks* hooks) {
    g_project = hooks ? *hooks : HvAppProjectUpdateHooks{};
}

void HvFrame_ApplyUpdates(uint64_t first, uint64_t second) {
    if (g_project.beforeApply) g_project.beforeApply(first, second);
    if (g_hook) g_hook(first, second, g_hookContext);
}
