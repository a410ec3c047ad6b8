// The temporal accumulator: a frame as the weighted sum of frames taken at nearby instants (motion blur,
// supersampling, temporal resampling of sources). Set up with a window shape, a window length and a
// sub-frame rate; prepared for a target time (which sub-frames fall into the window, with what weight);
// frames are added under their sub-frame numbers in any order; the sum is resolved, renormalised by the
// weights that arrived.
#pragma once
#include <windows.h>
#include <stdint.h>

class CImageBuffer;

#define HVTEMPORALACC_ENTRIES 480

struct HvTemporalAccEntry {
    double weight;
    int64_t subFrame; // -1: free
    int32_t arrivals;
};

struct HvTemporalAcc {
    CImageBuffer* frame; // pixel type 32
    HvTemporalAccEntry entries[HVTEMPORALACC_ENTRIES];
    int32_t clearPending;
    double rate;   // sub-frames per second
    double window; // seconds, never shorter than 1 / rate
    int32_t type;  // 0..2 centred, 3..5 trailing: Gaussian, tent, box
};

void HvTemporalAcc_Clear(HvTemporalAcc* acc);
// Releases the frame to the pool of video services and clears the record.
void HvTemporalAcc_Free(HvTemporalAcc* acc);
HRESULT HvTemporalAcc_Setup(HvTemporalAcc* acc, int32_t type, double window, double rate);
HRESULT HvTemporalAcc_GetRange(const HvTemporalAcc* acc, int64_t target, int64_t* first, int64_t* last);
HRESULT HvTemporalAcc_Prepare(HvTemporalAcc* acc, SIZE size, int64_t target);
// 0 added (or weightless), 1 when the number has no entry, E_UNEXPECTED without a frame or for another size.
HRESULT HvTemporalAcc_Add(HvTemporalAcc* acc, CImageBuffer* frame, int64_t subFrame);
HRESULT HvTemporalAcc_Resolve(HvTemporalAcc* acc, CImageBuffer* out);
int HvTemporalAcc_FindEntry(const HvTemporalAcc* acc, int64_t subFrame);
int64_t HvTemporalAcc_SubFrameOf(int64_t time, double rate);
