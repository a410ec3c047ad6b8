// The mix kernels: a time-varying gain that follows one segment of a volume or pan envelope, applied to
// interleaved stereo float frames, written (accumulate 0) or added. The value is advanced by forward
// differences, never evaluated per frame.
#pragma once
#include <stdint.h>

struct tHVGAINRAMP {
    int32_t curve; // 0 hold, 1 linear, 2 fast, -2 slow, 4 smooth, -4 sharp
    float startValue;
    float endValue;
    float startPan;
    float endPan;
    int64_t position; // frames from the segment's start to the block's first frame
    int64_t length;   // the segment's frames; below 2 counts as 1
};

// The value at the ramp's position and its first, second and third increments per frame.
void HvGainRamp_GetIncrements(const tHVGAINRAMP* ramp, double* d1, double* d2, double* d3, double* value);

void HvMixKernel_RampStereo(const tHVGAINRAMP* ramp, const float* src, float* dst, int frames, int accumulate);
void HvMixKernel_RampStereoScaledLeft(const tHVGAINRAMP* ramp, const float* src, float* dst, int frames, double ratio,
                                      int accumulate);
void HvMixKernel_RampStereoScaledRight(const tHVGAINRAMP* ramp, const float* src, float* dst, int frames,
                                       double ratio, int accumulate);
// Valid for any position: the start value before the segment, the end value after it.
void HvMixKernel_RampStereoBounded(const tHVGAINRAMP* ramp, const float* src, float* dst, int frames, int accumulate);

// A pan envelope segment into a stereo output. rampA and rampB describe the same segment; their values are
// overwritten. gains: the output gains; constant: one matrix at the position for all frames; leftSide (pan
// type 0 only): the segment lies at pan <= 0.
void HvMixKernel_PanRamp(tHVGAINRAMP* rampA, tHVGAINRAMP* rampB, const float* src, float* dst, int frames,
                         const float gains[2], int constant, int accumulate, int leftSide, int panType);
void HvMixKernel_PanRampBalance(tHVGAINRAMP* rampA, tHVGAINRAMP* rampB, const float* src, float* dst, int frames,
                                const float gains[2], int constant, int accumulate, double centreDb);
void HvMixKernel_PanRampConstantPower(tHVGAINRAMP* rampA, tHVGAINRAMP* rampB, const float* src, float* dst,
                                      int frames, const float gains[2], int constant, int accumulate);
void HvMixKernel_PanRampAddLeft(tHVGAINRAMP* rampA, tHVGAINRAMP* rampB, const float* src, float* dst, int frames,
                                double gain0, int accumulate);
void HvMixKernel_PanRampAddRight(tHVGAINRAMP* rampA, tHVGAINRAMP* rampB, const float* src, float* dst, int frames,
                                 double gain1, int accumulate);
