#include "skin/hvskyncontrol.h"

#include "cratest/dib_canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace skincontrol_test {

// A manager without visual styles, so the classic look of each state is what is drawn.
class PlainManager : public CHvWSkynManager {
public:
    HRESULT AddCustomElements(IHvWSkynManagerAdd* add) override {
        // Two items of 3 x 2 pixels: opaque red, then green.
        std::vector<uint32_t> pixels(6 * 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 6; ++x) pixels[y * 6 + x] = x < 3 ? 0xFFFF0000 : 0xFF00FF00;
        return add->AddImageSet(kImage, L"Test.Control.Image", pixels.data(), 6, 2, false, 3, 0);
    }
    void RefreshTopWindows(int, int) override {}
    static constexpr int kImage = 1600;
};

using Canvas = cratest::DibCanvas;

class SkinControlTest : public testing::Test {
protected:
    void SetUp() override {
        manager = new PlainManager;
        tHVSKYNSETTINGS s = {};
        s.hInstance = GetModuleHandleW(nullptr);
        s.fEnableThemes = 0;
        lstrcpyW(s.szSkinsFolder, L"skins");
        ASSERT_EQ(manager->Init(&s, 0), S_OK);
    }
    void TearDown() override { delete manager; }
    PlainManager* manager = nullptr;
};

} // namespace skincontrol_test

using skincontrol_test::Canvas;
using skincontrol_test::PlainManager;
using skincontrol_test::SkinControlTest;

TEST(SkinThemeControl, ValidStatesFollowTheClassAndPartTable) {
    struct Case {
        int themeClass, part, highest;
    } cases[] = {{1, 1, 5}, {1, 2, 8}, {1, 3, 12}, {1, 4, 2}, {1, 5, 0}, {3, 1, 6}, {3, 6, 6}, {3, 7, 0},
                 {6, 3, 3}, {6, 4, 2}, {8, 8, 5}, {9, 1, 1}, {9, 2, 0}, {9, 3, 5}, {11, 2, 2}, {13, 1, 20},
                 {13, 9, 4}, {13, 10, 2}, {15, 1, 4}, {15, 2, 0}, {2, 1, 0}};
    for (const Case& c : cases) {
        CHvWSkynElementThemeControl control(1700, L"T", c.themeClass, c.part, {0, 0});
        SCOPED_TRACE(testing::Message() << "class " << c.themeClass << " part " << c.part);
        EXPECT_FALSE(control.HasState(0, 0));
        EXPECT_EQ(control.HasState(0, c.highest), c.highest > 0);
        EXPECT_FALSE(control.HasState(0, c.highest + 1));
    }
}

TEST_F(SkinControlTest, ToolbarButtonDrawsEachStateInItsOwnClassicLook) {
    const uint32_t light = cratest::DibCanvas::FromColorRef(GetSysColor(COLOR_BTNHIGHLIGHT));
    const uint32_t shadow = cratest::DibCanvas::FromColorRef(GetSysColor(COLOR_BTNSHADOW));
    struct Case {
        int state;
        bool edge;         // anything drawn at the corner
        uint32_t topLeft;  // its colour when drawn
        bool innerChanged; // the face inside the edges changed
    } cases[] = {
        {HVSKYN_STATE_NORMAL, false, 0, false},  {HVSKYN_STATE_HOT, true, light, false},
        {HVSKYN_STATE_PRESSED, true, shadow, false}, {HVSKYN_STATE_DISABLED, false, 0, false},
        {HVSKYN_STATE_CHECKED, true, shadow, true},  {HVSKYN_STATE_CHECKED_HOT, true, shadow, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state);
        Canvas canvas(24, 24);
        CHvWSkynLegacyPaintContext context(canvas.dc, RECT{0, 0, 24, 24});
        const RECT r = {2, 2, 22, 22};
        EXPECT_EQ(manager->PaintControlElement(nullptr, &context, HVSKYN_ID_TOOLBAR_BUTTON, c.state, &r, 1, 0), S_OK);
        EXPECT_EQ(canvas.At(0, 0), cratest::DibCanvas::kBack) << "nothing outside the rectangle";
        if (c.edge)
            EXPECT_EQ(canvas.At(2, 2), c.topLeft);
        else
            EXPECT_EQ(canvas.At(2, 2), cratest::DibCanvas::kBack);
        EXPECT_EQ(canvas.At(12, 12) != cratest::DibCanvas::kBack, c.innerChanged);
    }
}

TEST_F(SkinControlTest, CheckedAndCheckedHotFillTheFaceDifferently) {
    Canvas a(24, 24), b(24, 24);
    CHvWSkynLegacyPaintContext ca(a.dc, RECT{0, 0, 24, 24}), cb(b.dc, RECT{0, 0, 24, 24});
    const RECT r = {0, 0, 24, 24};
    manager->PaintControlElement(nullptr, &ca, HVSKYN_ID_IMAGE_BUTTON, HVSKYN_STATE_CHECKED, &r, 1, 0);
    manager->PaintControlElement(nullptr, &cb, HVSKYN_ID_IMAGE_BUTTON, HVSKYN_STATE_CHECKED_HOT, &r, 1, 0);
    // The checked face is dithered: neighbours differ; the checked-hot face is one colour.
    EXPECT_NE(a.At(10, 10), a.At(11, 10));
    EXPECT_EQ(b.At(10, 10), b.At(11, 10));
    EXPECT_EQ(b.At(10, 10), cratest::DibCanvas::FromColorRef(GetSysColor(COLOR_BTNHIGHLIGHT)));
}

TEST_F(SkinControlTest, SeparatorsDrawAnEtchedLineAcrossTheMiddle) {
    Canvas canvas(10, 10);
    CHvWSkynLegacyPaintContext context(canvas.dc, RECT{0, 0, 10, 10});
    const RECT r = {0, 0, 10, 10};
    manager->PaintControlElement(nullptr, &context, HVSKYN_ID_TOOLBAR_SEPARATOR, 1, &r, 1, 0);
    EXPECT_EQ(canvas.At(4, 5), cratest::DibCanvas::FromColorRef(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(canvas.At(5, 5), cratest::DibCanvas::FromColorRef(GetSysColor(COLOR_BTNHIGHLIGHT)));
    EXPECT_EQ(canvas.At(1, 5), cratest::DibCanvas::kBack);
}

TEST_F(SkinControlTest, QueriesOnControlsAndOnOtherElements) {
    const RECT outer = {10, 20, 50, 44};
    RECT content = {};
    EXPECT_EQ(manager->GetContentRect(HVSKYN_ID_TOOLBAR_BUTTON, 1, &outer, &content), S_OK);
    EXPECT_EQ(content.left, 12);
    EXPECT_EQ(content.top, 22);
    EXPECT_EQ(content.right, 48);
    EXPECT_EQ(content.bottom, 42);
    // Elements of other kinds answer the outer rectangle.
    EXPECT_EQ(manager->GetContentRect(HVSKYN_ID_TOOLBAR_IMAGE_TEXT_GAP, 1, &outer, &content), S_OK);
    EXPECT_EQ(content.left, 10);
    EXPECT_EQ(content.bottom, 44);
    EXPECT_EQ(manager->GetMetric(HVSKYN_ID_TOOLBAR_IMAGE_TEXT_GAP), 4);
    SIZE size = {};
    EXPECT_EQ(manager->GetControlSize(HVSKYN_ID_TOOLBAR_SPLIT_ARROW, 1, &size), S_OK);
    EXPECT_EQ(size.cx, 15);
    EXPECT_EQ(manager->GetControlSize(PlainManager::kImage, 1, &size), E_INVALIDARG);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(manager->MeasureControlText(HVSKYN_ID_TOOLBAR_BUTTON, 1, L"Wide text", &size), S_OK);
    EXPECT_GT(size.cx, 20);
    EXPECT_GT(size.cy, 5);
    EXPECT_EQ(manager->GetImageSize(PlainManager::kImage, &size), S_OK);
    EXPECT_EQ(size.cx, 3);
    EXPECT_EQ(size.cy, 2);
    EXPECT_EQ(manager->GetImageSize(HVSKYN_ID_TOOLBAR_BUTTON, &size), E_INVALIDARG);
}

TEST_F(SkinControlTest, AWrongElementShowsBlackAndAnEmptyRectangleNothing) {
    Canvas canvas(8, 8);
    CHvWSkynLegacyPaintContext context(canvas.dc, RECT{0, 0, 8, 8});
    const RECT r = {0, 0, 8, 8};
    EXPECT_EQ(manager->PaintControlElement(nullptr, &context, PlainManager::kImage, 1, &r, 1, 0), E_INVALIDARG);
    EXPECT_EQ(canvas.At(3, 3), 0u);
    Canvas other(8, 8);
    CHvWSkynLegacyPaintContext context2(other.dc, RECT{0, 0, 8, 8});
    const RECT empty = {4, 4, 4, 8};
    EXPECT_EQ(manager->PaintControlElement(nullptr, &context2, 999999, 1, &empty, 1, 0), S_OK);
    EXPECT_EQ(other.At(4, 4), cratest::DibCanvas::kBack);
}

TEST_F(SkinControlTest, ImagesDrawTheirFirstItemInTheirOwnSize) {
    Canvas canvas(8, 8);
    CHvWSkynLegacyPaintContext context(canvas.dc, RECT{0, 0, 8, 8});
    EXPECT_EQ(manager->DrawImage(&context, PlainManager::kImage, POINT{2, 3}), S_OK);
    EXPECT_EQ(canvas.At(2, 3), 0xFF0000u);
    EXPECT_EQ(canvas.At(4, 4), 0xFF0000u);
    EXPECT_EQ(canvas.At(5, 3), cratest::DibCanvas::kBack);
    EXPECT_EQ(canvas.At(2, 5), cratest::DibCanvas::kBack);
}
