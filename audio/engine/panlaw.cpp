#include "audio/engine/panlaw.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kQ = kPi / 4;

enum Pair { kNone, kStereo, kFront, kCentre, kRear };

Pair PairOf(unsigned mask) {
    mask &= 0x3F;
    if (!mask) return kStereo;
    if ((mask & 0x03) == 0x03) return kFront;
    if ((mask & 0x30) == 0x30) return kRear;
    if ((mask & 0x0C) == 0x0C) return kCentre;
    return kNone;
}

void Set(tHVENGINE_PAN2STEREO* out, double m00, double m11, double m01, double m10) {
    out->in0ToOut0 = static_cast<float>(m00);
    out->in1ToOut1 = static_cast<float>(m11);
    out->in0ToOut1 = static_cast<float>(m01);
    out->in1ToOut0 = static_cast<float>(m10);
}

// Speakers the mask leaves out get nothing (5.1 pairs only).
void Gate(tHVENGINE_PAN2STEREO* out, Pair pair, int32_t mask) {
    const unsigned m = static_cast<unsigned>(mask) & 0xFF;
    unsigned first = 0, second = 0;
    switch (pair) {
        case kFront:
            first = 0x01, second = 0x02;
            break;
        case kCentre:
            first = 0x04, second = 0x08;
            break;
        case kRear:
            first = 0x10, second = 0x20;
            break;
        default:
            return;
    }
    if (!(m & first)) out->in0ToOut0 = out->in1ToOut0 = 0;
    if (!(m & second)) out->in0ToOut1 = out->in1ToOut1 = 0;
}

// The cubic constant-power curve: p(0) = 0, p(0.5) = 0.7071, p(1) = 1.
double PowerCurve(double t) {
    return 1.17157287525381 * t * t * t - 2.5857864376269 * t * t + 2.41421356237309 * t;
}

void ConstantPowerStereo(const tHVENGINE_PANPOSITION* p, tHVENGINE_PAN2STEREO* out) {
    const double h = 1.0 - (static_cast<double>(p->x) + 1.0) * 0.5;
    Set(out, PowerCurve(h) * p->gain0, PowerCurve(1.0 - h) * p->gain1, 0, 0);
}

double Deg(double d) {
    return d * kPi / 180.0;
}

} // namespace

int HvPanLaw_ComputeMatrix(const tHVENGINE_PANPOSITION* pos, tHVENGINE_PAN2STEREO* out, int panType,
                           unsigned pairMask) {
    switch (panType) {
        case HVPAN_ADD:
            return HvPanLaw_AddChannels(pos, out, pairMask);
        case HVPAN_CONSTANTPOWER:
            return HvPanLaw_ConstantPower(pos, out, pairMask);
        case HVPAN_BALANCE0:
            return HvPanLaw_Balance(pos, out, pairMask, 0.0f);
        case HVPAN_BALANCE3:
            return HvPanLaw_Balance(pos, out, pairMask, -3.0f);
        case HVPAN_BALANCE6:
            return HvPanLaw_Balance(pos, out, pairMask, -6.0f);
        case HVPAN_FILM:
            return HvPanLaw_Film(pos, out, pairMask);
        default:
            return 0;
    }
}

int HvPanLaw_AddChannels(const tHVENGINE_PANPOSITION* p, tHVENGINE_PAN2STEREO* out, unsigned mask) {
    const Pair pair = PairOf(mask);
    if (pair == kNone) return 0;
    const float g0 = p->gain0, g1 = p->gain1, x = p->x, y = p->y;
    if (pair == kCentre) {
        float k = p->centre * g0;
        k = x < 0 ? (x + 1.0f) * k : (1.0f - x) * k;
        k = k * 0.5f;
        if (y < 0) k = (y + 1.0f) * k;
        out->in0ToOut0 = out->in1ToOut0 = k;
        out->in1ToOut1 = out->in0ToOut1 = g1 * 0.5f;
        Gate(out, pair, p->speakerMask);
        return 0;
    }
    float m00, m11, m01, m10;
    if (x < 0) {
        m00 = g0;
        m11 = (x + 1.0f) * g1;
        m01 = 0;
        m10 = -x * g0; // the right input moves into the left output
    } else {
        m00 = (1.0f - x) * g0;
        m11 = g1;
        m10 = 0;
        m01 = x * g1;
    }
    float k = 1.0f;
    if (pair == kFront && y < 0) k = y + 1.0f;
    if (pair == kRear && y > 0) k = 1.0f - y;
    if (pair != kStereo && k != 1.0f) {
        m00 *= k;
        m11 *= k;
        m01 *= k;
        m10 *= k;
    }
    out->in0ToOut0 = m00;
    out->in1ToOut1 = m11;
    out->in0ToOut1 = m01;
    out->in1ToOut0 = m10;
    Gate(out, pair, p->speakerMask);
    return 0;
}

int HvPanLaw_ConstantPower(const tHVENGINE_PANPOSITION* p, tHVENGINE_PAN2STEREO* out, unsigned mask) {
    const Pair pair = PairOf(mask);
    if (pair == kNone) return 0;
    if (pair == kStereo) {
        ConstantPowerStereo(p, out);
        return 0;
    }
    const double x = p->x, y = p->y, c = p->centre;
    const float left = static_cast<float>(std::sin(kQ - kQ * x));
    const float right = static_cast<float>(std::sin(kQ * x + kQ));
    switch (pair) {
        case kFront:
        case kRear: {
            double f;
            if (pair == kFront)
                f = c < 1.0 ? static_cast<float>(std::sqrt(static_cast<float>(1.0f - p->centre * p->centre))) *
                                  std::sin(kQ * y + kQ)
                            : 0.0;
            else
                f = -std::sin(kQ * y - kQ);
            const float a = static_cast<float>(p->gain0 * f), b = static_cast<float>(p->gain1 * f);
            out->in0ToOut0 = a * left;
            out->in1ToOut1 = b * right;
            out->in0ToOut1 = out->in1ToOut0 = 0;
            break;
        }
        default: {
            const double k = std::sin(kQ * y + kQ) * (c * p->gain0) * 0.5;
            out->in0ToOut0 = out->in1ToOut0 = static_cast<float>(k);
            out->in1ToOut1 = out->in0ToOut1 = p->gain1 * 0.5f;
            break;
        }
    }
    Gate(out, pair, p->speakerMask);
    return 0;
}

int HvPanLaw_Balance(const tHVENGINE_PANPOSITION* p, tHVENGINE_PAN2STEREO* out, unsigned mask, float centreDb) {
    const Pair pair = PairOf(mask);
    if (pair == kNone) return 0;
    const double d = centreDb, a = std::pow(10.0, d / 20.0);
    const double g0 = p->gain0, g1 = p->gain1, x = p->x, y = p->y;
    if (pair == kStereo) {
        if (centreDb == 0.0f) {
            // The linear law in single precision.
            float m00 = p->gain0, m11 = p->gain1;
            if (p->x < 0) m11 = (p->x + 1.0f) * p->gain1;
            if (p->x > 0) m00 = (1.0f - p->x) * p->gain0;
            out->in0ToOut0 = m00;
            out->in1ToOut1 = m11;
            out->in0ToOut1 = out->in1ToOut0 = 0;
            return 0;
        }
        double m00 = a * g0, m11 = a * g1;
        if (x < 0) {
            m11 = (x + 1) * (a * g1);
            m00 = std::pow(10.0, d * x / 20.0) * (a * g0);
        } else if (x > 0) {
            m00 = (1 - x) * (a * g0);
            m11 = std::pow(10.0, -d * x / 20.0) * (a * g1);
        }
        Set(out, m00, m11, 0, 0);
        return 0;
    }
    if (pair == kCentre) {
        double k = p->centre * g0 * 0.5;
        k = y > 0 ? std::pow(10.0, (1 - y) * d / 20.0) * k : (y + 1) * a * k;
        Set(out, k, g1 * 0.5, g1 * 0.5, k);
        Gate(out, pair, p->speakerMask);
        return 0;
    }
    double m00, m11;
    if (x < 0) {
        m00 = std::pow(10.0, (x + 1) * d / 20.0) * g0;
        m11 = g1 * a * (x + 1);
    } else {
        m00 = g0 * a * (1 - x);
        m11 = std::pow(10.0, (1 - x) * d / 20.0) * g1;
    }
    double k;
    if (pair == kFront)
        k = y > 0 ? std::pow(10.0, (1 - y) * d / 20.0) : (y + 1) * a;
    else
        k = y > 0 ? (1 - y) * a : std::pow(10.0, (y + 1) * d / 20.0);
    Set(out, m00 * k, m11 * k, 0, 0);
    Gate(out, pair, p->speakerMask);
    return 0;
}

int HvPanLaw_Film(const tHVENGINE_PANPOSITION* p, tHVENGINE_PAN2STEREO* out, unsigned mask) {
    const Pair pair = PairOf(mask);
    if (pair == kNone) return 0;
    if (pair == kStereo) {
        ConstantPowerStereo(p, out);
        return 0;
    }
    const double x = p->x, y = p->y, c = p->centre;
    // Direction and distance in the listening plane; angles count from straight ahead toward the left.
    const double angle = std::atan2(-x, y) * 180.0 / kPi;
    double r = std::sqrt(x * x + y * y);
    if (r > 1) r = 1;
    if (r < 0) r = 0;
    double dC = 0, dFL = 0, dFR = 0, dRL = 0, dRR = 0;
    if (angle >= 110) {
        const double t = Deg((angle - 110) / 140 * 90);
        dRL = std::cos(t);
        dRR = std::sin(t);
    } else if (angle >= 30) {
        const double t = Deg((angle - 30) / 80 * 90);
        dFL = std::cos(t);
        dRL = std::sin(t);
    } else if (angle >= 0) {
        const double u = Deg(angle / 30 * 90), v = Deg((angle + 30) / 60 * 90);
        double k = 0, w = 1;
        if (c < 1) {
            const double su = std::sin(u), sv = std::sin(v);
            k = (std::sqrt(4 * c * c * su * su * sv * sv - 4 * (c * c - 1)) - 2 * c * su * sv) / 2;
            w = c;
        }
        dFL = k * std::sin(v) + w * std::sin(u);
        dFR = k * std::cos(v);
        dC = c * std::cos(u);
    } else if (angle >= -30) {
        const double u = Deg((angle + 30) / 30 * 90), v = Deg((angle + 30) / 60 * 90);
        double k = 0, w = 1;
        if (c < 1) {
            const double cu = std::cos(u), cv = std::cos(v);
            k = (std::sqrt(4 * c * c * cu * cu * cv * cv - 4 * (c * c - 1)) - 2 * c * cu * cv) / 2;
            w = c;
        }
        dFR = k * std::cos(v) + w * std::cos(u);
        dFL = k * std::sin(v);
        dC = c * std::sin(u);
    } else if (angle >= -110) {
        const double t = Deg((angle + 110) / 80 * 90);
        dRR = std::cos(t);
        dFR = std::sin(t);
    } else {
        const double t = Deg((angle + 250) / 140 * 90);
        dRL = std::cos(t);
        dRR = std::sin(t);
    }
    const double u5 = std::sqrt(0.2);
    double o, tC, rC;
    if (c < 1) {
        o = std::sqrt((3 - c * c) * 0.5);
        tC = dC;
        rC = c;
    } else {
        o = 1;
        tC = dC / c;
        rC = 1;
    }
    const double v = 2 * r * (tC * rC * u5 + o * dFL * u5 + u5 * dRL + u5 * dRR + o * dFR * u5);
    const double s = (std::sqrt(v * v - 4 * (r * r - 1)) - v) / 2;
    const double fl = dFL * r + s * o * u5, fr = dFR * r + s * o * u5;
    const double rl = dRL * r + s * u5, rr = dRR * r + s * u5;
    const double centre = dC * r + s * c * u5;
    switch (pair) {
        case kFront:
            Set(out, fl * p->gain0, fr * p->gain1, 0, 0);
            break;
        case kRear:
            Set(out, rl * p->gain0, rr * p->gain1, 0, 0);
            break;
        default:
            Set(out, centre * p->gain0 * 0.5, p->gain1 * 0.5, p->gain1 * 0.5, centre * p->gain0 * 0.5);
            break;
    }
    Gate(out, pair, p->speakerMask);
    return 0;
}

namespace {

// Halving search of the position at which a level ratio meets a target; bounded, the last midpoint wins.
double Search(double first, double second, double target, double (*ratio)(int, double, double), int panType,
              double centre) {
    const double rFirst = ratio(panType, centre, first), rSecond = ratio(panType, centre, second);
    double b = rFirst > rSecond ? first : second;
    double a = b == first ? second : first;
    double mid = a;
    for (int i = 0; i < 64; ++i) {
        mid = a + (b - a) * 0.5;
        const double r = ratio(panType, centre, mid);
        if (r > target)
            b = mid;
        else
            a = mid;
        if (!(std::fabs(r - target) / target > 0.01)) break;
    }
    return mid;
}

tHVENGINE_PANPOSITION Probe(double x, double y, double centre) {
    tHVENGINE_PANPOSITION p{};
    p.gain0 = p.gain1 = 1.0f;
    p.x = static_cast<float>(x);
    p.y = static_cast<float>(y);
    p.centre = static_cast<float>(centre);
    p.speakerMask = -9;
    return p;
}

double RearRatio(int panType, double centre, double x) {
    tHVENGINE_PANPOSITION p = Probe(x, 0, centre);
    tHVENGINE_PAN2STEREO m{};
    HvPanLaw_ComputeMatrix(&p, &m, panType, 0x30);
    return (m.in0ToOut0 + m.in1ToOut0) / (m.in1ToOut1 + m.in0ToOut1);
}

double FrontRearRatio(int panType, double centre, double y) {
    tHVENGINE_PANPOSITION p = Probe(0, y, centre);
    tHVENGINE_PAN2STEREO f{}, c{}, r{};
    HvPanLaw_ComputeMatrix(&p, &f, panType, 0x03);
    HvPanLaw_ComputeMatrix(&p, &c, panType, 0x0C);
    HvPanLaw_ComputeMatrix(&p, &r, panType, 0x30);
    const double front = f.in0ToOut0 + f.in1ToOut1 + f.in0ToOut1 + f.in1ToOut0 + c.in0ToOut0 + c.in1ToOut0;
    const double rear = r.in0ToOut0 + r.in1ToOut1 + r.in0ToOut1 + r.in1ToOut0;
    return front / rear;
}

} // namespace

int HvPanLaw_FindXForLevelDifference(int panType, double levelDb, double centre, double* x) {
    if (x) *x = Search(-0.999, 0.999, std::pow(10.0, levelDb / 20.0), RearRatio, panType, centre);
    return 0;
}

int HvPanLaw_FindYForLevelDifference(int panType, double levelDb, double centre, double* y) {
    if (y) *y = Search(0.999, -0.999, std::pow(10.0, levelDb / 20.0), FrontRearRatio, panType, centre);
    return 0;
}

HRESULT HvPanLaw_FindContourRadius(int, double, double, double, double, double*) {
    return E_FAIL;
}
