#include "timeline/view/tvruler.h"

#include "hvcore/hvsmpte.h"
#include "hvcore/hvtimetext.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kUnitsPerSecond = 1e7;
constexpr double kUnitsPerDay = 8.64e11;

const HVTIMEDISPLAYSETTINGS* AsSettings(const TrackViewRulerFormat* format) {
    static_assert(sizeof(TrackViewRulerFormat) == sizeof(HVTIMEDISPLAYSETTINGS), "one layout");
    return reinterpret_cast<const HVTIMEDISPLAYSETTINGS*>(format);
}

double FrameRateOf(const TrackViewRulerFormat* format) {
    return format->frameRate > 0 ? format->frameRate : 30.0;
}

// Rounds the largest field up to a count that reads well on a clock face and clears the smaller ones.
int RoundUpClock(int v, const int (&limits)[4], const int (&steps)[4]) {
    for (int i = 0; i < 4; ++i)
        if (v >= limits[i]) return steps[i];
    return v;
}

// Minutes and seconds: above 40 a whole unit of the next field, else 30, 15, 10 or 5.
int RoundSixty(int v, bool* carry) {
    *carry = v > 40;
    if (*carry) return 0;
    return RoundUpClock(v, {26, 11, 6, 3}, {30, 15, 10, 5});
}

int FrameStep(int f, double rate) {
    if (rate > 40) {
        static const double kAbove[] = {0.12, 0.065, 0.025, 0.012, 0.0065, 0.0025};
        static const double kStep[] = {0.2, 0.1, 0.05, 0.02, 0.01, 0.005};
        if (f > static_cast<int>(rate * 0.25)) {
            f = static_cast<int>(rate * 0.5);
        } else {
            for (int i = 0; i < 6; ++i)
                if (f > rate * kAbove[i]) {
                    f = static_cast<int>(rate * kStep[i]);
                    break;
                }
        }
        return std::max(1, f);
    }
    if (f > 10) return static_cast<int>((rate + 0.05) * 0.5);
    if (f >= 6) return 10;
    if (f >= 3) return rate == 24.0 ? 4 : 5;
    return std::max(1, f);
}

// The clock fields of a spacing: SMPTE types count their own frame labels, other rates plain frames.
RulerInterval ClockInterval(double x, double rate, int smpteType, int zeroBecomesSecond) {
    RulerInterval r = {0, 1, 0, 0};
    if (x >= kUnitsPerDay) {
        r.interval = Ruler_NiceStep(x / kUnitsPerDay, &r.minor) * kUnitsPerDay;
        return r;
    }
    const int64_t t = static_cast<int64_t>(std::max(0.0, x));
    int h, m, s, f;
    if (smpteType) {
        HVSMPTE fields = {};
        fields.type = smpteType;
        HvNanoTimeToHMSF(t, &fields, rate);
        h = fields.hours, m = fields.minutes, s = fields.seconds, f = fields.frames;
    } else {
        const int64_t seconds = t / 10000000;
        h = static_cast<int>(seconds / 3600), m = static_cast<int>(seconds / 60 % 60), s = static_cast<int>(seconds % 60);
        f = static_cast<int>(std::floor(static_cast<double>(t % 10000000) * rate / kUnitsPerSecond));
    }
    if (smpteType) {
        // Time code counts whole frames at its own count per second: the step is taken in those labels, so
        // that at 29.97 fps a 15-second step reads 00:00:15:00 rather than drifting a frame off it.
        const double counted = HVSMPTE_FramesPerSecond(smpteType);
        r.interval = Ruler_ClockStep(h, m, s, f, counted, &r.minor) * counted / rate * kUnitsPerSecond;
    } else {
        r.interval = Ruler_ClockStep(h, m, s, f, rate, &r.minor) * kUnitsPerSecond;
    }
    if (r.interval <= 0 && zeroBecomesSecond) r.interval = kUnitsPerSecond;
    return r;
}

RulerInterval MeasureInterval(const TrackViewRulerFormat* format, double x) {
    LONGLONG measures = 0, beats = 0, ticks = 0;
    HvNanoTimeToMeasures(AsSettings(format), static_cast<LONGLONG>(x), &measures, &beats, &ticks);
    const double perBeat = format->ticksPerQuarter ? format->ticksPerQuarter : 960;
    const double perMeasure = format->beatsPerMeasure ? format->beatsPerMeasure : 4;
    const double tempo = format->tempo > 0 ? format->tempo : 120.0;
    RulerInterval r = {0, 4, 1, 0};
    double m = 0, b = 0, k = 0;
    if (measures > 0) {
        const int64_t wanted = measures + (beats > 1 ? 1 : 0);
        int64_t power = 1;
        while (power * 2 <= wanted) power *= 2;
        m = static_cast<double>(std::max<int64_t>(1, 2 * power));
    } else if (beats > 0) {
        b = static_cast<double>(beats + (ticks > 1 ? 1 : 0));
        r.minor = static_cast<int>(b);
    } else if (ticks > perBeat / 2) {
        b = 1;
    } else {
        if (ticks > 16 && (ticks & 1)) ++ticks;
        k = static_cast<double>(std::max<LONGLONG>(1, ticks));
        r.minor = static_cast<int>(k);
        r.detail = 0;
    }
    r.interval = (m * perMeasure + b + k / perBeat) / tempo * 60.0 * kUnitsPerSecond;
    return r;
}

} // namespace

double Ruler_NiceStep(double v, int* minor) {
    int divisions = 10;
    double result = 1;
    if (v > 0 && std::isfinite(v)) {
        const double l = std::log10(v);
        const int n = static_cast<int>(l);
        const int d = static_cast<int>(100 * l - 100.0 * n);
        const double base = n >= 0 ? std::pow(10.0, n) : 1.0 / std::pow(10.0, -n);
        if (d >= 80)
            result = 10 * base, divisions = 10;
        else if (d >= 40)
            result = 5 * base, divisions = 5;
        else if (d >= 10)
            result = 2 * base, divisions = 20;
        else
            result = base, divisions = 10;
    }
    if (result <= 1) result = 1;
    if (minor) *minor = divisions;
    return result;
}

double Ruler_ClockStep(int h, int m, int s, int f, double rate, int* minor) {
    bool carry = false;
    if (h > 0) {
        if (m > 20) ++h;
        h = RoundUpClock(h, {14, 7, 5, 3}, {24, 12, 6, 4});
        m = s = f = 0;
    } else if (m > 0) {
        if (s > 20) ++m;
        m = RoundSixty(m, &carry);
        if (carry) h = 1;
        s = f = 0;
    } else if (s > 0) {
        if (f >= static_cast<int>(rate * 0.25)) ++s;
        s = RoundSixty(s, &carry);
        if (carry) m = 1;
        f = 0;
    } else if (f > static_cast<int>(0.6 * rate)) {
        s = 1;
        f = 0;
    } else {
        f = FrameStep(f, rate);
    }
    int divisions = s > 0 ? s : m > 0 ? m : h > 0 ? h : f;
    while (divisions > 20 && divisions % 5 == 0) divisions /= 5;
    if (minor) *minor = divisions;
    double seconds = 3600.0 * h + 60.0 * m + s;
    if (rate > 1) seconds += f / rate;
    return seconds;
}

RulerInterval TimeRuler_ChooseInterval(const TrackViewRulerFormat* format, double x) {
    const double xs = x / kUnitsPerSecond;
    RulerInterval r = {0, 10, 0, 0};
    double smpteRate = 0;
    const int smpteType = HvTimeFormat_SmpteType(format->format, &smpteRate);
    if (smpteType) {
        r = ClockInterval(x, smpteRate, smpteType, 0);
        r.detail = 0;
        r.frameRate = smpteRate;
        return r;
    }
    switch (format->format) {
        case HVTIMEFORMAT_SAMPLES: {
            const double rate = format->sampleRate > 0 ? format->sampleRate : 48000;
            r.interval = Ruler_NiceStep(xs * rate, &r.minor) * kUnitsPerSecond / rate;
            return r;
        }
        case HVTIMEFORMAT_TIME:
            r = ClockInterval(x, 1000, 0, 0);
            break;
        case HVTIMEFORMAT_TIMEFRAMES: {
            const double rate = std::max(1.0, std::round(FrameRateOf(format)));
            r = ClockInterval(x, rate, 0, 1);
            r.frameRate = FrameRateOf(format);
            break;
        }
        case HVTIMEFORMAT_FRAMES:
        case HVTIMEFORMAT_FEET16:
        case HVTIMEFORMAT_FEET35: {
            const double rate = FrameRateOf(format);
            r.interval = Ruler_NiceStep(xs * rate, &r.minor) * kUnitsPerSecond / rate;
            r.detail = r.interval > kUnitsPerSecond / rate + 0.5;
            r.frameRate = rate;
            return r;
        }
        case HVTIMEFORMAT_MEASURES:
        case 13:
        case 14:
            return MeasureInterval(format, x);
        case HVTIMEFORMAT_CDTIME:
            r = ClockInterval(x, 75, 0, 1);
            break;
        case 12:
            r.interval = 10 * Ruler_NiceStep(x / 10, &r.minor);
            return r;
        case HVTIMEFORMAT_SECONDS:
            r.interval = Ruler_NiceStep(x, &r.minor);
            r.detail = r.interval > kUnitsPerSecond;
            return r;
        default:
            r.interval = Ruler_NiceStep(x, &r.minor);
            return r;
    }
    r.detail = r.interval > kUnitsPerSecond;
    return r;
}

int TimeRuler_MinorDivisions(double interval, int minor, double pixelsPerTime, double* divisionWidth) {
    int d = std::max(1, minor);
    double e = interval * pixelsPerTime / d;
    while (e > 60 && d < 16) e /= 2, d *= 2;
    while (e < 9 && d % 2 == 0) d /= 2, e *= 2;
    if (divisionWidth) *divisionWidth = e;
    return d;
}

RulerInterval TimeRuler_GetTickSpacing(const TrackViewRulerFormat* format, double minimumSpacing,
                                       double pixelsPerTime) {
    RulerInterval r = TimeRuler_ChooseInterval(format, minimumSpacing);
    r.minor = TimeRuler_MinorDivisions(r.interval, r.minor, pixelsPerTime, nullptr);
    return r;
}
