#include "video2/render/temporalweights.h"

#include <algorithm>
#include <cmath>

double HvTemporalWeight_Box(double length, double start, double end) {
    return std::min(length, end) - std::max(start, 0.0);
}

double HvTemporalWeight_Tent(double length, double start, double end) {
    const double s = std::max(start, 0.0), e = std::min(end, length), m = length / 2;
    const double hs = s < m ? s / m : (length - s) / m;
    const double he = e < m ? e / m : (length - e) / m;
    if (s < m && e <= m) return he * e / 2 - hs * s / 2;
    if (s >= m && e > m) return (length - s) * hs / 2 - (length - e) * he / 2;
    return (length - m) / 2 - (length - e) * he / 2 + (m / 2 - hs * s / 2);
}

double HvTemporalWeight_Gaussian(double length, double start, double end) {
    const double a = 4 * (std::max(start, 0.0) / length - 0.5);
    const double b = 4 * (std::min(end, length) / length - 0.5);
    constexpr int kSteps = 36;
    const double h = (b - a) / kSteps;
    auto f = [](double x) { return std::exp2(-2 * x * x); };
    double sum = (f(a) + f(b)) / 2;
    for (int i = 1; i < kSteps; ++i) sum += f(a + h * i);
    return sum * h;
}
