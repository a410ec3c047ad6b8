#include "hvcore/hvcolor.h"

#include <algorithm>
#include <cmath>

namespace {

float HueToChannel(float p, float q, float t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0f / 6) return p + (q - p) * 6 * t;
    if (t < 0.5f) return q;
    if (t < 2.0f / 3) return p + (q - p) * (2.0f / 3 - t) * 6;
    return p;
}

BYTE UnitToByte(float v) {
    return static_cast<BYTE>(std::clamp(std::lround(v * 255.0f), 0L, 255L));
}

} // namespace

void HVRGBA_To_HVHSL(const HVRGBA* rgba, HVHSL* hsl) {
    if (!rgba || !hsl) return;
    float r = rgba->r / 255.0f, g = rgba->g / 255.0f, b = rgba->b / 255.0f;
    float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    float l = (mx + mn) / 2, h = 0, s = 0;
    if (mx > mn) {
        float d = mx - mn;
        s = l > 0.5f ? d / (2 - mx - mn) : d / (mx + mn);
        if (mx == r)
            h = (g - b) / d + (g < b ? 6 : 0);
        else if (mx == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h /= 6;
    }
    hsl->h = h;
    hsl->s = s;
    hsl->l = l;
    hsl->a = rgba->a / 255.0f;
}

void HVHSL_To_HVRGBA(const HVHSL* hsl, HVRGBA* rgba) {
    if (!hsl || !rgba) return;
    float h = hsl->h, s = std::clamp(hsl->s, 0.0f, 1.0f), l = std::clamp(hsl->l, 0.0f, 1.0f);
    h -= std::floor(h);
    float r, g, b;
    if (s <= 0) {
        r = g = b = l;
    } else {
        float q = l < 0.5f ? l * (1 + s) : l + s - l * s;
        float p = 2 * l - q;
        r = HueToChannel(p, q, h + 1.0f / 3);
        g = HueToChannel(p, q, h);
        b = HueToChannel(p, q, h - 1.0f / 3);
    }
    rgba->r = UnitToByte(r);
    rgba->g = UnitToByte(g);
    rgba->b = UnitToByte(b);
    rgba->a = UnitToByte(hsl->a);
}
