// Shared by the DIB kernels: a DIB seen as rows in image order, and rectangle checks.
#pragma once
#include "hvcore/hvdib.h"

#include <cstddef>
#include <cstdint>

namespace hvdib {

// A DIB addressed top row first: row(y) is image row y whatever the orientation in memory.
struct View {
    uint8_t* top = nullptr; // image row 0
    ptrdiff_t step = 0;     // bytes from one image row to the next (negative for bottom-up memory)
    int width = 0;
    int height = 0; // rows, always positive
    DWORD type = HVPIXELTYPE_NONE;
    int bytesPerPixel = 0;

    uint8_t* row(int y) const { return top + step * y; }
};

// Fills the view from the kernel arguments; E_POINTER for a null header, E_INVALIDARG for a header without
// a size. The type may be NONE: callers decide what they handle.
HRESULT MakeView(const BITMAPINFOHEADER* header, const void* bits, LONG stride, View* view);

// The rectangle, or the whole image for null, checked to lie inside the image and not be empty.
bool RectInside(const View& view, const RECT* rect, RECT* out);

inline bool Is8BitBgra(DWORD type) {
    return type == HVPIXELTYPE_BGRA32 || type == HVPIXELTYPE_BGRA32_HV;
}

// The views of a blend's destination and source, both 8-bit BGRA (*bytes true) or both float (false);
// E_NOTIMPL for other pairs.
HRESULT MakeBlendViews(const BITMAPINFOHEADER* dstHeader, const void* dstBits, LONG dstStride,
                       const BITMAPINFOHEADER* srcHeader, const void* srcBits, LONG srcStride, View* d, View* s,
                       bool* bytes);

} // namespace hvdib
