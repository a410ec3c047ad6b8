#include "rizu/hvtaskbarif.h"
#include "rizu/hvtimeconst.h"

#include <gtest/gtest.h>

#include <climits>

namespace hvtaskbarif_test {

class Recorder : public CHvAnimation {
public:
    void SetValue(double v) override { value = v; }
    double value = -1.0;
};

} // namespace hvtaskbarif_test

namespace hvtaskbarif_test {

TEST(Transition, ZeroDurationStaysAtTheStart) {
    HvTransition t;
    HvTransition_Init(&t);
    EXPECT_EQ(t.progress, 1.0f) << "a fresh transition counts as finished";
    HvTransition_SetDuration(&t, 0.0f);
    EXPECT_EQ(t.progress, 0.0f);
    EXPECT_EQ(t.inverse, 0.0f);
    HvTransition_Advance(&t, 5.0f);
    EXPECT_EQ(t.progress, 0.0f);
    EXPECT_TRUE(HvTransition_IsDone(&t));
}

TEST(Transition, ReversingRunsBackToTheStartAndClampsAtBothEnds) {
    HvTransition t;
    HvTransition_Init(&t);
    HvTransition_SetDuration(&t, 2.0f);
    HvTransition_Advance(&t, 0.5f);
    EXPECT_FLOAT_EQ(t.progress, 0.25f);
    EXPECT_FALSE(HvTransition_IsDone(&t));
    EXPECT_EQ(HvTransition_ToggleDirection(&t), 1);
    HvTransition_Advance(&t, 1.0f);
    EXPECT_EQ(t.progress, 0.0f);
    EXPECT_TRUE(HvTransition_IsDone(&t));
    HvTransition_SetDirection(&t, 0);
    HvTransition_Advance(&t, 10.0f);
    EXPECT_EQ(t.progress, 1.0f);
    EXPECT_EQ(t.elapsed, 2.0f);
    EXPECT_TRUE(HvTransition_IsDone(&t));
    HvTransition_Restart(&t);
    EXPECT_EQ(t.progress, 0.0f);
    HvTransition_Finish(&t);
    EXPECT_EQ(t.progress, 1.0f);
}

TEST(Transition, SineEasingMirrorsWhenReversed) {
    HvTransition t;
    HvTransition_Init(&t);
    HvTransition_SetDuration(&t, 1.0f);
    HvTransition_Advance(&t, 0.5f);
    const float in = HvTransition_GetEased(&t, 1), out = HvTransition_GetEased(&t, 2);
    EXPECT_NEAR(in, 1.0f - 0.7071068f, 1e-5f);
    EXPECT_NEAR(out, 0.7071068f, 1e-5f);
    EXPECT_NEAR(HvTransition_GetEased(&t, 3), 0.5f, 1e-5f);
    EXPECT_EQ(HvTransition_GetEased(&t, 0), 0.5f);
    HvTransition_SetDirection(&t, 1);
    EXPECT_NEAR(HvTransition_GetEased(&t, 1), out, 1e-6f);
    EXPECT_NEAR(HvTransition_GetEased(&t, 2), in, 1e-6f);
}

TEST(AnimTiming, CubicEasingAndClamping) {
    struct Case {
        int kind;
        double x, expected;
    } cases[] = {{2, 0.5, 0.875}, {1, 0.5, 0.125}, {0, 0.3, 0.3}, {1, -1.0, 0.0}, {2, 2.0, 1.0}, {7, 0.4, 0.4}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(HvAnim_Ease(c.kind, c.x), c.expected) << c.kind << " " << c.x;
}

TEST(AnimTiming, FractionRemainingAndSteps) {
    HvAnimTiming r = {1000, 4000, 0};
    EXPECT_EQ(HvAnim_GetFraction(&r, 3000), 0.5);
    EXPECT_EQ(HvAnim_GetFraction(&r, 0), 0.0);
    EXPECT_EQ(HvAnim_GetFraction(&r, 9000), 1.0);
    EXPECT_EQ(HvAnim_GetRemaining(&r, 2000), 0.75);
    EXPECT_EQ(HvAnim_GetRemaining(&r, 500), 1.0) << "before the start";
    r.duration = 0;
    EXPECT_EQ(HvAnim_GetFraction(&r, 0), 1.0);
    EXPECT_EQ(HvAnim_GetRemaining(&r, 5000), 1.0);

    Recorder a;
    a.timing = {0, 0, 2};
    EXPECT_FALSE(HvAnim_Step(&a, 10)) << "no duration: finished at once";
    EXPECT_EQ(a.value, 1.0);
    a.timing.duration = 100;
    EXPECT_TRUE(HvAnim_Step(&a, 50));
    EXPECT_DOUBLE_EQ(a.value, 0.875);
    EXPECT_FALSE(HvAnim_Step(&a, 100));
    EXPECT_EQ(a.value, 1.0);
    EXPECT_FALSE(HvAnim_Step(&a, 250));
    EXPECT_EQ(a.value, 1.0);
}

TEST(AnimTiming, ReverseContinuesFromTheMirroredPoint) {
    HvAnimator animator = {0};
    HvAnimTiming r = {};
    HvAnim_Start(&animator, &r, 10'000'000); // one second
    const int64_t started = r.start;
    HvAnim_Reverse(&animator, &r);
    // Just after the start nearly all of it remains, so the reversed start lies about one duration earlier.
    EXPECT_LE(r.start, started - 9'000'000);
    EXPECT_GE(HvAnim_GetFraction(&r, started), 0.9);
}

TEST(AnimTiming, RatesAndTimerIntervals) {
    HvAnimRateSettings s;
    HvAnim_InitRates(&s);
    EXPECT_EQ(s.rates[0], 10.0);
    EXPECT_EQ(s.rates[1], 30.0);
    EXPECT_EQ(HvAnim_GetTimerInterval(&s, 0.0, true), 100u);
    EXPECT_EQ(HvAnim_GetTimerInterval(&s, 0.0, false), 33u);
    EXPECT_EQ(s.valid[1], 1);
    s.rates[1] = 0.0;
    EXPECT_EQ(HvAnim_GetTimerInterval(&s, 5.0, false), 0u);
    EXPECT_EQ(s.valid[1], 0);
}

TEST(AnimTiming, SetsFindTheirActiveMembersAndTargets) {
    Recorder a, b;
    CHvAnimation* items[] = {&a, nullptr, &b};
    HvAnimSet set = {items, 3};
    EXPECT_FALSE(HvAnim_AnyActive(&set));
    b.state = 1;
    EXPECT_TRUE(HvAnim_AnyActive(&set));
    EXPECT_TRUE(HvAnim_ContainsTarget(&set, &a));
    Recorder c;
    EXPECT_FALSE(HvAnim_ContainsTarget(&set, &c));
    EXPECT_FALSE(HvAnim_AnyActive(nullptr));
}

TEST(Fraction, ApproximatesFrameRatesAndSimpleValues) {
    struct Case {
        double x;
        int32_t num, den;
    } cases[] = {{0.5, 1, 2},
                 {29.97002997, 30000, 1001},
                 {-0.75, -3, 4},
                 {25.0, 25, 1},
                 {23.976023976, 24000, 1001},
                 {0.0, 0, 1},
                 {1e-10, 0, 1},
                 {3e9, INT_MAX, 1}};
    for (const Case& c : cases) {
        int32_t n = -99, d = -99;
        HvMath_ToFraction(c.x, &n, &d);
        EXPECT_EQ(n, c.num) << c.x;
        EXPECT_EQ(d, c.den) << c.x;
    }
}

TEST(Fraction, BoundedKeepsToItsLimit) {
    struct Case {
        double x;
        int32_t limit, num, den;
    } cases[] = {{-2.0, 100, 0, 1}, {0.0, 100, 0, 1},  {100.0, 100, 100, 1}, {250.0, 100, 100, 1},
                 {0.005, 100, 0, 1}, {0.25, 100, 1, 4}, {1.5, 100, 3, 2},    {0.4, 0, 0, 1}};
    for (const Case& c : cases) {
        int32_t n = -99, d = -99;
        EXPECT_EQ(HvMath_ToFractionBounded(c.x, &n, &d, c.limit), c.limit);
        EXPECT_EQ(n, c.num) << c.x;
        EXPECT_EQ(d, c.den) << c.x;
    }
}

TEST(TaskbarProgress, WithoutAWindowNothingIsAttached) {
    CHvTaskbarInterface* t = CHvTaskbarInterface::Get();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(CHvTaskbarInterface::Get(), t) << "one global instance";
    t->Attach(nullptr);
    EXPECT_EQ(t->GetWindow(), nullptr);
    t->SetProgress(100); // no list: nothing to flash
    EXPECT_FALSE(t->HasFlashed());
    t->Clear();
    CHvTaskbarInterface::DestroyGlobal();
}

TEST(TimeConstants, NoTimeLiesBelowEveryTime) {
    EXPECT_EQ(HVTIME_NONE, INT64_MIN);
    EXPECT_LT(HVTIME_NONE, INT64_MIN + 1);
    EXPECT_EQ(HVTIME_ZERO_MS, 0);
}

} // namespace hvtaskbarif_test
