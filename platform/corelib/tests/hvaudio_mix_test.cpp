// The core library's audio pieces that the engine stands on: loop mapping, the track ring buffer, the static
// gain and pan kernels and the resampler.
#include "hvcore/hvaudio.h"
#include "hvcore/hvfiorec.h"
#include "hvcore/hvloop.h"
#include "hvcore/hvringbuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace hvaudio_mix_test {

_tag_looppoint Loop(int64_t start, int64_t length, int enabled = 1) {
    _tag_looppoint loop{};
    loop.start = start * 10;
    loop.startSamples = start;
    loop.length = length * 10;
    loop.lengthSamples = length;
    loop.enabled = enabled;
    return loop;
}

TEST(HvLoop, RecordLayoutIsFixed) {
    static_assert(sizeof(_tag_looppoint) == 64, "64 bytes");
    EXPECT_EQ(offsetof(_tag_looppoint, start), 0u);
    EXPECT_EQ(offsetof(_tag_looppoint, startSamples), 8u);
    EXPECT_EQ(offsetof(_tag_looppoint, length), 16u);
    EXPECT_EQ(offsetof(_tag_looppoint, lengthSamples), 24u);
    EXPECT_EQ(offsetof(_tag_looppoint, enabled), 36u);
    EXPECT_EQ(offsetof(_tag_looppoint, requested), 40u);
    EXPECT_EQ(offsetof(_tag_looppoint, format), 48u);
}

TEST(HvLoop, PositionsWrapIntoTheRegionWhenPlaybackStartsBeforeItsEnd) {
    const _tag_looppoint loop = Loop(100, 50);
    struct Case {
        int64_t from, position, wrapped;
        int moved;
    } cases[] = {
        {0, 99, 99, 0},    // before the end: unchanged
        {0, 149, 149, 0},  // the last frame of the region
        {0, 150, 100, 1},  // the end comes back to the start
        {0, 151, 101, 1},
        {0, 260, 110, 1},  // more than one round
        {120, 175, 125, 1},
        {150, 175, 175, 0}, // started at or after the end: no loop
        {200, 260, 260, 0},
    };
    for (const Case& c : cases) {
        int64_t p = c.position;
        EXPECT_EQ(HVMixer_AdjustforLoop(&loop, c.from, &p, 0), c.moved) << c.from << " " << c.position;
        EXPECT_EQ(p, c.wrapped) << c.from << " " << c.position;
    }
    // A disabled loop or one without length never applies.
    int64_t p = 170;
    const _tag_looppoint off = Loop(100, 50, 0);
    EXPECT_EQ(HVMixer_AdjustforLoop(&off, 0, &p, 0), 0);
    EXPECT_EQ(p, 170);
    const _tag_looppoint empty = Loop(100, 0);
    EXPECT_EQ(HVMixer_AdjustforLoop(&empty, 0, &p, 0), 0);
    EXPECT_FALSE(HVMixer_LoopApplies(&off, 0));
    EXPECT_TRUE(HVMixer_LoopApplies(&loop, 149));
    EXPECT_FALSE(HVMixer_LoopApplies(&loop, 150));
}

TEST(HvLoop, SpansAreCutAtTheRegionEnd) {
    const _tag_looppoint loop = Loop(100, 50);
    EXPECT_EQ(HVMixer_BoundbyLoop(&loop, 0, 140, 20, 0), 10);
    EXPECT_EQ(HVMixer_BoundbyLoop(&loop, 0, 140, 10, 0), 10);
    EXPECT_EQ(HVMixer_BoundbyLoop(&loop, 0, 149, 64, 0), 1);
    EXPECT_EQ(HVMixer_BoundbyLoop(&loop, 0, 100, 64, 0), 50);
    EXPECT_EQ(HVMixer_BoundbyLoop(&loop, 0, 150, 64, 0), 64); // at or past the end: not cut
    EXPECT_EQ(HVMixer_BoundbyLoop(&loop, 200, 140, 20, 0), 20);
    // The nanotime forms read the time fields.
    int64_t t = 1500;
    EXPECT_EQ(HVMixer_ntAdjustforLoop(&loop, 0, &t), 1);
    EXPECT_EQ(t, 1000);
    EXPECT_EQ(HVMixer_ntBoundbyLoop(&loop, 0, 1400, 200), 100);
}

struct RingDeleter {
    void operator()(HVDynamicBufferInterface* ring) const {
        if (ring) ring->Destroy();
    }
};
using Ring = std::unique_ptr<HVDynamicBufferInterface, RingDeleter>;

Ring MakeRing(int32_t frames) {
    HVDynamicBufferInterface* ring = nullptr;
    EXPECT_EQ(HvDynamicBuffer_Create(&ring, 8, frames), S_OK);
    return Ring(ring);
}

// Writes frames of value v(p) for positions [from, to) through the ring's regions.
void Write(HVDynamicBufferInterface* ring, int64_t from, int64_t to) {
    for (int64_t p = from; p < to;) {
        int32_t n = 0;
        auto* region = static_cast<float*>(ring->GetRegion(p, &n));
        ASSERT_NE(region, nullptr) << p;
        n = static_cast<int32_t>(std::min<int64_t>(n, to - p));
        for (int32_t i = 0; i < n; ++i) region[2 * i] = region[2 * i + 1] = static_cast<float>(p + i);
        p += n;
    }
    ring->SetFinishedEnd(to);
}

TEST(HvRingBuffer, HoldsWhatWasWrittenAcrossTheWrapAndGrowsWithoutLosingIt) {
    Ring ring = MakeRing(1000);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->GetFrameBytes(), 8);
    const int64_t capacity = ring->GetCapacity();
    EXPECT_GE(capacity, 1000);
    ring->Reset(500);
    EXPECT_EQ(ring->GetFirstPosition(), 500);
    EXPECT_EQ(ring->GetFinishedEnd(), 500);
    Write(ring.get(), 500, 500 + capacity);
    EXPECT_EQ(ring->GetRegion(500 + capacity, nullptr), nullptr) << "no room past the allocated end";
    // Readers see what was written, cut where the storage wraps.
    for (int64_t p = 500; p < 500 + capacity;) {
        void* data = nullptr;
        int32_t n = 0;
        ASSERT_EQ(ring->GetData(p, &data, &n), S_OK);
        ASSERT_GT(n, 0);
        EXPECT_EQ(static_cast<float*>(data)[0], static_cast<float>(p));
        p += n;
    }
    // Dropping what was read makes room at the end; growing keeps everything in place.
    ASSERT_EQ(ring->Restart(700), S_OK);
    EXPECT_EQ(ring->GetFirstPosition(), 700);
    EXPECT_EQ(ring->GetAllocatedEnd(), 700 + capacity);
    ASSERT_EQ(ring->GrowEx(3000), S_OK);
    EXPECT_GE(ring->GetAllocatedEnd(), 700 + capacity + 3000);
    Write(ring.get(), 500 + capacity, 700 + capacity + 3000);
    for (int64_t p : {int64_t{700}, 500 + capacity - 1, 500 + capacity, 700 + capacity + 2999}) {
        void* data = nullptr;
        int32_t n = 0;
        ASSERT_EQ(ring->GetData(p, &data, &n), S_OK) << p;
        EXPECT_EQ(static_cast<float*>(data)[0], static_cast<float>(p));
    }
    void* data = nullptr;
    int32_t n = 0;
    EXPECT_EQ(ring->GetData(699, &data, &n), HV_E_NOTFOUND) << "dropped";
    EXPECT_EQ(ring->GetData(700 + capacity + 3000, &data, &n), HV_E_NOTFOUND) << "not finished";
    // A restart outside what it holds starts it empty there.
    ASSERT_EQ(ring->Restart(1000000), S_OK);
    EXPECT_EQ(ring->GetFirstPosition(), 1000000);
    EXPECT_EQ(ring->GetFinishedEnd(), 1000000);
}

TEST(HvRingBuffer, SilenceMarksAnswerForSpansAndBecomeZerosWhenRead) {
    Ring ring = MakeRing(4096);
    ring->Reset(0);
    Write(ring.get(), 0, 2048);
    ASSERT_EQ(ring->MarkSilence(100, 100), S_OK);
    ASSERT_EQ(ring->MarkSilence(200, 50), S_OK); // joins the first
    EXPECT_EQ(ring->IsSilent(100, 150), 1);
    EXPECT_EQ(ring->IsSilent(120, 10), 1);
    EXPECT_EQ(ring->IsSilent(99, 10), 0);
    EXPECT_EQ(ring->IsSilent(240, 20), 0);
    EXPECT_EQ(ring->IsSilent(0, 0), 1) << "an empty span is silent";
    void* data = nullptr;
    int32_t n = 0;
    ASSERT_EQ(ring->GetData(90, &data, &n), S_OK);
    const float* f = static_cast<const float*>(data);
    EXPECT_EQ(f[2 * 9], 99.0f);
    EXPECT_EQ(f[2 * 10], 0.0f);
    EXPECT_EQ(f[2 * 159], 0.0f);
    EXPECT_EQ(f[2 * 160], 250.0f);
    ring->ClearSilence();
    EXPECT_EQ(ring->IsSilent(120, 10), 0);
    // The user lock is exclusive.
    ring->Lock();
    EXPECT_EQ(ring->TryLock(), 1) << "the owner may enter again";
    ring->Unlock();
    ring->Unlock();
}

TEST(HvAudioKernels, StaticGainAndPanAreExactProductsAndSums) {
    const int frames = 37; // not a multiple of the vector width
    std::vector<float> src(2 * frames), dst(2 * frames, 0.5f);
    for (int i = 0; i < 2 * frames; ++i) src[i] = static_cast<float>(i + 1) * 0.125f;
    const float gains[2] = {0.5f, -2.0f};
    LowLevel_1To1_StaticGain_Float(dst.data(), src.data(), frames, gains, 1);
    for (int f = 0; f < frames; ++f) {
        EXPECT_EQ(dst[2 * f], 0.5f + src[2 * f] * 0.5f);
        EXPECT_EQ(dst[2 * f + 1], 0.5f + src[2 * f + 1] * -2.0f);
    }
    LowLevel_1To1_StaticGain_Float(dst.data(), src.data(), frames, gains, 0);
    EXPECT_EQ(dst[0], src[0] * 0.5f);
    // The pan matrix: out0 = in0 m00 + in1 m10, out1 = in1 m11 + in0 m01.
    const tHVENGINE_PAN2STEREO m = {0.75f, 0.25f, 0.5f, 0.125f};
    std::vector<float> out(2 * frames);
    LowLevel_1To1_StaticPan_Float(out.data(), src.data(), frames, &m, 0);
    for (int f = 0; f < frames; ++f) {
        const float l = src[2 * f], r = src[2 * f + 1];
        EXPECT_EQ(out[2 * f], l * 0.75f + r * 0.125f) << f;
        EXPECT_EQ(out[2 * f + 1], r * 0.25f + l * 0.5f) << f;
    }
    // In place.
    std::vector<float> same = src;
    LowLevel_1To1_StaticGain_Float(same.data(), same.data(), frames, gains, 0);
    EXPECT_EQ(same[3], src[3] * -2.0f);
}

// The resampler keeps a tone's frequency and level and, at ratio 1, passes the samples through.
TEST(HvAudioResampler, ConvertsRatesKeepingTheTone) {
    const int inRate = 44100, outRate = 48000;
    std::vector<float> in(2 * inRate / 2);
    for (size_t f = 0; f < in.size() / 2; ++f)
        in[2 * f] = in[2 * f + 1] = static_cast<float>(0.5 * std::sin(2 * 3.14159265358979 * 1000.0 * f / inRate));
    HHVRESAMPLE r = nullptr;
    ASSERT_EQ(HvAudio_Resample2OpenEx(&r, HVSAMPLE_FLOAT32, 2, double(outRate) / inRate, 17), S_OK);
    std::vector<float> out(2 * outRate);
    int consumed = 0, produced = 0, total = 0, fed = 0;
    while (fed < static_cast<int>(in.size() / 2)) {
        ASSERT_EQ(HvAudio_Resample2Process(r, in.data() + 2 * fed, static_cast<int>(in.size() / 2) - fed,
                                           out.data() + 2 * total, outRate - total, &consumed, &produced),
                  S_OK);
        if (!consumed && !produced) break;
        fed += consumed;
        total += produced;
    }
    HvAudio_Resample2Close(r);
    ASSERT_GT(total, outRate / 2 - 200);
    // Away from the edges the output is the same tone at the new rate.
    const int history = 64;
    double worst = 0;
    double shiftBest = 0, errBest = 1e9;
    // The filter delays the output by a fixed number of frames: find it, then compare.
    for (int shift = -64; shift <= 64; ++shift) {
        double err = 0;
        for (int f = 1000; f < 1100; ++f) {
            const double t = double(f - shift) / outRate;
            err += std::fabs(out[2 * f] - 0.5 * std::sin(2 * 3.14159265358979 * 1000.0 * t));
        }
        if (err < errBest) errBest = err, shiftBest = shift;
    }
    for (int f = 1000; f < total - 2 * history; ++f) {
        const double t = double(f - shiftBest) / outRate;
        worst = std::max(worst, std::fabs(out[2 * f] - 0.5 * std::sin(2 * 3.14159265358979 * 1000.0 * t)));
        EXPECT_EQ(out[2 * f], out[2 * f + 1]);
    }
    EXPECT_LT(worst, 2e-3);

    // At ratio 1 every output frame is its input frame, bit for bit, once the filter has seen enough ahead.
    ASSERT_EQ(HvAudio_Resample2OpenEx(&r, HVSAMPLE_FLOAT32, 2, 1.0, 17), S_OK);
    std::vector<float> same(in.size());
    int sameFed = 0, sameMade = 0;
    while (sameMade < 1000) {
        ASSERT_EQ(HvAudio_Resample2Process(r, in.data() + 2 * sameFed, 1100 - sameFed, same.data() + 2 * sameMade,
                                           1000 - sameMade, &consumed, &produced),
                  S_OK);
        ASSERT_TRUE(consumed || produced);
        sameFed += consumed;
        sameMade += produced;
    }
    HvAudio_Resample2Close(r);
    EXPECT_LE(sameFed, 1100);
    EXPECT_EQ(std::memcmp(same.data(), in.data(), 2000 * sizeof(float)), 0) << "ratio 1 passes samples through";
}

} // namespace hvaudio_mix_test
