// Loop playback: the loop description the transport and the mixer share, and the mapping of a linear play
// position (one that runs on from where playback started) to the position that loop playback reaches.
#pragma once
#include "hvcore.h"

#include <stddef.h>

// The 64-byte loop description (also the transport's play-region record).
typedef struct _tag_looppoint {
    int64_t start;         // nanotime; -1 none
    int64_t startSamples;  // the start at the mixer's sample rate (or in ticks when format is 2)
    int64_t length;        // nanotime; -1 none
    int64_t lengthSamples; // the length at the mixer's sample rate (or in ticks when format is 2)
    int32_t reserved1;
    int32_t enabled;   // loop playback on
    int32_t requested; // the loop the caller asked for
    int32_t reserved2;
    int32_t format; // 1 nanotime (samples filled by the mixer), 2 the tick fields are given
    int32_t reserved3;
    int64_t reserved4;
} _tag_looppoint;
static_assert(sizeof(_tag_looppoint) == 64, "the loop description is 64 bytes");
static_assert(offsetof(_tag_looppoint, enabled) == 36 && offsetof(_tag_looppoint, format) == 48,
              "fields of the loop description sit where the transport and the MIDI side read them");

// True when the description loops: enabled with a positive sample length, and playback started before its end.
HVCORE_FN(BOOL) HVMixer_LoopApplies(const _tag_looppoint* loop, int64_t startSample);
// Maps a linear sample position into the loop: positions from the loop end on repeat the loop. Returns 1 when
// the position was moved, 0 when it stays (no loop, or the position lies before the loop end).
HVCORE_FN(int) HVMixer_AdjustforLoop(const _tag_looppoint* loop, int64_t startSample, int64_t* position, int flags);
// Cuts a span at a sample position so that it ends at the loop end; the span as it may run.
HVCORE_FN(int64_t)
HVMixer_BoundbyLoop(const _tag_looppoint* loop, int64_t startSample, int64_t position, int64_t span, int flags);
// The same on nanotime positions (start and length at offsets 0 and 16).
HVCORE_FN(int) HVMixer_ntAdjustforLoop(const _tag_looppoint* loop, int64_t startTime, int64_t* time);
HVCORE_FN(int64_t) HVMixer_ntBoundbyLoop(const _tag_looppoint* loop, int64_t startTime, int64_t time, int64_t span);

// Loop functions the mixer may call instead of its own loop handling; the program always passes nulls.
typedef int(CALLBACK* PFNHVLOOPADJUST)(const _tag_looppoint* loop, int64_t startSample, int64_t* position, int flags);
typedef int64_t(CALLBACK* PFNHVLOOPBOUND)(const _tag_looppoint* loop, int64_t startSample, int64_t position,
                                          int64_t span, int flags);
typedef void(CALLBACK* PFNHVLOOPNOTIFY)(const _tag_looppoint* loop);
HVCORE_FN(void) HVMixer_SetLoopFunctions(PFNHVLOOPADJUST adjust, PFNHVLOOPBOUND bound, PFNHVLOOPNOTIFY notify);
