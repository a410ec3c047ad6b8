#include "hvcore/hvvideo.h"

#include <cmath>

namespace {

// Rates of the 1000/1001 family (NTSC) by their nominal rate, and the tolerances within which a typed or
// measured value stands for an exact rate.
constexpr int kNtscNominal[] = {12, 15, 24, 30, 48, 60, 120, 240};
constexpr double kNtscTolerance = 0.005;
constexpr double kIntegerTolerance = 0.001;

// Pixel aspects of the common rasters (D1/DV 4:3 and 16:9 in both ITU and square-sampling forms, HDV, DVCPRO
// HD).
constexpr double kAspects[] = {1.0,         10.0 / 11.0, 40.0 / 33.0, 59.0 / 54.0, 118.0 / 81.0, 12.0 / 11.0,
                               16.0 / 11.0, 4.0 / 3.0,   3.0 / 2.0,   2.0,         0.9,          1.2,
                               16.0 / 15.0, 64.0 / 45.0, 8.0 / 9.0,   32.0 / 27.0};
constexpr double kAspectTolerance = 0.0005;

} // namespace

double HvVideo_ApproxFrameRateToExact(double rate) {
    if (!(rate > 0) || !std::isfinite(rate)) return rate;
    for (int nominal : kNtscNominal) {
        double exact = nominal * 1000.0 / 1001.0;
        if (std::fabs(rate - exact) < kNtscTolerance) return exact;
    }
    double whole = std::nearbyint(rate);
    if (whole >= 1 && std::fabs(rate - whole) < kIntegerTolerance) return whole;
    return rate;
}

double HvVideo_ApproxPixelAspectToExact(double aspect) {
    if (!(aspect > 0) || !std::isfinite(aspect)) return aspect;
    double best = aspect, bestDistance = kAspectTolerance;
    for (double exact : kAspects) {
        double d = std::fabs(aspect - exact);
        if (d < bestDistance) best = exact, bestDistance = d;
    }
    return best;
}

UINT HvVideo_ApproxFrameRateToSmpteType(double rate) {
    double exact = HvVideo_ApproxFrameRateToExact(rate);
    if (!(exact > 0) || !std::isfinite(exact)) return 0;
    while (exact > 30.5) exact /= 2; // field and double rates count as their frame rate
    struct Row {
        double rate;
        UINT type;
    };
    static const Row rows[] = {{30.0, 1}, {30000.0 / 1001.0, 2}, {25.0, 3}, {24.0, 4}, {24000.0 / 1001.0, 6}};
    for (const Row& r : rows)
        if (std::fabs(exact - r.rate) < 1e-9) return r.type;
    return 0;
}

int32_t HvRatApprox(double value, int32_t limit, int32_t, int32_t* numerator, int32_t* denominator,
                    double* error) {
    int32_t num = 0, den = 1;
    int32_t exact = 0;
    if (limit < 1) limit = 1;
    if (std::isfinite(value)) {
        double x = std::fabs(value);
        if (x >= limit) {
            num = limit;
        } else {
            // Continued-fraction convergents h/k until a term would pass the limit or the value is reached.
            long long h1 = 1, h2 = 0, k1 = 0, k2 = 1;
            double rest = x;
            for (int i = 0; i < 64; ++i) {
                double a = std::floor(rest);
                if (a > 2.0 * limit) break;
                long long h = static_cast<long long>(a) * h1 + h2;
                long long k = static_cast<long long>(a) * k1 + k2;
                if (h > limit || k > limit) break;
                num = static_cast<int32_t>(h), den = static_cast<int32_t>(k);
                if (std::fabs(x - static_cast<double>(h) / k) <= 1e-12 * (x > 1 ? x : 1)) {
                    exact = 1;
                    break;
                }
                double frac = rest - a;
                if (frac <= 0) break;
                rest = 1.0 / frac;
                h2 = h1, h1 = h, k2 = k1, k1 = k;
            }
        }
        if (value < 0) num = -num;
    }
    if (numerator) *numerator = num;
    if (denominator) *denominator = den;
    if (error) *error = std::isfinite(value) ? value - static_cast<double>(num) / den : 0.0;
    return exact;
}
