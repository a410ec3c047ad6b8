// What the audio engine reads of a project's mix: its formats, master mode and the counts of its mixer nodes.
#pragma once
#include <windows.h>
#include <mmreg.h>

struct HVPROJECT;

// The internal mix format (IEEE float, 2 channels, 32 bits, the project's rate) and the project's own format
// (its tag, 2 channels, its rate and bits); either may be null.
void Project_GetMixFormats(HVPROJECT* project, WAVEFORMATEX* mix, WAVEFORMATEX* own);
// 1 stereo, 2 5.1; 7 without a project.
int Project_GetMasterMode(HVPROJECT* project);
// The mixer nodes the project's mix renders to: at least the master while there is a project.
int Project_GetMixerNodeCount(HVPROJECT* project);
int Project_GetBusCount(HVPROJECT* project);
int Project_GetAssignableFxCount(HVPROJECT* project);
