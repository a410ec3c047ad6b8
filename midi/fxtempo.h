// The tempo service for plug-ins: the program hands it the current project's tempo and meter whenever they
// change, so that tempo-synced plug-ins follow the project. Its owner registers it; until then there is none.
#pragma once
#include <stdint.h>

// Receives the tempo in BPM and the meter word (beats in the low, note value in the high 16 bits).
typedef void (*PFNFXTEMPOSERVICE)(void* context, double bpm, uint32_t meter);

// Registers the service (null: none) and returns the previous one through the outputs when given.
void FxTempo_SetService(PFNFXTEMPOSERVICE service, void* context, PFNFXTEMPOSERVICE* previous,
                        void** previousContext);
// Hands the service the tempo and meter of the time display settings; 0, or 1 when there is no service.
int FxTempo_SyncProjectTempo();
