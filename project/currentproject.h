// The application's current project, the project a worker thread is loading, and the shell's copy of the
// current project's time display settings.
#pragma once
#include <stdint.h>

struct HVPROJECT;

// The time display settings: the layout of a project's ruler block.
struct HVTIMEDISPLAYSETTINGS {
    int32_t format;
    int32_t sampleRate;
    double frameRate;
    double tempo;
    int64_t offset;
    uint16_t noteValue;
    uint16_t beatsPerMeasure;
    uint32_t ticksPerQuarter;
};
static_assert(sizeof(HVTIMEDISPLAYSETTINGS) == 40, "five 64-bit words");

// Makes the project current (null: none): its dirty bits then land in the project update word.
void App_SetCurrentProject(HVPROJECT* project);
// The project code on the calling thread works on: the loading project on its loading thread, else the
// current project (null when there is none).
HVPROJECT* App_GetCurrentProject();
// Records the project a worker thread is loading (null project: none).
void App_SetLoadingProject(HVPROJECT* project, uint32_t threadId);
HVPROJECT* App_GetLoadingProject(uint32_t* threadId);

HVTIMEDISPLAYSETTINGS* HvApp_GetTimeDisplaySettings();
// The last project path (260 characters), filled or cleared when a project closes.
wchar_t* HvApp_GetLastProjectPath();
