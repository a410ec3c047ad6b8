#include "skin/hvskyn.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(SkinDim, MakeDoublesAndMarksDialogUnits) {
    struct Case {
        int value, unit, expected;
    } cases[] = {{5, 0, 10}, {5, 1, 11}, {5, 2, 0},    {-2, 1, -3},
                 {0, 1, 1},  {0, 0, 0},  {-7, 0, -14}, {3, -1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(HvSkinDim_Make(c.value, c.unit), c.expected) << c.value << "," << c.unit;
}

TEST(SkinRecords, InitialisersGiveTheirFixedValues) {
    HvSkinDimPair pair = {7, 7};
    HvSkinDimPair_Init(&pair);
    EXPECT_EQ(pair.x, 0);
    EXPECT_EQ(pair.y, 0);
    HvSkinDimPair_Make(&pair, 4, 9);
    EXPECT_EQ(pair.x, 4);
    EXPECT_EQ(pair.y, 9);

    HvSkinRect content, clip;
    HvSkinRect_Make(&content, 1, 2, 3, 4);
    HvSkinRect_Init(&clip);
    HvSkinFillLayout layout;
    std::memset(&layout, 0xCD, sizeof layout);
    HvSkinFillLayout_Make(&layout, &content, &clip);
    EXPECT_EQ(layout.rcContent.left, 1);
    EXPECT_EQ(layout.rcContent.bottom, 4);
    EXPECT_EQ(layout.rcClip.right, 0);
    EXPECT_EQ(layout.offset.x, 0);
    EXPECT_EQ(layout.prefSize.y, 0);
    EXPECT_EQ(layout.border.nReserved, 0);
    for (HvSkinPaintSide& side : layout.border.sides) {
        EXPECT_EQ(side.nWidth, 0);
        EXPECT_EQ(side.color.color1.nKind, HVSKINCOLOR_LITERAL);
        EXPECT_EQ(side.color.color2.flOpacity, 1.0f);
        EXPECT_EQ(side.color.flBlend, 1.0f);
        EXPECT_EQ(side.color.fResolved, 0);
        EXPECT_EQ(side.color.rgbaResolved, 0xCDCDCDCDu) << "the resolved colour is not written";
        EXPECT_EQ(HvSkinColorValue_Resolve(&side.color, nullptr), 0u) << "transparent black";
        EXPECT_EQ(side.color.fResolved, 1);
    }
}

TEST(SkinRecords, PatternFillKeepsItsFieldOrder) {
    HvSkinColor black, white;
    HvSkinColor_MakeLiteral(&black, 0xFF000000);
    HvSkinColor_MakeLiteral(&white, 0xFFFFFFFF);
    HvSkinColorValue v1, v2;
    HvSkinColorValue_MakePlain(&v1, &black);
    HvSkinColorValue_MakePlain(&v2, &white);
    HvSkinPatternFill fill;
    HvSkinPatternFill_Make(&fill, HVSKINPATTERN_SINGLEDOTS, 0x005A0049, &v1, &v2, 3, 5);
    EXPECT_EQ(fill.nType, 0);
    EXPECT_EQ(fill.dwRop, 0x005A0049u);
    EXPECT_EQ(fill.xOrigin, 3);
    EXPECT_EQ(fill.yOrigin, 5);
    EXPECT_EQ(fill.color1.color1.dwValue, 0xFF000000u);
    EXPECT_EQ(fill.color2.color1.dwValue, 0xFFFFFFFFu);
    EXPECT_EQ(offsetof(HvSkinPatternFill, color1), 16u);
    EXPECT_EQ(offsetof(HvSkinColorValue, flBlend), 80u);
    EXPECT_EQ(offsetof(HvSkinColorValue, rgbaResolved), 88u);
}

TEST(SkinColor, ResolvesKindsOpacityAndBlend) {
    HvSkinColor c;
    HvSkinColor_MakeLiteral(&c, 0xFF336699);
    EXPECT_EQ(HvSkinColor_Resolve(&c, nullptr), 0xFF336699u);
    c.flOpacity = 0.5f;
    EXPECT_EQ(HvSkinColor_Resolve(&c, nullptr), 0x80336699u) << "255 * 0.5 + 0.5 truncated";
    c.nKind = 7;
    EXPECT_EQ(HvSkinColor_Resolve(&c, nullptr), 0u) << "an unknown kind is all zero";
    c.nKind = HVSKINCOLOR_SYSTEM;
    c.dwValue = COLOR_WINDOW;
    c.flOpacity = 1.0f;
    COLORREF sys = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(HvSkinColor_Resolve(&c, nullptr),
              0xFF000000u | (GetRValue(sys) << 16) | (GetGValue(sys) << 8) | GetBValue(sys));

    HvSkinColor a, b;
    HvSkinColor_MakeLiteral(&a, 0xFF0000FF);
    HvSkinColor_MakeLiteral(&b, 0x00FF0000);
    struct Case {
        float blend;
        uint32_t expected;
    } cases[] = {{1.0f, 0xFF0000FF},
                 {0.0f, 0x00FF0000},
                 {0.5f, 0x807F0080}}; // arithmetic shifts round the falling bytes up
    for (const Case& k : cases) {
        HvSkinColorValue v = {};
        v.color1 = a;
        v.color2 = b;
        v.flBlend = k.blend;
        EXPECT_EQ(HvSkinColorValue_Resolve(&v, nullptr), k.expected) << k.blend;
        v.color1.dwValue = 0; // resolved once: the stored colour answers
        EXPECT_EQ(HvSkinColorValue_Resolve(&v, nullptr), k.expected);
    }
}

TEST(SkinColor, HslAdjustmentsShiftScaleAndReplace) {
    HvSkinColor c;
    HvSkinColor_MakeLiteral(&c, 0xFFFF0000); // red
    c.dwAdjust = 1;
    c.flHueShift = 0.5f;
    c.flSaturationFactor = 1.0f;
    c.flLightnessFactor = 1.0f;
    EXPECT_EQ(HvSkinColor_Resolve(&c, nullptr), 0xFF00FFFFu) << "half a turn from red is cyan";
    c.flHueShift = 0.0f;
    c.flSaturationFactor = 0.0f;
    EXPECT_EQ(HvSkinColor_Resolve(&c, nullptr), 0xFF808080u) << "no saturation: grey of the same lightness";
    c.dwAdjust = 0x8;
    c.flSaturationFactor = 1.0f;
    c.flLightness = 1.0f;
    EXPECT_EQ(HvSkinColor_Resolve(&c, nullptr), 0xFFFFFFFFu) << "lightness replaced by 1";
    c.dwAdjust = 0x2;
    c.flHue = 1.0f / 3.0f;
    EXPECT_EQ(HvSkinColor_Resolve(&c, nullptr), 0xFF00FF00u) << "hue replaced by green";
}

TEST(SkinGrid, SectionMasksCombineIntoTheWholeGrid) {
    EXPECT_EQ(HVSKINGRID_TOPROW, 0x7u);
    EXPECT_EQ(HVSKINGRID_LEFTCOLUMN, 0x49u);
    EXPECT_EQ(HVSKINGRID_ALL, 0x1FFu);
    EXPECT_EQ(HVSKINGRID_TOPROW | HVSKINGRID_BOTTOMROW, 0x1C7u);
    EXPECT_EQ(HVSKINGRID_LEFTCOLUMN | HVSKINGRID_RIGHTCOLUMN, 0x16Du);
    // Rows and columns each cover every cell exactly once.
    EXPECT_EQ(HVSKINGRID_TOPROW + HVSKINGRID_MIDDLEROW + HVSKINGRID_BOTTOMROW, HVSKINGRID_ALL);
    EXPECT_EQ(HVSKINGRID_LEFTCOLUMN + (HVSKINGRID_LEFTCOLUMN << 1) + HVSKINGRID_RIGHTCOLUMN, HVSKINGRID_ALL);
}
