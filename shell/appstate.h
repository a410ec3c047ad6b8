// The shell's state word, its modal counter and the program-wide mute-all mode. Code that must only run
// when the application is quiet (autosave) reads them: the shell is idle and ready while bits 0 and 1 are
// set, bits 12 to 14 are clear and no modal state is active.
#pragma once
#include <stdint.h>

// Bits of the shell state word.
enum : uint32_t {
    HVAPPSTATE_STARTED = 0x1,      // start-up is complete (the start-up-complete message was handled)
    HVAPPSTATE_FRAMEREADY = 0x2,   // the main frame exists and its message loop runs
    HVAPPSTATE_CLOSING = 0x1000,   // the frame agreed to close: shut-down has begun
    HVAPPSTATE_MENU = 0x2000,      // a menu of the frame is open
    HVAPPSTATE_RECORDING = 0x4000, // recording runs, or recorded material is being added to the project
};
#define HVAPPSTATE_READY_MASK (HVAPPSTATE_STARTED | HVAPPSTATE_FRAMEREADY)
#define HVAPPSTATE_BUSY_MASK (HVAPPSTATE_CLOSING | HVAPPSTATE_MENU | HVAPPSTATE_RECORDING)

uint32_t HvApp_GetStateFlags();
// Sets the bits of mask to those of value (any thread); returns the previous word.
uint32_t HvApp_SetStateFlags(uint32_t mask, uint32_t value);

// The modal counter: positive while a modal state (a modal loop or dialog) is active. Enter returns the new
// count; leave never takes it below 0.
int HvApp_EnterModalState();
int HvApp_LeaveModalState();
int HvApp_GetModalCount();

// True when the state word says idle and ready and no modal state is active.
bool HvApp_IsIdleAndReady();

// Mute-all mode: 0 off, 2 every video track muted, 3 every audio track muted.
enum : int32_t {
    HVMUTEALL_OFF = 0,
    HVMUTEALL_VIDEO = 2,
    HVMUTEALL_AUDIO = 3,
};
int32_t HvApp_GetMuteAllMode();
void HvApp_SetMuteAllMode(int32_t mode);
