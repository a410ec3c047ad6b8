#include "skin/hvskyn.h"

#include "rizu/hverrorlog.h"

#include "hvcore/hvresult.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

enum : int {
    kRed = 1500,
    kRefToRed = 1501,
    kRingA = 1502,
    kRingB = 1503,
    kFont = 1504,
    kImage = 1505,
    kWide = 1506,
    kDots = 1507,
};

uint32_t Literal(HvSkinColor* c, uint32_t rgba) {
    HvSkinColor_MakeLiteral(c, rgba);
    return rgba;
}

HvSkinColorValue Plain(uint32_t rgba) {
    HvSkinColor c;
    Literal(&c, rgba);
    HvSkinColorValue v;
    HvSkinColorValue_MakePlain(&v, &c);
    return v;
}

HvSkinColorValue Ref(int id, float opacity) {
    HvSkinColorValue v = Plain(0);
    v.color1.nKind = HVSKINCOLOR_ELEMENT;
    v.color1.dwValue = static_cast<uint32_t>(id);
    v.color1.flOpacity = opacity;
    return v;
}

// A manager that adds test elements in code and can override metrics or fail.
class TestManager : public CHvWSkynManager {
public:
    HRESULT failWith = S_OK;
    int overrideId = 0;
    int refreshCalls = 0;

    HRESULT AddCustomElements(IHvWSkynManagerAdd* add) override {
        if (FAILED(failWith)) return failWith;
        HvSkinColorValue red = Plain(0xFFFF0000);
        add->AddColor(kRed, L"Test.Red.Color", &red);
        HvSkinColorValue ref = Ref(kRed, 0.5f);
        add->AddColor(kRefToRed, L"Test.Ref.Color", &ref);
        HvSkinColorValue a = Ref(kRingB, 1.0f), b = Ref(kRingA, 1.0f);
        add->AddColor(kRingA, L"Test.RingA.Color", &a);
        add->AddColor(kRingB, L"Test.RingB.Color", &b);
        LOGFONTW lf = {};
        lf.lfHeight = -12;
        lstrcpyW(lf.lfFaceName, L"Tahoma");
        add->AddFont(kFont, L"Test.Font", &lf);
        // Three items of 4 x 2 pixels: opaque red, green, blue.
        std::vector<uint32_t> pixels(12 * 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 12; ++x)
                pixels[y * 12 + x] = x < 4 ? 0xFFFF0000 : (x < 8 ? 0xFF00FF00 : 0xFF0000FF);
        add->AddImageSet(kImage, L"Test.Image", pixels.data(), 12, 2, false, 4, 0);
        add->AddImageSet(kWide, L"Test.Wide", pixels.data(), 12, 2, false, 100, 0);
        HvSkinPatternFill fill;
        HvSkinColorValue black = Plain(0xFF000000), white = Plain(0xFFFFFFFF);
        HvSkinPatternFill_Make(&fill, HVSKINPATTERN_SINGLEDOTS, PATCOPY, &black, &white, 0, 0);
        return add->AddPatternFill(kDots, L"Test.Dots.Fill", &fill);
    }
    int GetMetricOverride(int id, int* value) override {
        if (id != overrideId) return 0;
        *value = 42;
        return 1;
    }
    void RefreshTopWindows(int, int) override { ++refreshCalls; }
};

tHVSKYNSETTINGS Settings() {
    tHVSKYNSETTINGS s = {};
    s.hInstance = GetModuleHandleW(nullptr);
    s.fEnableThemes = 1;
    lstrcpyW(s.szSkinsFolder, L"skins");
    return s;
}

// A 32-bit memory surface to paint into.
struct Surface {
    HDC dc = CreateCompatibleDC(nullptr);
    uint32_t* bits = nullptr;
    HBITMAP bitmap;
    HGDIOBJ old;
    int w, h;
    Surface(int width, int height) : w(width), h(height) {
        BITMAPINFO bi = {};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
        Fill(0x00123456);
    }
    ~Surface() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void Fill(uint32_t c) {
        GdiFlush();
        for (int i = 0; i < w * h; ++i) bits[i] = c;
    }
    uint32_t At(int x, int y) {
        GdiFlush();
        return bits[y * w + x] & 0xFFFFFF;
    }
};

class SkinManagerTest : public testing::Test {
protected:
    void SetUp() override {
        manager = new TestManager;
        tHVSKYNSETTINGS s = Settings();
        ASSERT_EQ(manager->Init(&s, 0), S_OK);
    }
    void TearDown() override { delete manager; }
    TestManager* manager = nullptr;
};

} // namespace

TEST(SkinManagerLifecycle, BeforeInitNothingAnswersAndAfterTermHandlesAreNullButTheMessageStays) {
    TestManager* m = new TestManager;
    EXPECT_EQ(m->GetStockItem(0), nullptr);
    EXPECT_EQ(m->GetDrawDib(), nullptr);
    EXPECT_EQ(m->GetColor(kRed), 0u);
    CHvWSkynElementFont* font = reinterpret_cast<CHvWSkynElementFont*>(1);
    EXPECT_EQ(m->GetFontElement(HVSKYN_ID_TOOLTIP_FONT, &font), nullptr);
    EXPECT_EQ(font, nullptr);
    HWND w = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CHvWSkynLegacyPaintContext ctx(GetDC(w), w);
    EXPECT_FALSE(m->SendPaintBackground(w, &ctx)) << "no message number yet";

    tHVSKYNSETTINGS s = Settings();
    ASSERT_EQ(m->Init(&s, 0), S_OK);
    EXPECT_NE(m->GetDrawDib(), nullptr);
    EXPECT_NE(m->GetStockItem(0), nullptr);
    EXPECT_EQ(m->GetStockItem(1), nullptr);
    EXPECT_NE(m->GetPaintBackgroundMessage(), 0u);
    EXPECT_EQ(m->refreshCalls, 1) << "the first refresh reaches the top windows";
    EXPECT_STRNE(m->GetSkinsFolder(), L"");
    m->Term();
    EXPECT_EQ(m->GetDrawDib(), nullptr);
    EXPECT_EQ(m->GetStockItem(0), nullptr);
    EXPECT_NE(m->GetPaintBackgroundMessage(), 0u);
    EXPECT_EQ(m->GetColor(kRed), 0u);
    delete m;
    DestroyWindow(w);
}

TEST(SkinManagerLifecycle, AFailingCustomElementHookFailsInitialisationAndTearsDown) {
    TestManager* m = new TestManager;
    m->failWith = E_ACCESSDENIED;
    tHVSKYNSETTINGS s = Settings();
    EXPECT_EQ(m->Init(&s, 0), E_ACCESSDENIED);
    EXPECT_EQ(m->GetDrawDib(), nullptr);
    EXPECT_EQ(m->GetStockItem(0), nullptr);
    delete m;
}

TEST_F(SkinManagerTest, GetColorAnswersColorElementsOnlyAndFollowsReferences) {
    EXPECT_EQ(manager->GetColor(kRed), 0xFFFF0000u);
    EXPECT_EQ(manager->GetColor(999), 0u) << "below the first id";
    EXPECT_EQ(manager->GetColor(60000), 0u) << "past the end";
    EXPECT_EQ(manager->GetColor(kFont), 0u) << "a Font element";
    EXPECT_EQ(manager->GetColor(kRefToRed), 0x80FF0000u) << "the referring record's opacity applies";
    EXPECT_EQ(manager->GetColor(kRingA), 0u) << "a ring of references ends";
}

TEST_F(SkinManagerTest, GetFontElementAnswersFontElementsOnly) {
    CHvWSkynElementFont* out = nullptr;
    EXPECT_EQ(manager->GetFontElement(kFont, &out), out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetLogFont().lfHeight, -12);
    EXPECT_NE(out->GetFont(manager), nullptr);
    EXPECT_EQ(out->GetFont(manager), out->GetFont(manager)) << "fonts are shared";
    EXPECT_NE(manager->GetFontElement(HVSKYN_ID_TOOLTIP_FONT, &out), nullptr);
    EXPECT_EQ(manager->GetFontElement(kRed, &out), nullptr);
    EXPECT_EQ(out, nullptr) << "a Color element stores null";
}

TEST_F(SkinManagerTest, DrawImageSetElementDrawsItemsAndFillsOutOfRangeItemsBlack) {
    auto* set = static_cast<CHvWSkynElementImageSet*>(manager->FindElement(kImage));
    auto* wide = static_cast<CHvWSkynElementImageSet*>(manager->FindElement(kWide));
    ASSERT_TRUE(set && wide);
    Surface s(24, 4);
    CHvWSkynLegacyPaintContext ctx(s.dc, RECT{0, 0, 24, 4});
    struct Case {
        CHvWSkynElementImageSet* element;
        int item;
        uint32_t left, right; // colour at the left and right end of the drawn rectangle
    } cases[] = {
        {set, 0, 0xFF0000, 0xFF0000},
        {set, 1, 0x00FF00, 0x00FF00},
        {set, 2, 0x0000FF, 0x0000FF},
        {set, -1, 0, 0},
        {set, 3, 0, 0},
        {wide, 0, 0xFF0000, 0x0000FF},
    };
    for (const Case& c : cases) {
        s.Fill(0x00123456);
        RECT r = {0, 0, 24, 4};
        manager->DrawImageSetElement(&ctx, c.element, c.item, &r, nullptr);
        EXPECT_EQ(s.At(0, 1), c.left) << c.item;
        EXPECT_EQ(s.At(23, 1), c.right) << c.item;
    }
    // An opacity that rounds to alpha 0 draws nothing; a clip keeps the drawing inside it.
    s.Fill(0x00123456);
    RECT r = {0, 0, 24, 4};
    HvSkinDrawParams none = {0.001f, 0, {}, 0};
    manager->DrawImageSetElement(&ctx, set, 0, &r, &none);
    EXPECT_EQ(s.At(5, 1), 0x123456u);
    HvSkinDrawParams clip = {1.0f, 1, {0, 0, 12, 4}, 0};
    manager->DrawImageSetElement(&ctx, set, 0, &r, &clip);
    EXPECT_EQ(s.At(5, 1), 0xFF0000u);
    EXPECT_EQ(s.At(20, 1), 0x123456u);
}

TEST_F(SkinManagerTest, PatternFillPaintsSingleDotsWithTheHalftoneBrush) {
    Surface s(8, 8);
    CHvWSkynLegacyPaintContext ctx(s.dc, RECT{0, 0, 8, 8});
    RECT r = {0, 0, 8, 8};
    ASSERT_EQ(manager->DrawFill(&ctx, kDots, &r), S_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint32_t c = s.At(x, y);
            EXPECT_TRUE(c == 0 || c == 0xFFFFFF) << x << "," << y;
            if (x > 0) {
                EXPECT_NE(c, s.At(x - 1, y)) << "dots alternate along a row";
            }
            if (y > 0) {
                EXPECT_NE(c, s.At(x, y - 1)) << "and along a column";
            }
        }
    s.Fill(0x00123456);
    EXPECT_EQ(manager->DrawFill(&ctx, kRed, &r), E_INVALIDARG);
    EXPECT_EQ(s.At(3, 3), 0u) << "an element of the wrong kind fills black";
}

namespace {

UINT g_paintMessage = 0;
int g_paintCalls = 0;

LRESULT CALLBACK AnswersPaint(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (g_paintMessage && m == g_paintMessage) {
        ++g_paintCalls;
        return wp != 0 ? 1 : 0;
    }
    return DefWindowProcW(w, m, wp, lp);
}

} // namespace

TEST_F(SkinManagerTest, SendPaintBackgroundAsksTheWindowWithTheContext) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = AnswersPaint;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SkinTest.Parent";
    RegisterClassW(&wc);
    g_paintMessage = manager->GetPaintBackgroundMessage();
    HWND parent = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 20, 30, 30, parent, nullptr,
                                 nullptr, nullptr);
    HWND plain =
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    Surface s(30, 30);
    CHvWSkynLegacyPaintContext ctx(s.dc, RECT{0, 0, 5, 5});
    EXPECT_TRUE(manager->SendPaintBackground(parent, &ctx));
    EXPECT_FALSE(manager->SendPaintBackground(plain, &ctx)) << "a window that does not answer";
    g_paintCalls = 0;
    manager->PaintParentBackground(child, &ctx);
    EXPECT_EQ(g_paintCalls, 1);
    EXPECT_EQ(ctx.GetRect().right, 30) << "an answered parent gives the child's client rectangle";
    EXPECT_EQ(ctx.GetOrigin().x, 0) << "the origin is moved back";
    DestroyWindow(plain);
    DestroyWindow(parent);
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
    g_paintMessage = 0;
}

TEST(SkinManagerMetrics, SystemDefaultsOverridesAndDimensions) {
    TestManager* m = new TestManager;
    m->overrideId = HVSKYN_ID_VSCROLL_CX;
    tHVSKYNSETTINGS s = Settings();
    ASSERT_EQ(m->Init(&s, 0), S_OK);
    EXPECT_EQ(m->GetMetric(HVSKYN_ID_DIALOG_BASEUNIT_X), LOWORD(GetDialogBaseUnits()));
    EXPECT_EQ(m->GetMetric(HVSKYN_ID_DIALOG_BASEUNIT_Y), HIWORD(GetDialogBaseUnits()));
    EXPECT_EQ(m->GetMetric(HVSKYN_ID_TOOLBUTTON_PRESSED_X), 1);
    EXPECT_EQ(m->GetMetric(HVSKYN_ID_HSCROLL_CY), GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_EQ(m->GetMetric(HVSKYN_ID_VSCROLL_CX), 42) << "the override answers";
    EXPECT_EQ(m->GetMetric(kRed), 0) << "not a metric";
    int x = -1, y = -1;
    m->GetPressedOffset2(&x, &y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    const int ux = LOWORD(GetDialogBaseUnits()), uy = HIWORD(GetDialogBaseUnits());
    EXPECT_EQ(m->DimToPixelsX(HvSkinDim_Make(7, 0)), 7);
    EXPECT_EQ(m->DimToPixelsX(HvSkinDim_Make(8, 1)), MulDiv(8, ux, 4));
    EXPECT_EQ(m->DimToPixelsY(HvSkinDim_Make(8, 1)), MulDiv(8, uy, 8));
    EXPECT_EQ(m->DimToPixelsX(HvSkinDim_Make(-2, 1)), MulDiv(-2, ux, 4));
    EXPECT_EQ(m->AddMetric(999, L"Below.Metric"), E_INVALIDARG);
    EXPECT_EQ(m->AddMetric(1600, L"Test.New.Metric"), S_OK);
    EXPECT_EQ(m->AddEllipseFill(kRed, 1, &x), E_INVALIDARG) << "not a Control element";
    delete m;
}

TEST(SkinManagerLoad, NoNameKeepsTheBuiltInLookAndBadNamesAreRefused) {
    TestManager* m = new TestManager;
    tHVSKYNSETTINGS s = Settings();
    ASSERT_EQ(m->Init(&s, 0), S_OK);
    EXPECT_EQ(m->LoadSkin(L"", nullptr), S_OK);
    EXPECT_EQ(m->GetColor(kRed), 0xFFFF0000u);
    EXPECT_EQ(m->LoadSkin(L"..\\..\\windows", nullptr), HV_E_INVALIDSKIN);
    EXPECT_EQ(m->LoadSkin(L"NoSuchSkin", nullptr), HV_E_INVALIDSKIN);
    // Each problem goes to the caller's error log as an error entry.
    CHvErrorLog log;
    ASSERT_EQ(log.Create(), S_OK);
    EXPECT_EQ(m->LoadSkin(L"NoSuchSkin", &log), HV_E_INVALIDSKIN);
    EXPECT_EQ(m->LoadSkin(L"NoSuchSkin", &log), HV_E_INVALIDSKIN);
    ASSERT_EQ(log.Count(0xFFFFFFFF), 2) << "duplicates allowed";
    EXPECT_EQ(log.GetAt(0)->m_kind, 1u);
    EXPECT_EQ(log.GetAt(0)->m_messageId, 0u);
    delete m;
}
