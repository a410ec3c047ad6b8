// The program's run: start-up creates the parts of the program slot by slot in one fixed order, the message
// loop runs, and shut-down stops the started slots in the reverse order. The shell fills its own slots; the
// other slots are filled by their subsystems (HvStartup_SetStep) and stay empty until then.
#pragma once
#include <windows.h>

#include "hvcore/hvlang.h"
#include "hvcore/hvmetric.h"

#include <stdint.h>

#define HVAPP_STARTUP_MUTEX L"Crale.Mutex"

// The slots, in start-up order.
enum : int {
    HVSTARTUP_LANGUAGE = 0,   // the language module and the settings store
    HVSTARTUP_PREFERENCES,    // the preferences record
    HVSTARTUP_APPLICATION,    // the framework application object with its services
    HVSTARTUP_MEDIAIO,        // the media file I/O manager and the video plug-in engine host with discovery
    HVSTARTUP_TASKQUEUE,      // the background task queue thread
    HVSTARTUP_MIDI,           // the MIDI device manager
    HVSTARTUP_EFFECTPACKAGES, // effect packages
    HVSTARTUP_AUDIOHOST,      // the audio host object and the engine host with its transport client and mixer
    HVSTARTUP_VIDEOSERVICES,  // video services and the image buffer pool
    HVSTARTUP_BGSERVICE,      // the background service thread
    HVSTARTUP_COLOR,          // colour management
    HVSTARTUP_AUDIOENGINE,    // the audio engine
    HVSTARTUP_PROJECT,        // the project and its tempo service
    HVSTARTUP_PLUGINMANAGER,  // the plug-in manager with the audio plug-in scan
    HVSTARTUP_SCRIPTING,      // the hosted .NET runtime and the scripting host
    HVSTARTUP_STARTPAGE,      // the start page
    HVSTARTUP_FRAME,          // the main frame with the timeline and the docked windows
    HVSTARTUP_GPU,            // the GPU back ends
    HVSTARTUP_HOSTS,          // the explorer and device hosts
    HVSTARTUP_SLOTS
};

namespace shell {
class CHvCraleApp;
}
struct HVPROJECT;

// A slot's step: start returns a failure to end start-up (what was started is stopped again); a part whose
// absence the program survives reports it itself and returns S_FALSE. stop runs only after a start that
// succeeded. Either may be null.
struct HvStartup;
typedef HRESULT (*PFNHVSTARTUPSTART)(HvStartup* run, void* context);
typedef void (*PFNHVSTARTUPSTOP)(HvStartup* run, void* context);
struct HvStartupStep {
    PFNHVSTARTUPSTART start;
    PFNHVSTARTUPSTOP stop;
    void* context;
};

// The state of one run, handed to every step.
struct HvStartup {
    HINSTANCE instance;
    int show;           // how the frame is shown (ignored without windows)
    bool windowless;    // NOWINDOW: the frame exists but is never shown, and error boxes never wait
    HHVLANG language;   // the language module (slot HVSTARTUP_LANGUAGE)
    HHVMETRIC settings; // the settings store (slot HVSTARTUP_LANGUAGE; the default store while it runs)
    shell::CHvCraleApp* app;
    HVPROJECT* project;
    HWND frame;
    bool frameCreated; // the main frame was created in this run
    int next;         // the next slot to start
    uint32_t started; // a bit per slot whose start succeeded: its stop is due
    int failedSlot;   // the slot whose start failed (-1 none)
    HRESULT failure;
    HvStartupStep steps[HVSTARTUP_SLOTS]; // the step each started slot ran: its stop runs at shut-down
};
static_assert(HVSTARTUP_SLOTS <= 32, "one bit per slot");

// The slot's name as the process log shows it ("" out of range).
const wchar_t* HvStartup_GetSlotName(int slot);
// Fills a slot; the step it had goes to *previous (may be null). A null step empties the slot. E_INVALIDARG
// for a slot out of range. Steps are set before start-up reaches their slot.
HRESULT HvStartup_SetStep(int slot, const HvStartupStep* step, HvStartupStep* previous);
// The shell's own step of a slot (empty for the slots of other subsystems).
HvStartupStep HvStartup_GetShellStep(int slot);

void HvStartup_Init(HvStartup* run, HINSTANCE instance, int show);
// Starts the slots from run->next through last, in order, skipping empty ones. The first failing start ends
// it: that failure is returned (with run->failedSlot); the slots started before stay started.
HRESULT HvStartup_Run(HvStartup* run, int last);
// Stops the started slots in the reverse order; a second call does nothing.
void HvStartup_Shutdown(HvStartup* run);

// The whole run of crale.exe; the process exit code: 0 success, 1 cancelled or start-up failed, 2 failed
// work (a background task, a command-line action, or a command line that cannot be used).
int Crale_Run(HINSTANCE instance, int show);

// The preferences slot: the load at start-up and the save at shut-down.
HvStartupStep Shell_PreferencesStep();
// Binds the main timeline view and the caption to a new current project.
void Shell_OnProjectSwitched(HVPROJECT* project, HVPROJECT* previous);
// Hands persistence the shell's task cancellation and progress value.
void Shell_InstallPersistHooks();
