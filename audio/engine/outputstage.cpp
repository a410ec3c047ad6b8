#include "audio/engine/outputstage.h"
#include "audio/engine/engine.h"
#include "audio/engine/engine_envelopes.h"
#include "audio/engine/mixkernel.h"
#include "audio/engine/panlaw.h"

#include "hvcore/hvaudio.h"
#include "hvcore/hvringbuf.h"
#include "project/track.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kPanRun = 1024; // the most frames one pan-envelope call handles

// The frames a stage works on. False when there is nothing to apply the stage to: then *handled frames were
// dealt with (silence written in overwrite mode, or a failed lookup left alone).
bool Fetch(OUTPUTSTAGE* s, float* dst, int accumulate, const float** src, int32_t* n, int32_t* handled) {
    const int32_t frames = s->frames;
    int64_t available = 0;
    const float* data = nullptr;
    if (s->source) {
        HVDynamicBufferInterface* ring = s->source->render.ringBuffer;
        if (ring) {
            const int64_t first = ring->GetFirstPosition();
            if (s->sourcePosition < first) {
                available = first - s->sourcePosition;
            } else {
                void* p = nullptr;
                int32_t count = 0;
                if (FAILED(ring->GetData(s->sourcePosition, &p, &count))) {
                    *handled = frames;
                    return false;
                }
                data = static_cast<const float*>(p);
                available = count;
            }
        }
    } else {
        data = s->sourceBuffer;
        available = s->sourceFrames;
    }
    int32_t count = frames;
    if (available >= 1 && available < frames) count = static_cast<int32_t>(available);
    if (!data) {
        if (!accumulate) HvAudio_FillSilence(&s->format, dst, count);
        *handled = count;
        return false;
    }
    *src = data;
    *n = count;
    return true;
}

// Runs a stage body with the stage's gains set to unity for the call.
template <typename F>
int32_t Unity(OUTPUTSTAGE* s, F body) {
    const float g0 = s->gain0, g1 = s->gain1;
    s->gain0 = s->gain1 = 1.0f;
    const int32_t n = body();
    s->gain0 = g0;
    s->gain1 = g1;
    return n;
}

tHVENGINE_PAN2STEREO Matrix(const OUTPUTSTAGE* s, float g0, float g1, float x, float y, float centre) {
    tHVENGINE_PANPOSITION p{g0, g1, x, y, centre, s->spare, s->speakerMask};
    tHVENGINE_PAN2STEREO m{};
    HvPanLaw_ComputeMatrix(&p, &m, s->panType, static_cast<unsigned>(s->pairMask));
    return m;
}

} // namespace

int32_t ApplyVolumeEnvelope(const WAVEFORMATEX* format, float* dst, const float* src, int64_t position,
                            int32_t frames, const float gains[2], tHVENVELOPE* envelope, int constant, int accumulate,
                            double timeScale) {
    EnvelopePoints p(envelope);
    if (!p.count) return frames;
    const uint32_t rate = format->nSamplesPerSec;
    const uint32_t i = FindEnvelopePoint(p.points, p.count, static_cast<int32_t>(rate), position, timeScale);
    const int64_t frameI = HvEnvelope_PointFrame(p.points[i].time, rate, timeScale);
    // Before the first point its value holds.
    if (i == 0 && position < frameI) {
        const float g[2] = {gains[0] * p.points[0].value, gains[1] * p.points[0].value};
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(frames, frameI - position));
        LowLevel_1To1_StaticGain_Float(dst, src, n, g, accumulate);
        return n;
    }
    if (i + 1 < p.count) {
        const float g0 = gains[0], g1 = gains[1];
        float level;
        double ratio = 1.0;
        int scaled = -1; // -1 none, 0 left, 1 right
        if (g0 == g1) {
            level = g0;
        } else if (g0 > g1) {
            level = g0;
            ratio = g1 / g0;
            scaled = 1;
        } else {
            level = g1;
            ratio = g0 / g1;
            scaled = 0;
        }
        tHVGAINRAMP ramp{};
        ramp.curve = p.points[i].curve;
        ramp.startValue = level * p.points[i].value;
        ramp.endValue = level * p.points[i + 1].value;
        ramp.position = position - frameI;
        ramp.length = HvEnvelope_PointFrame(p.points[i + 1].time, rate, timeScale) - frameI;
        if (constant) {
            double d1, d2, d3, v;
            HvGainRamp_GetIncrements(&ramp, &d1, &d2, &d3, &v);
            float g[2] = {static_cast<float>(v), static_cast<float>(v)};
            if (scaled == 0) g[0] = static_cast<float>(v * ratio);
            if (scaled == 1) g[1] = static_cast<float>(v * ratio);
            LowLevel_1To1_StaticGain_Float(dst, src, frames, g, accumulate);
            return frames;
        }
        const int64_t left = ramp.length - ramp.position;
        if (left > 0 && left < frames) frames = static_cast<int32_t>(left);
        if (scaled == 0)
            HvMixKernel_RampStereoScaledLeft(&ramp, src, dst, frames, ratio, accumulate);
        else if (scaled == 1)
            HvMixKernel_RampStereoScaledRight(&ramp, src, dst, frames, ratio, accumulate);
        else
            HvMixKernel_RampStereo(&ramp, src, dst, frames, accumulate);
        return frames;
    }
    const float last = p.points[p.count - 1].value;
    const float g[2] = {gains[0] * last, gains[1] * last};
    LowLevel_1To1_StaticGain_Float(dst, src, frames, g, accumulate);
    return frames;
}

int32_t ApplyPanEnvelope(const WAVEFORMATEX* format, float* dst, const float* src, int64_t position, int32_t frames,
                         const float gains[2], float x, tHVENVELOPE* envelope, int constant, int accumulate,
                         int panType, double timeScale) {
    EnvelopePoints p(envelope);
    int32_t m = std::min(frames, kPanRun);
    if (!p.count) {
        LowLevel_1To1_StaticGain_Float(dst, src, m, gains, accumulate);
        return m;
    }
    const uint32_t rate = format->nSamplesPerSec;
    const uint32_t i = FindEnvelopePoint(p.points, p.count, static_cast<int32_t>(rate), position, timeScale);
    const bool hasNext = i + 1 < p.count;
    const tHVENVELOPE_PT& a = hasNext ? p.points[i] : p.points[p.count - 1];
    const tHVENVELOPE_PT& b = hasNext ? p.points[i + 1] : p.points[p.count - 1];
    const float u = std::clamp(-a.value + x, -1.0f, 1.0f);
    const float v = std::clamp(-b.value + x, -1.0f, 1.0f);
    const int64_t frameA = HvEnvelope_PointFrame(a.time, rate, timeScale);
    if (hasNext && u != v && position >= frameA) {
        const int64_t frameB = HvEnvelope_PointFrame(b.time, rate, timeScale);
        tHVGAINRAMP ramp{};
        ramp.curve = a.curve;
        ramp.position = position - frameA;
        ramp.length = frameB - frameA;
        ramp.startPan = u;
        ramp.endPan = v;
        if (ramp.length - ramp.position > 0) m = static_cast<int32_t>(std::min<int64_t>(m, ramp.length - ramp.position));
        // A linear segment that crosses the centre is rendered in two parts, cut at the crossing.
        if (a.curve == kHvCurveLinear && ((u < 0 && v > 0) || (u > 0 && v < 0))) {
            const int64_t t = a.time + static_cast<int64_t>(static_cast<double>(b.time - a.time) * u / (u - v));
            const int64_t c = HvEnvelope_PointFrame(t, rate, timeScale);
            if (position < c) {
                ramp.length = c - frameA;
                ramp.endPan = 0;
                if (c - position >= 1) m = static_cast<int32_t>(std::min<int64_t>(m, c - position));
            } else {
                ramp.position = position - c;
                ramp.length = frameB - c;
                ramp.startPan = 0;
            }
        }
        if (constant) m = frames;
        // Which side of the centre the pan is on at the position (the add law needs it).
        tHVGAINRAMP side = ramp;
        side.startValue = side.startPan;
        side.endValue = side.endPan;
        double d1, d2, d3, now;
        HvGainRamp_GetIncrements(&side, &d1, &d2, &d3, &now);
        tHVGAINRAMP rampB = ramp;
        HvMixKernel_PanRamp(&ramp, &rampB, src, dst, m, gains, constant, accumulate, now < 0 ? 1 : 0, panType);
        return m;
    }
    if (u != 0 || panType != HVPAN_ADD) {
        tHVENGINE_PANPOSITION pos{gains[0], gains[1], u, 0, 0, 0, 0};
        tHVENGINE_PAN2STEREO matrix{};
        HvPanLaw_ComputeMatrix(&pos, &matrix, panType, 0);
        int32_t n = frames;
        if (hasNext) {
            const int64_t next = HvEnvelope_PointFrame(b.time, rate, timeScale);
            if (position < frameA) {
                if (frameA - position < n) n = static_cast<int32_t>(frameA - position);
            } else if (next - position > 0 && next - position < n) {
                n = static_cast<int32_t>(next - position);
            }
        }
        LowLevel_1To1_StaticPan_Float(dst, src, n, &matrix, accumulate);
        return n;
    }
    LowLevel_1To1_StaticGain_Float(dst, src, m, gains, accumulate);
    return m;
}

int32_t OutputStage_StaticGain(OUTPUTSTAGE* s, float* dst, float*, int, int accumulate) {
    const float* src = nullptr;
    int32_t n = 0, handled = 0;
    if (!Fetch(s, dst, accumulate, &src, &n, &handled)) return handled;
    const float g[2] = {s->gain0, s->gain1};
    LowLevel_1To1_StaticGain_Float(dst, src, n, g, accumulate);
    return n;
}

int32_t OutputStage_StaticPan(OUTPUTSTAGE* s, float* dst, float*, int, int accumulate) {
    const float* src = nullptr;
    int32_t n = 0, handled = 0;
    if (!Fetch(s, dst, accumulate, &src, &n, &handled)) return handled;
    const tHVENGINE_PAN2STEREO m = Matrix(s, s->gain0, s->gain1, s->x, s->y, s->centre);
    LowLevel_1To1_StaticPan_Float(dst, src, n, &m, accumulate);
    return n;
}

int32_t OutputStage_PanEnvelope(OUTPUTSTAGE* s, float* dst, float*, int constant, int accumulate) {
    const float* src = nullptr;
    int32_t n = 0, handled = 0;
    if (!Fetch(s, dst, accumulate, &src, &n, &handled)) return handled;
    const float g[2] = {s->gain0, s->gain1};
    return ApplyPanEnvelope(&s->format, dst, src, s->position, n, g, s->x, s->panXEnvelope, constant, accumulate,
                            s->panType, s->timeScale);
}

int32_t OutputStage_VolumeEnvelope(OUTPUTSTAGE* s, float* dst, float*, int constant, int accumulate) {
    const float* src = nullptr;
    int32_t n = 0, handled = 0;
    if (!Fetch(s, dst, accumulate, &src, &n, &handled)) return handled;
    const float g[2] = {s->gain0, s->gain1};
    return ApplyVolumeEnvelope(&s->format, dst, src, s->position, n, g, s->gainEnvelope1, constant, accumulate,
                               s->timeScale);
}

int32_t OutputStage_TwoEnvelopes(OUTPUTSTAGE* s, float* dst, float* scratch, int constant, int accumulate) {
    const int32_t n =
        Unity(s, [&] { return OutputStage_VolumeEnvelope(s, scratch, nullptr, constant, 0); });
    const float g[2] = {s->gain0, s->gain1};
    return ApplyVolumeEnvelope(&s->format, dst, scratch, s->position, n, g, s->gainEnvelope2, constant, accumulate,
                               s->timeScale);
}

int32_t OutputStage_PanVolume(OUTPUTSTAGE* s, float* dst, float* scratch, int constant, int accumulate) {
    const float* src = nullptr;
    int32_t n = 0, handled = 0;
    if (!Fetch(s, scratch, 0, &src, &n, &handled)) {
        // No source data: what the caller gets is silence, written as the caller's mode asks.
        if (!accumulate) HvAudio_FillSilence(&s->format, dst, handled);
        return handled;
    }
    const tHVENGINE_PAN2STEREO m = Matrix(s, 1.0f, 1.0f, s->x, 0, 0);
    LowLevel_1To1_StaticPan_Float(scratch, src, n, &m, 0);
    const float g[2] = {s->gain0, s->gain1};
    return ApplyVolumeEnvelope(&s->format, dst, scratch, s->position, n, g, s->gainEnvelope1, constant, accumulate,
                               s->timeScale);
}

int32_t OutputStage_PanTwoEnvelopes(OUTPUTSTAGE* s, float* dst, float* scratch, int constant, int accumulate) {
    const int32_t n = Unity(s, [&] {
        // The pan and the first envelope go into scratch; then the second envelope from scratch into dst.
        const float* src = nullptr;
        int32_t count = 0, handled = 0;
        if (!Fetch(s, scratch, 0, &src, &count, &handled)) return -handled - 1;
        const tHVENGINE_PAN2STEREO m = Matrix(s, 1.0f, 1.0f, s->x, 0, 0);
        LowLevel_1To1_StaticPan_Float(scratch, src, count, &m, 0);
        const float unit[2] = {1.0f, 1.0f};
        return ApplyVolumeEnvelope(&s->format, scratch, scratch, s->position, count, unit, s->gainEnvelope1, constant,
                                   0, s->timeScale);
    });
    if (n < 0) {
        if (!accumulate) HvAudio_FillSilence(&s->format, dst, -n - 1);
        return -n - 1;
    }
    const float g[2] = {s->gain0, s->gain1};
    return ApplyVolumeEnvelope(&s->format, dst, scratch, s->position, n, g, s->gainEnvelope2, constant, accumulate,
                               s->timeScale);
}

int32_t OutputStage_VolumePanEnvelope(OUTPUTSTAGE* s, float* dst, float* scratch, int constant, int accumulate) {
    const int32_t n = Unity(s, [&] { return OutputStage_VolumeEnvelope(s, scratch, nullptr, constant, 0); });
    const float g[2] = {s->gain0, s->gain1};
    return ApplyPanEnvelope(&s->format, dst, scratch, s->position, n, g, s->x, s->panXEnvelope, constant, accumulate,
                            s->panType, s->timeScale);
}

int32_t OutputStage_AllEnvelopes(OUTPUTSTAGE* s, float* dst, float* scratch, int constant, int accumulate) {
    int32_t n = Unity(s, [&] { return OutputStage_VolumeEnvelope(s, scratch, nullptr, constant, 0); });
    const float unit[2] = {1.0f, 1.0f};
    n = ApplyVolumeEnvelope(&s->format, scratch, scratch, s->position, n, unit, s->gainEnvelope2, constant, 0,
                            s->timeScale);
    const float g[2] = {s->gain0, s->gain1};
    return ApplyPanEnvelope(&s->format, dst, scratch, s->position, n, g, s->x, s->panXEnvelope, constant, accumulate,
                            s->panType, s->timeScale);
}
