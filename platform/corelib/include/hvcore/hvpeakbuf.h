// Peak buffers of the track meters: the renderer feeds them the frames it mixes, the meters ask for the level
// at the play position. A peak buffer keeps the peak of each group of frames with the group's position, and is
// reference counted through its public count.
#pragma once
#include "hvcore.h"

#include <mmreg.h>

struct HVPeakBuffer {
    volatile LONG refs; // starts at 1; the last holder to drop it to 0 calls Destroy

    virtual void Destroy() = 0; // 0
    // Peak levels (linear, per channel of the pair) of the group at or before a position, and whether either
    // channel clipped since the last reset; S_FALSE (1) when there is no group yet.
    virtual HRESULT GetLevelsWithClip(int64_t position, float* levels, int32_t* clips) = 0; // 1
    virtual HRESULT ResetFormat(const WAVEFORMATEX* format) = 0;                             // 2
    // Adds frames of the pair (stereo float) at a position; silent: no data, one silent group.
    virtual HRESULT AddFrames(const float* frames, int32_t count, int64_t position, uint32_t flags, int32_t silent,
                              float gain) = 0; // 3
    virtual HRESULT Reserved4() = 0;          // 4
    virtual HRESULT GetLevels(int64_t position, float* levels) = 0; // 5
    // Forgets every group (after a reposition or a meter hold).
    virtual HRESULT Flush() = 0; // 6
    // RMS mode and meter type (the engine's settings); RMS mode measures the root mean square of each group.
    virtual HRESULT SetMeterParams(int32_t rmsMode, int32_t meterType) = 0; // 7
    virtual HRESULT Reserved8() = 0;                                      // 8
    // The same as AddFrames for a listener of the second kind (its groups are kept apart).
    virtual HRESULT AddFramesSecond(const float* frames, int32_t count, int64_t position, uint32_t flags,
                                    int32_t silent, float gain) = 0; // 9
    virtual HRESULT GetLevelsSecond(int64_t position, float* levels) = 0; // 10
};

// A peak buffer for a format with groups of `groupFrames` frames, positions starting at `position`.
HVCORE_FN(HRESULT)
HVCreateMemoryListPeakBuffer(HVPeakBuffer** out, const WAVEFORMATEX* format, int32_t groupFrames, int64_t position);
