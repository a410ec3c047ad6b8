#include "project/tempomap.h"

#include "fixture.h"

#include "audio/transport.h"
#include "dialogs/prefs/prefs.h"
#include "midi/fxtempo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint32_t k44 = 0x00040004, k34 = 0x00040003, k68 = 0x00080006;
constexpr int64_t kQ = 24576; // ticks per quarter note

// A map of its own, freed with the test.
class TempoMapTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(TempoMap_Init(&map, 500000, 57, k44), S_OK); }
    void TearDown() override { TempoMap_Free(&map); }

    std::vector<HVTEMPOCHANGE> Changes() const {
        std::vector<HVTEMPOCHANGE> out;
        for (uint32_t i = 0; i < TempoMap_GetChangeCount(&map); ++i)
            out.push_back(*static_cast<HVTEMPOCHANGE*>(HvList_GetItem(map.changes, static_cast<int>(i))));
        return out;
    }
    void Set(int64_t tick, uint32_t tempo, int32_t curve = 0, uint32_t key = 0, uint32_t meter = 0) {
        ASSERT_EQ(TempoMap_SetChange(&map, tick, tempo, curve, key, meter, 1), S_OK);
    }

    HVTEMPOMAP map{};
};

TEST_F(TempoMapTest, InitSetsTheDefaults) {
    EXPECT_EQ(map.ticksPerQuarter, 24576u);
    EXPECT_DOUBLE_EQ(map.quartersPerTick, 1.0 / 24576);
    EXPECT_EQ(map.tempo, 500000u);
    EXPECT_EQ(map.key, 57u);
    EXPECT_EQ(map.meter, k44);
    EXPECT_EQ(map.initialTempo, 500000u);
    EXPECT_EQ(map.initialKey, 57u);
    ASSERT_NE(map.changes, nullptr);
    EXPECT_EQ(map.changes->cbItem, static_cast<int>(sizeof(HVTEMPOCHANGE)));
    Set(100, 400000);
    tHVLIST* list = map.changes;
    ASSERT_EQ(TempoMap_Init(&map, 600000, 60, k34), S_OK);
    EXPECT_EQ(map.changes, list) << "the list is kept, emptied";
    EXPECT_EQ(TempoMap_GetChangeCount(&map), 0u);
    EXPECT_EQ(map.userChanges, nullptr);
}

TEST_F(TempoMapTest, FreshMapConvertsAtTheDefaultTempo) {
    struct Case {
        int64_t ticks, time;
    } cases[] = {{0, 0}, {24576, 5000000}, {-1, -202}, {1, 203}, {98304, 20000000}, {-24576, -4999999}};
    for (const Case& c : cases) EXPECT_EQ(TempoMap_TicksToTime(&map, c.ticks), c.time) << c.ticks;
    EXPECT_EQ(TempoMap_TimeToTicks(&map, 5000000), 24576);
    EXPECT_EQ(TempoMap_TimeToTicks(&map, 20000000), 98304);
    EXPECT_EQ(TempoMap_TimeToTicks(&map, 203), 1);
    EXPECT_EQ(TempoMap_TimeToTicks(&map, 101), 0);
    EXPECT_EQ(TempoMap_TimeToTicks(&map, 102), 1);
}

TEST_F(TempoMapTest, TicksBeforeTheFirstChangeUseTheDefaultTempo) {
    Set(49152, 250000);
    EXPECT_EQ(TempoMap_TicksToTime(&map, 24576), 5000000);
    EXPECT_EQ(TempoMap_TicksToTime(&map, 49152), 10000000);
    EXPECT_EQ(TempoMap_TicksToTime(&map, 73728), 12500000);
    EXPECT_EQ(TempoMap_TimeToTicks(&map, 12500000), 73728);
    EXPECT_EQ(TempoMap_TimeToTicks(&map, 7500000), 36864);
    EXPECT_EQ(Changes()[0].time, 10000000);
}

TEST_F(TempoMapTest, ChangesWithoutTempoDoNotEndTheSearch) {
    Set(24576, 250000);
    Set(49152, 0, 0, 0, k34);
    Set(61440, 0, 0, 62, 0);
    EXPECT_EQ(TempoMap_TicksToTime(&map, 73728), 10000000);
    EXPECT_EQ(TempoMap_TicksToTime(&map, 61440), 8750000);
    EXPECT_EQ(TempoMap_TimeToTicks(&map, 10000000), 73728) << "the base is the last change walked";
    EXPECT_EQ(Changes()[1].time, 7500000);
    EXPECT_EQ(Changes()[2].time, 8750000);
}

TEST_F(TempoMapTest, LookupsWalkToTheLastChangeThatSetsTheValue) {
    Set(24576, 400000);
    Set(49152, 0, 0, 60, k34);
    Set(73728, 300000);
    int32_t index = 7;
    EXPECT_EQ(TempoMap_GetTempoAt(&map, 0, &index), 500000u);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(TempoMap_GetTempoAt(&map, 60000, &index), 400000u);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(TempoMap_GetTempoAt(&map, 73728, &index), 300000u);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(TempoMap_GetMeterAt(&map, 49151, &index), k44);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(TempoMap_GetMeterAt(&map, 49152, &index), k34);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(TempoMap_GetKeyAt(&map, 0), 57u);
    EXPECT_EQ(TempoMap_GetKeyAt(&map, 100000), 60u);
    EXPECT_EQ(TempoMap_NextChangeTick(&map, 24577), 49152);
    EXPECT_EQ(TempoMap_NextChangeTick(&map, 73728), 73728);
    EXPECT_EQ(TempoMap_NextChangeTick(&map, 73729), -1);
    EXPECT_EQ(TempoMap_NextKeyChangeTick(&map, 0), 49152);
    EXPECT_EQ(TempoMap_NextKeyChangeTick(&map, 49152), -1);
    EXPECT_EQ(TempoMap_GetChangeCount(&map), 3u);
    EXPECT_EQ(TempoMap_GetChangeTick(&map, 2), 73728);
    EXPECT_EQ(TempoMap_GetChangeTick(&map, 3), 0);
    EXPECT_EQ(TempoMap_GetChangeTick(&map, -1), 0);
    EXPECT_EQ(TempoMap_FindChangeAtTick(&map, 50000), 1);
    EXPECT_EQ(TempoMap_FindChangeAtTick(&map, 100), -1);
    EXPECT_EQ(TempoMap_FindChangeAtTime(&map, TempoMap_TicksToTime(&map, 73728)), 2);
    EXPECT_EQ(TempoMap_HasTempoChangeIn(&map, 0, 24577), 1);
    EXPECT_EQ(TempoMap_HasTempoChangeIn(&map, 0, 24576), 0) << "the end is excluded";
    EXPECT_EQ(TempoMap_HasTempoChangeIn(&map, 24576, 24576), 0) << "the start is excluded";
    EXPECT_EQ(TempoMap_HasKeyChangeIn(&map, 0, 60000), 1);
    EXPECT_EQ(TempoMap_HasKeyChangeIn(&map, 49152, 60000), 0);
}

TEST_F(TempoMapTest, LinearRampInsertsOnePointPerQuarter) {
    Set(0, 500000, HVTEMPO_CURVE_LINEAR);
    Set(98304, 250000);
    auto c = Changes();
    ASSERT_EQ(c.size(), 5u);
    const int64_t ticks[] = {0, 24576, 49152, 73728, 98304};
    const uint32_t tempos[] = {500000, 437500, 375000, 312500, 250000};
    const int64_t times[] = {0, 5000000, 9375000, 13125000, 16250000};
    const int32_t curves[] = {1, -1, -1, -1, 0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c[i].tick, ticks[i]);
        EXPECT_EQ(c[i].tempo, tempos[i]);
        EXPECT_EQ(c[i].time, times[i]);
        EXPECT_EQ(c[i].curve, curves[i]);
    }
    EXPECT_EQ(TempoMap_TicksToTime(&map, 98304 + 24576), 16250000 + 2500000);
    EXPECT_EQ(TempoMap_GetTempoAt(&map, 60000, nullptr), 375000u) << "the tempo steps with the points";
    int32_t index = -1;
    EXPECT_EQ(TempoMap_GetCurveAt(&map, 60000, &index), HVTEMPO_CURVE_LINEAR);
    EXPECT_EQ(index, 0);
    ASSERT_NE(map.userChanges, nullptr);
    EXPECT_EQ(map.userChanges->nItems, 2) << "the snapshot holds the user's changes";

    TempoMap_StripRampPoints(&map);
    c = Changes();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].tick, 0);
    EXPECT_EQ(c[1].tick, 98304);
}

TEST_F(TempoMapTest, RampShapes) {
    // From 400,000 to 200,000 over four quarters: D = -200,000, points at B = 1/4, 1/2, 3/4.
    struct Case {
        int32_t curve;
        uint32_t tempos[3];
    } cases[] = {
        {HVTEMPO_CURVE_LINEAR, {350000, 300000, 250000}},
        {7, {350000, 300000, 250000}}, // unknown shapes ramp linearly
        {HVTEMPO_CURVE_EASEOUT, {312500, 250000, 212500}},
        {HVTEMPO_CURVE_EASEIN, {387500, 350000, 287500}},
        {HVTEMPO_CURVE_S, {368750, 300000, 231250}},
        {HVTEMPO_CURVE_INVERSES, {312500, 300000, 287500}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.curve);
        ASSERT_EQ(TempoMap_Init(&map, 500000, 57, k44), S_OK);
        Set(0, 400000, k.curve);
        Set(98304, 200000);
        auto c = Changes();
        ASSERT_EQ(c.size(), 5u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(c[i + 1].tempo, k.tempos[i]) << i;
    }
    ASSERT_EQ(TempoMap_Init(&map, 500000, 57, k44), S_OK);
    Set(0, 400000, HVTEMPO_CURVE_STEP);
    Set(98304, 200000);
    EXPECT_EQ(Changes().size(), 2u) << "a step makes no points";
}

TEST_F(TempoMapTest, RampResolutionSetsThePointSpacing) {
    tHVAPPPREFS* prefs = &g_AppPrefs;
    const int32_t saved = prefs->tempoRampResolution;
    prefs->tempoRampResolution = 2; // one point per eighth note
    Set(0, 500000, HVTEMPO_CURVE_LINEAR);
    Set(49152, 250000);
    auto c = Changes();
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[1].tick, 12288);
    EXPECT_EQ(c[2].tempo, 375000u);
    prefs->tempoRampResolution = 0; // one point per half note: none fits in two quarters
    TempoMap_Refresh(&map, 1);
    EXPECT_EQ(Changes().size(), 2u);
    prefs->tempoRampResolution = saved;
}

TEST_F(TempoMapTest, PointOnAMeterChangeKeepsTheMeter) {
    Set(0, 500000, HVTEMPO_CURVE_LINEAR);
    Set(98304, 250000);
    Set(49152, 0, 0, 0, k34);
    auto c = Changes();
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[2].tick, 49152);
    EXPECT_EQ(c[2].tempo, 375000u);
    EXPECT_EQ(c[2].curve, HVTEMPO_CURVE_GENERATED);
    EXPECT_EQ(c[2].meter, k34);
    TempoMap_StripRampPoints(&map);
    c = Changes();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[1].tempo, 0u);
    EXPECT_EQ(c[1].curve, 0);
    EXPECT_EQ(c[1].meter, k34);
}

TEST_F(TempoMapTest, SuspendedRampsLoseTheirPointsUntilTheLastResume) {
    Set(0, 500000, HVTEMPO_CURVE_LINEAR);
    Set(98304, 250000);
    EXPECT_EQ(TempoMap_SuspendRamps(&map, 0), S_OK);
    EXPECT_EQ(TempoMap_SuspendRamps(&map, 0), S_OK);
    EXPECT_EQ(Changes().size(), 2u);
    EXPECT_EQ(Changes()[1].time, 20000000) << "times follow the unramped tempo";
    TempoMap_SuspendRamps(&map, 1);
    EXPECT_EQ(Changes().size(), 2u);
    TempoMap_SuspendRamps(&map, 1);
    EXPECT_EQ(Changes().size(), 5u);
    EXPECT_EQ(Changes()[4].time, 16250000);
    TempoMap_SuspendRamps(&map, 1);
    EXPECT_EQ(map.suspendCount, 0) << "an unpaired resume";
}

TEST_F(TempoMapTest, ChangesAtOneTick) {
    Set(0, 400000);
    Set(24576, 0, 0, 0, k34);
    ASSERT_EQ(TempoMap_SetChangeTick(&map, 1, 0), S_OK);
    Set(0, 300000);
    auto c = Changes();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].tempo, 300000u) << "the first of the two is updated";
    EXPECT_EQ(c[1].tempo, 0u);
    int32_t index = 0;
    int64_t tick = 49152;
    ASSERT_EQ(TempoMap_MoveChange(&map, &index, &tick), S_OK);
    EXPECT_EQ(index, 1);
    c = Changes();
    EXPECT_EQ(c[0].tick, 0);
    EXPECT_EQ(c[0].tempo, 300000u);
    EXPECT_EQ(c[1].tick, 49152);
    EXPECT_EQ(c[1].meter, k34) << "the second of two at the old tick moved";
}

TEST_F(TempoMapTest, MovingPastANeighbourSorts) {
    Set(24576, 400000);
    Set(49152, 300000);
    Set(73728, 200000);
    int32_t index = 0;
    int64_t tick = 73728;
    ASSERT_EQ(TempoMap_MoveChange(&map, &index, &tick), S_OK);
    EXPECT_EQ(index, 2) << "after the change already at that tick";
    auto c = Changes();
    EXPECT_EQ(c[0].tempo, 300000u);
    EXPECT_EQ(c[1].tempo, 200000u);
    EXPECT_EQ(c[2].tempo, 400000u);
    for (const HVTEMPOCHANGE& x : c) EXPECT_EQ(x.sortLast, 0);
    index = 5;
    EXPECT_EQ(TempoMap_MoveChange(&map, &index, &tick), E_INVALIDARG);
}

TEST_F(TempoMapTest, SettingValues) {
    EXPECT_EQ(TempoMap_SetValuesAt(&map, 0, 400000, 60, 0), S_OK);
    EXPECT_EQ(map.tempo, 400000u) << "no change before the tick: the defaults";
    EXPECT_EQ(map.key, 60u);
    EXPECT_EQ(TempoMap_SetValuesAt(&map, 0, 0xFFFFFFFFu, 0, 0), S_OK);
    EXPECT_EQ(map.tempo, 400000u) << "-1 does not clear a default";
    Set(24576, 300000, 0, 0, k34);
    EXPECT_EQ(TempoMap_SetValuesAt(&map, 30000, 0xFFFFFFFFu, 62, 0), S_OK);
    auto c = Changes();
    EXPECT_EQ(c[0].tempo, 0u);
    EXPECT_EQ(c[0].key, 62u);
    EXPECT_EQ(c[0].meter, k34);

    ASSERT_EQ(TempoMap_SetValuesAtIndex(&map, 0, 0, 250000, 0, 0, 0), S_OK);
    c = Changes();
    EXPECT_EQ(c[0].tempo, 250000u);
    EXPECT_EQ(c[0].key, 0u) << "a valid index sets every value";
    EXPECT_EQ(c[0].meter, 0u);
    Set(49152, 0, 0, 0, k68);
    ASSERT_EQ(TempoMap_SetValuesAtIndex(&map, -1, 60000, 200000, 0, 0, k34), S_OK);
    c = Changes();
    EXPECT_EQ(c[0].tempo, 200000u) << "to the last change that sets a tempo";
    EXPECT_EQ(c[1].meter, k34);
    ASSERT_EQ(TempoMap_SetValuesAtIndex(&map, -1, 10, 0, 0, 64, 0), S_OK);
    EXPECT_EQ(map.key, 64u) << "no change sets a key: the default";

    HVTEMPOMAP blank{};
    EXPECT_EQ(TempoMap_SetChange(&blank, 0, 1, 0, 0, 0, 1), E_INVALIDARG);
    EXPECT_EQ(TempoMap_SetValuesAt(&blank, 0, 1, 0, 0), E_INVALIDARG);
    EXPECT_EQ(TempoMap_SetValuesAtIndex(&blank, 0, 0, 1, 0, 0, 0), E_INVALIDARG);
    EXPECT_EQ(TempoMap_DeleteChange(&blank, 0), E_INVALIDARG);
    EXPECT_EQ(TempoMap_SetChangeTick(&blank, 0, 0), E_INVALIDARG);
    EXPECT_EQ(TempoMap_TicksToTime(&blank, 100), 0) << "conversions never fail";
}

struct Notices {
    int calls = 0;
};
void Count(void* context, double, uint32_t) {
    ++static_cast<Notices*>(context)->calls;
}

TEST_F(TempoMapTest, DeletingShiftingAndNotices) {
    Notices notices;
    PFNFXTEMPOSERVICE previous;
    void* previousContext;
    FxTempo_SetService(Count, &notices, &previous, &previousContext);
    Set(24576, 400000);
    Set(49152, 300000);
    Set(98304, 200000);
    EXPECT_EQ(notices.calls, 0) << "noNotify";
    EXPECT_EQ(TempoMap_DeleteRange(&map, 50000, 10000), S_OK);
    EXPECT_EQ(notices.calls, 0) << "nothing deleted, no refresh";
    EXPECT_EQ(TempoMap_DeleteRange(&map, 49152, 49152), S_OK);
    EXPECT_EQ(notices.calls, 1);
    EXPECT_EQ(Changes().size(), 2u);
    EXPECT_EQ(TempoMap_ShiftChanges(&map, 30000, 1000), S_OK);
    EXPECT_EQ(Changes()[0].tick, 24576);
    EXPECT_EQ(Changes()[1].tick, 99304);
    EXPECT_EQ(TempoMap_DeleteChange(&map, 0), S_OK);
    EXPECT_EQ(TempoMap_DeleteChange(&map, 1), E_INVALIDARG);
    EXPECT_EQ(Changes()[0].time, 99304 * 500000LL * 10 / 24576);
    EXPECT_EQ(notices.calls, 3);
    FxTempo_SetService(previous, previousContext, nullptr, nullptr);
}

TEST_F(TempoMapTest, ScalingClampingAndTheBpmRange) {
    Set(24576, 400000);
    ASSERT_EQ(TempoMap_ScaleTempos(&map, 0.5), S_OK);
    EXPECT_EQ(map.tempo, 250000u);
    EXPECT_EQ(Changes()[0].tempo, 200000u);
    int32_t low = 0, high = 0;
    TempoMap_GetBpmRange(&map, &low, &high);
    EXPECT_EQ(low, 240);
    EXPECT_EQ(high, 300);
    // 240 and 300 BPM clamped to 130.0 .. 250.0: 600,000,000 / 2500 = 240,000.
    ASSERT_EQ(TempoMap_ClampTempos(&map, 1300, 2500), S_OK);
    EXPECT_EQ(map.tempo, 250000u);
    EXPECT_EQ(Changes()[0].tempo, 240000u);
    ASSERT_EQ(TempoMap_Init(&map, 6000000, 57, k44), S_OK); // 10 BPM
    Set(10, 100000);                                        // 600 BPM
    TempoMap_GetBpmRange(&map, &low, &high);
    EXPECT_EQ(low, 20);
    EXPECT_EQ(high, 400);
    ASSERT_EQ(TempoMap_Init(&map, 461538, 57, k44), S_OK); // 130.000 BPM: rounded up it stays 130
    Set(20, 600000);
    TempoMap_GetBpmRange(&map, &low, &high);
    EXPECT_EQ(low, 100);
    EXPECT_EQ(high, 130);
}

TEST_F(TempoMapTest, CopyingARange) {
    Set(0, 400000);
    Set(24576, 0, 0, 0, k34);
    Set(49152, 300000);
    EXPECT_EQ(TempoMap_CopyRange(&map, 0, 49152, 40000, 1.0), E_INVALIDARG) << "overlap";
    EXPECT_EQ(TempoMap_CopyRange(&map, 0, 0, 200000, 1.0), E_INVALIDARG);
    EXPECT_EQ(TempoMap_CopyRange(&map, 0, 49152, 200000, 0.0001), E_INVALIDARG);
    EXPECT_EQ(TempoMap_CopyRange(&map, 0, 49152, 200000, 100.5), E_INVALIDARG);
    EXPECT_EQ(TempoMap_CopyRange(&map, 49152, 24576, 0, 2.0), E_INVALIDARG) << "backwards with a factor";
    Set(200000, 100000);
    ASSERT_EQ(TempoMap_CopyRange(&map, 0, 49152, 196608, 1.5), S_OK);
    auto c = Changes();
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[3].tick, 196608);
    EXPECT_EQ(c[3].tempo, 600000u);
    EXPECT_EQ(c[4].tick, 221184);
    EXPECT_EQ(c[4].meter, k34);
    EXPECT_EQ(c[4].tempo, 0u);
    ASSERT_EQ(TempoMap_CopyRange(&map, 196608, 24576, 0, 1.0), S_OK);
    EXPECT_EQ(Changes()[0].tempo, 600000u) << "the destination's changes are replaced";
}

TEST_F(TempoMapTest, MeasureLengths) {
    ASSERT_EQ(TempoMap_Init(&map, 500000, 57, k68), S_OK);
    int64_t tick = -1;
    EXPECT_DOUBLE_EQ(TempoMap_GetMeasureLength(&map, 0, &tick, 0), 73728.0);
    EXPECT_EQ(tick, 0);
    ASSERT_EQ(TempoMap_Init(&map, 500000, 57, k44), S_OK);
    Set(98304, 0, 0, 0, k34);
    Set(147456, 300000);
    ASSERT_EQ(TempoMap_SetMarkAtTick(&map, 100000, 80000.0, nullptr), 0) << "the change's byte offset";
    EXPECT_DOUBLE_EQ(TempoMap_GetMeasureLength(&map, 2, &tick, 0), 73728.0);
    EXPECT_EQ(tick, 98304);
    EXPECT_DOUBLE_EQ(TempoMap_GetMeasureLength(&map, 2, &tick, 1), 80000.0) << "the mark is larger";
    EXPECT_DOUBLE_EQ(TempoMap_GetMeasureLength(&map, 1, &tick, 0), 73728.0) << "the 3/4 change is index 0";
    EXPECT_DOUBLE_EQ(TempoMap_GetMeasureLength(&map, 0, &tick, 1), 98304.0) << "defaults: mark 0";
    EXPECT_EQ(tick, 0);
    EXPECT_DOUBLE_EQ(TempoMap_GetMeasureLength(&map, 99, &tick, 0), 73728.0);
}

TEST_F(TempoMapTest, TicksToMeasuresCountsAPartialMeasureBeforeAMeterChange) {
    Set(100000, 0, 0, 0, k34);
    HVTIMEDISPLAYSETTINGS format{};
    format.ticksPerQuarter = 24576;
    int64_t measures = -1, rest = -1;
    TempoMap_TicksToMeasures(&map, &format, 200000, &measures, &rest);
    EXPECT_EQ(measures, 3);
    EXPECT_EQ(rest, 26272);
    EXPECT_EQ(format.beatsPerMeasure, 3);
    EXPECT_EQ(format.noteValue, 4);
    TempoMap_TicksToMeasures(&map, &format, 50000, &measures, nullptr);
    EXPECT_EQ(measures, 0);
    EXPECT_EQ(format.beatsPerMeasure, 4);
    TempoMap_TicksToMeasures(&map, &format, -100000, &measures, &rest);
    EXPECT_EQ(measures, -1);
    EXPECT_EQ(rest, -1696) << "signed division truncates toward zero";
}

TEST_F(TempoMapTest, MeasuresAndTicksRoundTripOverBarAlignedMeters) {
    Set(98304, 0, 0, 0, k34);
    Set(98304 + 3 * 73728, 0, 0, 0, k68);
    EXPECT_EQ(TempoMap_MeasuresToTicks(&map, 24576, 2, 1, 10), 196618);
    EXPECT_EQ(TempoMap_MeasuresToTicks(&map, 24576, 0, 0, 0), 0);
    EXPECT_EQ(TempoMap_MeasuresToTicks(&map, 24576, 5, 2, 0), 98304 + 3 * 73728 + 73728 + 24576);
    HVTIMEDISPLAYSETTINGS format{};
    format.ticksPerQuarter = 24576;
    for (int64_t ticks = 0; ticks < 800000; ticks += 4099) {
        int64_t measures, rest;
        TempoMap_TicksToMeasures(&map, &format, ticks, &measures, &rest);
        EXPECT_EQ(TempoMap_MeasuresToTicks(&map, 24576, measures, 0, rest), ticks) << ticks;
    }
}

TEST_F(TempoMapTest, ConversionsRoundTripThroughRampsAndMeters) {
    Set(0, 500000, HVTEMPO_CURVE_EASEIN);
    Set(196608, 300000, HVTEMPO_CURVE_S);
    Set(250000, 0, 0, 0, k34);
    Set(393216, 700000);
    Set(500000, 0, 0, 61, 0);
    int64_t previous = INT64_MIN;
    for (int64_t ticks = 0; ticks < 700000; ticks += 977) {
        const int64_t time = TempoMap_TicksToTime(&map, ticks);
        EXPECT_GT(time, previous) << ticks;
        previous = time;
        EXPECT_EQ(TempoMap_TimeToTicks(&map, time), ticks) << ticks;
        // The live walk starts from the last change of any kind, whose time was truncated.
        EXPECT_NEAR(TempoMap_TicksToTimeLive(&map, ticks), time, 1) << ticks;
        EXPECT_EQ(TempoMap_TicksToTimeF(&map, static_cast<double>(ticks)), time) << ticks;
    }
    // Before zero the conversion truncates toward zero, so times there come back one tick short.
    EXPECT_EQ(TempoMap_TicksToTime(&map, -50000), -10172525);
    EXPECT_EQ(TempoMap_TimeToTicks(&map, -10172525), -49999);
}

TEST_F(TempoMapTest, LiveFormsUseThePlayOffsetsWhilePlaying) {
    map.playTimeOffset = 100;
    map.playTickOffset = 24576;
    EXPECT_EQ(TempoMap_TicksToTimeLive(&map, 24576), 5000100);
    EXPECT_EQ(TempoMap_TimeToTicksLive(&map, 5000000), 49152);
    const uint32_t status = HvTransport_GetStatus();
    HvTransport_SetStatus(status | HVTRANSPORT_S_PLAYING);
    EXPECT_EQ(TempoMap_TicksToTimeLive(&map, 49152), 5000100);
    EXPECT_EQ(TempoMap_TimeToTicksLive(&map, 5000100), 49152);
    HvTransport_SetStatus(status);
}

TEST_F(TempoMapTest, SafeConversionFallsBackToTheDefaultTempo) {
    Set(24576, 250000);
    EXPECT_EQ(TempoMap_TimeToTicksSafe(&map, 7500000), 49152);
    // A damaged change list: its items lie at an address nobody may read.
    tHVLIST damaged = *map.changes;
    damaged.pItems = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(0x10));
    tHVLIST* good = map.changes;
    map.changes = &damaged;
    EXPECT_EQ(TempoMap_TimeToTicksSafe(&map, 7500000), 36864);
    EXPECT_EQ(TempoMap_TimeToTicksSafe(&map, 7500001), 36864);
    EXPECT_EQ(TempoMap_TimeToTicksSafe(&map, -1), -1) << "floor";
    map.changes = good;
}

TEST_F(TempoMapTest, MarksOfMeterChanges) {
    int tag = 0;
    EXPECT_EQ(TempoMap_SetMarkAtTick(&map, 10, 1.5, &tag), -1) << "no meter change: the defaults";
    EXPECT_DOUBLE_EQ(map.defaultMarkValue, 1.5);
    Set(24576, 400000);
    Set(49152, 0, 0, 0, k34);
    EXPECT_EQ(TempoMap_SetMarkAtTick(&map, 60000, 2.5, &tag), static_cast<int64_t>(sizeof(HVTEMPOCHANGE)));
    void* data = nullptr;
    EXPECT_DOUBLE_EQ(TempoMap_GetMarkAtTick(&map, 49152, &data), 2.5);
    EXPECT_EQ(data, &tag);
    const int64_t t = TempoMap_TicksToTime(&map, 49152);
    EXPECT_DOUBLE_EQ(TempoMap_GetMark(&map, t, nullptr, 1), 2.5);
    EXPECT_DOUBLE_EQ(TempoMap_GetMark(&map, t - 1, nullptr, 1), 1.5);
    EXPECT_DOUBLE_EQ(TempoMap_GetMark(&map, t, nullptr, 0), 2.5);
    map.markOffset = -1;
    EXPECT_DOUBLE_EQ(TempoMap_GetMark(&map, t, nullptr, 1), 1.5);
}

TEST_F(TempoMapTest, TempoOverrideAppliesForOneCallOnly) {
    Set(24576, 0, 0, 0, k34);
    EXPECT_EQ(TempoMap_TimeToTicksWithTempoAt(&map, 5000000, 0, 250000), 24576) << "switch off";
    TempoMap_SetTempoOverride(1);
    EXPECT_EQ(TempoMap_TimeToTicksWithTempoAt(&map, 5000000, 0, 250000), 49152);
    EXPECT_EQ(TempoMap_GetTempoAtWithOverride(&map, 30000, 24576, 300000), 300000u);
    TempoMap_SetTempoOverride(0);
    EXPECT_EQ(map.tempo, 500000u);
    auto c = Changes();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].tempo, 0u) << "the meter change has no tempo again";
    EXPECT_EQ(c[0].meter, k34);
}

TEST(TempoHelpers, FixedTempoAndMeter) {
    EXPECT_EQ(Tempo_TicksToTimeAtBpm(0, 12345), 0);
    EXPECT_EQ(Tempo_TicksToTimeAtBpm(120, 24576), 5000000);
    EXPECT_EQ(Tempo_TicksToTimeAtBpm(120, 2), 407);
    EXPECT_EQ(Tempo_TicksToTimeAtBpm(120, -2), -407) << "half away from zero";
    EXPECT_EQ(Tempo_TicksToTimeAtBpm(120, 1), 203);
    EXPECT_EQ(Tempo_TicksToTimeAtBpm(120, -1), -203);
    EXPECT_EQ(Tempo_TimeToTicksAtBpm(120, 5000000), 24576);
    EXPECT_EQ(Tempo_TimeToTicksAtBpm(120, 203), 0);
    EXPECT_EQ(Tempo_TimeToTicksAtBpm(120, -1), -1);
    EXPECT_DOUBLE_EQ(Tempo_ToBpm(500000), 120.0);
    EXPECT_DOUBLE_EQ(Tempo_ToBpm(461538), 130.0);
    EXPECT_DOUBLE_EQ(Tempo_ToBpm(700000), 85.714);
    EXPECT_DOUBLE_EQ(Tempo_ToBpm(0), 0.0);

    HVTIMEDISPLAYSETTINGS format{};
    format.ticksPerQuarter = 24576;
    int64_t measures, rest;
    Meter_TicksToMeasures(k68, &format, 200000, &measures, &rest);
    EXPECT_EQ(format.beatsPerMeasure, 6);
    EXPECT_EQ(format.noteValue, 8);
    EXPECT_EQ(measures, 2);
    EXPECT_EQ(rest, 52544);
    Meter_TicksToMeasures(k68, &format, -80000, &measures, &rest);
    EXPECT_EQ(measures, -1);
    EXPECT_EQ(rest, -6272);
    EXPECT_EQ(Meter_MeasuresToTicks(k68, 24576, 2, 1, 3), 147456 + 12288 + 3);
    EXPECT_EQ(Meter_MeasuresToTicks(k68, 24576, -1, 0, 0), -73728);
    EXPECT_EQ(Meter_MeasuresToTicks(k34, 1000, 1, 1, 0), 3000 + 1000);
}

// The record form of a tempo description, against bytes built by hand.
std::vector<uint8_t> DescriptionBytes(int32_t headerSize = 40, int32_t count = 2, int32_t changeSize = 32) {
    std::vector<uint8_t> b;
    auto put32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put64 = [&b](uint64_t v) {
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(headerSize);
    put32(500000);
    put32(57);
    put32(0x00040004);
    put32(24576);
    put64(40000000);
    put32(count);
    put32(changeSize);
    put32(0);
    // Change 1: a tempo at a quarter into the range; change 2: a meter.
    put64(2500000);
    put64(24576);
    put32(400000);
    put32(0);
    put32(0);
    put32(1);
    put64(10000000);
    put64(98304);
    put32(0);
    put32(60);
    put32(0x00040003);
    put32(0);
    return b;
}

IStream* StreamOf(const std::vector<uint8_t>& bytes) {
    IStream* stream = nullptr;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    ULONG written = 0;
    stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    return stream;
}

std::vector<uint8_t> BytesOf(IStream* stream) {
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    std::vector<uint8_t> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    if (!bytes.empty()) stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    return bytes;
}

uint64_t Position(IStream* stream) {
    LARGE_INTEGER zero{};
    ULARGE_INTEGER at{};
    stream->Seek(zero, STREAM_SEEK_CUR, &at);
    return at.QuadPart;
}

TEST(TempoDescription, RecordMatchesHandBuiltBytesBothWays) {
    HVTEMPODESCRIPTION d{};
    ASSERT_EQ(TempoDescription_Init(&d), S_OK);
    d.tempo = 500000;
    d.key = 57;
    d.meter = 0x00040004;
    d.measureOffset = 24576;
    d.length = 40000000;
    HVTEMPODESCCHANGE items[2] = {{2500000, 24576, 400000, 0, 0, 1}, {10000000, 98304, 0, 60, 0x00040003, 0}};
    ASSERT_EQ(HvList_InsertList(&d.changes, -1, items, 2), S_OK);
    IStream* out = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &out), S_OK);
    ASSERT_EQ(TempoDescription_Write(&d, out), S_OK);
    EXPECT_EQ(BytesOf(out), DescriptionBytes());
    out->Release();

    IStream* in = StreamOf(DescriptionBytes());
    HVTEMPODESCRIPTION r{};
    ASSERT_EQ(TempoDescription_Read(in, &r), S_OK);
    EXPECT_EQ(Position(in), 40u + 64u);
    EXPECT_EQ(r.tempo, 500000u);
    EXPECT_EQ(r.key, 57u);
    EXPECT_EQ(r.meter, 0x00040004u);
    EXPECT_EQ(r.measureOffset, 24576);
    EXPECT_EQ(r.length, 40000000);
    ASSERT_EQ(r.changes.nItems, 2);
    const auto* c = reinterpret_cast<const HVTEMPODESCCHANGE*>(r.changes.pItems);
    EXPECT_EQ(c[0].time, 2500000);
    EXPECT_EQ(c[0].tick, 24576);
    EXPECT_EQ(c[0].tempo, 400000u);
    EXPECT_EQ(c[0].curve, 1);
    EXPECT_EQ(c[1].key, 60u);
    EXPECT_EQ(c[1].meter, 0x00040003u);
    in->Release();
    TempoDescription_Free(&r);
    TempoDescription_Free(&d);
}

TEST(TempoDescription, DamagedRecordsAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        HRESULT expected;
    };
    std::vector<uint8_t> truncated = DescriptionBytes();
    truncated.resize(truncated.size() - 5);
    std::vector<uint8_t> shortHeader = DescriptionBytes();
    shortHeader.resize(30);
    std::vector<Case> cases = {
        {"older header size", DescriptionBytes(36), static_cast<HRESULT>(0x8004E083)},
        {"unknown change size", DescriptionBytes(40, 2, 24), static_cast<HRESULT>(0x8004E083)},
        {"negative count", DescriptionBytes(40, -1), E_INVALIDARG},
        {"huge count", DescriptionBytes(40, 2000000), E_INVALIDARG},
        {"count past the bytes", DescriptionBytes(40, 900000), HV_E_READ},
        {"truncated change", truncated, HV_E_READ},
        {"truncated header", shortHeader, HV_E_READ},
        {"empty", {}, HV_E_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IStream* in = StreamOf(c.bytes);
        HVTEMPODESCRIPTION r{};
        EXPECT_EQ(TempoDescription_Read(in, &r), c.expected);
        if (c.expected == static_cast<HRESULT>(0x8004E083) && c.bytes[0] != 40) {
            EXPECT_EQ(Position(in), 0u) << "refused unread";
        }
        in->Release();
        TempoDescription_Free(&r);
    }
}

TEST_F(TempoMapTest, ExportedRangeImportsInItsPlaceInTheMeasure) {
    Set(98304, 400000);
    Set(196608, 0, 0, 0, k34);
    Set(245760, 600000, HVTEMPO_CURVE_LINEAR);
    Set(319488, 300000);
    const int64_t start = TempoMap_TicksToTime(&map, 49152);
    HVTEMPODESCRIPTION d{};
    ASSERT_EQ(TempoDescription_Init(&d), S_OK);
    ASSERT_EQ(TempoMap_ExportRange(&d, &map, start, 1000000000, 0), S_OK);
    EXPECT_EQ(d.tempo, 500000u);
    EXPECT_EQ(d.meter, k44);
    EXPECT_EQ(d.measureOffset, 49152);
    ASSERT_EQ(d.changes.nItems, 4) << "the generated points stay behind";
    const auto* c = reinterpret_cast<const HVTEMPODESCCHANGE*>(d.changes.pItems);
    EXPECT_EQ(c[0].tick, 49152);
    EXPECT_EQ(c[0].time, TempoMap_TicksToTime(&map, 98304) - start);
    EXPECT_EQ(c[2].curve, HVTEMPO_CURVE_LINEAR);

    // Through the record form and back into a map of its own.
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    ASSERT_EQ(TempoDescription_Write(&d, stream), S_OK);
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    HVTEMPODESCRIPTION read{};
    ASSERT_EQ(TempoDescription_Read(stream, &read), S_OK);
    stream->Release();
    HVTEMPOMAP copy{};
    ASSERT_EQ(TempoMap_ImportRange(&read, &copy), S_OK);
    auto original = Changes();
    ASSERT_EQ(TempoMap_GetChangeCount(&copy), original.size());
    for (size_t i = 0; i < original.size(); ++i) {
        SCOPED_TRACE(i);
        const auto* x = static_cast<HVTEMPOCHANGE*>(HvList_GetItem(copy.changes, static_cast<int>(i)));
        EXPECT_EQ(x->tick, original[i].tick);
        EXPECT_EQ(x->time, original[i].time);
        EXPECT_EQ(x->tempo, original[i].tempo);
        EXPECT_EQ(x->meter, original[i].meter);
        EXPECT_EQ(x->curve, original[i].curve);
    }
    HVTEMPODESCRIPTION again{};
    ASSERT_EQ(TempoMap_ExportRange(&again, &copy, start, 1000000000, 0), S_OK);
    EXPECT_EQ(again.measureOffset, d.measureOffset);
    ASSERT_EQ(again.changes.nItems, d.changes.nItems);
    EXPECT_EQ(memcmp(again.changes.pItems, d.changes.pItems, d.changes.nItems * sizeof(HVTEMPODESCCHANGE)),
              0);

    HVTEMPODESCRIPTION steps{};
    ASSERT_EQ(TempoMap_ExportRange(&steps, &map, start, 1000000000, 1), S_OK);
    EXPECT_EQ(steps.changes.nItems, 6) << "with the generated points as plain steps";
    const auto* s = reinterpret_cast<const HVTEMPODESCCHANGE*>(steps.changes.pItems);
    for (int i = 0; i < steps.changes.nItems; ++i) EXPECT_EQ(s[i].curve, 0);

    for (HVTEMPODESCRIPTION* x : {&d, &read, &again, &steps}) TempoDescription_Free(x);
    TempoMap_Free(&copy);
}

class ProjectTempo : public modeltest::ProjectTest {};

TEST_F(ProjectTempo, NewProjectsTakeThePreferenceDefaults) {
    HVTEMPOMAP* map = Project_GetTempoMap(project);
    EXPECT_EQ(map->tempo, 500000u);
    EXPECT_EQ(map->meter, k44);
    EXPECT_EQ(map->key, 57u);
    tHVAPPPREFS* prefs = &g_AppPrefs;
    const tHVAPPPREFS saved = *prefs;
    struct Case {
        double tempo, low, high;
        uint32_t expected;
    } cases[] = {{90, 30, 400, 666667},
                 {500, 30, 400, 279070},
                 {10, 30, 500, 226415},
                 {300, 30, 250, 428571},
                 {100, 600, 10, 285714}};
    for (const Case& c : cases) {
        prefs->defaultTempo = c.tempo;
        prefs->minDefaultTempo = c.low;
        prefs->maxDefaultTempo = c.high;
        EXPECT_EQ(TempoMap_DefaultTempoFromPreferences(), c.expected)
            << c.tempo << " " << c.low << " " << c.high;
    }
    *prefs = saved;
    prefs->defaultTempo = 60;
    prefs->defaultTimeSignature = (6u << 16) | 8u;
    HVPROJECT* other = Project_Create(1, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Project_GetTempoMap(other)->tempo, 1000000u);
    EXPECT_EQ(Project_GetTempoMap(other)->meter, k68) << "the preference's halves exchanged";
    Project_Close(other, 0, 1);
    *prefs = saved;
}

TEST_F(ProjectTempo, WrappersUseTheCurrentProject) {
    HVTEMPOMAP* map = Project_GetTempoMap(project);
    ASSERT_EQ(TempoMap_SetChange(map, 49152, 250000, 0, 0, k68, 1), S_OK);
    EXPECT_EQ(Project_TicksToTime(73728), 12500000);
    EXPECT_EQ(Project_TimeToTicks(12500000), 73728);
    EXPECT_EQ(Project_TimeToTicksSafe(12500000), 73728);
    EXPECT_DOUBLE_EQ(Project_GetBpmAt(0), 120.0);
    EXPECT_DOUBLE_EQ(Project_GetBpmAt(49152), 240.0);
    EXPECT_EQ(Project_GetMeterAt(49152), k68);
    EXPECT_DOUBLE_EQ(Project_GetTicksPerMeasureAt(0), 98304.0);
    EXPECT_DOUBLE_EQ(Project_GetTicksPerMeasureAt(50000), 73728.0);
    EXPECT_DOUBLE_EQ(Project_GetTicksPerBeatAt(50000), 12288.0);
    App_SetCurrentProject(nullptr);
    EXPECT_EQ(Project_TicksToTime(73728), 15000000) << "without a project: 120 BPM";
    App_SetCurrentProject(project);
}

TEST_F(ProjectTempo, TransportHooksActOnChangeOnly) {
    ClearWords();
    TempoMap_SetTransportMeter(k34);
    EXPECT_EQ(*HvApp_GetUpdateWord(HVUPDATE_FIRST) & HVUPD1_METER, HVUPD1_METER);
    ClearWords();
    TempoMap_SetTransportMeter(k34);
    EXPECT_EQ(*HvApp_GetUpdateWord(HVUPDATE_FIRST), 0u);
    EXPECT_EQ(TempoMap_GetTransportMeter(), k34);

    Notices notices;
    PFNFXTEMPOSERVICE previous;
    void* previousContext;
    FxTempo_SetService(Count, &notices, &previous, &previousContext);
    TempoMap_SetTransportBpm(97.0);
    TempoMap_SetTransportBpm(97.0);
    EXPECT_EQ(notices.calls, 1);
    EXPECT_DOUBLE_EQ(TempoMap_GetTransportBpm(), 97.0);
    FxTempo_SetService(previous, previousContext, nullptr, nullptr);
    TempoMap_SetTransportMeter(0);
    TempoMap_SetTransportBpm(0);
}

} // namespace
