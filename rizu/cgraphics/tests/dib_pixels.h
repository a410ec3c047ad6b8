// Pixels of test pictures: a colour from its channels, and writing one into a DIB.
#pragma once
#include "rizu/cgraphics/chvdib.h"

#include <cstddef>

namespace dibtest {

inline tHVRGBA Bgra(int b, int g, int r, int a) {
    tHVRGBA p;
    p.b = BYTE(b), p.g = BYTE(g), p.r = BYTE(r), p.a = BYTE(a);
    return p;
}

// Writes pixel (x, y), y from the top, of a 24- or 32-bit DIB.
inline void Put(CHvDib& d, int x, int y, tHVRGBA p) {
    BYTE* q =
        d.GetTopRow() + static_cast<ptrdiff_t>(d.GetSignedStride()) * y + x * (d.GetHeader()->biBitCount / 8);
    q[0] = p.b, q[1] = p.g, q[2] = p.r;
    if (d.GetHeader()->biBitCount == 32) q[3] = p.a;
}

} // namespace dibtest
