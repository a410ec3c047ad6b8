#include "hvcore/hvsmpte.h"
#include "hvcore/hvvideo.h"

#include <cmath>

namespace {

constexpr LONGLONG kUnitsPerSecond = 10000000;
constexpr LONGLONG kUnitsPerDay = kUnitsPerSecond * 86400;
// Drop-frame counting: 17982 frames per ten minutes, 1798 per dropped minute.
constexpr LONGLONG kDropFramesPer10Min = 17982;
constexpr LONGLONG kDropFramesPerMin = 1798;

bool IsDropFrame(int32_t type) {
    return type == 2;
}

LONGLONG FloorDiv(__int128 a, __int128 b) {
    __int128 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return static_cast<LONGLONG>(q);
}

LONGLONG Wrap(LONGLONG value, LONGLONG period) {
    LONGLONG r = value % period;
    return r < 0 ? r + period : r;
}

// The exact fraction of a frame rate, through the same snapping the rest of the program uses.
bool RateFraction(double rate, int32_t* num, int32_t* den) {
    if (!(rate > 0) || !std::isfinite(rate)) return false;
    static const struct {
        double rate;
        int32_t num, den;
    } known[] = {{30.0, 30, 1},
                 {30000.0 / 1001.0, 30000, 1001},
                 {25.0, 25, 1},
                 {24.0, 24, 1},
                 {24000.0 / 1001.0, 24000, 1001}};
    for (const auto& k : known)
        if (rate == k.rate) return *num = k.num, *den = k.den, true;
    double exact = HvVideo_ApproxFrameRateToExact(rate);
    double error = 0;
    HvRatApprox(exact, 1000000, 0, num, den, &error);
    return *num > 0 && *den > 0;
}


// Frames per second that a record counts in: its type's, or for an unknown type the rate rounded up.
LONGLONG CountingFps(int32_t type, double rate) {
    UINT fps = HVSMPTE_FramesPerSecond(type);
    if (fps) return fps;
    if (rate > 0 && std::isfinite(rate) && rate < 1000) return static_cast<LONGLONG>(std::ceil(rate));
    return 100;
}

LONGLONG CountOf(const HVSMPTE& r, LONGLONG fps) {
    LONGLONG minutes = static_cast<LONGLONG>(r.hours) * 60 + r.minutes;
    LONGLONG count = (minutes * 60 + r.seconds) * fps + r.frames;
    if (IsDropFrame(r.type)) count -= 2 * (minutes - minutes / 10);
    return count;
}

void FieldsOf(HVSMPTE* r, LONGLONG count, LONGLONG fps) {
    if (IsDropFrame(r->type)) {
        LONGLONG tens = count / kDropFramesPer10Min, rest = count % kDropFramesPer10Min;
        count += 18 * tens + (rest >= 2 ? 2 * ((rest - 2) / kDropFramesPerMin) : 0);
    }
    r->frames = static_cast<int32_t>(count % fps);
    LONGLONG seconds = count / fps;
    r->seconds = static_cast<int32_t>(seconds % 60);
    r->minutes = static_cast<int32_t>((seconds / 60) % 60);
    r->hours = static_cast<int32_t>(seconds / 3600);
    r->reserved = 0;
}

LONGLONG DayFrames(int32_t type, LONGLONG fps) {
    return IsDropFrame(type) ? kDropFramesPer10Min * 6 * 24 : fps * 86400;
}

// Start of frame n: floor(n / rate) in 100 ns units.
LONGLONG FrameStart(LONGLONG n, int32_t num, int32_t den) {
    return FloorDiv(static_cast<__int128>(n) * kUnitsPerSecond * den, num);
}

// The frame whose start is the last one at or before t: ceil((t + 1) * rate) - 1.
LONGLONG FrameAt(LONGLONG t, int32_t num, int32_t den) {
    __int128 a = (static_cast<__int128>(t) + 1) * num;
    __int128 b = static_cast<__int128>(den) * kUnitsPerSecond;
    return -FloorDiv(-a, b) - 1;
}

LONGLONG HundredthsTime(const HVSMPTE& r) {
    LONGLONG seconds = (static_cast<LONGLONG>(r.hours) * 60 + r.minutes) * 60 + r.seconds;
    return Wrap(seconds * kUnitsPerSecond + static_cast<LONGLONG>(r.frames) * 100000, kUnitsPerDay);
}

LONGLONG CountFromTime(LONGLONG t, int32_t type) {
    LONGLONG fps = CountingFps(type, 0);
    int32_t num = 0, den = 0;
    if (!RateFraction(HVSMPTE_TypeRate(type), &num, &den)) return Wrap(t, kUnitsPerDay) / 100000;
    return Wrap(FrameAt(t, num, den), DayFrames(type, fps));
}

LONGLONG TimeOf(const HVSMPTE& r) {
    int32_t num = 0, den = 0;
    if (!RateFraction(HVSMPTE_TypeRate(r.type), &num, &den)) return HundredthsTime(r);
    return FrameStart(HVSMPTE_SMPTEToFrameCount(&r), num, den);
}

void AddFrames(HVSMPTE* a, const HVSMPTE* b, int sign) {
    if (!a || !b) return;
    UINT fps = HVSMPTE_FramesPerSecond(a->type);
    if (!fps) return;
    LONGLONG day = DayFrames(a->type, fps);
    LONGLONG amount =
        (b->type == a->type) ? HVSMPTE_SMPTEToFrameCount(b) : CountFromTime(TimeOf(*b), a->type);
    LONGLONG count = Wrap(static_cast<LONGLONG>(HVSMPTE_SMPTEToFrameCount(a)) + sign * amount, day);
    FieldsOf(a, count, fps);
}

} // namespace

UINT HVSMPTE_FramesPerSecond(int32_t type) {
    switch (type) {
        case 0:
            return 100;
        case 1:
        case 2:
        case 5:
            return 30;
        case 3:
            return 25;
        case 4:
        case 6:
            return 24;
        default:
            return 0;
    }
}

DWORD HVSMPTE_FramesPerDay(int32_t type) {
    UINT fps = HVSMPTE_FramesPerSecond(type);
    return fps ? static_cast<DWORD>(DayFrames(type, fps)) : 0;
}

DWORD HVSMPTE_SMPTEToFrameCount(const HVSMPTE* record) {
    if (!record) return 0;
    LONGLONG fps = CountingFps(record->type, 0);
    return static_cast<DWORD>(Wrap(CountOf(*record, fps), DayFrames(record->type, fps)));
}

void HVSMPTE_FrameCountToSMPTE(HVSMPTE* record, DWORD count) {
    if (!record) return;
    LONGLONG fps = CountingFps(record->type, 0);
    FieldsOf(record, Wrap(count, DayFrames(record->type, fps)), fps);
}

LONGLONG HvHMSFToNanoTime(const HVSMPTE* record, double rate) {
    if (!record) return 0;
    int32_t num = 0, den = 0;
    if (!RateFraction(rate, &num, &den)) return HundredthsTime(*record);
    LONGLONG fps = CountingFps(record->type, rate);
    LONGLONG count = Wrap(CountOf(*record, fps), DayFrames(record->type, fps));
    return FrameStart(count, num, den);
}

void HvNanoTimeToHMSF(LONGLONG time, HVSMPTE* record, double rate) {
    if (!record) return;
    int32_t num = 0, den = 0;
    if (!RateFraction(rate, &num, &den)) {
        LONGLONG t = Wrap(time, kUnitsPerDay);
        LONGLONG seconds = t / kUnitsPerSecond;
        record->frames = static_cast<int32_t>((t % kUnitsPerSecond) / 100000);
        record->seconds = static_cast<int32_t>(seconds % 60);
        record->minutes = static_cast<int32_t>((seconds / 60) % 60);
        record->hours = static_cast<int32_t>(seconds / 3600);
        record->reserved = 0;
        return;
    }
    LONGLONG fps = CountingFps(record->type, rate);
    FieldsOf(record, Wrap(FrameAt(time, num, den), DayFrames(record->type, fps)), fps);
}

HRESULT HVSMPTE_TextToSMPTE(const wchar_t* text, HVSMPTE* record) {
    if (!text || !record) return E_POINTER;
    UINT fps = HVSMPTE_FramesPerSecond(record->type);
    if (!fps) return E_INVALIDARG;
    int32_t groups[4] = {};
    int n = 0;
    const wchar_t* p = text;
    while (*p == L' ' || *p == L'\t') ++p;
    for (;;) {
        if (n == 4 || *p < L'0' || *p > L'9') return HV_E_MALFORMED;
        int32_t value = 0, digits = 0;
        for (; *p >= L'0' && *p <= L'9'; ++p) {
            if (++digits > 3) return HV_E_MALFORMED;
            value = value * 10 + (*p - L'0');
        }
        groups[n++] = value;
        if (*p == L':' || *p == L';' || *p == L'.' || *p == L',') {
            ++p;
            continue;
        }
        break;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    if (*p) return HV_E_MALFORMED;
    int32_t fields[4] = {};
    for (int i = 0; i < n; ++i) fields[4 - n + i] = groups[i];
    if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59 || fields[3] >= static_cast<int32_t>(fps))
        return HV_E_MALFORMED;
    if (IsDropFrame(record->type) && fields[2] == 0 && fields[1] % 10 != 0 && fields[3] < 2) fields[3] = 2;
    record->hours = fields[0];
    record->minutes = fields[1];
    record->seconds = fields[2];
    record->frames = fields[3];
    record->reserved = 0;
    return S_OK;
}

void HVSMPTE_AddSMPTE(HVSMPTE* a, const HVSMPTE* b) {
    AddFrames(a, b, 1);
}

void HVSMPTE_SubtractSMPTE(HVSMPTE* a, const HVSMPTE* b) {
    AddFrames(a, b, -1);
}

double HVSMPTE_TypeRate(int32_t type) {
    switch (type) {
        case 1:
            return 30.0;
        case 2:
        case 5:
            return 30000.0 / 1001.0;
        case 3:
            return 25.0;
        case 4:
            return 24.0;
        case 6:
            return 24000.0 / 1001.0;
        default:
            return 0.0;
    }
}
