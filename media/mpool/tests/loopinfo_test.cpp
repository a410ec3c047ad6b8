#include "media/mpool/loopinfo.h"

#include <gtest/gtest.h>

namespace {

TEST(LoopInfo, BeatsDoubleUntilTheTempoReaches75) {
    HvLoopInfo r{};
    EXPECT_EQ(LoopInfo_SetDefaults(&r), 4);
    EXPECT_EQ(r.rootNote, 60);
    EXPECT_EQ(r.marker, 0x8000);
    EXPECT_EQ(r.beatsPerBar, 4);
    struct Case {
        int64_t samples;
        int rate;
        uint32_t beats;
    } cases[] = {
        {88200, 44100, 4}, {220500, 44100, 8}, {0, 44100, 0}, {44100, 0, 0}, {44100 * 20, 44100, 32}};
    for (const Case& c : cases) EXPECT_EQ(LoopInfo_ComputeBeats(&r, c.samples, c.rate), c.beats) << c.samples;
    r.beatUnit = 0;
    EXPECT_EQ(LoopInfo_ComputeBeats(&r, 88200, 44100), 0u);
}

TEST(LoopInfo, TypesFollowTheFlags) {
    struct Case {
        uint32_t flags, beats;
        int type;
    } cases[] = {{LOOPF_ONESHOT, 8, LOOPTYPE_ONESHOT},
                 {LOOPF_ONESHOT_UNLESS_BEATMAPPED, 8, LOOPTYPE_ONESHOT},
                 {LOOPF_ONESHOT_UNLESS_BEATMAPPED | LOOPF_BEATMAPPED, 8, LOOPTYPE_BEATMAPPED},
                 {LOOPF_THIRDKIND | LOOPF_BEATMAPPED, 8, LOOPTYPE_THIRDKIND},
                 {0, 8, LOOPTYPE_LOOP},
                 {0, 0, LOOPTYPE_ONESHOT}};
    for (const Case& c : cases) {
        HvLoopInfo r{};
        r.flags = c.flags;
        r.beats = c.beats;
        EXPECT_EQ(LoopInfo_GetType(&r), c.type) << c.flags;
    }
}

TEST(LoopInfo, NormalisingKeepsRangesAndBeatmappedCounts) {
    HvLoopInfo r{};
    r.tempo = 400;
    r.flags = LOOPF_BEATMAPPED;
    r.beats = 8;
    LoopInfo_Normalize(&r, 88200, 44100, 0);
    EXPECT_EQ(r.tempo, 120.0f);
    EXPECT_EQ(r.flags & LOOPF_BEATMAPPED, 0u);
    EXPECT_EQ(r.beatUnit, 4);
    EXPECT_EQ(r.beatsPerBar, 4);
    EXPECT_EQ(r.beats, 8u);

    HvLoopInfo b{};
    b.tempo = 100;
    b.beatsPerBar = 200;
    b.flags = LOOPF_BEATMAPPED;
    LoopInfo_Normalize(&b, 220500, 44100, 0);
    EXPECT_EQ(b.beatsPerBar, 4);
    EXPECT_EQ(b.beats, 0u) << "a beatmapped record keeps no beat count";
    EXPECT_NE(b.flags & LOOPF_NORMALIZED, 0u);
    EXPECT_NE(b.flags & LOOPF_ONESHOT, 0u);
    double bpm = -1;
    EXPECT_EQ(LoopInfo_GetTempo(&b, 220500, 44100, &bpm), S_OK);
    EXPECT_EQ(bpm, 100.0);
    EXPECT_EQ(LoopInfo_GetTempo(nullptr, 220500, 44100, &bpm), 1);
    EXPECT_EQ(bpm, 0.0);
    HvLoopInfo l{};
    l.beats = 8;
    l.tempo = 96;
    EXPECT_EQ(LoopInfo_GetTempo(&l, 220500, 44100, &bpm), S_OK);
    EXPECT_DOUBLE_EQ(bpm, 96.0);
}

TEST(NoteNames, SharpsFlatsOctavesAndTheEnds) {
    wchar_t text[32];
    EXPECT_EQ(NoteName_Format(text, 61, 1, 0), S_OK);
    EXPECT_STREQ(text, L"C#4");
    EXPECT_EQ(NoteName_Format(text, 61, 1, 1), S_OK);
    EXPECT_STREQ(text, L"Db4");
    EXPECT_EQ(NoteName_Format(text, 71, 1, 0), S_OK);
    EXPECT_STREQ(text, L"B4");
    EXPECT_EQ(NoteName_Format(text, 60, 0, 0), S_OK);
    EXPECT_STREQ(text, L"C");
    EXPECT_EQ(NoteName_Format(text, 0, 1, 0), S_OK);
    EXPECT_STREQ(text, L"None");
    EXPECT_EQ(NoteName_Format(text, 128, 1, 0), E_FAIL);
    EXPECT_STREQ(text, L"Error");
}

TEST(TimeFormats, PickedForFrameRates) {
    struct Case {
        double fps;
        int format;
    } cases[] = {{25, 9}, {50, 9},       {24, 10},   {30, 7},      {75, 17},
                 {60, 3}, {29.97003, 8}, {59.94, 8}, {23.976, 18}, {12.5, 1}};
    for (const Case& c : cases) {
        HvTimeFormatRecord r{-1, c.fps};
        TimeFormat_PickForFrameRate(&r);
        EXPECT_EQ(r.format, c.format) << c.fps;
    }
    HvTimeFormatRecord set{5, 25};
    TimeFormat_PickForFrameRate(&set);
    EXPECT_EQ(set.format, 5) << "only a record whose code is -1 changes";
}

} // namespace
