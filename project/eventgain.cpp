#include "audio/envelope_eval.h"
#include "dialogs/appprefs.h"
#include "disc/samplestime.h"
#include "media/mpool/media.h"
#include "project/eventprops.h"
#include "project/events.h"
#include "project/projectaccess.h"
#include "project/takes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

int64_t Samples(int64_t time, int rate, bool round) {
    return static_cast<int64_t>(double(time) * 1e-7 * rate + (round ? 0.5 : 0.0));
}

// The gain of one span [first, first + count) of the stream from its peak data; 0 when it cannot be read.
double PartGain(const HVEVENT* event, const HVMEDIASTREAM* stream, int64_t first, int64_t count) {
    int16_t buffer[128] = {};
    int format = 2;
    if (FAILED(stream->peaks->ReadPeaks(first, count, buffer, sizeof(buffer), 2, &format, 0))) return 0;
    int channels = std::max(stream->channels, 1);
    const HVTAKE* take = event->activeTake;
    int peak = 0;
    auto use = [&](int point, int channel) {
        const int16_t* pair = buffer + 2 * (point * channels + channel);
        if (2 * (point * channels + channel) + 1 >= 128) return;
        peak = std::max({peak, std::abs(int(pair[0])), std::abs(int(pair[1]))});
    };
    if (format == 2) {
        for (int point = 0; point < 2; ++point) {
            if (channels > 2) {
                int firstChannel = std::min<int>(take->channelFirst, channels - 1);
                use(point, firstChannel);
                if (take->channelCount == 2 && firstChannel + 1 < channels) use(point, firstChannel + 1);
            } else if (channels == 2) {
                int mode = event->audio.channelMode;
                if (mode == 1001 || mode == 1003)
                    use(point, 1);
                else if (mode == 1002 || mode == 1004)
                    use(point, 0);
                else
                    use(point, 0), use(point, 1);
            } else {
                use(point, 0);
            }
        }
    } else if (format == 1) {
        peak = std::max(std::abs(int(buffer[0])), std::abs(int(buffer[1])));
    } else {
        return 0;
    }
    if (peak == 0) peak = 1;
    double level = AppPrefs_Get()->normalizePeakLevel;
    return static_cast<float>(std::trunc(level * 32767.0) / peak);
}

} // namespace

double Event_ComputeNormalizeGain(HVEVENT* event) {
    const HVTAKE* take = event ? event->activeTake : nullptr;
    const HVMEDIASTREAM* stream = Take_GetMediaStream(take);
    if (!stream || !stream->peaks || stream->sampleCount <= 0 || stream->sampleRate <= 0) return 0;
    double r = event->playbackRate;
    int s = stream->sampleRate;
    int64_t first = static_cast<int64_t>(double(Samples(take->offset, s, false)) * r);
    int64_t count = static_cast<int64_t>(double(Samples(event->length, s, true)) * r);
    int64_t available = stream->sampleCount - first;
    double g1 = -1;
    if (count > available) {
        // A looped event runs past the media end: the part up to the end, then the rest from the start.
        int64_t saved = event->length;
        int64_t length = static_cast<int64_t>(double(SamplesToTime(available, s)) / r);
        if (static_cast<int64_t>(double(Samples(length, s, true)) * r) > available)
            length = static_cast<int64_t>(double(SamplesToTime(available - 1, s)) / r);
        event->length = length;
        g1 = Event_ComputeNormalizeGain(event);
        event->length = saved;
        count = (first + count) % stream->sampleCount;
        first = 0;
    }
    if (count == 0) return g1;
    double part = PartGain(event, stream, first, count);
    return g1 < 0 ? part : std::min(g1, part);
}

int64_t Event_IntegrateVelocity(HVEVENT* event, int64_t position, double* outVelocity, int* outPointIndex) {
    const tHVENVELOPE* velocity =
        event ? HvEnvelopeSet_FindByType(&event->envelopes, HVENV_VELOCITY) : nullptr;
    if (!velocity || HvEnvelope_PointCount(velocity) == 0) {
        if (outVelocity) *outVelocity = 1.0;
        if (outPointIndex) *outPointIndex = 0;
        return position;
    }
    const tHVENVELOPE_PT* points = HvEnvelope_Points(velocity);
    int n = HvEnvelope_PointCount(velocity);
    int64_t total = 0;
    int used = 0;
    for (int i = 0; i < n; ++i) {
        used = i;
        int64_t t0 = points[i].time;
        bool last = i + 1 == n;
        int64_t t1 = last ? std::max(event->length, position) : points[i + 1].time;
        double vs = points[i].value, ve = last ? vs : points[i + 1].value;
        double f = double(t1 - t0);
        double x = double(std::min(t1, position) - t0);
        if (x < 0) break;
        double add;
        int curve = points[i].curve;
        if (f != 0 && curve == kHvCurveHold) {
            add = x * vs;
        } else if (f != 0 && curve == kHvCurveFast) {
            double rest = double(t1 - std::min(t1, position));
            add = x * ve - (f * f * f - rest * rest * rest) * (ve - vs) / (f * f) / 3;
        } else if (f != 0 && curve == kHvCurveSlow) {
            add = x * x * x * (ve - vs) / (f * f) / 3 + x * vs;
        } else if (f != 0 && curve == kHvCurveSmooth) {
            double u = x / f;
            add = ((u * u * u - u * u * u * u / 2) * (ve - vs) + vs * u) * f;
        } else if (f != 0 && curve == kHvCurveSharp) {
            double u = x / f;
            add = ((u * u * u - u * u * u * u / 2 + 3 * (u * u / 2 - u * u * u + u * u * u * u / 2)) *
                       (ve - vs) +
                   vs * u) *
                  f;
        } else {
            double end = (position < t1 && f != 0) ? vs + (ve - vs) * x / f : ve;
            add = x * (vs + end) / 2;
        }
        total += static_cast<int64_t>(add);
        if (t1 >= position) break;
    }
    if (outPointIndex) *outPointIndex = used;
    if (outVelocity) *outVelocity = HvEnvelope_GetValueAt(velocity, position, event->length);
    return total;
}
