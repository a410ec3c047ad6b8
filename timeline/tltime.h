// The rounding rules of timeline time (nanotime: signed 64-bit counts of 100 ns). Every conversion between
// time, pixels and frames goes through these so that a time maps to the same pixel and the same frame
// wherever it is drawn or snapped.
#pragma once
#include <cmath>
#include <stdint.h>

// The nearest integer of x + 1.5e-8, ties to even (so .5 goes up).
inline int64_t Tl_NearestInt(double x) {
    return static_cast<int64_t>(std::nearbyint(x + 1.5e-8));
}
// The nearest integer of x + 0.499999985: the ceiling of x for all but exact integers.
inline int64_t Tl_CeilRound(double x) {
    return static_cast<int64_t>(std::nearbyint(x + 0.499999985));
}
// The start time of frame n: n x 10^7 / fps rounded down, except that a value within about 1e-5 below the
// next integer rounds up.
inline int64_t Tl_FrameStart(int64_t n, double fps) {
    return static_cast<int64_t>(std::nearbyint(static_cast<double>(n) * 10000000.0 / fps + 1e-5 - 0.499999985));
}
// The nearest frame number of a time (multiply by 1e-7 first, then by fps).
inline int64_t Tl_RoundFrame(int64_t t, double fps) {
    return Tl_NearestInt(static_cast<double>(t) * 1e-7 * fps);
}
// A time rounded to the nearest whole frame; the media pool, below the timeline, owns it (media/mpool).
int64_t HvTime_RoundToFrame(int64_t time, double fps);
