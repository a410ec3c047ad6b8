// The application flags word and the UI thread id.
#pragma once
#include <stdint.h>

enum : uint32_t {
    HVAPPF_TOOLBARNOFOCUS = 0x4,
    HVAPPF_NOWINDOWS = 0x10,
    HVAPPF_UNDORUN = 0x1000,      // an undo or redo run is in progress
    HVAPPF_UNDOROLLBACK = 0x2000, // an undo record is being rolled back
    HVAPPF_UNDOOFF = 0x80000,
    HVAPPF_DEVICERELEASED = 0x1000000,
    HVAPPF_SURFACESTATE = 0x2000000,
};

uint32_t HvApp_GetFlags();
// Sets the bits of mask to those of value; returns the previous word.
uint32_t HvApp_SetFlags(uint32_t mask, uint32_t value);

// The thread that runs the message loop, recorded at start-up (0 until then).
uint32_t HvApp_GetUIThreadId();
void HvApp_SetUIThreadId(uint32_t threadId);
bool HvApp_IsUIThread();

// Work that a command line queued and that failed later, on the task queue: a run that ends after its command
// line (EXIT) reports it in its exit code.
void HvApp_NoteCommandLineFailure();
bool HvApp_HasCommandLineFailure();
// Whether the command line ends the program after its work (EXIT): nothing may then wait for the user.
void HvApp_SetExitsAfterWork(bool exits);
bool HvApp_ExitsAfterWork();
