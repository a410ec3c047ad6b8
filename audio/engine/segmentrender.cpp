// Segment and take render: the dry audio of a track from its segment list. For each run the segment at the
// run's position is found; each of its takes is read through a cached converter chain and written into the
// ring buffer with its fade ramp or its static gain; a cross-fade sums two takes.
#include "audio/engine/converter.h"
#include "audio/engine/engine_shell.h"
#include "audio/engine/mixkernel.h"
#include "audio/engine/streampool.h"
#include "audio/engine/trackstream.h"

#include "hvcore/hvaudio.h"
#include "hvcore/hvringbuf.h"
#include "media/mpool/media.h"
#include "project/projectaccess.h"
#include "project/segments.h"
#include "project/track.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int64_t kEndOfList = 0x1FFFFFFFFFFFFFFELL;

int32_t OutputRate(const HVSTREAMWORKER* worker) {
    const WAVEFORMATEX* f = worker->pool->outputFormat;
    return f && f->nSamplesPerSec ? static_cast<int32_t>(f->nSamplesPerSec) : 48000;
}

// The nanotime of a take's start in its media: where the slot's media position lies at the event's start.
int64_t TakeOffset(const HVSEGMENTSIDE& side, int64_t segmentStart) {
    return side.mediaPosition - (segmentStart - side.eventStart);
}

// The slot's channel mode as the converter reads it.
int32_t ChannelMode(const HVSEGMENTSIDE& side) {
    return side.channelMode >= 1000 && side.channelMode <= 1006 ? side.channelMode : 1000;
}

} // namespace

CHvReaderDataConverter* TrackStream_GetTakeChain(HVSTREAMWORKER* worker, HVTRACK* track, const HVSEGMENTSIDE* slot,
                                                 int64_t segmentStart, int64_t key, int64_t otherKey) {
    HVSTREAMPOOL* pool = worker->pool;
    const int method = static_cast<int>((slot->sideFlags & HVSIDE_F_METHODMASK) >> 4);
    double rate = slot->rate != 0 ? slot->rate : 1.0;
    if (method == 3) {
        rate = 1.0;
    } else if (!(slot->sideFlags & HVSIDE_F_LOCKTOSTRETCH) && slot->pitchShift != 0) {
        // Without a time stretcher a pitch change plays as a rate change.
        rate *= std::pow(2.0, slot->pitchShift / 12.0);
    }
    if (std::fabs(rate - 1.0) < 1e-11) rate = 1.0;
    tHVCONVERTERSETUP setup{};
    setup.valid = 1;
    setup.ownerId = key;
    setup.stream = slot->stream;
    setup.streamTag = slot->stream ? slot->stream->serialId : 0;
    setup.startTime = TakeOffset(*slot, segmentStart);
    setup.rate = rate;
    setup.stretchMethod = method == 2 || method == 3 ? method : 0;
    setup.stretchMode = slot->stretchMode;
    if (pool->outputFormat) {
        setup.destination = *pool->outputFormat;
        setup.destination.cbSize = 0;
    }
    setup.requestClass = 1;
    setup.resampleQuality = pool->project ? Project_GetResampleQuality(pool->project) : 1;
    setup.channelMode = ChannelMode(*slot);
    setup.firstChannel = slot->channelFirst;
    setup.channelCount = slot->channelCount;
    CHvReaderDataConverter** chains = track->render.takeChains;
    for (CHvReaderDataConverter*& c : track->render.takeChains)
        if (!c) c = new (std::nothrow) CHvReaderDataConverter;
    if (!chains[0] || !chains[1]) return nullptr;
    auto keyOf = [](CHvReaderDataConverter* c) { return c->IsBuilt() ? c->GetSetup().ownerId : -1; };
    auto use = [&](CHvReaderDataConverter* c) {
        if (!c->IsBuilt() || std::memcmp(&c->GetSetup(), &setup, sizeof setup) != 0) c->BuildChain(&setup);
        return c;
    };
    // A chain follows its take by key, so a take that moves to the other slot of a cross-fade keeps it.
    if (keyOf(chains[0]) == key) return use(chains[0]);
    if (keyOf(chains[1]) == key) return use(chains[1]);
    if (otherKey != -1 && keyOf(chains[0]) == otherKey) return use(chains[1]);
    return use(chains[0]);
}

int TrackStream_RenderTakes(HVSTREAMWORKER* worker, HVTRACK* track, float* region, const HVTRACKSEGMENT* segment,
                            int64_t a, int64_t segPos, int64_t, int32_t k, int32_t count, int32_t readFlags) {
    const int32_t rate = OutputRate(worker);
    const int64_t segStart = HvEngine_TimeToSamples(segment->start, rate);
    int accumulate = 0;
    const HVSEGMENTSIDE* sides[2] = {&segment->sideA, &segment->sideB};
    for (int i = 0; i < 2; ++i) {
        const HVSEGMENTSIDE& side = *sides[i];
        if (!side.stream || side.stream->type != MEDIASTREAM_AUDIO || side.stream->sampleCount <= 0) continue;
        if (side.sideFlags & HVSIDE_F_OFFLINE) continue;
        const HVSEGMENTSIDE& other = *sides[1 - i];
        const int64_t otherKey = other.stream ? other.eventId : -1;
        CHvReaderDataConverter* chain = TrackStream_GetTakeChain(worker, track, &side, segment->start, side.eventId, otherKey);
        if (!chain || !chain->IsBuilt()) continue;
        const int64_t readPos = a - HvEngine_TimeToSamples(side.eventStart, rate);
        void* data = nullptr;
        if (FAILED(chain->Read(worker->converter, readPos, static_cast<uint32_t>(k), count, readFlags, &data)) || !data)
            continue;
        // Muted takes are read, so that their chains stay in step, but not written.
        if (side.sideFlags & HVSIDE_F_MUTE) continue;
        tHVGAINRAMP ramp{};
        ramp.curve = side.curve;
        // The segment's fields: gainOut is the gain before the ramp, gainIn the gain after it.
        const float sign = (side.sideFlags & HVSIDE_F_INVERTPHASE) ? -1.0f : 1.0f;
        ramp.startValue = side.gainOut * sign;
        ramp.endValue = side.gainIn * sign;
        ramp.position = HvEngine_TimeToSamples(segment->start + side.fadeOffset, rate) - segStart + segPos;
        ramp.length = HvEngine_TimeToSamples(segment->start + side.fadeLength, rate) - segStart;
        const float* take = static_cast<const float*>(data);
        if (side.curve != 0) {
            HvMixKernel_RampStereoBounded(&ramp, take, region, count, accumulate);
        } else {
            const float g[2] = {ramp.endValue, ramp.endValue};
            LowLevel_1To1_StaticGain_Float(region, take, count, g, accumulate);
        }
        accumulate = 1;
    }
    return accumulate;
}

int TrackStream_RenderSegments(HVSTREAMWORKER* worker, HVTRACK* track, int64_t a, int64_t src, int32_t c,
                               int32_t readFlags, int32_t* silent, void*) {
    if (c == 0) return 0;
    *silent = 1;
    HVTRACKRENDER& r = track->render;
    const tHVLIST* list = track->segments;
    if (!list || list->nItems <= 0) {
        InterlockedExchange(&r.resetRequested, 1);
        return 1;
    }
    const int32_t rate = OutputRate(worker);
    int64_t key = static_cast<int64_t>(std::nearbyint(static_cast<double>(a) * 1e7 / rate));
    int i = HvList_FindSortedInsertIndexRange(list, &key, 0, -1, Project_CompareTimeToItem, nullptr);
    i = i < 1 ? 0 : i - 1;
    const auto* segs = reinterpret_cast<const HVTRACKSEGMENT*>(list->pItems);
    HVDynamicBufferInterface* ring = r.ringBuffer;
    const int32_t frameBytes = ring ? ring->GetFrameBytes() : 8;
    const int64_t block = src - r.fxLatency; // ring position of the run's first frame
    for (int32_t m = 0; m < c && i < list->nItems; ++i) {
        const HVTRACKSEGMENT& seg = segs[i];
        if (seg.start > kEndOfList) break;
        const int64_t segStart = HvEngine_TimeToSamples(seg.start, rate);
        if (a + m < segStart) {
            // The list changed under the render: the next render starts afresh.
            InterlockedExchange(&r.resetRequested, 1);
            *silent = 1;
            return 1;
        }
        if (seg.sideA.stream || seg.sideB.stream) {
            r.silenceFrom = r.silentFrom = -1;
        } else if (r.silenceFrom == -1) {
            r.silenceFrom = src + m;
            r.silentFrom = -1;
        }
        int64_t span = c - m;
        if (i + 1 < list->nItems && segs[i + 1].start <= kEndOfList) {
            span = HvEngine_TimeToSamples(segs[i + 1].start, rate) - m - a;
            if (span > c - m) span = c - m;
        }
        if (span <= 0) continue;
        for (int64_t done = 0; done < span && ring;) {
            int32_t n = 0;
            auto* region = static_cast<float*>(ring->GetRegion(block + m + done, &n));
            if (!region) break;
            if (n <= 0 || n > span - done) n = static_cast<int32_t>(span - done);
            const int64_t at = m + done;
            const int wrote = TrackStream_RenderTakes(worker, track, region, &seg, a + at, a + at - segStart, src + at,
                                                      static_cast<int32_t>(at), n, readFlags);
            if (wrote && *silent) {
                if (at > 0) TrackStream_FillSilence(worker, ring, block, at);
                *silent = 0;
            } else if (!wrote && !*silent) {
                std::memset(region, 0, static_cast<size_t>(n) * frameBytes);
            }
            done += n;
        }
        m += static_cast<int32_t>(span);
    }
    return 0;
}
