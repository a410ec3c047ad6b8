// The update broadcast: four process-wide words of change bits that any thread ORs into. The idle step, or
// the last exclusive unlock of the current project, exchanges them with zero and hands them to the frame as
// two 64-bit change masks.
#pragma once
#include <stdint.h>

// Word indexes: words 0 and 1 form the first mask (low, high), words 2 and 3 the second; the project update
// word, where the current project's dirty bits land, is the low half of the second mask.
enum : int {
    HVUPDATE_FIRST = 0,
    HVUPDATE_FIRST_HIGH = 1,
    HVUPDATE_PROJECT = 2,
    HVUPDATE_PROJECT_HIGH = 3,
};

// Bits of the first update word.
enum : uint32_t {
    HVUPD1_METER = 0x1,
    HVUPD1_PRERENDERED = 0x10,
    HVUPD1_PRERENDEREDOFF = 0x40010, // prerendered files of edited tracks were deactivated
    HVUPD1_TAKEMEDIA = 0x40,
    HVUPD1_SAMPLERATE = 0x80,
    HVUPD1_PROJECTSAVESTATE = 0x208,
    HVUPD1_DEVICESTATE = 0x200,
    HVUPD1_MIXERORDER = 0x1000,
    HVUPD1_UNDORUN = 0x8001, // after every undo or redo run
    HVUPD1_VIDEOBUSSOLO = 0x10000,
    HVUPD1_MULTICAM = 0x18000,
    HVUPD1_RIPPLE = 0x100000,
    HVUPD1_KEYCHORD = 0x800000,
    HVUPD1_PROJECTCREATED = 0x20000000,
};

// The address of an update word (index 0 to 3).
uint32_t* HvApp_GetUpdateWord(int index);
void HvApp_OrUpdateWord(int index, uint32_t bits);

// Flushes the update words to the frame. Returns 1 when it did not flush (an edit holds the current
// project's lock, a flush is running, or nothing is pending), 0 when it flushed.
int HvApp_FlushFrameUpdates();

// The frame's update method: receives the two change masks of each flush.
typedef void (*PFNHVFRAMEUPDATE)(uint64_t first, uint64_t second, void* context);
// Installs the frame's update method (null removes it); the previous one is returned through the outputs.
void HvApp_SetFrameUpdateHook(PFNHVFRAMEUPDATE hook, void* context, PFNHVFRAMEUPDATE* previous,
                              void** previousContext);
// What the current project adds to a flush. The project model installs these when it makes a project current.
struct HvAppProjectUpdateHooks {
    // True when an edit holds the current project's lock: the flush waits for the last exclusive unlock.
    bool (*deferFlush)();
    // Runs first in every fan-out (frees the deleted tracks once nothing plays them any more).
    void (*beforeApply)(uint64_t first, uint64_t second);
};
// Copies the table; null removes the hooks.
void HvApp_SetProjectUpdateHooks(const HvAppProjectUpdateHooks* hooks);

// Fans a flush out: the current project's step first, then the frame's update method.
void HvFrame_ApplyUpdates(uint64_t first, uint64_t second);

// Posted to the frame to flush the update words on the UI thread (when a flush was asked for on another
// thread).
#define WM_HVFRAME_FLUSHUPDATES (WM_APP + 0x182)
