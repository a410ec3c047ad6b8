#include "hvcore/hvloop.h"

namespace {

PFNHVLOOPADJUST g_adjust = nullptr;
PFNHVLOOPBOUND g_bound = nullptr;

bool Applies(int64_t start, int64_t length, int enabled, int64_t from) {
    return enabled && length > 0 && start >= 0 && from < start + length;
}

int Adjust(int64_t start, int64_t length, int enabled, int64_t from, int64_t* position) {
    if (!position || !Applies(start, length, enabled, from)) return 0;
    const int64_t end = start + length;
    if (*position < end) return 0;
    *position = start + (*position - end) % length;
    return 1;
}

int64_t Bound(int64_t start, int64_t length, int enabled, int64_t from, int64_t position, int64_t span) {
    if (!Applies(start, length, enabled, from)) return span;
    const int64_t end = start + length;
    if (position >= end || position + span <= end) return span;
    return end - position;
}

} // namespace

BOOL HVMixer_LoopApplies(const _tag_looppoint* loop, int64_t startSample) {
    return loop && Applies(loop->startSamples, loop->lengthSamples, loop->enabled, startSample);
}

int HVMixer_AdjustforLoop(const _tag_looppoint* loop, int64_t startSample, int64_t* position, int flags) {
    if (g_adjust) return g_adjust(loop, startSample, position, flags);
    if (!loop) return 0;
    return Adjust(loop->startSamples, loop->lengthSamples, loop->enabled, startSample, position);
}

int64_t HVMixer_BoundbyLoop(const _tag_looppoint* loop, int64_t startSample, int64_t position, int64_t span,
                            int flags) {
    if (g_bound) return g_bound(loop, startSample, position, span, flags);
    if (!loop) return span;
    return Bound(loop->startSamples, loop->lengthSamples, loop->enabled, startSample, position, span);
}

int HVMixer_ntAdjustforLoop(const _tag_looppoint* loop, int64_t startTime, int64_t* time) {
    if (!loop) return 0;
    return Adjust(loop->start, loop->length, loop->enabled, startTime, time);
}

int64_t HVMixer_ntBoundbyLoop(const _tag_looppoint* loop, int64_t startTime, int64_t time, int64_t span) {
    if (!loop) return span;
    return Bound(loop->start, loop->length, loop->enabled, startTime, time, span);
}

void HVMixer_SetLoopFunctions(PFNHVLOOPADJUST adjust, PFNHVLOOPBOUND bound, PFNHVLOOPNOTIFY) {
    g_adjust = adjust;
    g_bound = bound;
}
