#include "audio/engine/mixkernel.h"

#include "hvcore/hvaudio.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kQuarterPi = 0.78539816339744830962;

// The recurrence of every ramp kernel: the gain of frame i is v, then v += d1, d1 += d2, d2 += d3.
struct Recurrence {
    double v, d1, d2, d3;
    explicit Recurrence(const tHVGAINRAMP* r) { HvGainRamp_GetIncrements(r, &d1, &d2, &d3, &v); }
    double Next() {
        const double g = v;
        v += d1;
        d1 += d2;
        d2 += d3;
        return g;
    }
};

inline void Put(float* dst, double product, int accumulate) {
    if (accumulate)
        *dst += static_cast<float>(product);
    else
        *dst = static_cast<float>(product);
}

// Frames times a ramp, one channel scaled by a ratio (which < 0: none, 0: left, 1: right).
void RampScaled(const tHVGAINRAMP* ramp, const float* src, float* dst, int frames, int which, double ratio,
                int accumulate) {
    if (frames <= 0) return;
    Recurrence r(ramp);
    const double kl = which == 0 ? ratio : 1.0, kr = which == 1 ? ratio : 1.0;
    if (r.d2 == 0 && r.d3 == 0) {
        // Linear and constant segments: one increment per frame.
        double v = r.v;
        const double d1 = r.d1;
        for (int i = 0; i < frames; ++i, v += d1) {
            Put(dst + 2 * i, src[2 * i] * (v * kl), accumulate);
            Put(dst + 2 * i + 1, src[2 * i + 1] * (v * kr), accumulate);
        }
        return;
    }
    for (int i = 0; i < frames; ++i) {
        const double v = r.Next();
        Put(dst + 2 * i, src[2 * i] * (v * kl), accumulate);
        Put(dst + 2 * i + 1, src[2 * i + 1] * (v * kr), accumulate);
    }
}

double Db(double g) {
    if (g == 1.0) return 0.0;
    if (g == 0.0) return -96.0;
    return static_cast<float>(20.0 * std::log10(g));
}

double Lin(double level) {
    if (level == 0.0) return 1.0;
    if (level <= -96.0) return 0.0;
    return std::pow(10.0, level / 20.0);
}

void StaticMatrix(const float* src, float* dst, int frames, float m00, float m11, float m01, float m10, int accumulate) {
    const tHVENGINE_PAN2STEREO m{m00, m11, m01, m10};
    LowLevel_1To1_StaticPan_Float(dst, src, frames, &m, accumulate);
}

} // namespace

void HvGainRamp_GetIncrements(const tHVGAINRAMP* r, double* d1, double* d2, double* d3, double* value) {
    const double n = r->length > 1 ? static_cast<double>(r->length) : 1.0;
    const double p = static_cast<double>(r->position);
    const double s = r->startValue, e = r->endValue;
    const double d = static_cast<float>(r->endValue - r->startValue);
    const int magnitude = r->curve < 0 ? -r->curve : r->curve;
    *d1 = *d2 = *d3 = 0;
    if (r->curve == 0) {
        *value = s;
    } else if (magnitude == 1) {
        const double slope = d / n;
        *value = r->curve > 0 ? e - slope * (n - p) : s + slope * p;
        *d1 = slope;
    } else if (!(magnitude & 4)) {
        const double k = d / (n * n);
        if (r->curve > 0) {
            // Fast: steep at the start, s + D (1 - (1 - t)^2).
            const double u = n - p;
            *value = e - k * u * u;
            *d1 = k * (2 * u - 1);
            *d2 = -2 * k;
        } else {
            // Slow: flat at the start, s + D t^2.
            *value = s + k * p * p;
            *d1 = k * (2 * p + 1);
            *d2 = 2 * k;
        }
    } else {
        const double h = p / n;
        if (r->curve > 0) {
            *value = s + d * (3 * h * h - 2 * h * h * h);
            *d1 = d * (6 * h - 6 * h * h) / n;
            *d2 = d * (6 - 12 * h) / (n * n);
            *d3 = -12 * d / (n * n * n);
        } else {
            *value = s + d * (4 * h * h * h - 6 * h * h + 3 * h);
            *d1 = d * (12 * h * h - 12 * h + 3) / n;
            *d2 = d * (24 * h - 12) / (n * n);
            *d3 = 24 * d / (n * n * n);
        }
    }
}

void HvMixKernel_RampStereo(const tHVGAINRAMP* ramp, const float* src, float* dst, int frames, int accumulate) {
    RampScaled(ramp, src, dst, frames, -1, 1.0, accumulate);
}

void HvMixKernel_RampStereoScaledLeft(const tHVGAINRAMP* ramp, const float* src, float* dst, int frames, double ratio,
                                      int accumulate) {
    RampScaled(ramp, src, dst, frames, 0, ratio, accumulate);
}

void HvMixKernel_RampStereoScaledRight(const tHVGAINRAMP* ramp, const float* src, float* dst, int frames,
                                       double ratio, int accumulate) {
    RampScaled(ramp, src, dst, frames, 1, ratio, accumulate);
}

void HvMixKernel_RampStereoBounded(const tHVGAINRAMP* ramp, const float* src, float* dst, int frames, int accumulate) {
    const int64_t length = ramp->length > 1 ? ramp->length : 1;
    if (ramp->position >= 0 && ramp->position + frames <= length) {
        HvMixKernel_RampStereo(ramp, src, dst, frames, accumulate);
        return;
    }
    int done = 0;
    if (ramp->position < 0) {
        done = static_cast<int>(std::min<int64_t>(frames, -ramp->position));
        const float g[2] = {ramp->startValue, ramp->startValue};
        LowLevel_1To1_StaticGain_Float(dst, src, done, g, accumulate);
    }
    const int64_t at = ramp->position + done;
    if (done < frames && at < length) {
        tHVGAINRAMP inside = *ramp;
        inside.position = at;
        const int n = static_cast<int>(std::min<int64_t>(frames - done, length - at));
        HvMixKernel_RampStereo(&inside, src + 2 * done, dst + 2 * done, n, accumulate);
        done += n;
    }
    if (done < frames) {
        const float g[2] = {ramp->endValue, ramp->endValue};
        LowLevel_1To1_StaticGain_Float(dst + 2 * done, src + 2 * done, frames - done, g, accumulate);
    }
}

void HvMixKernel_PanRamp(tHVGAINRAMP* a, tHVGAINRAMP* b, const float* src, float* dst, int frames,
                         const float gains[2], int constant, int accumulate, int leftSide, int panType) {
    switch (panType) {
        case 1:
        case 5:
            HvMixKernel_PanRampConstantPower(a, b, src, dst, frames, gains, constant, accumulate);
            break;
        case 2:
            HvMixKernel_PanRampBalance(a, b, src, dst, frames, gains, constant, accumulate, 0.0);
            break;
        case 3:
            HvMixKernel_PanRampBalance(a, b, src, dst, frames, gains, constant, accumulate, -3.0);
            break;
        case 4:
            HvMixKernel_PanRampBalance(a, b, src, dst, frames, gains, constant, accumulate, -6.0);
            break;
        case 0:
            if (leftSide) {
                a->startValue = (a->startPan + 1.0f) * gains[1];
                a->endValue = (a->endPan + 1.0f) * gains[1];
                b->startValue = -a->startPan * gains[0];
                b->endValue = -a->endPan * gains[0];
                if (constant) {
                    double d1, d2, d3, va, vb;
                    b->curve = a->curve;
                    b->position = a->position;
                    b->length = a->length;
                    HvGainRamp_GetIncrements(a, &d1, &d2, &d3, &va);
                    HvGainRamp_GetIncrements(b, &d1, &d2, &d3, &vb);
                    StaticMatrix(src, dst, frames, gains[0], static_cast<float>(va), 0.0f, static_cast<float>(vb),
                                 accumulate);
                } else {
                    HvMixKernel_PanRampAddLeft(a, b, src, dst, frames, gains[0], accumulate);
                }
            } else {
                a->startValue = (1.0f - a->startPan) * gains[0];
                a->endValue = (1.0f - a->endPan) * gains[0];
                b->startValue = a->startPan * gains[1];
                b->endValue = a->endPan * gains[1];
                if (constant) {
                    double d1, d2, d3, va, vb;
                    b->curve = a->curve;
                    b->position = a->position;
                    b->length = a->length;
                    HvGainRamp_GetIncrements(a, &d1, &d2, &d3, &va);
                    HvGainRamp_GetIncrements(b, &d1, &d2, &d3, &vb);
                    StaticMatrix(src, dst, frames, static_cast<float>(va), gains[1], static_cast<float>(vb), 0.0f,
                                 accumulate);
                } else {
                    HvMixKernel_PanRampAddRight(a, b, src, dst, frames, gains[1], accumulate);
                }
            }
            break;
        default:
            break;
    }
}

void HvMixKernel_PanRampConstantPower(tHVGAINRAMP* a, tHVGAINRAMP*, const float* src, float* dst, int frames,
                                      const float gains[2], int constant, int accumulate) {
    // The angle runs along the ramp; cos and sin come from their series.
    a->startValue = -static_cast<float>(a->startPan * kQuarterPi);
    a->endValue = -static_cast<float>(a->endPan * kQuarterPi);
    Recurrence r(a);
    const double g0 = gains[0], g1 = gains[1];
    auto sides = [](double angle, double* c, double* s) {
        const double t = angle * angle;
        *c = (((t / 40320 - 1.0 / 720) * t + 1.0 / 24) * t - 0.5) * t + 1;
        *s = ((((t * 2.7557319223985893e-6 - 1.984126984126984e-4) * t + 1.0 / 120) * t - 1.0 / 6) * t + 1) * angle;
    };
    if (constant) {
        double c, s;
        sides(r.v, &c, &s);
        StaticMatrix(src, dst, frames, static_cast<float>((c + s) * 0.707 * g0), static_cast<float>((c - s) * 0.707 * g1),
                     0.0f, 0.0f, accumulate);
        return;
    }
    for (int i = 0; i < frames; ++i) {
        double c, s;
        sides(r.Next(), &c, &s);
        Put(dst + 2 * i, (c + s) * 0.707 * g0 * src[2 * i], accumulate);
        Put(dst + 2 * i + 1, (c - s) * 0.707 * g1 * src[2 * i + 1], accumulate);
    }
}

void HvMixKernel_PanRampBalance(tHVGAINRAMP* a, tHVGAINRAMP* b, const float* src, float* dst, int frames,
                                const float gains[2], int constant, int accumulate, double centreDb) {
    const double left = Db(gains[0]) + centreDb, right = Db(gains[1]) + centreDb;
    auto leftLevel = [&](double p) {
        if (p < 0) return left + p * centreDb;
        if (p > 0) return left + Db(1 - p);
        return left;
    };
    auto rightLevel = [&](double p) {
        if (p < 0) return right + Db(p + 1);
        if (p > 0) return right - p * centreDb;
        return right;
    };
    a->startValue = static_cast<float>(Lin(leftLevel(a->startPan)));
    a->endValue = static_cast<float>(Lin(leftLevel(a->endPan)));
    b->startValue = static_cast<float>(Lin(rightLevel(a->startPan)));
    b->endValue = static_cast<float>(Lin(rightLevel(a->endPan)));
    b->curve = a->curve;
    b->position = a->position;
    b->length = a->length;
    Recurrence ra(a), rb(b);
    if (constant) {
        StaticMatrix(src, dst, frames, static_cast<float>(ra.v), static_cast<float>(rb.v), 0.0f, 0.0f, accumulate);
        return;
    }
    for (int i = 0; i < frames; ++i) {
        Put(dst + 2 * i, src[2 * i] * ra.Next(), accumulate);
        Put(dst + 2 * i + 1, src[2 * i + 1] * rb.Next(), accumulate);
    }
}

void HvMixKernel_PanRampAddLeft(tHVGAINRAMP* a, tHVGAINRAMP* b, const float* src, float* dst, int frames,
                                double gain0, int accumulate) {
    b->curve = a->curve;
    b->position = a->position;
    b->length = a->length;
    Recurrence ra(a), rb(b);
    for (int i = 0; i < frames; ++i) {
        const float l = src[2 * i], r = src[2 * i + 1];
        const float own = static_cast<float>(l * gain0);
        const float moved = static_cast<float>(r * rb.Next());
        const float right = static_cast<float>(r * ra.Next());
        if (accumulate) {
            dst[2 * i] = (dst[2 * i] + own) + moved;
            dst[2 * i + 1] += right;
        } else {
            dst[2 * i] = own + moved;
            dst[2 * i + 1] = right;
        }
    }
}

void HvMixKernel_PanRampAddRight(tHVGAINRAMP* a, tHVGAINRAMP* b, const float* src, float* dst, int frames,
                                 double gain1, int accumulate) {
    b->curve = a->curve;
    b->position = a->position;
    b->length = a->length;
    Recurrence ra(a), rb(b);
    for (int i = 0; i < frames; ++i) {
        const float l = src[2 * i], r = src[2 * i + 1];
        const float left = static_cast<float>(l * ra.Next());
        const float own = static_cast<float>(r * gain1);
        const float moved = static_cast<float>(l * rb.Next());
        if (accumulate) {
            dst[2 * i] += left;
            dst[2 * i + 1] = (dst[2 * i + 1] + own) + moved;
        } else {
            dst[2 * i] = left;
            dst[2 * i + 1] = own + moved;
        }
    }
}
