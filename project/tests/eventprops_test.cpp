#include "fixture.h"

#include "dialogs/appprefs.h"
#include "project/eventprops.h"

#include <cmath>
#include <cstring>

using namespace modeltest;

namespace {

class EventProps : public ProjectTest {};

// Peak data of a test stream: every request answers with the same per-channel peaks.
class FixedPeaks : public IHvPeakReader {
public:
    FixedPeaks(int16_t left, int16_t right, int format = 2) : left_(left), right_(right), format_(format) {}
    HRESULT ReadPeaks(int64_t first, int64_t count, void* buffer, int room, int points, int* format,
                      int) override {
        requests.push_back({first, count});
        if (fail) return E_FAIL;
        auto* out = static_cast<int16_t*>(buffer);
        std::memset(buffer, 0, room);
        *format = format_;
        for (int p = 0; p < points; ++p) {
            int16_t* at = out + p * 4;
            at[0] = -left_, at[1] = left_, at[2] = -right_, at[3] = right_;
        }
        return S_OK;
    }
    std::vector<std::pair<int64_t, int64_t>> requests;
    bool fail = false;

private:
    int16_t left_, right_;
    int format_;
};

TEST_F(EventProps, RateIsClampedAndCanRescaleTheOffset) {
    HVMEDIA* media = MakeMedia(L"C:\\media\\rate.wav", 2, 10 * kSecond);
    HVEVENT* e = AddEventWithMedia(AddTrack(2), 0, kSecond, media, 1000000);
    Event_SetPlaybackRate(e, 8.0, 0);
    EXPECT_EQ(e->playbackRate, 4.0);
    Event_SetPlaybackRate(e, 0.1, 0);
    EXPECT_EQ(e->playbackRate, 0.25);
    Event_SetPlaybackRate(e, 1.0, 0);
    Event_SetPlaybackRate(e, 2.0, 1);
    EXPECT_EQ(e->activeTake->offset, 500000);
}

TEST_F(EventProps, PitchRangeFollowsTheRateAndSettersRefuseWhenLocked) {
    HVEVENT* e = AddEvent(AddTrack(2), 0, kSecond);
    double low, high;
    struct {
        double rate, low, high;
    } cases[] = {{1.0, -24, 24}, {0.25, -24, 0}, {4.0, 0, 24}};
    for (auto& c : cases) {
        e->playbackRate = c.rate;
        Event_GetPitchShiftRange(e, &low, &high);
        EXPECT_NEAR(low, c.low, 1e-9);
        EXPECT_NEAR(high, c.high, 1e-9);
    }
    e->playbackRate = 0.25;
    EXPECT_EQ(Event_SetPitchShift(e, 5), S_OK);
    EXPECT_NEAR(e->audio.pitchShift, 0, 1e-9);
    EXPECT_EQ(Event_SetSecondShift(e, 30), S_OK);
    EXPECT_EQ(e->audio.secondShift, 24);
    Event_SetStretchMethod(e, 1, 1);
    EXPECT_EQ(Event_SetPitchShift(e, 1), E_INVALIDARG);
    EXPECT_EQ(Event_SetPreserveFormants(e, 1), E_INVALIDARG);
    EXPECT_EQ(Event_SetStretchMethod(e, 1, 1), 1) << "unchanged";
    HVEVENT* v = AddEvent(AddTrack(3), 0, kSecond);
    EXPECT_EQ(Event_SetSecondShift(v, 1), E_INVALIDARG);
}

struct FitCase {
    int64_t in, out, length, inAfter, outAfter;
};

TEST(FadeRecords, FitToLengthKeepsTheShareOfEachFade) {
    const FitCase cases[] = {
        {6 * kSecond, 3 * kSecond, 4 * kSecond, 26666666, 4 * kSecond - 26666666},
        {0, 6 * kSecond, 4 * kSecond, 0, 4 * kSecond},
        {6 * kSecond, 0, 4 * kSecond, 4 * kSecond, 0},
        {-5, -5, 10, 0, 0},
        {2, 3, 10, 2, 3},
    };
    for (const FitCase& c : cases) {
        HVFADERECORD f{};
        f.fadeInLength = c.in;
        f.fadeOutLength = c.out;
        FadeRecord_FitToLength(&f, c.length);
        EXPECT_EQ(f.fadeInLength, c.inAfter);
        EXPECT_EQ(f.fadeOutLength, c.outAfter);
    }
}

TEST(FadeRecords, SplitGivesTheFadeOutToTheRightPart) {
    HVFADERECORD left{}, right{};
    left.fadeInLength = 3;
    left.fadeOutLength = 4;
    left.fadeFlags = HVFADE_F_AUTOFADEIN | HVFADE_F_CHANGED;
    FadeRecord_Split(&left, &right, 10, 2);
    EXPECT_EQ(left.fadeInLength, 2);
    EXPECT_EQ(left.fadeOutLength, 0);
    EXPECT_TRUE(left.fadeFlags & HVFADE_F_ENDMOVED);
    EXPECT_EQ(right.fadeInLength, 0);
    EXPECT_EQ(right.fadeOutLength, 4);
    EXPECT_EQ(right.fadeFlags, HVFADE_F_CHANGED | HVFADE_F_STARTMOVED);
    HVFADERECORD outside{};
    outside.fadeInLength = 8;
    outside.fadeOutLength = 8;
    FadeRecord_Split(&outside, &right, 10, 10);
    EXPECT_EQ(outside.fadeInLength, 8);
    EXPECT_EQ(outside.fadeOutLength, 2);
}

TEST_F(EventProps, SettingFadesFitsComparesAndMarks) {
    HVEVENT* e = AddEvent(AddTrack(2), 0, 4 * kSecond);
    HVFADERECORD f = e->fades;
    f.fadeInLength = 6 * kSecond;
    f.fadeOutLength = 3 * kSecond;
    f.fadeFlags |= HVFADE_F_AUTOFADEIN;
    EXPECT_EQ(Event_SetFades(e, &f), 0);
    EXPECT_EQ(e->fades.fadeInLength, 26666666);
    EXPECT_FALSE(e->fades.fadeFlags & HVFADE_F_AUTOFADEIN);
    HVFADERECORD same = e->fades;
    EXPECT_EQ(Event_SetFades(e, &same), 1);
    HVFADERECORD curves = e->fades;
    curves.fadeInCurve = kHvCurveSharp;
    project->ownDirtyWord = 0;
    ClearWords();
    EXPECT_EQ(Event_SetFadeCurves(e, &curves), 0);
    EXPECT_EQ(e->fades.fadeInCurve, kHvCurveSharp);
    EXPECT_EQ(ProjectWord() & 0xAu, 0xAu);
    EXPECT_EQ(Event_SetFadeCurves(e, &curves), 1);
}

struct QuickCase {
    const char* what;
    int64_t length, offset, fadeIn, fadeOut;
    int edges;
    int64_t inAfter, outAfter;
};

TEST_F(EventProps, QuickFadesAtCutsButNotAtCleanMediaEdges) {
    const int64_t q = AppPrefs_Get()->audioQuickFadeLength;
    HVMEDIA* media = MakeMedia(L"C:\\media\\quick.wav", 2, 10 * kSecond);
    const QuickCase cases[] = {
        {"cut start", 4 * kSecond, kSecond, 0, 0, 1, q, 0},
        {"media start removes an automatic fade", 4 * kSecond, 0, q, 0, 1, 0, 0},
        {"media start keeps a manual fade", 4 * kSecond, 0, 3 * q, 0, 1, 3 * q, 0},
        {"cut end", 4 * kSecond, 0, 0, 0, 2, 0, q},
        {"media end", 10 * kSecond, 0, 0, q, 2, 0, 0},
        {"short event", q, kSecond, 0, 0, 3, q / 2, q / 2},
    };
    HVTRACK* track = AddTrack(2);
    for (const QuickCase& c : cases) {
        HVEVENT* e = AddEventWithMedia(track, 0, c.length, media, c.offset);
        e->fades.fadeInLength = c.fadeIn;
        e->fades.fadeOutLength = c.fadeOut;
        Event_ApplyQuickFades(e, c.edges);
        EXPECT_EQ(e->fades.fadeInLength, c.inAfter) << c.what;
        EXPECT_EQ(e->fades.fadeOutLength, c.outAfter) << c.what;
        Project_DeleteEvent(project, e, 0);
    }
}

TEST_F(EventProps, VideoSwitchesExcludeEachOther) {
    HVEVENT* v = AddEvent(AddTrack(3), 0, kSecond);
    EXPECT_EQ(v->video.videoSwitches & 0x200u, 0x200u) << "smart resample by default";
    EXPECT_EQ(Event_SetVideoSwitch(nullptr, v, 6, 1), S_OK);
    EXPECT_EQ(v->video.videoSwitches & 0x280u, 0x80u);
    int count = v->changeCount;
    EXPECT_EQ(Event_SetVideoSwitch(nullptr, v, 6, 1), 1);
    EXPECT_EQ(v->changeCount, count);
    EXPECT_EQ(Event_SetVideoSwitch(nullptr, v, 8, 1), S_OK);
    EXPECT_EQ(v->video.videoSwitches & 0x280u, 0x200u);
    EXPECT_EQ(Event_SetVideoSwitch(nullptr, v, 9, 1), E_NOTIMPL);
    HVEVENT* a = AddEvent(AddTrack(2), 0, kSecond);
    EXPECT_EQ(Event_SetVideoSwitch(nullptr, a, 0, 1), 1);
    float red[4] = {1, 0, 0, 1};
    EXPECT_EQ(Event_SetVideoColor(project, v, 2, red), S_OK);
    EXPECT_EQ(Event_SetVideoColor(project, v, 2, red), 1);
    EXPECT_EQ(Event_SetVideoColor(project, v, 5, red), E_NOTIMPL);
    EXPECT_EQ(Event_SetVideoColor(project, a, 2, red), E_FAIL);
}

TEST_F(EventProps, NormalizeGainFromPeaksAndLoopedParts) {
    HVMEDIA* media = MakeMedia(L"C:\\media\\peaks.wav", 2, 10 * kSecond);
    FixedPeaks peaks(8000, 16000);
    HVMEDIA::FindStreamOfType(media, 2)->peaks = &peaks;
    HVEVENT* e = AddEventWithMedia(AddTrack(2), 0, 4 * kSecond, media);
    const double level = AppPrefs_Get()->normalizePeakLevel;
    double expected = static_cast<float>(std::trunc(level * 32767.0) / 16000);
    EXPECT_DOUBLE_EQ(Event_ComputeNormalizeGain(e), expected);
    ASSERT_EQ(peaks.requests.size(), 1u);
    EXPECT_EQ(peaks.requests[0].first, 0);
    EXPECT_EQ(peaks.requests[0].second, 4 * 48000);
    e->audio.channelMode = 1002; // left only
    EXPECT_DOUBLE_EQ(Event_ComputeNormalizeGain(e), static_cast<float>(std::trunc(level * 32767.0) / 8000));

    // Longer than its media: the part up to the media end and the wrapped rest; the smaller gain wins.
    e->audio.channelMode = 1000;
    e->flags |= HVEVENT_F_LOOP;
    e->length = 15 * kSecond;
    peaks.requests.clear();
    EXPECT_DOUBLE_EQ(Event_ComputeNormalizeGain(e), expected);
    ASSERT_EQ(peaks.requests.size(), 2u);
    EXPECT_EQ(peaks.requests[0].second, 10 * 48000);
    EXPECT_EQ(peaks.requests[1].first, 0);
    EXPECT_EQ(peaks.requests[1].second, 5 * 48000);

    e->length = 1; // rounds to no samples
    e->flags &= ~HVEVENT_F_LOOP;
    EXPECT_EQ(Event_ComputeNormalizeGain(e), -1);
    e->length = 4 * kSecond;
    peaks.fail = true;
    EXPECT_EQ(Event_ComputeNormalizeGain(e), 0);
    HVMEDIA::FindStreamOfType(media, 2)->peaks = nullptr;
    EXPECT_EQ(Event_ComputeNormalizeGain(e), 0);
    EXPECT_EQ(Event_SetNormalize(e, 1, 1.5), 0);
    EXPECT_TRUE(e->flags & HVEVENT_F_NORMALIZE);
    EXPECT_EQ(e->fades.normalizeGain, 1.5f);
    EXPECT_EQ(Event_SetNormalize(e, 1, 1.5), 1);
}

TEST(Semitones, RatiosComeFromTheTableAndOctaves) {
    EXPECT_DOUBLE_EQ(Semitones_ToRatio(12), 2.0);
    EXPECT_DOUBLE_EQ(Semitones_ToRatio(-12), 0.5);
    EXPECT_DOUBLE_EQ(Semitones_ToRatio(0), 1.0);
    EXPECT_DOUBLE_EQ(Semitones_ToRatio(-0.5), (1.887741088867 + (2.0 - 1.887741088867) * 0.5) / 2);
    EXPECT_DOUBLE_EQ(Semitones_ToRatio(7), 1.498306274414);
    EXPECT_DOUBLE_EQ(Semitones_ToRatio(19), 2 * 1.498306274414);
}

TEST_F(EventProps, EnvelopesAndTheVelocityIntegral) {
    HVEVENT* v = AddEvent(AddTrack(3), 0, 10 * kSecond);
    EXPECT_EQ(Event_AddEnvelope(project, v, HVENV_TRANSITION), S_OK);
    EXPECT_NE(HvEnvelopeSet_FindByType(&v->video.transitionIn, HVENV_TRANSITION), nullptr);
    EXPECT_NE(HvEnvelopeSet_FindByType(&v->video.transitionOut, HVENV_TRANSITION), nullptr);
    EXPECT_EQ(Event_RemoveEnvelopeType(project, v, HVENV_TRANSITION), 0);
    EXPECT_EQ(Event_RemoveEnvelopeType(project, v, HVENV_TRANSITION), 1);

    HVEVENT* e = AddEvent(AddTrack(2), 0, 10 * kSecond);
    double velocity;
    int index;
    EXPECT_EQ(Event_IntegrateVelocity(e, 3 * kSecond, &velocity, &index), 3 * kSecond)
        << "no velocity envelope";
    EXPECT_EQ(velocity, 1.0);
    ASSERT_EQ(Event_AddEnvelope(project, e, HVENV_VELOCITY), S_OK);
    EXPECT_EQ(Event_AddEnvelope(project, e, HVENV_VELOCITY), 1) << "one per type";
    tHVENVELOPE* env = HvEnvelopeSet_FindByType(&e->envelopes, HVENV_VELOCITY);
    EXPECT_EQ(env->maximum, 3.0);
    // Speed 1 for 2 s (linear to 3 at 2 s), then hold 3.
    tHVENVELOPE_PT* points = HvEnvelope_Points(env);
    points[0].curve = kHvCurveLinear;
    tHVENVELOPE_PT second{};
    second.time = 2 * kSecond;
    second.value = 3.0f;
    second.curve = kHvCurveHold;
    HvList_InsertList(env->working, -1, &second, 1);
    EXPECT_EQ(Event_IntegrateVelocity(e, kSecond, &velocity, &index), 15000000) << "trapezoid 1..2 over 1 s";
    EXPECT_NEAR(velocity, 2.0, 1e-6);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(Event_IntegrateVelocity(e, 3 * kSecond, &velocity, &index), 4 * kSecond + 3 * kSecond);
    EXPECT_EQ(index, 1);
}

} // namespace
