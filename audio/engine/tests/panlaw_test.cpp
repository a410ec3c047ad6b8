// The pan laws against values worked out by hand from the laws' formulas.
#include "audio/engine/panlaw.h"

#include <gtest/gtest.h>

#include <cmath>

namespace panlaw_test {

tHVENGINE_PANPOSITION At(float x, float y = 0.0f, float centre = 0.0f, float g0 = 1.0f, float g1 = 1.0f) {
    return tHVENGINE_PANPOSITION{g0, g1, x, y, centre, 0.0f, -9};
}

tHVENGINE_PAN2STEREO Matrix(int type, const tHVENGINE_PANPOSITION& p, unsigned pair = 0) {
    tHVENGINE_PAN2STEREO m{-7.0f, -7.0f, -7.0f, -7.0f};
    HvPanLaw_ComputeMatrix(&p, &m, type, pair);
    return m;
}

struct StereoCase {
    int type;
    float x;
    float g0, g1;
    double m00, m11, m01, m10;
};

// p(t) of the constant-power law at the quarter points: p(0.25), p(0.5), p(0.75).
constexpr double kP25 = 1.17157287525381 * 0.015625 - 2.5857864376269 * 0.0625 + 2.41421356237309 * 0.25;
constexpr double kP50 = 1.17157287525381 * 0.125 - 2.5857864376269 * 0.25 + 2.41421356237309 * 0.5;
constexpr double kP75 = 1.17157287525381 * 0.421875 - 2.5857864376269 * 0.5625 + 2.41421356237309 * 0.75;
const double kMinus3 = std::pow(10.0, -3.0 / 20.0);
const double kMinus6 = std::pow(10.0, -6.0 / 20.0);

TEST(PanLaw, StereoFormsMatchTheLaws) {
    const StereoCase cases[] = {
        // Add channels: the far input folds into the near output.
        {HVPAN_ADD, 0.0f, 1, 1, 1, 1, 0, 0},
        {HVPAN_ADD, -1.0f, 1, 1, 1, 0, 0, 1},
        {HVPAN_ADD, -0.5f, 0.5f, 2, 0.5, 1, 0, 0.25},
        {HVPAN_ADD, 0.25f, 2, 0.5f, 1.5, 0.5, 0.125, 0},
        {HVPAN_ADD, 1.0f, 1, 1, 0, 1, 1, 0},
        // Constant power: the cubic curve on each side.
        {HVPAN_CONSTANTPOWER, 0.0f, 1, 1, kP50, kP50, 0, 0},
        {HVPAN_CONSTANTPOWER, -0.5f, 1, 1, kP75, kP25, 0, 0},
        {HVPAN_CONSTANTPOWER, 0.5f, 2, 0.5f, 2 * kP25, 0.5 * kP75, 0, 0},
        {HVPAN_CONSTANTPOWER, -1.0f, 1, 1, 1, 0, 0, 0},
        {HVPAN_CONSTANTPOWER, 1.0f, 1, 1, 0, 1, 0, 0},
        // Balance at 0 dB: the far side falls linearly, the near side stays.
        {HVPAN_BALANCE0, 0.0f, 1, 1, 1, 1, 0, 0},
        {HVPAN_BALANCE0, -1.0f, 1, 1, 1, 0, 0, 0},
        {HVPAN_BALANCE0, 0.5f, 1, 0.5f, 0.5, 0.5, 0, 0},
        // Balance at -3 and -6 dB: both sides attenuated at the centre, the near side rises in dB.
        {HVPAN_BALANCE3, 0.0f, 1, 1, kMinus3, kMinus3, 0, 0},
        {HVPAN_BALANCE3, -1.0f, 1, 1, 1, 0, 0, 0},
        {HVPAN_BALANCE3, 0.5f, 1, 1, 0.5 * kMinus3, std::pow(10.0, 1.5 / 20.0) * kMinus3, 0, 0},
        {HVPAN_BALANCE6, 0.0f, 1, 1, kMinus6, kMinus6, 0, 0},
        {HVPAN_BALANCE6, -0.5f, 1, 1, std::pow(10.0, 3.0 / 20.0) * kMinus6, 0.5 * kMinus6, 0, 0},
        // Film in stereo is constant power.
        {HVPAN_FILM, 0.0f, 1, 1, kP50, kP50, 0, 0},
        {HVPAN_FILM, -0.5f, 1, 1, kP75, kP25, 0, 0},
    };
    for (const StereoCase& c : cases) {
        const tHVENGINE_PAN2STEREO m = Matrix(c.type, At(c.x, 0, 0, c.g0, c.g1));
        SCOPED_TRACE(testing::Message() << "type " << c.type << " x " << c.x);
        EXPECT_NEAR(m.in0ToOut0, c.m00, 1e-6);
        EXPECT_NEAR(m.in1ToOut1, c.m11, 1e-6);
        EXPECT_NEAR(m.in0ToOut1, c.m01, 1e-6);
        EXPECT_NEAR(m.in1ToOut0, c.m10, 1e-6);
    }
    EXPECT_NEAR(kP50, 0.70710678, 1e-6);
    EXPECT_NEAR(kP75, 0.8504, 1e-4);
}

TEST(PanLaw, LinearLawsAreSinglePrecisionProducts) {
    // Add channels and the 0 dB balance multiply in float: the results are those products exactly.
    const float x = -0.3f, g0 = 0.7f, g1 = 0.9f;
    const tHVENGINE_PAN2STEREO add = Matrix(HVPAN_ADD, At(x, 0, 0, g0, g1));
    EXPECT_EQ(add.in1ToOut1, (x + 1.0f) * g1);
    EXPECT_EQ(add.in1ToOut0, -x * g0);
    const tHVENGINE_PAN2STEREO balance = Matrix(HVPAN_BALANCE0, At(x, 0, 0, g0, g1));
    EXPECT_EQ(balance.in0ToOut0, g0);
    EXPECT_EQ(balance.in1ToOut1, (x + 1.0f) * g1);
}

TEST(PanLaw, SurroundPairs) {
    // Constant power with the centre at 1 leaves the front pair silent; the centre pair carries the front.
    tHVENGINE_PAN2STEREO front = Matrix(HVPAN_CONSTANTPOWER, At(0, 1, 1), 0x03);
    EXPECT_EQ(front.in0ToOut0, 0.0f);
    EXPECT_EQ(front.in1ToOut1, 0.0f);
    tHVENGINE_PAN2STEREO centre = Matrix(HVPAN_CONSTANTPOWER, At(0, 1, 1), 0x0C);
    EXPECT_NEAR(centre.in0ToOut0, 0.5, 1e-6);
    EXPECT_EQ(centre.in0ToOut0, centre.in1ToOut0);
    // The LFE output is gated off by the default speaker mask (bit 0x08 clear).
    EXPECT_EQ(centre.in1ToOut1, 0.0f);
    EXPECT_EQ(centre.in0ToOut1, 0.0f);
    tHVENGINE_PANPOSITION withLfe = At(0, 1, 1);
    withLfe.speakerMask = 0x3F;
    tHVENGINE_PAN2STEREO lfe{};
    HvPanLaw_ComputeMatrix(&withLfe, &lfe, HVPAN_CONSTANTPOWER, 0x0C);
    EXPECT_EQ(lfe.in1ToOut1, 0.5f);
    EXPECT_EQ(lfe.in0ToOut1, 0.5f);

    // Film straight ahead on the circle with the centre at 1: all on the centre speaker.
    centre = Matrix(HVPAN_FILM, At(0, 1, 1), 0x0C);
    EXPECT_NEAR(centre.in0ToOut0, 0.5, 1e-6);
    front = Matrix(HVPAN_FILM, At(0, 1, 1), 0x03);
    EXPECT_NEAR(front.in0ToOut0, 0.0, 1e-6);
    EXPECT_NEAR(front.in1ToOut1, 0.0, 1e-6);
    // Film at the middle of the room: every speaker its diffuse share.
    const tHVENGINE_PAN2STEREO rear = Matrix(HVPAN_FILM, At(0, 0, 0), 0x30);
    EXPECT_NEAR(rear.in0ToOut0, std::sqrt(0.2), 1e-6);
    EXPECT_NEAR(rear.in1ToOut1, std::sqrt(0.2), 1e-6);
    // Film at 30 degrees left: the front-left speaker alone, from either neighbouring sector.
    const float x30 = static_cast<float>(-std::sin(3.14159265358979 / 6));
    const float y30 = static_cast<float>(std::cos(3.14159265358979 / 6));
    front = Matrix(HVPAN_FILM, At(x30, y30, 0.5f), 0x03);
    EXPECT_NEAR(front.in0ToOut0, 1.0, 1e-4);
    EXPECT_NEAR(front.in1ToOut1, 0.0, 1e-4);

    // Add channels in 5.1: behind the middle the front pair fades linearly with y.
    front = Matrix(HVPAN_ADD, At(0, -0.5f), 0x03);
    EXPECT_EQ(front.in0ToOut0, 0.5f);
    EXPECT_EQ(front.in1ToOut1, 0.5f);
}

TEST(PanLaw, UnknownTypesAndPartialPairsLeaveTheMatrixAlone) {
    for (const auto& [type, pair] : {std::pair{6, 0u}, std::pair{-1, 0u}, std::pair{1, 0x01u}, std::pair{0, 0x05u}}) {
        const tHVENGINE_PAN2STEREO m = Matrix(type, At(0.25f), pair);
        EXPECT_EQ(m.in0ToOut0, -7.0f) << type << " " << pair;
        EXPECT_EQ(m.in1ToOut1, -7.0f);
        EXPECT_EQ(m.in0ToOut1, -7.0f);
        EXPECT_EQ(m.in1ToOut0, -7.0f);
    }
}

TEST(PanLaw, LevelDifferenceSearchesMeetTheirTarget) {
    double x = 0;
    EXPECT_EQ(HvPanLaw_FindXForLevelDifference(HVPAN_CONSTANTPOWER, 6.0, 0.0, &x), 0);
    tHVENGINE_PANPOSITION p = At(static_cast<float>(x));
    tHVENGINE_PAN2STEREO m{};
    HvPanLaw_ComputeMatrix(&p, &m, HVPAN_CONSTANTPOWER, 0x30);
    const double ratio = (m.in0ToOut0 + m.in1ToOut0) / (m.in1ToOut1 + m.in0ToOut1);
    EXPECT_NEAR(ratio, std::pow(10.0, 6.0 / 20.0), 0.011 * std::pow(10.0, 6.0 / 20.0));
    EXPECT_LT(x, 0.0); // louder on the left: left of the middle
    double radius = 0.5;
    EXPECT_EQ(HvPanLaw_FindContourRadius(1, 0, 3, 1, 0, &radius), E_FAIL);
    EXPECT_EQ(radius, 0.5);
}

} // namespace panlaw_test
