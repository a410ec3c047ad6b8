// The start-up slots and their runner.
#include "shell/startup.h"

#include "shell/splash.h"

#include "hvcore/hvlog.h"

namespace {

const wchar_t* const kSlotNames[HVSTARTUP_SLOTS] = {
    L"language and settings",
    L"preferences",
    L"application",
    L"media I/O and video plug-ins",
    L"task queue",
    L"MIDI devices",
    L"effect packages",
    L"audio host",
    L"video services",
    L"background service",
    L"colour management",
    L"audio engine",
    L"project",
    L"plug-in manager",
    L"scripting host",
    L"start page",
    L"main frame",
    L"GPU",
    L"explorer and device hosts",
};

HvStartupStep g_steps[HVSTARTUP_SLOTS];
bool g_stepsReady = false;

void EnsureSteps() {
    if (g_stepsReady) return;
    for (int i = 0; i < HVSTARTUP_SLOTS; ++i) g_steps[i] = HvStartup_GetShellStep(i);
    g_stepsReady = true;
}

} // namespace

const wchar_t* HvStartup_GetSlotName(int slot) {
    return slot >= 0 && slot < HVSTARTUP_SLOTS ? kSlotNames[slot] : L"";
}

HRESULT HvStartup_SetStep(int slot, const HvStartupStep* step, HvStartupStep* previous) {
    if (slot < 0 || slot >= HVSTARTUP_SLOTS) return E_INVALIDARG;
    EnsureSteps();
    if (previous) *previous = g_steps[slot];
    g_steps[slot] = step ? *step : HvStartupStep{};
    return S_OK;
}

void HvStartup_Init(HvStartup* run, HINSTANCE instance, int show) {
    if (!run) return;
    *run = HvStartup{};
    run->instance = instance;
    run->show = show;
    run->failedSlot = -1;
}

HRESULT HvStartup_Run(HvStartup* run, int last) {
    if (!run) return E_POINTER;
    EnsureSteps();
    if (last >= HVSTARTUP_SLOTS) last = HVSTARTUP_SLOTS - 1;
    while (run->next <= last) {
        const int slot = run->next++;
        const HvStartupStep step = g_steps[slot];
        if (!step.start && !step.stop) continue;
        const HRESULT hr = step.start ? step.start(run, step.context) : S_OK;
        if (FAILED(hr)) {
            HvLog_Write(L"start-up: %s failed (0x%08X)", kSlotNames[slot], static_cast<unsigned>(hr));
            run->failedSlot = slot;
            run->failure = hr;
            return hr;
        }
        run->steps[slot] = step;
        run->started |= 1u << slot;
        Shell_StepSplash(slot);
        // After the step: the first one opens the log.
        HvLog_Write(L"start-up: %s", kSlotNames[slot]);
    }
    return S_OK;
}

void HvStartup_Shutdown(HvStartup* run) {
    if (!run) return;
    for (int slot = HVSTARTUP_SLOTS - 1; slot >= 0; --slot) {
        if (!(run->started & (1u << slot))) continue;
        run->started &= ~(1u << slot);
        const HvStartupStep step = run->steps[slot];
        run->steps[slot] = HvStartupStep{};
        HvLog_Write(L"shut-down: %s", kSlotNames[slot]);
        if (step.stop) step.stop(run, step.context);
    }
}
