#include "timeline/paint/colors.h"

#include <algorithm>
#include <cmath>

namespace {

int Channel(COLORREF c, int shift) {
    return static_cast<int>((c >> shift) & 0xFF);
}

int FloorDiv(int a, int b) {
    return static_cast<int>(std::floor(static_cast<double>(a) / b));
}

} // namespace

COLORREF HvColor_Dim(COLORREF c) {
    int out[3];
    for (int i = 0; i < 3; ++i) {
        const int v = Channel(c, i * 8);
        out[i] = std::clamp(v + FloorDiv(4240 - 128 * v - v / 2, 256), 0, 255);
    }
    return RGB(out[0], out[1], out[2]);
}

COLORREF HvColor_Blend(COLORREF a, COLORREF b, int alpha) {
    const int al = alpha & 0xFF;
    int out[3];
    for (int i = 0; i < 3; ++i) {
        const int ca = Channel(a, i * 8), cb = Channel(b, i * 8);
        const int d = al * (cb - ca) + 128;
        out[i] = std::clamp(ca + ((d + (d >> 8)) >> 8), 0, 255);
    }
    return RGB(out[0], out[1], out[2]);
}

COLORREF HvColor_LightenHalf(COLORREF c) {
    return RGB((Channel(c, 0) + 255) / 2, (Channel(c, 8) + 255) / 2, (Channel(c, 16) + 255) / 2);
}

COLORREF HvColor_DarkenHalf(COLORREF c) {
    return RGB(Channel(c, 0) / 2, Channel(c, 8) / 2, Channel(c, 16) / 2);
}
