// The rate steps of jog and shuttle: the speed table, the range limits, fine quarters and the preset rows.
#include "timeline/edit/jogshuttle.h"

#include <gtest/gtest.h>

namespace jogshuttle_test {

TEST(Shuttle, PressesClimbTheSpeedTableWithinTheRangeAndScrubLimits) {
    struct Case {
        double rate;
        int direction;
        bool fine;
        int range;
        float maxScrub;
        double expected;
    };
    const Case cases[] = {
        // From a stop, and against the running direction: normal speed that way.
        {0.0, 1, false, 2, 20.f, 1.0},
        {0.0, -1, false, 2, 20.f, -1.0},
        {4.0, -1, false, 2, 20.f, -1.0},
        {-10.0, 1, false, 2, 20.f, 1.0},
        // The next speed above the rate, up to 20 and staying there.
        {1.0, 1, false, 2, 20.f, 1.5},
        {1.5, 1, false, 2, 20.f, 2.0},
        {2.0, 1, false, 2, 20.f, 4.0},
        {4.0, 1, false, 2, 20.f, 10.0},
        {10.0, 1, false, 2, 20.f, 20.0},
        {20.0, 1, false, 2, 20.f, 20.0},
        {-2.0, -1, false, 2, 20.f, -4.0},
        // Below normal speed the next one is 1.5; between entries the next above the lower one.
        {0.5, 1, false, 2, 20.f, 1.5},
        {3.0, 1, false, 2, 20.f, 4.0},
        // The range limits 2, 4 and 20, then "Maximum Scrub speed".
        {2.0, 1, false, 0, 20.f, 2.0},
        {2.0, 1, false, 1, 20.f, 4.0},
        {4.0, 1, false, 1, 20.f, 4.0},
        {4.0, 1, false, 2, 3.f, 3.0},
        {-4.0, -1, false, 2, 3.f, -3.0},
        {2.0, 1, false, 7, 20.f, 4.0},
        {2.0, 1, false, -3, 20.f, 2.0},
        // Fine: quarters, never landing on 0.
        {1.0, 1, true, 2, 20.f, 1.25},
        {0.25, -1, true, 2, 20.f, -0.25},
        {-0.25, 1, true, 2, 20.f, 0.25},
        {0.5, -1, true, 2, 20.f, 0.25},
        {2.0, 1, true, 0, 20.f, 2.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shuttle_NextRate(c.rate, c.direction, c.fine, c.range, c.maxScrub), c.expected)
            << c.rate << " dir " << c.direction << " fine " << c.fine << " range " << c.range;
}

TEST(Jog, PlayingStepsMoveTheRateByQuartersWithinTheRange) {
    struct Case {
        double rate;
        bool reverse;
        int range;
        double expected;
    };
    const Case cases[] = {
        {1.0, false, 1, 1.25}, {1.25, false, 1, 1.5}, {0.25, true, 1, 0.0},  {0.0, true, 1, -0.25},
        {1.1, false, 1, 1.25}, {3.9, false, 1, 4.0},  {4.0, false, 1, 4.0},  {-2.0, true, 0, -2.0},
        {2.0, false, 0, 2.0},  {19.9, false, 2, 20.0}, {1.9, false, 0, 2.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Jog_NextRate(c.rate, c.reverse, c.range), c.expected) << c.rate << " reverse " << c.reverse;
}

TEST(Shuttle, PresetRowsPerRange) {
    const double rows[3][7] = {{0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0},
                               {0.25, 0.5, 1.0, 1.5, 2.0, 3.0, 4.0},
                               {0.5, 1.0, 1.5, 2.0, 4.0, 10.0, 20.0}};
    for (int r = 0; r < 3; ++r)
        for (int p = 0; p < 7; ++p) EXPECT_EQ(Shuttle_PresetRate(r, p), rows[r][p]) << r << " " << p;
    EXPECT_EQ(Shuttle_PresetRate(-1, 1), 0.5) << "a negative range counts as 0";
    EXPECT_EQ(Shuttle_PresetRate(3, 1), 1.0) << "one above 2 counts as 2";
    EXPECT_EQ(Shuttle_RateLimit(0), 2.0);
    EXPECT_EQ(Shuttle_RateLimit(1), 4.0);
    EXPECT_EQ(Shuttle_RateLimit(2), 20.0);
}

} // namespace jogshuttle_test
