// The mix as the engine renders it, read back through the engine mixer's offline render path and compared
// sample by sample with what the project's tracks, events, gains and pans make of known media samples.
#include "audio/engine/tests/engine_rig.h"

#include "audio/automation.h"
#include "audio/engine/panlaw.h"
#include "audio/envelope.h"
#include "project/event.h"
#include "project/events.h"

#include <cmath>

namespace engine_render_test {

using engine_rig::EngineTest;
using engine_rig::SampleTime;
using engine_rig::Stereo;

// Values that tell every frame apart and that sums and power-of-two gains keep exact: left (f + 1) / 65536,
// right -(f + 1) / 131072.
float RampL(int64_t f) {
    return static_cast<float>(f + 1) / 65536.0f;
}
float RampR(int64_t f) {
    return -static_cast<float>(f + 1) / 131072.0f;
}
std::vector<float> Ramp(int64_t frames) {
    return Stereo(frames, RampL, RampR);
}

// A constant level on both channels.
std::vector<float> Level(int64_t frames, float l, float r) {
    return Stereo(frames, [l](int64_t) { return l; }, [r](int64_t) { return r; });
}

constexpr int kParamVolume = 1;
constexpr int kParamPan = 3;
constexpr int kParamMute = 19;

void SetVolume(HVTRACK* track, float volume) {
    track->automation->SetParamValue(kParamVolume, 0, 0, volume);
}

void SetPan(HVTRACK* track, int type, float x) {
    track->typePart.panBlock[3] = static_cast<uint32_t>(type);
    track->automation->SetParamValue(kParamPan, 0, 0, x);
}

class EngineRender : public EngineTest {};

TEST_F(EngineRender, EventsPlayTheirMediaFromTheirTakeOffsetInsideBlocks) {
    HVTRACK* track = AddAudioTrack();
    HVMEDIA* media = AddMedia(Ramp(4800));
    // Both events start and end inside 256-frame blocks; the second plays its media from frame 300.
    AddEvent(track, media, 1000, 2000);
    AddEvent(track, media, 3500, 700, 300);
    Update();
    const std::vector<float> mix = Render(0, 4608);
    for (int64_t f = 0; f < 4608; ++f) {
        float l = 0, r = 0;
        if (f >= 1000 && f < 3000) l = RampL(f - 1000), r = RampR(f - 1000);
        if (f >= 3500 && f < 4200) l = RampL(f - 3500 + 300), r = RampR(f - 3500 + 300);
        ASSERT_EQ(mix[2 * f], l) << "left at " << f;
        ASSERT_EQ(mix[2 * f + 1], r) << "right at " << f;
    }
}

TEST_F(EngineRender, AnyReadSizeGivesTheSameSamples) {
    HVTRACK* track = AddAudioTrack();
    HVMEDIA* media = AddMedia(Ramp(3000));
    AddEvent(track, media, 1030, 10);
    AddEvent(track, media, 1200, 1500, 17);
    Update();
    const std::vector<float> reference = Render(0, 3072, 256);
    for (int block : {1, 7, 64, 2048, 3072}) {
        const std::vector<float> mix = Render(0, 3072, block);
        ASSERT_EQ(mix, reference) << "block " << block;
    }
    // A render that starts in the middle continues the same mix.
    const std::vector<float> tail = Render(1035, 2037, 100);
    for (int64_t f = 0; f < 2037; ++f) ASSERT_EQ(tail[2 * f], reference[2 * (1035 + f)]) << f;
}

TEST_F(EngineRender, TracksSumWithTheirVolumes) {
    HVTRACK* a = AddAudioTrack();
    HVTRACK* b = AddAudioTrack();
    HVTRACK* c = AddAudioTrack();
    AddEvent(a, AddMedia(Ramp(2048)), 0, 2048);
    AddEvent(b, AddMedia(Level(2048, 0.25f, -0.5f)), 100, 1000);
    AddEvent(c, AddMedia(Level(2048, 0.125f, 0.125f)), 500, 1500);
    SetVolume(a, 0.5f);
    SetVolume(b, 2.0f);
    SetVolume(c, 0.0f); // a fader at -inf contributes nothing
    Update();
    const std::vector<float> mix = Render(0, 2048);
    for (int64_t f = 0; f < 2048; ++f) {
        float l = 0.5f * RampL(f), r = 0.5f * RampR(f);
        if (f >= 100 && f < 1100) l += 0.5f, r += -1.0f;
        ASSERT_EQ(mix[2 * f], l) << f;
        ASSERT_EQ(mix[2 * f + 1], r) << f;
    }
}

TEST_F(EngineRender, MutedTrackIsSilentAndEventGainScales) {
    HVTRACK* muted = AddAudioTrack();
    HVTRACK* heard = AddAudioTrack();
    AddEvent(muted, AddMedia(Level(1024, 0.5f, 0.5f)), 0, 1024);
    HVEVENT* event = AddEvent(heard, AddMedia(Ramp(1024)), 0, 1024);
    muted->automation->SetParamValue(kParamMute, 0, 0, 1.0f);
    event->fades.gain = 0.25f;
    Update();
    const std::vector<float> mix = Render(0, 1024);
    for (int64_t f = 0; f < 1024; ++f) {
        ASSERT_EQ(mix[2 * f], 0.25f * RampL(f)) << f;
        ASSERT_EQ(mix[2 * f + 1], 0.25f * RampR(f)) << f;
    }
}

TEST_F(EngineRender, PanLawsApplyTheirMatrixToEachFrame) {
    for (int type : {HVPAN_ADD, HVPAN_CONSTANTPOWER, HVPAN_BALANCE0, HVPAN_BALANCE3, HVPAN_BALANCE6, HVPAN_FILM}) {
        for (float x : {-0.75f, 0.0f, 0.5f}) {
            HVTRACK* track = AddAudioTrack();
            HVEVENT* event = AddEvent(track, AddMedia(Ramp(512)), 0, 512);
            SetPan(track, type, x);
            SetVolume(track, 0.5f);
            Update();
            tHVENGINE_PANPOSITION p{0.5f, 0.5f, x, 0.0f, 0.0f, 0.0f, -9};
            tHVENGINE_PAN2STEREO m{};
            HvPanLaw_ComputeMatrix(&p, &m, type, 0);
            const std::vector<float> mix = Render(0, 512);
            for (int64_t f = 0; f < 512; ++f) {
                const float l = RampL(f), r = RampR(f);
                SCOPED_TRACE(testing::Message() << "type " << type << " x " << x << " frame " << f);
                ASSERT_FLOAT_EQ(mix[2 * f], l * m.in0ToOut0 + r * m.in1ToOut0);
                ASSERT_FLOAT_EQ(mix[2 * f + 1], r * m.in1ToOut1 + l * m.in0ToOut1);
            }
            // The next law on a fresh track.
            EXPECT_EQ(Project_DeleteEvent(project, event, 0), S_OK);
        }
    }
}

// The closed forms of the fade and envelope curves for a rise from 0 to 1 at t in [0, 1].
double Curve(int curve, double t) {
    switch (curve) {
        case 1:
            return t;
        case 2:
            return 1 - (1 - t) * (1 - t);
        case -2:
            return t * t;
        case 4:
            return 3 * t * t - 2 * t * t * t;
        case -4:
            return 4 * t * t * t - 6 * t * t + 3 * t;
        default:
            return 1;
    }
}

TEST_F(EngineRender, EventFadesFollowTheirCurves) {
    for (int curve : {1, 2, -2, 4, -4}) {
        HVTRACK* track = AddAudioTrack();
        HVEVENT* event = AddEvent(track, AddMedia(Level(4096, 0.5f, -0.25f)), 256, 3000);
        // The fade in ends and the fade out starts inside a block.
        event->fades.fadeInLength = SampleTime(480);
        event->fades.fadeInCurve = curve;
        event->fades.fadeOutLength = SampleTime(600);
        event->fades.fadeOutCurve = curve;
        Update();
        const std::vector<float> mix = Render(0, 3584);
        // The cubic curves advance by their derivatives within a block and start exact again at the next one:
        // within a 256-frame block they stray by up to about max|f''| / 2 x 256 / 480^2 of the fade's depth
        // (f'' at most 6 for smooth, 12 for sharp).
        const double tolerance = curve == 4 ? 0.5 * 3.0 * 256 / (480.0 * 480.0)
                                 : curve == -4 ? 0.5 * 6.0 * 256 / (480.0 * 480.0)
                                               : 1e-6;
        for (int64_t f = 0; f < 3584; ++f) {
            double g = 0;
            if (f >= 256 && f < 256 + 480)
                g = Curve(curve, (f - 256) / 480.0);
            else if (f >= 256 + 480 && f < 256 + 3000 - 600)
                g = 1;
            else if (f >= 256 + 3000 - 600 && f < 256 + 3000)
                g = 1 - Curve(curve, (f - (256 + 3000 - 600)) / 600.0); // the same curve falling from 1
            SCOPED_TRACE(testing::Message() << "curve " << curve << " frame " << f);
            ASSERT_NEAR(mix[2 * f], 0.5 * g, tolerance);
            ASSERT_NEAR(mix[2 * f + 1], -0.25 * g, tolerance);
            // Outside the fades the gain is exactly the event's.
            if (g == 1 || g == 0) {
                ASSERT_EQ(mix[2 * f], static_cast<float>(0.5 * g));
            }
        }
        EXPECT_EQ(Project_DeleteEvent(project, event, 0), S_OK);
    }
}

TEST_F(EngineRender, VolumeEnvelopeRampsTheTrack) {
    HVTRACK* track = AddAudioTrack();
    AddEvent(track, AddMedia(Level(8192, 0.5f, 0.5f)), 0, 8192);
    // From silence at 0 to unity at frame 4800 (inside a block), holding after the last point.
    tHVENVELOPE_PT points[2] = {};
    points[0].time = 0;
    points[0].value = 0.0f;
    points[0].curve = 1;
    points[1].time = SampleTime(4800);
    points[1].value = 1.0f;
    points[1].curve = 1;
    ASSERT_EQ(HvEnvelopeSet_AddNew(&track->envelopes, 0, 0x2000000000000000LL, 0.0, 4.0, 1.0, 0, 2, points), S_OK);
    Update();
    const std::vector<float> mix = Render(0, 8192);
    for (int64_t f = 0; f < 8192; ++f) {
        const double g = f < 4800 ? f / 4800.0 : 1.0;
        ASSERT_NEAR(mix[2 * f], 0.5 * g, 1e-6) << f;
        ASSERT_NEAR(mix[2 * f + 1], 0.5 * g, 1e-6) << f;
    }
    EXPECT_EQ(mix[2 * 6000], 0.5f);
}

} // namespace engine_render_test
