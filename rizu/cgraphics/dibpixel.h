// Pixel helpers that the imaging routines share.
#pragma once
#include "hvcore/hvdib.h"

namespace cgraphics {

// 8-bit B, G, R, A with or without the alpha marker.
inline bool IsBgra8(DWORD type) {
    return type == HVPIXELTYPE_BGRA32 || type == HVPIXELTYPE_BGRA32_HV;
}

// A 0..1 float channel to a byte, rounded and clamped.
inline BYTE FloatToByte(float v) {
    v = v * 255.0f + 0.5f;
    return static_cast<BYTE>(v <= 0.0f ? 0 : v >= 255.0f ? 255 : int(v));
}

} // namespace cgraphics
