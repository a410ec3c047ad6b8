#include "rizu/divazaz/hvskinmgr.h"

#include <gtest/gtest.h>

namespace hvskinmgr_test {

// Counts the pixels each brush rebuild darkens, and the reload notifications.
class CountingPainter : public CHvSkinManager {
public:
    HRESULT DarkenPixel(HDC dc, int x, int y, int amount) override {
        ++darkened;
        return CHvSkinManager::DarkenPixel(dc, x, y, amount);
    }
    void OnGlyphsReloaded() override { ++reloads; }
    int darkened = 0;
    int reloads = 0;
};

// Pixels of the frame brushes: top 8x8, bottom 8x16, left 8x752, right 16x752, four corners.
constexpr int kAll = 64 + 128 + 8 * 752 + 16 * 752 + 64 + 3 * 256;
constexpr int kRightSide = 16 * 752 + 256 + 256;
constexpr int kBottomSide = 128 + 256 + 256;

} // namespace hvskinmgr_test

namespace hvskinmgr_test {

TEST(ClassicPainter, BrushesAreRebuiltOnlyForTheEdgesASizeChangeMoves) {
    CountingPainter painter;
    struct Step {
        RECT rect;
        bool force;
        int darkened;
    } steps[] = {
        {{0, 0, 100, 50}, false, kAll},      {{10, 10, 110, 60}, false, 0}, // the same size elsewhere
        {{0, 0, 120, 50}, false, kRightSide}, {{0, 0, 120, 60}, false, kBottomSide},
        {{0, 0, 120, 60}, true, kAll},
    };
    for (const Step& s : steps) {
        painter.darkened = 0;
        ASSERT_EQ(painter.PrepareBrushes(s.rect, s.force), S_OK);
        EXPECT_EQ(painter.darkened, s.darkened) << s.rect.right << "x" << s.rect.bottom;
        for (int b = 0; b < HVBB_COUNT; ++b) EXPECT_NE(painter.GetBrush(b), nullptr) << b;
    }
    EXPECT_EQ(painter.GetCachedSize().cx, 120);
    EXPECT_EQ(painter.GetCachedSize().cy, 60);
    const RECT inverted = {10, 10, 0, 0};
    EXPECT_EQ(painter.PrepareBrushes(inverted, false), E_FAIL);
}

TEST(ClassicPainter, ReloadingWithoutGlyphSetsStillNotifiesAndDropsTheBrushes) {
    CountingPainter painter;
    const RECT rect = {0, 0, 40, 40};
    ASSERT_EQ(painter.PrepareBrushes(rect, false), S_OK);
    ASSERT_EQ(painter.ReloadGlyphSets(), S_OK);
    EXPECT_EQ(painter.reloads, 1);
    for (int b = 0; b < HVBB_COUNT; ++b) EXPECT_EQ(painter.GetBrush(b), nullptr) << b;
    EXPECT_EQ(painter.GetGlyphSetCount(), 0);
}

TEST(ClassicPainter, GradientShadowAndBlendWordLimits) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, 8, 8};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    CHvSkinManager painter;
    EXPECT_EQ(painter.FillGradient(dc, 0, 0, 8, -4, RGB(0, 0, 0), RGB(0, 0, 0), false), S_OK);
    EXPECT_EQ(GetPixel(dc, 0, 0) & 0xFFFFFF, 0xFFFFFFu) << "a negative height draws nothing";
    EXPECT_EQ(painter.FillGradient(dc, 0, 0, 8, 8, RGB(0, 0, 0), RGB(0, 0, 0), false), S_OK);
    EXPECT_NE(GetPixel(dc, 0, 0) & 0xFFFFFF, 0xFFFFFFu);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);

    EXPECT_EQ(CHvSkinManager::ShadowAmount(0.0), 91);
    EXPECT_EQ(CHvSkinManager::ShadowAmount(8.0), 22);
    EXPECT_EQ(CHvSkinManager::ShadowAmount(16.0), 0);
    EXPECT_EQ(CHvSkinManager::ShadowAmount(30.0), 0);

    struct Case {
        double blend, saturation;
        uint32_t word;
    } cases[] = {{0.0, 1.0, 0x0000}, {0.5, 1.0, 0x0080}, {1.0, 0.0, 0xFFFF},
                 {1.5, 1.0, 0x00FF}, {-0.2, 1.0, 0x00FF}, {0.0, -0.5, 0xFF00}, {0.0, 1.5, 0xFF00}};
    for (const Case& c : cases)
        EXPECT_EQ(CHvSkinManager::BlendWord(c.blend, c.saturation), c.word) << c.blend << "," << c.saturation;
}

} // namespace hvskinmgr_test
