// Frame-rate and pixel-aspect snapping and rational approximation.
#pragma once
#include "hvcore.h"

// The exact rate that an approximate frame rate stands for (23.976 -> 24000/1001, 25.0001 -> 25); a rate near
// no known rate is returned unchanged.
HVCORE_FN(double) HvVideo_ApproxFrameRateToExact(double rate);
// The exact pixel aspect that an approximate one stands for (0.9091 -> 10/11); others are returned unchanged.
HVCORE_FN(double) HvVideo_ApproxPixelAspectToExact(double aspect);
// The SMPTE time-code type whose rate a frame rate approximates (double rates count as their half), 0 when
// none.
HVCORE_FN(UINT) HvVideo_ApproxFrameRateToSmpteType(double rate);
// Best fraction numerator/denominator for a value with both terms at most limit (flags: 0). error receives
// value - numerator/denominator. Returns 1 when the fraction is exact to double precision, else 0.
HVCORE_FN(int32_t)
HvRatApprox(double value, int32_t limit, int32_t flags, int32_t* numerator, int32_t* denominator,
            double* error);
