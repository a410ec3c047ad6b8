// The start-up splash of crale.exe: shown from the application object's start until start-up is complete,
// one step per start-up slot, unless the program runs without windows, the command line says NOLOGO or the
// preferences hide it (LOGO shows it whatever the preferences say). UI thread only.
#pragma once

struct HvStartup;

// The preference that hides the splash, and the settings record of the number of steps the last start took.
#define HVPREF_HIDE_SPLASH 10059
#define HVSPLASH_TOTAL_RECORD 5002
// Status texts of the start-up slots: this id plus the slot.
#define IDS_SPLASH_SLOT_FIRST 34160

void Shell_StartSplash(HvStartup* run);
// The slot that just started; its text and one more step of the bar.
void Shell_StepSplash(int slot);
// Start-up is complete: the step count is kept for the next start and the splash closes itself after its
// delay or at a click.
void Shell_ArmSplash();
// Closes the splash at once (before a start-up error box, before a dialog, at shut-down).
void Shell_CloseSplash();
bool Shell_IsSplashShown();
