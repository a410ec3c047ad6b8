#include "rizu/hvpowercurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace hvpowercurve_test {

TEST(PowerCurve, APowerOfOneOrNotANumberIsStraight) {
    CHvPowerCurve curve;
    EXPECT_EQ(curve.m_flPower, 1.0f);
    EXPECT_EQ(curve.m_flGain, 100.0f);
    EXPECT_EQ(curve.m_flOffset, 0.0f);
    EXPECT_EQ(curve.m_flExponent, 1.0f);
    EXPECT_EQ(curve.m_fLowPower, 1);
    EXPECT_EQ(curve.m_nUser, 0);
    curve.SetPower(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(curve.m_flGain, 100.0f);
    EXPECT_EQ(curve.m_flOffset, 0.0f);
    EXPECT_EQ(curve.m_fLowPower, 1);
}

TEST(PowerCurve, PowersAboveAndBelowOneDeriveTheirParameters) {
    // Values worked by hand from the formulas in single precision.
    const struct {
        float power;
        float gain, offset, scale, exponent;
        uint8_t low;
    } cases[] = {
        // p = 2: r = 0.5, k = 0.5^-0.9418052 x 0.038183767, e = 0.5^1.8836104, y = (e k)^0.5, c = (k - y)/(y - 1)
        {2.0f, 0.0733484f, 0.0787418f, 0.9270059f, 0.2710047f, 0},
        // p = 0.5: r = 2, k = 2^-0.9418052 x 0.038183767, a = k^0.5, c = (e k - a)/(a - 1)
        {0.5f, 0.0198777f, 0.0787418f, 0.0f, 3.6899734f, 1},
    };
    for (const auto& c : cases) {
        CHvPowerCurve curve;
        curve.SetPower(c.power);
        EXPECT_NEAR(curve.m_flGain, c.gain, 1e-5f) << c.power;
        EXPECT_NEAR(curve.m_flOffset, c.offset, 1e-5f) << c.power;
        EXPECT_NEAR(curve.m_flExponent, c.exponent, 1e-5f) << c.power;
        EXPECT_EQ(curve.m_fLowPower, c.low) << c.power;
        if (c.power > 1) EXPECT_FLOAT_EQ(curve.m_flScale, 1.0f / (curve.m_flOffset + 1.0f));
    }
}

TEST(PowerCurve, SettingThePowerFreesTheTablesItOwns) {
    CHvPowerCurve curve;
    curve.m_hTables[0] = GlobalAlloc(GMEM_FIXED, 256);
    curve.m_hTables[1] = GlobalAlloc(GMEM_FIXED, 256);
    curve.SetPower(2.2f);
    EXPECT_EQ(curve.m_hTables[0], nullptr);
    EXPECT_EQ(curve.m_hTables[1], nullptr);
    curve.m_hTables[1] = GlobalAlloc(GMEM_FIXED, 16);
    curve.FreeTables();
    EXPECT_EQ(curve.m_hTables[1], nullptr);
    curve.FreeTables();
}

} // namespace hvpowercurve_test
