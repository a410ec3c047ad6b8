// The envelope point that governs a frame position, and the run of frames an envelope keeps one value.
#include "audio/engine/engine.h"
#include "audio/engine/engine_envelopes.h"

#include <cmath>

int64_t HvEnvelope_PointFrame(int64_t time, uint32_t rate, double scale) {
    const double frame = std::trunc(static_cast<double>(time) * 1e-7 * rate + 0.5);
    return static_cast<int64_t>(frame * scale);
}

uint32_t FindEnvelopePoint(const tHVENVELOPE_PT* points, uint32_t count, int32_t rate, int64_t position, double scale) {
    if (!points || count == 0 || scale == 0.0) return 0;
    const uint32_t r = static_cast<uint32_t>(rate);
    uint32_t lo = 0, hi = count - 1;
    // The time of the frame after the position, and the key a point must not pass to govern it.
    const double t = r ? std::nearbyint(static_cast<double>(position + 1) * 1e7 / r) : 0.0;
    const int64_t key = -1 - static_cast<int64_t>(std::trunc(-t / scale));
    while (hi - lo > 1) {
        const uint32_t mid = (lo + hi) / 2;
        if (key < points[mid].time)
            hi = mid;
        else
            lo = mid;
    }
    if (lo == hi) return lo;
    // The bisection works in time; the boundary is settled in frames, so a point rounded onto the position
    // counts as reached.
    return HvEnvelope_PointFrame(points[hi].time, r, scale) <= position ? hi : lo;
}

int HvEnvelope_GetConstantRun(tHVENVELOPE* envelope, const WAVEFORMATEX* format, int64_t position, int32_t count,
                              double ratio, int32_t* run, int32_t* a, int32_t* b) {
    if (run) *run = count;
    if (a) *a = 0;
    if (b) *b = 0;
    if (!envelope || !format) return 1;
    EnvelopePoints p(envelope);
    if (!p.count) return 1;
    const uint32_t rate = format->nSamplesPerSec;
    const uint32_t i = FindEnvelopePoint(p.points, p.count, static_cast<int32_t>(rate), position, ratio);
    const float value = p.points[i].value;
    const int result = value == 0.0f ? 3 : 1;
    for (uint32_t j = i + 1; j < p.count; ++j) {
        // A not-a-number value differs from everything.
        if (p.points[j].value == value) continue;
        const int64_t at = HvEnvelope_PointFrame(p.points[j].time, rate, ratio);
        const int64_t n = at - position;
        // A point that rounds onto the position itself still leaves a run of one frame, so callers advance.
        if (run) *run = n < count ? static_cast<int32_t>(n > 0 ? n : 1) : count;
        break;
    }
    return result;
}
