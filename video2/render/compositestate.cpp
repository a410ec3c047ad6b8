#include "video2/render/compositestate.h"

void CompositeState_Init(CompositeState* state, int rootLevel, int generation) {
    if (!state) return;
    *state = CompositeState{rootLevel, generation, 0, 0};
}

void CompositeState_Reset(CompositeState* state) {
    if (!state) return;
    state->valid = 0;
    ++state->generation;
}
