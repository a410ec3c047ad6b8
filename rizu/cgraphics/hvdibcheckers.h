// HvDibAlphaToCheckers: shows a picture's transparency by compositing it over a checkerboard.
#pragma once

#include "hvcore/hvdib.h"

// Composites the rectangle (null: the whole DIB) of a 32-bit DIB with alpha (pixel types 28, 29 and 32) over
// a checkerboard of two colours with cells of the given size. The pattern starts with the first colour at
// the rectangle's top-left corner, shifted by (originX, originY) pixels. Without a destination header the
// picture is changed in place; otherwise the same rectangle of the destination (of the picture's size and
// byte layout) receives the result and the picture is left alone. premultiplied: the picture's colours are
// premultiplied by its alpha (else straight). opaque: the result takes the checkerboard's alpha (1 for
// opaque colours); otherwise it keeps the picture's alpha. E_POINTER, E_INVALIDARG (cell sizes below 1,
// rectangle outside the DIB), E_NOTIMPL (other pixel types, a destination of another size or layout).
HRESULT HvDibAlphaToCheckers(const BITMAPINFOHEADER* header, void* bits, const RECT* rect, LONG stride,
                             const BITMAPINFOHEADER* dstHeader, void* dstBits, LONG dstStride, int cellWidth,
                             int cellHeight, const tHVRGBAFLOAT* first, const tHVRGBAFLOAT* second,
                             BOOL premultiplied, int originX, int originY, BOOL opaque);
