// The units and limits of the Paste Repeat dialog.
#include "project/persist/paste_repeat_dialog.h"

#include <gtest/gtest.h>

namespace paste_repeat_dialog_test {

TEST(PasteRepeatUnits, EachUnitsLengthAt120BeatsPerMinuteInFourFourAnd25Frames) {
    const PasteRepeatRuler ruler = {120.0, 4, 4, 25.0};
    const double expected[PASTEREPEAT_UNITS] = {60000, 1000, 1, 40, 2000, 500, 1000.0 / 3, 250, 500.0 / 3,
                                                125,   250.0 / 3, 62.5, 125.0 / 3};
    for (int unit = 0; unit < PASTEREPEAT_UNITS; ++unit)
        EXPECT_DOUBLE_EQ(PasteRepeat_UnitMilliseconds(unit, ruler), expected[unit]) << "unit " << unit;
    EXPECT_EQ(PasteRepeat_UnitMilliseconds(13, ruler), 0);
    EXPECT_EQ(PasteRepeat_UnitMilliseconds(5, PasteRepeatRuler{120.0, 4, 2, 25.0}), 0)
        << "a beat note below a quarter gives no note lengths";
}

TEST(PasteRepeatUnits, CountAndIntervalAreClampedOnBothSides) {
    EXPECT_EQ(PasteRepeat_ClampCount(0, 100), 1);
    EXPECT_EQ(PasteRepeat_ClampCount(-5, 100), 1);
    EXPECT_EQ(PasteRepeat_ClampCount(100, 100), 100);
    EXPECT_EQ(PasteRepeat_ClampCount(101, 100), 100);
    EXPECT_EQ(PasteRepeat_ClampInterval(0.5), 1.0);
    EXPECT_EQ(PasteRepeat_ClampInterval(65536), 65536.0);
    EXPECT_EQ(PasteRepeat_ClampInterval(65536.5), 65536.0);
    EXPECT_EQ(PasteRepeat_ClampInterval(2.25), 2.25);
}

} // namespace paste_repeat_dialog_test
