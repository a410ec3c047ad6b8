// Envelope values against the curve formulas, computed by hand for each shape and point kind.
#include "audio/envelope_eval.h"

#include "envelope_points.h"

#include <gtest/gtest.h>

#include <vector>

namespace envelope_eval_test {

using envelopetest::Pt;

struct Case {
    int curve;
    float y0, y1;
    int64_t time;
    int64_t end;
    double expected; // by hand from the segment's formula
    int held;
};

// Two points (0, y0) and (1000, y1); the curve is that of the first point.
TEST(EnvelopeEvaluation, EachCurveShapeFollowsItsFormula) {
    const Case cases[] = {
        // linear: y0 + D/d*g
        {kHvCurveLinear, 0, 1, 250, -1, 0.25, -1},
        {kHvCurveLinear, 0, 1, -5, -1, -0.005, -1}, // before the first point: segment 0 extrapolates
        {kHvCurveLinear, 0, 1, 1000, -1, 1.0, 1},
        {kHvCurveLinear, 0, 1, 5000, -1, 1.0, 1},
        {kHvCurveLinear, 0, 1, 250, 500, 0.5, -1}, // end limit shortens the denominator
        {kHvCurveLinear, 2, -1, 400, -1, 2 - 3 * 0.4, -1},
        {7, 0, 1, 250, -1, 0.25, -1}, // an unknown code is linear
        // hold: y0 until the next point
        {kHvCurveHold, 0.5f, 1, 999, -1, 0.5, 0},
        {kHvCurveHold, 0.5f, 1, 0, -1, 0.5, 0},
        // fast: (y0-y1)/d^2*(d-g)^2 + y1
        {kHvCurveFast, 0, 1, 500, -1, 0.75, -1},
        {kHvCurveFast, 0, 1, 250, -1, 1 - 0.75 * 0.75, -1},
        {kHvCurveFast, 1, 0, 250, -1, 0.75 * 0.75, -1},
        // slow: y0 + D/d^2*g^2
        {kHvCurveSlow, 0, 1, 500, -1, 0.25, -1},
        {kHvCurveSlow, 0, 1, 750, -1, 0.5625, -1},
        {kHvCurveSlow, 2, 0, 500, -1, 2 - 2 * 0.25, -1},
        // smooth: y0 + D*(3u^2 - 2u^3)
        {kHvCurveSmooth, 0, 1, 500, -1, 0.5, -1},
        {kHvCurveSmooth, 0, 1, 250, -1, 0.15625, -1},
        {kHvCurveSmooth, 1, 0, 250, -1, 1 - 0.15625, -1},
        // sharp: y0 + D*(4u^3 - 6u^2 + 3u)
        {kHvCurveSharp, 0, 1, 500, -1, 0.5, -1},
        {kHvCurveSharp, 0, 1, 250, -1, 0.4375, -1},
        {kHvCurveSharp, 1, 0, 250, -1, 0.5625, -1},
        {kHvCurveSharp, 0, 1, 900, -1, 4 * 0.729 - 6 * 0.81 + 3 * 0.9, -1},
    };
    for (const Case& c : cases) {
        const tHVENVELOPE_PT p[2] = {Pt(0, c.y0, c.curve), Pt(1000, c.y1)};
        int held = 99;
        const float v = HvEnvelope_EvaluateArray(p, 2, c.time, c.end, 7.0f, &held);
        EXPECT_FLOAT_EQ(v, float(c.expected)) << "curve " << c.curve << " at " << c.time;
        EXPECT_EQ(held, c.held) << "curve " << c.curve << " at " << c.time;
    }
}

TEST(EnvelopeEvaluation, SharpFallingSegmentStaysBetweenItsValues) {
    const tHVENVELOPE_PT p[2] = {Pt(0, 1.0f, kHvCurveSharp), Pt(1000, 0.0f)};
    for (int t = 0; t <= 1000; t += 10) {
        const float v = HvEnvelope_EvaluateArray(p, 2, t, -1, 0, nullptr);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

TEST(EnvelopeEvaluation, PointCountsAndEqualTimes) {
    int held = 0;
    EXPECT_EQ(HvEnvelope_EvaluateArray(nullptr, 0, 5, -1, 0.75f, &held), 0.75f) << "no points: neutral";
    EXPECT_EQ(held, -1);
    const tHVENVELOPE_PT one[1] = {Pt(100, 0.3f)};
    for (int64_t t : {int64_t(-1000), int64_t(100), int64_t(1) << 40}) {
        EXPECT_EQ(HvEnvelope_EvaluateArray(one, 1, t, -1, 0, &held), 0.3f);
        EXPECT_EQ(held, 0);
    }
    // Two points at the same time: before it the zero-length segment gives the first value, from it the
    // second.
    const tHVENVELOPE_PT same[3] = {Pt(0, 0.0f), Pt(500, 0.2f), Pt(500, 0.9f)};
    EXPECT_FLOAT_EQ(HvEnvelope_EvaluateArray(same, 3, 250, -1, 0, &held), 0.1f);
    EXPECT_FLOAT_EQ(HvEnvelope_EvaluateArray(same, 3, 500, -1, 0, &held), 0.9f);
    const tHVENVELOPE_PT pair[2] = {Pt(500, 0.2f), Pt(500, 0.9f)};
    EXPECT_FLOAT_EQ(HvEnvelope_EvaluateArray(pair, 2, 100, -1, 0, &held), 0.2f);
    EXPECT_EQ(held, -1);
}

// The binary search gives the forward scan's segment at every time, many points with repeated times.
TEST(EnvelopeEvaluation, LookupMatchesTheForwardScan) {
    std::vector<tHVENVELOPE_PT> p;
    for (int i = 0; i < 200; ++i) p.push_back(Pt((i / 3) * 10, float(i % 7), (i % 5) - 2));
    for (int64_t t = -20; t < 700; ++t) {
        int i = 0;
        while (i + 1 < int(p.size()) && t >= p[i + 1].time) ++i;
        int held = 0;
        const float v = HvEnvelope_EvaluateArray(p.data(), int(p.size()), t, -1, 0, &held);
        if (i == int(p.size()) - 1) {
            EXPECT_EQ(v, p[i].value);
            continue;
        }
        const tHVENVELOPE_PT q[2] = {p[i], p[i + 1]};
        EXPECT_EQ(v, HvEnvelope_EvaluateArray(q, 2, t, -1, 0, nullptr)) << t;
    }
}

TEST(EnvelopeEvaluation, SegmentValueIsClampedAndGuardsZeroLengths) {
    tHVENVELOPE* e = nullptr;
    const tHVENVELOPE_PT p[3] = {Pt(0, 0.0f, kHvCurveLinear), Pt(1000, 2.0f, kHvCurveFast), Pt(1000, 1.0f)};
    ASSERT_EQ(HvEnvelope_Create(&e, 0, 1, 0.5, 0, 3, p), S_OK);
    EXPECT_DOUBLE_EQ(HvEnvelope_SegmentValue(e, 0, 250), 0.5);
    EXPECT_DOUBLE_EQ(HvEnvelope_SegmentValue(e, 0, 900), 1.0) << "clamped to the maximum";
    EXPECT_DOUBLE_EQ(HvEnvelope_SegmentValue(e, 1, 1000), 1.0) << "zero length: floor of one unit";
    EXPECT_DOUBLE_EQ(HvEnvelope_SegmentValue(e, 2, 5), 1.0) << "the last point";
    EXPECT_DOUBLE_EQ(HvEnvelope_SegmentValue(e, -1, 5), 1.0) << "a negative index is the last point";
    EXPECT_EQ(HvEnvelope_SegmentAt(e, -10), 0);
    EXPECT_EQ(HvEnvelope_SegmentAt(e, 1000), 2);
    HvEnvelope_FreeNow(e);
}

TEST(EnvelopeEvaluation, GainAndTenthsOfDecibels) {
    EXPECT_EQ(HvEnvelope_GainToDbTenths(2.0, -600), 60);
    EXPECT_EQ(HvEnvelope_GainToDbTenths(0.5, -600), -60);
    EXPECT_EQ(HvEnvelope_GainToDbTenths(-0.5, -600), -60);
    EXPECT_EQ(HvEnvelope_GainToDbTenths(0.0, -600), -600);
    EXPECT_EQ(HvEnvelope_GainToDbTenths(0.0001, -600), -600);
    EXPECT_EQ(HvEnvelope_GainToDbTenths(1.0, -600), 0);
    EXPECT_DOUBLE_EQ(HvEnvelope_DbTenthsToGain(-600, -600), 0.0);
    EXPECT_DOUBLE_EQ(HvEnvelope_DbTenthsToGain(-601, -600), 0.0);
    EXPECT_DOUBLE_EQ(HvEnvelope_DbTenthsToGain(0, -600), 1.0);
    EXPECT_NEAR(HvEnvelope_DbTenthsToGain(60, -600), 1.99526, 1e-5);
}

TEST(EnvelopeEvaluation, ReadProxyReadsThePublishedList) {
    tHVENVELOPE* e = nullptr;
    const tHVENVELOPE_PT p[2] = {Pt(0, 0.0f), Pt(1000, 1.0f)};
    ASSERT_EQ(HvEnvelope_Create(&e, 0, 2, 1, 0, 2, p), S_OK);
    {
        HVEnvelopeReadProxy proxy(e);
        EXPECT_EQ(proxy.GetList(), e->read);
        EXPECT_FLOAT_EQ(proxy.GetValueAt(250, -1), 0.25f);
        int held = 0;
        EXPECT_FLOAT_EQ(proxy.GetValueAndHeldPoint(2000, -1, &held), 1.0f);
        EXPECT_EQ(held, 1);
    }
    HVEnvelopeReadProxy none(nullptr);
    EXPECT_EQ(none.GetValueAt(5, -1), 0.0f);
    HvEnvelope_FreeNow(e);
}

} // namespace envelope_eval_test
