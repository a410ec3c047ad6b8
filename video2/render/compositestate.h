// The compositing state of the project's video output: rebuilt after compositing changes.
#pragma once
#include <stdint.h>

struct CompositeState {
    int32_t rootLevel;
    int32_t generation;
    int32_t valid;
    int32_t reserved;
};

// Initialises the state (the project passes -1 and 0).
void CompositeState_Init(CompositeState* state, int rootLevel, int generation);
// Marks the state for a rebuild after a compositing change.
void CompositeState_Reset(CompositeState* state);
