#include "hvcore/hvtimetext.h"
#include "hvcore/hvsmpte.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr LONGLONG kUnits = 10000000;

LONGLONG FloorDivide(LONGLONG a, LONGLONG b) {
    LONGLONG q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

double TempoOf(const HVTIMEDISPLAYSETTINGS* f) {
    return f->tempo > 0 && std::isfinite(f->tempo) ? f->tempo : 120.0;
}

double RateOf(const HVTIMEDISPLAYSETTINGS* f) {
    return f->frameRate > 0 && std::isfinite(f->frameRate) ? f->frameRate : 30.0;
}

// Whole frames at a rate, with the start of each frame reading as that frame despite rounding.
LONGLONG FramesAt(LONGLONG time, double rate) {
    return static_cast<LONGLONG>(std::floor(static_cast<double>(time) * rate / kUnits + 1e-6));
}

int Print(wchar_t* out, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vswprintf(out, HVTIMETEXT_MAX, format, args);
    va_end(args);
    return n < 0 ? 0 : n;
}

// h:mm:ss of a non-negative time in whole seconds, and the remainder in units.
void Clock(LONGLONG time, LONGLONG* h, LONGLONG* m, LONGLONG* s, LONGLONG* rest) {
    const LONGLONG seconds = time / kUnits;
    *rest = time % kUnits;
    *h = seconds / 3600;
    *m = seconds / 60 % 60;
    *s = seconds % 60;
}

int Smpte(wchar_t* out, int32_t type, double rate, LONGLONG time, const wchar_t* sign) {
    HVSMPTE r = {};
    r.type = type;
    HvNanoTimeToHMSF(time, &r, rate);
    return Print(out, L"%ls%02d:%02d:%02d%lc%02d", sign, r.hours, r.minutes, r.seconds, type == 2 ? L';' : L':',
                 r.frames);
}

} // namespace

int32_t HvTimeFormat_SmpteType(int32_t format, double* rate) {
    static const struct {
        int32_t format, type;
        double rate;
    } kTypes[] = {{HVTIMEFORMAT_SMPTE_NDF2997, 5, 30000.0 / 1001.0}, {HVTIMEFORMAT_SMPTE_30, 1, 30.0},
                  {HVTIMEFORMAT_SMPTE_DF2997, 2, 30000.0 / 1001.0},  {HVTIMEFORMAT_SMPTE_EBU, 3, 25.0},
                  {HVTIMEFORMAT_SMPTE_FILM, 4, 24.0},                {HVTIMEFORMAT_SMPTE_IVTC, 6, 24000.0 / 1001.0}};
    for (const auto& t : kTypes)
        if (t.format == format) {
            if (rate) *rate = t.rate;
            return t.type;
        }
    if (rate) *rate = 0;
    return 0;
}

void HvNanoTimeToMeasures(const HVTIMEDISPLAYSETTINGS* format, LONGLONG time, LONGLONG* measures, LONGLONG* beats,
                          LONGLONG* ticks) {
    LONGLONG m = 0, b = 0, k = 0;
    if (format) {
        const LONGLONG perBeat = format->ticksPerQuarter ? format->ticksPerQuarter : 960;
        const LONGLONG perMeasure = format->beatsPerMeasure ? format->beatsPerMeasure : 4;
        // Ticks from the tempo; the small bias keeps a time computed from a whole tick on that tick.
        const double exact = static_cast<double>(time) / kUnits * TempoOf(format) / 60.0 * perBeat;
        const LONGLONG all = static_cast<LONGLONG>(std::floor(exact + 1e-6));
        const LONGLONG allBeats = FloorDivide(all, perBeat);
        k = all - allBeats * perBeat;
        m = FloorDivide(allBeats, perMeasure);
        b = allBeats - m * perMeasure;
    }
    if (measures) *measures = m;
    if (beats) *beats = b;
    if (ticks) *ticks = k;
}

int HvNanoTimeToText(wchar_t* buffer, const HVTIMEDISPLAYSETTINGS* format, LONGLONG time, DWORD flags) {
    if (!buffer) return 0;
    buffer[0] = 0;
    if (!format) return 0;
    const bool coarse = flags & HVTIMETEXT_COARSE;
    double smpteRate = 0;
    const int32_t smpteType = HvTimeFormat_SmpteType(format->format, &smpteRate);
    if (format->format == HVTIMEFORMAT_MEASURES) {
        LONGLONG m, b, k;
        HvNanoTimeToMeasures(format, time, &m, &b, &k);
        // Measures and beats read from 1, as musicians count them.
        if (coarse) return Print(buffer, L"%lld.%lld", m + 1, b + 1);
        return Print(buffer, L"%lld.%lld.%03lld", m + 1, b + 1, k);
    }
    const wchar_t* sign = time < 0 ? L"-" : L"";
    const LONGLONG t = time < 0 ? -time : time;
    if (smpteType) return Smpte(buffer, smpteType, smpteRate, t, sign);
    LONGLONG h, m, s, rest;
    switch (format->format) {
        case HVTIMEFORMAT_SAMPLES: {
            const LONGLONG rate = format->sampleRate > 0 ? format->sampleRate : 48000;
            const LONGLONG samples = static_cast<LONGLONG>(std::floor(static_cast<double>(t) * rate / kUnits + 1e-6));
            return Print(buffer, L"%ls%lld", sign, samples);
        }
        case HVTIMEFORMAT_TIME:
            Clock(t, &h, &m, &s, &rest);
            if (coarse) return Print(buffer, L"%ls%02lld:%02lld:%02lld", sign, h, m, s);
            return Print(buffer, L"%ls%02lld:%02lld:%02lld.%03lld", sign, h, m, s, rest / 10000);
        case HVTIMEFORMAT_TIMEFRAMES: {
            const double rate = std::round(RateOf(format)) > 0 ? std::round(RateOf(format)) : 30.0;
            Clock(t, &h, &m, &s, &rest);
            if (coarse) return Print(buffer, L"%ls%02lld:%02lld:%02lld", sign, h, m, s);
            return Print(buffer, L"%ls%02lld:%02lld:%02lld.%02lld", sign, h, m, s, FramesAt(rest, rate));
        }
        case HVTIMEFORMAT_FRAMES:
            return Print(buffer, L"%ls%lld", sign, FramesAt(t, RateOf(format)));
        case HVTIMEFORMAT_FEET16:
        case HVTIMEFORMAT_FEET35: {
            const LONGLONG perFoot = format->format == HVTIMEFORMAT_FEET16 ? 40 : 16;
            const LONGLONG frames = FramesAt(t, RateOf(format));
            return Print(buffer, L"%ls%lld+%02lld", sign, frames / perFoot, frames % perFoot);
        }
        case HVTIMEFORMAT_CDTIME: {
            const LONGLONG seconds = t / kUnits;
            if (coarse) return Print(buffer, L"%ls%02lld:%02lld", sign, seconds / 60, seconds % 60);
            return Print(buffer, L"%ls%02lld:%02lld.%02lld", sign, seconds / 60, seconds % 60, FramesAt(t % kUnits, 75));
        }
        default: {
            // Seconds, and the codes without a menu entry.
            if (coarse && t % kUnits == 0) return Print(buffer, L"%ls%lld", sign, t / kUnits);
            return Print(buffer, L"%ls%lld.%03lld", sign, t / kUnits, t % kUnits / 10000);
        }
    }
}
