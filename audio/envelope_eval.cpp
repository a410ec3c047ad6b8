#include "audio/envelope_eval.h"

#include <algorithm>
#include <cmath>

namespace {

// The value of one segment, in double precision; d > 0, g = time - t0.
double CurveValue(int curve, double y0, double y1, double d, double g) {
    const double D = double(float(y1 - y0)); // the difference is taken in single precision
    switch (curve) {
        case kHvCurveFast: {
            const double r = d - g;
            return (y0 - y1) / (d * d) * (r * r) + y1;
        }
        case kHvCurveSlow:
            return y0 + D / (d * d) * (g * g);
        case kHvCurveSmooth:
        case kHvCurveSharp:
            return y0 + D * HvEnvelope_CurveShape(curve, g / d);
        default:
            return y0 + D / d * g;
    }
}

// The segment lookup: the last point at or before the time, and segment 0 for times before the first point.
// Binary search gives the forward scan's answer: equal times resolve to the later point.
int Lookup(const tHVENVELOPE_PT* p, int count, int64_t time) {
    int lo = 0, hi = count - 1; // answer in [lo, hi]
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (time >= p[mid].time)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

} // namespace

float HvEnvelope_EvaluateArray(const tHVENVELOPE_PT* p, int count, int64_t time, int64_t end, float neutral,
                               int* held) {
    if (held) *held = -1;
    if (count <= 0) return neutral;
    const int i = Lookup(p, count, time);
    if (i == count - 1) {
        if (held) *held = i;
        return p[i].value;
    }
    const int64_t t0 = p[i].time;
    const int64_t e = end >= 0 && end < p[i + 1].time ? end : p[i + 1].time;
    const double d = double(e - t0), g = double(time - t0);
    if (d == 0.0) return p[i].value;
    if (p[i].curve == kHvCurveHold) {
        if (held) *held = i;
        return p[i].value;
    }
    return float(CurveValue(p[i].curve, p[i].value, p[i + 1].value, d, g));
}

float HvEnvelope_EvaluatePoints(const tHVLIST* list, int64_t time, int64_t end, float neutral, int* held) {
    if (!list) {
        if (held) *held = -1;
        return neutral;
    }
    return HvEnvelope_EvaluateArray(reinterpret_cast<const tHVENVELOPE_PT*>(list->pItems), list->nItems, time,
                                    end, neutral, held);
}

HVEnvelopeReadProxy::HVEnvelopeReadProxy(tHVENVELOPE* envelope) : envelope_(envelope) {
    if (!envelope) return;
    EnterCriticalSection(&envelope->lock);
    list_ = envelope->read;
}

HVEnvelopeReadProxy::~HVEnvelopeReadProxy() {
    if (envelope_) LeaveCriticalSection(&envelope_->lock);
}

float HVEnvelopeReadProxy::GetValueAt(int64_t time, int64_t end) const {
    return HvEnvelope_ValueOfReadPair(list_, envelope_, time, end);
}

float HVEnvelopeReadProxy::GetValueAndHeldPoint(int64_t time, int64_t end, int* held) const {
    return HvEnvelope_EvaluatePoints(list_, time, end, envelope_ ? envelope_->neutral : 0.0f, held);
}

float HvEnvelope_ValueOfReadPair(const tHVLIST* list, const tHVENVELOPE* envelope, int64_t time, int64_t end) {
    return HvEnvelope_EvaluatePoints(list, time, end, envelope ? envelope->neutral : 0.0f, nullptr);
}

float HvEnvelope_GetValueAt(const tHVENVELOPE* envelope, int64_t time, int64_t end) {
    if (!envelope) return 0.0f;
    return HvEnvelope_EvaluatePoints(envelope->working, time, end, envelope->neutral, nullptr);
}

int HvEnvelope_SegmentAt(const tHVENVELOPE* envelope, int64_t time) {
    const int n = envelope ? HvEnvelope_PointCount(envelope) : 0;
    return n ? Lookup(HvEnvelope_Points(envelope), n, time) : -1;
}

double HvEnvelope_SegmentValue(const tHVENVELOPE* envelope, int segment, int64_t time) {
    const int n = HvEnvelope_PointCount(envelope);
    if (n == 0) return envelope->neutral;
    const tHVENVELOPE_PT* p = HvEnvelope_Points(envelope);
    if (static_cast<unsigned>(segment) >= static_cast<unsigned>(n - 1)) return p[n - 1].value;
    const double t0 = double(p[segment].time), t1 = double(p[segment + 1].time), t = double(time);
    const double y0 = p[segment].value, y1 = p[segment + 1].value, D = y1 - y0;
    double v;
    switch (p[segment].curve) {
        case kHvCurveHold:
            v = y0;
            break;
        case kHvCurveFast:
            v = y1 - (t1 - t) * (t1 - t) * D / std::max((t1 - t0) * (t1 - t0), 1.0);
            break;
        case kHvCurveSlow:
            v = y0 + (t - t0) * (t - t0) * D / std::max((t1 - t0) * (t1 - t0), 1.0);
            break;
        case kHvCurveSmooth:
        case kHvCurveSharp: {
            if (t1 == t0) {
                v = y0;
                break;
            }
            v = y0 + D * HvEnvelope_CurveShape(p[segment].curve, (t - t0) / (t1 - t0));
            break;
        }
        default:
            v = y0 + D / std::max(t1 - t0, 1.0) * (t - t0);
    }
    if (v < envelope->minimum) return envelope->minimum;
    if (v > envelope->maximum) return envelope->maximum;
    return v;
}

bool HvEnvelope_CurveTangents(int curve, double* m0, double* m1) {
    switch (curve) {
        case kHvCurveHold: return false;
        case kHvCurveFast: *m0 = 2, *m1 = 0; return true;
        case kHvCurveSlow: *m0 = 0, *m1 = 2; return true;
        case kHvCurveSmooth: *m0 = 0, *m1 = 0; return true;
        case kHvCurveSharp: *m0 = 3, *m1 = 3; return true;
        default: *m0 = 1, *m1 = 1; return true;
    }
}

double HvEnvelope_CurveShape(int curve, double u) {
    switch (curve) {
        case kHvCurveHold: return 0.0;
        case kHvCurveFast: return u * (2 - u);
        case kHvCurveSlow: return u * u;
        case kHvCurveSmooth: return 3 * u * u - 2 * u * u * u;
        case kHvCurveSharp: return 4 * u * u * u - 6 * u * u + 3 * u;
        default: return u;
    }
}

int HvEnvelope_GainToDbTenths(double gain, int floor) {
    const double a = std::fabs(gain);
    if (a == 1.0) return 0;
    if (a == 0.0) return floor;
    if (a > 1.0) return int(std::log10(a) * 200 + 0.1);
    const int t = int(std::log10(a) * 200 - 0.1);
    return std::max(t, floor);
}

double HvEnvelope_DbTenthsToGain(int tenths, int floor) {
    if (tenths == 0) return 1.0;
    if (tenths <= floor) return 0.0;
    return std::pow(10.0, tenths / 200.0);
}
