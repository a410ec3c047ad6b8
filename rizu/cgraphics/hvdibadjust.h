// HvDibAdjust: per-channel levels and colourising of a 32-bit DIB from itself or another DIB.
#pragma once

#include "hvcore/hvdib.h"

#include <cstddef>

// The adjustment record. Channels of the level arrays are in the order blue, green, red, alpha; each level
// is 0..1 with 0.5 meaning no change.
struct tHVDIBADJUST {
    BYTE bColorize;            // 1: tint every pixel toward rgbaColor by dColorizeAmount (below)
    BYTE bReserved1;           // 0
    BYTE bReserved2;           // 0
    BYTE bSourcePremultiplied; // 1: source colours are premultiplied; they are divided by alpha first
    double dBrightness[4];     // offset (level - 0.5) x 2 added to the channel
    double dContrast[4];       // slope level / (1 - level) around the middle grey
    double dGamma[4];          // the channel raised to (1 - level) / level
    tHVRGBAFLOAT rgbaColor;    // the tint colour (blue, green, red, alpha; 0..1)
    double dColorizeAmount;    // 0 keeps the pixel, 1 gives the full tint
};
static_assert(offsetof(tHVDIBADJUST, bSourcePremultiplied) == 3, "four flag bytes first");
static_assert(offsetof(tHVDIBADJUST, dBrightness) == 8, "twelve levels follow");
static_assert(offsetof(tHVDIBADJUST, rgbaColor) == 104, "then the colour");
static_assert(offsetof(tHVDIBADJUST, dColorizeAmount) == 120, "then the amount");
static_assert(sizeof(tHVDIBADJUST) == 128, "record size");

// Applies the record to the source rectangle and writes the destination rectangle of a 32-bit destination
// (pixel types 28, 29); the source is 24- or 32-bit (27, 28, 29) and may be the destination itself. Per
// pixel, in order: the source colour, divided by alpha when bSourcePremultiplied; each channel's levels
// (contrast and brightness, clamped to 0..1, then gamma); with bColorize, the tint: a target colour that
// keeps the pixel's luma (0.299 R + 0.587 G + 0.114 B) on the line black - tint colour - white, mixed in by
// the amount, and the alpha multiplied toward the tint's alpha by the amount. The result is stored with
// straight (not premultiplied) colour. Null rectangles are the whole DIBs. E_POINTER, E_INVALIDARG
// (rectangles outside their DIBs or of different sizes), E_NOTIMPL (pixel types), E_OUTOFMEMORY.
HRESULT HvDibAdjust(const BITMAPINFOHEADER* dstHeader, void* dstBits, const RECT* dstRect, LONG dstStride,
                    const BITMAPINFOHEADER* srcHeader, const void* srcBits, const RECT* srcRect,
                    LONG srcStride, const tHVDIBADJUST* adjust);
