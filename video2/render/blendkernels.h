// The CPU kernels of three whole-frame blends, spread over rows with OpenMP: weighted cross-fade, blend
// through an 8-bit mask, and fade toward a colour. 8-bit frames use 14-bit fixed-point weights; float frames
// four floats a pixel.
#pragma once
#include "hvcore/hvdib.h"

extern "C" {
// dst = dst x dstWeight + src x srcWeight; bytesPerPixel 4 means 8-bit, anything else float.
HRESULT HvDibWeightedCrossFade_OMP(void* dstBits, const RECT* dstImage, LONG dstStride, const RECT* dstRect,
                                   double dstWeight, const void* srcBits, const RECT* srcImage, LONG srcStride,
                                   const RECT* srcRect, double srcWeight, int bytesPerPixel);
// dst = dst x m + src x (1 - m), m = mask byte / 255.
HRESULT HvDibMaskBlend_OMP(void* dstBits, const RECT* dstImage, LONG dstStride, const RECT* dstRect,
                           const void* srcBits, const RECT* srcImage, LONG srcStride, const RECT* srcRect,
                           const void* maskBits, const RECT* maskImage, LONG maskStride, const RECT* maskRect,
                           int bytesPerPixel);
// Moves each pixel of the rectangle toward the colour by the amount (0..1); keepAlpha leaves alpha alone.
// Flag 0x1000000: the rectangle is in 1/16384 pixel. E_NOTIMPL for pixel types other than 28, 29 and 32.
HRESULT HvDibFadeToColor_OMP(const BITMAPINFOHEADER* header, void* bits, const RECT* rect, LONG stride,
                             const tHVDIBPIXEL* colour, float amount, int keepAlpha, unsigned long flags);
}
