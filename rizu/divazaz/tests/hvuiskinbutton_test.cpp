#include "rizu/divazaz/hvtoolbar.h"
#include "rizu/divazaz/hvuiskinbutton.h"
#include "skin/hvskyn.h"
#include "testapp.h"

#include "cratest/dib_canvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace hvuiskinbutton_test {

using divtest::AppPtr;
using divtest::StartApp;

constexpr int kNormalImage = 1650, kHotImage = 1651, kDisabledImage = 1652;
constexpr uint32_t kBack = cratest::DibCanvas::kBack;

// A solid 8 x 6 image element of one colour.
HRESULT AddImage(CHvWSkynManager* skins, int id, uint32_t argb) {
    BITMAPINFO bi = {};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 8, -6, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return E_FAIL;
    for (int i = 0; i < 48; ++i) static_cast<uint32_t*>(bits)[i] = argb;
    return skins->RegisterElement(std::make_unique<CHvWSkynElementImageSet>(id, L"Test.Button.Image", bitmap,
                                                                            RECT{0, 0, 8, 6}, false, 8, 0),
                                  false);
}

using Canvas = cratest::DibCanvas;

// An image list of one solid 4 x 4 image.
HIMAGELIST SolidList(COLORREF colour) {
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24, 1, 0);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r = {0, 0, 4, 4};
    FillRect(dc, &r, brush);
    SelectObject(dc, old);
    ImageList_Add(list, bitmap, nullptr);
    DeleteObject(brush);
    DeleteDC(dc);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    return list;
}

class SkinButtonTest : public testing::Test {
protected:
    void SetUp() override {
        app = StartApp();
        ASSERT_TRUE(app);
        skins = app->GetSkinManager();
        ASSERT_TRUE(skins);
        ASSERT_EQ(AddImage(skins, kNormalImage, 0xFFFF0000), S_OK);
        ASSERT_EQ(AddImage(skins, kHotImage, 0xFF00FF00), S_OK);
        ASSERT_EQ(AddImage(skins, kDisabledImage, 0xFF0000FF), S_OK);
        skins->GetPressedOffset(&pressX, &pressY);
        // The classic look, so that edges and faces have known colours whatever styles the system has.
        themed = skins->GetThemeData()->fActive;
        skins->GetThemeData()->fActive = FALSE;
    }
    void TearDown() override {
        if (skins) skins->GetThemeData()->fActive = themed;
    }
    HvUISkinButtonLayout Layout(const wchar_t* text, uint32_t flags, int align, int kind = 0) {
        HvUISkinButtonOptions options = {align, 2, 5};
        HvUISkinButtonLayout out;
        Canvas canvas(4, 4);
        CHvWSkynLegacyPaintContext context(canvas.dc, RECT{0, 0, 4, 4});
        EXPECT_EQ(HvUI_LayoutSkinButton(&context, RECT{0, 0, 100, 24}, text, HVUI_SKIN_IMAGE_BUTTON, kNormalImage,
                                        kHotImage, kDisabledImage, flags, kind, &options, &out),
                  S_OK);
        return out;
    }
    AppPtr app;
    CHvWSkynManager* skins = nullptr;
    int pressX = 0, pressY = 0;
    BOOL themed = FALSE;
};

struct CustomDrawBar : public CHvToolBar {
    ~CustomDrawBar() override { Close(); }
    LRESULT Draw(NMTBCUSTOMDRAW* draw) { return OnCustomDraw(draw); }
};

} // namespace hvuiskinbutton_test

using hvuiskinbutton_test::Canvas;
using hvuiskinbutton_test::kBack;
using hvuiskinbutton_test::kDisabledImage;
using hvuiskinbutton_test::kHotImage;
using hvuiskinbutton_test::kNormalImage;
using hvuiskinbutton_test::SkinButtonTest;

TEST(SkinIconButtonState, FlagsChooseStateAndImageInTheirOrder) {
    struct Case {
        uint32_t flags;
        int state, image;
    } cases[] = {
        {0, HVUISTATE_NORMAL, 10},
        {HVUIBTN_PRESSED | HVUIBTN_HOT | HVUIBTN_CHECKED, HVUISTATE_PRESSED, 10},
        {HVUIBTN_CHECKED, HVUISTATE_CHECKED, 10},
        {HVUIBTN_CHECKED | HVUIBTN_HOT, HVUISTATE_CHECKED_HOT, 11},
        {HVUIBTN_CHECKED | HVUIBTN_DISABLED, HVUISTATE_CHECKED, 10},
        {HVUIBTN_HOT, HVUISTATE_HOT, 11},
        {HVUIBTN_HOT | HVUIBTN_DISABLED, HVUISTATE_HOT, 11},
        {HVUIBTN_DISABLED, HVUISTATE_DISABLED, 12},
        {HVUIBTN_FOCUS, HVUISTATE_NORMAL, 10},
    };
    for (const Case& c : cases) {
        int image = -1;
        EXPECT_EQ(HvUI_IconButtonState(c.flags, &image, 10, 11, 12), c.state) << c.flags;
        EXPECT_EQ(image, c.image) << c.flags;
    }
}

TEST_F(SkinButtonTest, LayoutPlacesImageAndTextByAlignment) {
    // The image button's content is its rectangle less two pixels a side: {2, 2, 98, 22}; the image is 8 x 6.
    struct Case {
        const wchar_t* text;
        int align;
        RECT image, textRect;
    } cases[] = {
        {L"Go", 0, {4, 9, 12, 15}, {17, 2, 98, 22}},
        {L"Go", 1, {4, 9, 12, 15}, {17, 2, 98, 22}},
        {L"Go", 2, {88, 9, 96, 15}, {4, 2, 83, 22}},
        {L"Go", 3, {88, 9, 96, 15}, {4, 2, 83, 22}},
        {L"Go", 4, {50, 9, 58, 15}, {0, 0, 0, 0}},
        {L"", 0, {46, 9, 54, 15}, {0, 0, 0, 0}},
        {nullptr, 2, {46, 9, 54, 15}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "align " << c.align);
        const HvUISkinButtonLayout out = Layout(c.text, 0, c.align);
        EXPECT_EQ(out.nState, HVUISTATE_NORMAL);
        EXPECT_EQ(out.nImage, kNormalImage);
        const RECT content = {2, 2, 98, 22};
        EXPECT_TRUE(EqualRect(&out.rcContent, &content));
        EXPECT_TRUE(EqualRect(&out.rcImage, &c.image))
            << out.rcImage.left << "," << out.rcImage.top << "," << out.rcImage.right << "," << out.rcImage.bottom;
        EXPECT_TRUE(EqualRect(&out.rcText, &c.textRect))
            << out.rcText.left << "," << out.rcText.top << "," << out.rcText.right << "," << out.rcText.bottom;
    }
}

TEST_F(SkinButtonTest, LayoutImagesFollowHotPressedAndDisabledAndPressedMovesTheContent) {
    EXPECT_EQ(Layout(L"Go", HVUIBTN_HOT, 0).nImage, kHotImage);
    EXPECT_EQ(Layout(L"Go", HVUIBTN_HOT | HVUIBTN_PRESSED, 0).nImage, kNormalImage);
    EXPECT_EQ(Layout(L"Go", HVUIBTN_DISABLED | HVUIBTN_HOT, 0).nImage, kDisabledImage);
    const HvUISkinButtonLayout pressed = Layout(L"Go", HVUIBTN_PRESSED, 0);
    EXPECT_EQ(pressed.nState, HVUISTATE_PRESSED);
    EXPECT_EQ(pressed.rcImage.left, 4 + pressX);
    EXPECT_EQ(pressed.rcImage.top, 9 + pressY);
    EXPECT_EQ(pressed.rcText.left, 17 + pressX);
    int toolX = 0, toolY = 0;
    skins->GetPressedOffset2(&toolX, &toolY);
    const HvUISkinButtonLayout tool = Layout(L"Go", HVUIBTN_PRESSED, 0, 1);
    EXPECT_EQ(tool.rcImage.left, 4 + toolX);
    EXPECT_EQ(tool.rcText.top, 2 + toolY);
}

TEST_F(SkinButtonTest, IconButtonCentresTheStatesImageInTheContent) {
    struct Case {
        uint32_t flags;
        uint32_t colour;
        bool moved;
    } cases[] = {
        {0, 0xFF0000, false},
        {HVUIBTN_HOT, 0x00FF00, false},
        {HVUIBTN_DISABLED, 0x0000FF, false},
        {HVUIBTN_PRESSED, 0xFF0000, true},
        {HVUIBTN_CHECKED | HVUIBTN_HOT, 0x00FF00, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        Canvas canvas(24, 24);
        CHvWSkynLegacyPaintContext context(canvas.dc, RECT{0, 0, 24, 24});
        EXPECT_EQ(HvUI_DrawSkinIconButton(&context, RECT{0, 0, 24, 24}, 0, HVUI_SKIN_IMAGE_BUTTON, kNormalImage,
                                          kHotImage, kDisabledImage, c.flags),
                  S_OK);
        // Content {2, 2, 22, 22}: the 8 x 6 image at (8, 9).
        const int dx = c.moved ? pressX : 0, dy = c.moved ? pressY : 0;
        EXPECT_EQ(canvas.At(8 + dx, 9 + dy), c.colour);
        EXPECT_EQ(canvas.At(15 + dx, 14 + dy), c.colour);
        EXPECT_NE(canvas.At(16 + dx, 9 + dy), c.colour);
    }
}

TEST_F(SkinButtonTest, ButtonDrawsElementImageTextAndFocusOnlyWhenAsked) {
    Canvas canvas(100, 24);
    CHvWSkynLegacyPaintContext context(canvas.dc, RECT{0, 0, 100, 24});
    HvUISkinButtonOptions options = {0, 2, 5};
    EXPECT_EQ(HvUI_DrawSkinButton(&context, RECT{0, 0, 100, 24}, L"WWWW", 0, HVUI_SKIN_IMAGE_BUTTON, kNormalImage,
                                  kHotImage, kDisabledImage, 0, HVUIBTN_HOT, 0, &options, nullptr),
              0);
    EXPECT_EQ(canvas.At(4, 9), 0x00FF00u);
    // The hot element's raised edge, and some text ink to the right of the image.
    EXPECT_EQ(canvas.At(0, 0), cratest::DibCanvas::FromColorRef(GetSysColor(COLOR_BTNHIGHLIGHT)));
    bool ink = false;
    for (int x = 17; x < 98 && !ink; ++x)
        for (int y = 3; y < 21 && !ink; ++y) ink = canvas.At(x, y) != kBack;
    EXPECT_TRUE(ink);
    Canvas focused(100, 24);
    CHvWSkynLegacyPaintContext context2(focused.dc, RECT{0, 0, 100, 24});
    EXPECT_EQ(HvUI_DrawSkinButton(&context2, RECT{0, 0, 100, 24}, nullptr, 0, HVUI_SKIN_IMAGE_BUTTON, -1, -1, -1, 0,
                                  HVUIBTN_FOCUS, 0, nullptr, nullptr),
              S_OK);
    // The focus cue is dotted along the content's edge.
    int dots = 0;
    for (int x = 2; x < 98; ++x) dots += focused.At(x, 2) != kBack;
    EXPECT_GT(dots, 20);
    EXPECT_EQ(focused.At(50, 12), kBack);
}

TEST_F(SkinButtonTest, ImageListButtonsTakeTheStatesListAndPosition) {
    HIMAGELIST normal = hvuiskinbutton_test::SolidList(RGB(255, 0, 0));
    HIMAGELIST hot = hvuiskinbutton_test::SolidList(RGB(0, 255, 0));
    HIMAGELIST disabled = hvuiskinbutton_test::SolidList(RGB(0, 0, 255));
    struct Case {
        uint32_t flags;
        uint32_t colour;
        bool moved;
    } cases[] = {
        {0, 0xFF0000, false},          {HVUIBTN_HOT, 0x00FF00, false},     {HVUIBTN_CHECKED, 0x00FF00, true},
        {HVUIBTN_PRESSED, 0x00FF00, true}, {HVUIBTN_DISABLED, 0x0000FF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        Canvas canvas(20, 20);
        CHvWSkynLegacyPaintContext context(canvas.dc, RECT{0, 0, 20, 20});
        EXPECT_EQ(HvUI_DrawSkinImageListButton(&context, RECT{0, 0, 20, 20}, 0, normal, hot, disabled, c.flags, nullptr),
                  S_OK);
        const int dx = c.moved ? pressX : 0, dy = c.moved ? pressY : 0;
        EXPECT_EQ(canvas.At(8 + dx, 8 + dy), c.colour);
        EXPECT_EQ(canvas.At(11 + dx, 11 + dy), c.colour);
        EXPECT_NE(canvas.At(12 + dx, 8 + dy), c.colour);
    }
    Canvas placed(20, 20);
    CHvWSkynLegacyPaintContext context(placed.dc, RECT{0, 0, 20, 20});
    const POINT at = {1, 13};
    HvUI_DrawSkinImageListButton(&context, RECT{0, 0, 20, 20}, 0, normal, hot, disabled, 0, &at);
    EXPECT_EQ(placed.At(1, 13), 0xFF0000u);
    // A set with one list draws that list for every state.
    HvUIImageListSet set = {{normal, nullptr, nullptr}, 1};
    Canvas fromSet(20, 20);
    CHvWSkynLegacyPaintContext context3(fromSet.dc, RECT{0, 0, 20, 20});
    HvUI_DrawSkinImageListSetButton(&context3, RECT{0, 0, 20, 20}, 0, set, HVUIBTN_DISABLED, nullptr);
    EXPECT_EQ(fromSet.At(8, 8), 0xFF0000u);
    ImageList_Destroy(normal);
    ImageList_Destroy(hot);
    ImageList_Destroy(disabled);
}

TEST(ToolbarSkinState, ItemStatesMapToSkinStates) {
    struct Case {
        UINT item;
        int state;
    } cases[] = {
        {0, 1},
        {CDIS_HOT, 2},
        {CDIS_MARKED | CDIS_HOT, 2},
        {CDIS_SELECTED | CDIS_HOT, 3},
        {CDIS_CHECKED, 5},
        {CDIS_CHECKED | CDIS_HOT, 6},
        {CDIS_DISABLED | CDIS_CHECKED, 4},
        {CDIS_GRAYED, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(CHvToolBar::SkinStateFromItemState(c.item), c.state) << c.item;
}

TEST_F(SkinButtonTest, ASkinnedToolbarDrawsItsButtonsThroughTheSkinElements) {
    HWND parent = CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 200, 40, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent);
    HIMAGELIST icons = hvuiskinbutton_test::SolidList(RGB(255, 0, 0));
    TBBUTTON button = {};
    button.iBitmap = 0;
    button.idCommand = 4001;
    button.fsState = TBSTATE_ENABLED | TBSTATE_CHECKED;
    button.fsStyle = BTNS_BUTTON | BTNS_CHECK;
    {
        hvuiskinbutton_test::CustomDrawBar bar;
        bar.SetDefaultSkinIds();
        ASSERT_TRUE(bar.HasSkinnedButtons());
        ASSERT_EQ(bar.Create(parent, WS_CHILD | TBSTYLE_FLAT, 0, 1, &button, 1, icons, icons, icons), S_OK);
        Canvas canvas(30, 30);
        NMTBCUSTOMDRAW draw = {};
        draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        draw.nmcd.hdc = canvas.dc;
        draw.nmcd.rc = {0, 0, 30, 30};
        draw.nmcd.dwItemSpec = 4001;
        draw.nmcd.uItemState = CDIS_CHECKED;
        EXPECT_EQ(bar.Draw(&draw), CDRF_SKIPDEFAULT);
        // The checked element's sunken edge, its dithered face and the icon centred in the content.
        EXPECT_EQ(canvas.At(0, 0), cratest::DibCanvas::FromColorRef(GetSysColor(COLOR_BTNSHADOW)));
        EXPECT_NE(canvas.At(4, 4), canvas.At(5, 4));
        EXPECT_EQ(canvas.At(13, 13), 0xFF0000u);
        EXPECT_EQ(canvas.At(16, 16), 0xFF0000u);
        // Without the element set the classic drawing leaves an enabled button to the control.
        bar.ClearSkinIds();
        EXPECT_EQ(bar.Draw(&draw), CDRF_DODEFAULT);
    }
    ImageList_Destroy(icons);
    DestroyWindow(parent);
}

TEST_F(SkinButtonTest, WithActiveStylesEachStateDrawsThroughTheTheme) {
    skins->GetThemeData()->fActive = themed;
    if (!themed) GTEST_SKIP() << "the system has no active visual styles";
    std::vector<std::vector<uint32_t>> looks;
    for (int state = 1; state <= 3; ++state) {
        Canvas canvas(24, 24);
        CHvWSkynLegacyPaintContext context(canvas.dc, RECT{0, 0, 24, 24});
        const RECT r = {0, 0, 24, 24};
        EXPECT_EQ(skins->PaintControlElement(nullptr, &context, HVUI_SKIN_IMAGE_BUTTON, state, &r, 1, 0), S_OK);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) pixels.push_back(canvas.At(x, y));
        looks.push_back(pixels);
    }
    EXPECT_NE(looks[0], looks[1]) << "hot differs from normal";
    EXPECT_NE(looks[1], looks[2]) << "pressed differs from hot";
}
