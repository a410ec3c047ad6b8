#include "rizu/divazaz/hvskinwnd.h"
#include "testapp.h"

#include "cratest/window_capture.h"
#include "hvcore/hvdib.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace hvskinwnd_test {

constexpr wchar_t kSkinClass[] = L"HvSkinWndTest";

// A straight-alpha image whose pixel at (x, y), top row first, is colour(x, y) (0xAARRGGBB).
BITMAPINFOHEADER* MakeImage(int width, int height, const std::function<uint32_t(int, int)>& colour,
                            DWORD type = HVPIXELTYPE_BGRA32_HV) {
    BITMAPINFOHEADER* dib = nullptr;
    if (FAILED(HvDibAlloc(&dib, type, width, height))) return nullptr;
    BYTE* top = nullptr;
    ptrdiff_t step = 0;
    HvDibRowAccess(dib, nullptr, 0, &top, &step);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            BYTE* p = top + y * step + x * 4;
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
            p[3] = c >> 24;
        }
    return dib;
}

uint32_t PixelAt(const BITMAPINFOHEADER* dib, int x, int y) {
    BYTE* top = nullptr;
    ptrdiff_t step = 0;
    HvDibRowAccess(dib, nullptr, 0, &top, &step);
    const BYTE* p = top + y * step + x * 4;
    return static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
}

bool WaitUntil(DWORD milliseconds, const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > milliseconds) return false;
        cratest::PumpMessages(10);
    }
    return true;
}

// What the window handed to UpdateLayeredWindow the last time.
struct LayeredCall {
    int count = 0;
    bool hadPosition = false;
    POINT position = {};
    bool hadSize = false;
    SIZE size = {};
    BYTE constantAlpha = 0;
    BYTE format = 0;
    DWORD flags = 0;
    std::vector<uint32_t> pixels; // premultiplied 0xAARRGGBB, top row first
};
LayeredCall g_layered;

BOOL WINAPI RecordLayered(HWND, HDC, POINT* position, SIZE* size, HDC source, POINT*, COLORREF,
                          BLENDFUNCTION* blend, DWORD flags) {
    ++g_layered.count;
    g_layered.hadPosition = position != nullptr;
    if (position) g_layered.position = *position;
    g_layered.hadSize = size != nullptr;
    if (size) g_layered.size = *size;
    g_layered.constantAlpha = blend->SourceConstantAlpha;
    g_layered.format = blend->AlphaFormat;
    g_layered.flags = flags;
    HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(source, OBJ_BITMAP));
    DIBSECTION section = {};
    if (GetObjectW(bitmap, sizeof section, &section) != sizeof section || !section.dsBm.bmBits) return FALSE;
    const int width = section.dsBm.bmWidth, height = section.dsBm.bmHeight;
    const bool bottomUp = section.dsBmih.biHeight > 0;
    const auto* bits = static_cast<const uint32_t*>(section.dsBm.bmBits);
    g_layered.pixels.clear();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) g_layered.pixels.push_back(bits[(bottomUp ? height - 1 - y : y) * width + x]);
    return TRUE;
}

class SkinWndTest : public testing::Test {
protected:
    void SetUp() override {
        app = divtest::StartApp();
        ASSERT_TRUE(app);
        WNDCLASSW wc = {};
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kSkinClass;
        ASSERT_EQ(CHvWnd::RegisterClass(&wc), S_OK);
        g_layered = LayeredCall();
    }
    void TearDown() override {
        if (wnd.m_hWnd) DestroyWindow(wnd.m_hWnd);
        EXPECT_EQ(CHvWnd::UnregisterClass(kSkinClass), S_OK);
        app.reset();
    }
    HRESULT Create(DWORD exStyle = 0) {
        return wnd.Create(exStyle | WS_EX_TOOLWINDOW, kSkinClass, L"", WS_POPUP, 40, 40, 0, 0, nullptr, nullptr);
    }
    HvSkinWndUpdate ShowImage(BITMAPINFOHEADER* dib, int x, int y) {
        HvSkinWndUpdate update = {};
        update.dwChange = 0x0F;
        update.dwRefresh = 0x03;
        update.pImage = dib;
        update.flOpacity = 1.0f;
        update.x = x;
        update.y = y;
        update.cx = dib->biWidth;
        update.cy = dib->biHeight < 0 ? -dib->biHeight : dib->biHeight;
        update.uSwpFlags = SWP_SHOWWINDOW | SWP_NOACTIVATE;
        return update;
    }

    divtest::AppPtr app;
    CHvSkinWnd wnd;
};

// A 6 x 6 nine-grid source with margins of 2: every pixel tells which of the nine parts it came from and where
// inside the part it lies (blue = part, green = column in the source, red = row in the source).
uint32_t GridSource(int x, int y) {
    const int col = x < 2 ? 0 : x < 4 ? 1 : 2, row = y < 2 ? 0 : y < 4 ? 1 : 2;
    return 0xFF000000u | static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x) << 8 |
           static_cast<uint32_t>(row * 3 + col);
}

} // namespace hvskinwnd_test

namespace hvskinwnd_test {

TEST_F(SkinWndTest, ANineGridKeepsItsCornersAndRepeatsItsEdgesAndMiddle) {
    BITMAPINFOHEADER* source = MakeImage(6, 6, GridSource);
    ASSERT_TRUE(source);
    const HvSkinNineGrid grid = {source, 2, 2, 2, 2};
    ASSERT_EQ(wnd.TileNineGrid(grid, 11, 7), S_OK);
    const BITMAPINFOHEADER* out = wnd.GetImage();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->biWidth, 11);
    struct Case {
        int x, y;
        int sourceX, sourceY;
    };
    // Target columns: 0-1 left, 2-8 middle (pieces of 2 from source columns 2-3, the last cut to one), 9-10
    // right; rows: 0-1 top, 2-4 middle (2 + 1), 5-6 bottom.
    const Case cases[] = {
        {0, 0, 0, 0}, {1, 1, 1, 1}, {10, 0, 5, 0}, {9, 6, 4, 5}, {0, 6, 0, 5},  // corners
        {2, 0, 2, 0}, {3, 0, 3, 0}, {4, 0, 2, 0}, {8, 1, 2, 1},                 // top edge repeats
        {0, 2, 0, 2}, {0, 3, 0, 3}, {0, 4, 0, 2}, {10, 4, 5, 2},                // left and right edges
        {5, 3, 3, 3}, {8, 4, 2, 2}, {7, 5, 3, 4},                               // middle and bottom edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(PixelAt(out, c.x, c.y), GridSource(c.sourceX, c.sourceY)) << "target " << c.x << "," << c.y;
    // The same size again keeps the image and only fills it.
    const BITMAPINFOHEADER* kept = wnd.GetImage();
    ASSERT_EQ(wnd.TileNineGrid(grid, 11, 7), S_OK);
    EXPECT_EQ(wnd.GetImage(), kept);
    HvDibFree(source);
}

TEST_F(SkinWndTest, ATargetNarrowerThanItsMarginsShrinksThemInProportionAndHasNoMiddle) {
    BITMAPINFOHEADER* source = MakeImage(6, 6, GridSource);
    ASSERT_TRUE(source);
    // Margins 2 + 2 into 3 pixels: left 2 x 3 / 4 = 1, right 2; heights likewise for 3 rows.
    ASSERT_EQ(wnd.TileNineGrid({source, 2, 2, 2, 2}, 3, 3), S_OK);
    const BITMAPINFOHEADER* out = wnd.GetImage();
    ASSERT_TRUE(out);
    EXPECT_EQ(PixelAt(out, 0, 0), GridSource(0, 0));
    EXPECT_EQ(PixelAt(out, 1, 0), GridSource(4, 0)) << "the right corner's outer two columns";
    EXPECT_EQ(PixelAt(out, 2, 2), GridSource(5, 5));
    EXPECT_EQ(PixelAt(out, 0, 1), GridSource(0, 4));
    // A target without size frees the image.
    EXPECT_EQ(wnd.TileNineGrid({source, 2, 2, 2, 2}, 0, 5), S_OK);
    EXPECT_EQ(wnd.GetImage(), nullptr);
    HvDibFree(source);
}

TEST_F(SkinWndTest, TheRegionFollowsTheVisiblePixels) {
    ASSERT_EQ(Create(), S_OK);
    // A bottom-up image with one visible run in row 1 (columns 2-4) and a fully visible last row.
    BITMAPINFOHEADER* partial = MakeImage(6, 4, [](int x, int y) -> uint32_t {
        if (y == 1 && x >= 2 && x < 5) return 0x80FFFFFF;
        return y == 3 ? 0xFF000000 : 0;
    });
    ASSERT_TRUE(partial);
    ASSERT_GT(partial->biHeight, 0);
    ASSERT_EQ(wnd.SetShape(partial), S_OK);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetWindowRgn(wnd.m_hWnd, region), COMPLEXREGION);
    const struct {
        int x, y;
        bool inside;
    } points[] = {{2, 1, true}, {4, 1, true}, {5, 1, false}, {1, 1, false}, {0, 0, false},
                  {0, 3, true}, {5, 3, true}, {3, 2, false}};
    for (const auto& p : points) EXPECT_EQ(PtInRegion(region, p.x, p.y) != 0, p.inside) << p.x << "," << p.y;

    BITMAPINFOHEADER* clear = MakeImage(5, 5, [](int, int) { return 0u; });
    ASSERT_EQ(wnd.SetShape(clear), S_OK);
    EXPECT_EQ(GetWindowRgn(wnd.m_hWnd, region), NULLREGION) << "invisible, but the window exists";
    EXPECT_TRUE(IsWindow(wnd.m_hWnd));

    BITMAPINFOHEADER* opaque = MakeImage(5, 3, [](int, int) { return 0u; }, HVPIXELTYPE_BGRA32);
    ASSERT_EQ(wnd.SetShape(opaque), S_OK) << "no alpha marker: the whole rectangle";
    RECT box = {};
    EXPECT_EQ(GetWindowRgn(wnd.m_hWnd, region), SIMPLEREGION);
    GetRgnBox(region, &box);
    EXPECT_EQ(box.right, 5);
    EXPECT_EQ(box.bottom, 3);

    EXPECT_EQ(wnd.SetShape(nullptr), E_INVALIDARG);
    EXPECT_EQ(GetWindowRgn(wnd.m_hWnd, region), NULLREGION);
    DeleteObject(region);
    HvDibFree(partial);
    HvDibFree(clear);
    HvDibFree(opaque);
}

TEST_F(SkinWndTest, WithoutLayeredWindowsTheWindowIsCutToShapeAndPaintsItself) {
    // The fallback of a desktop that cannot blend per pixel (no UpdateLayeredWindow).
    wnd.m_pfnUpdateLayeredWindow = nullptr;
    wnd.SetSkinMode(HVSKINWND_MODE_PERPIXEL);
    EXPECT_FALSE(wnd.IsPerPixelAlpha());
    ASSERT_EQ(Create(), S_OK);
    EXPECT_FALSE(GetWindowLongPtrW(wnd.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    // Red everywhere except a transparent left column.
    BITMAPINFOHEADER* image = MakeImage(40, 30, [](int x, int) { return x < 10 ? 0u : 0xFFFF0000u; });
    ASSERT_TRUE(image);
    ASSERT_EQ(wnd.Update(ShowImage(image, 60, 60)), S_OK);
    EXPECT_EQ(wnd.GetImage(), image) << "the window owns the image";
    RECT placed = {};
    GetWindowRect(wnd.m_hWnd, &placed);
    EXPECT_EQ(placed.left, 60);
    EXPECT_EQ(placed.right - placed.left, 40);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(wnd.m_hWnd, region), SIMPLEREGION);
    EXPECT_FALSE(PtInRegion(region, 5, 5));
    EXPECT_TRUE(PtInRegion(region, 15, 5));
    DeleteObject(region);
    cratest::CaptureOnFailure artefact(wnd.m_hWnd);
    EXPECT_TRUE(WaitUntil(3000, [&] { return cratest::CaptureClient(wnd.m_hWnd).At(25, 15) == 0xFF0000; }))
        << "the window paints its image";

    // The keep-layered flag without per-pixel alpha.
    wnd.SetSkinMode(HVSKINWND_MODE_LAYERED);
    EXPECT_TRUE(GetWindowLongPtrW(wnd.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    wnd.SetSkinMode(0);
    EXPECT_FALSE(GetWindowLongPtrW(wnd.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED);

    // Per-pixel alpha, once possible, drops the region: the alpha channel shapes the window instead.
    wnd.m_pfnUpdateLayeredWindow = RecordLayered;
    wnd.SetSkinMode(HVSKINWND_MODE_PERPIXEL);
    if (!wnd.IsPerPixelAlpha()) return;
    EXPECT_TRUE(GetWindowLongPtrW(wnd.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    HRGN none = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(wnd.m_hWnd, none), ERROR);
    DeleteObject(none);
}

TEST_F(SkinWndTest, PerPixelAlphaHandsOverPremultipliedPixelsAndTheOpacity) {
    wnd.m_pfnUpdateLayeredWindow = RecordLayered;
    wnd.SetSkinMode(HVSKINWND_MODE_PERPIXEL);
    if (!wnd.IsPerPixelAlpha()) GTEST_SKIP() << "the display is not in high colour";
    ASSERT_EQ(Create(), S_OK);
    EXPECT_TRUE(GetWindowLongPtrW(wnd.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    // Straight colours (top row: half-transparent white, opaque blue; bottom row: clear, 40% grey-green).
    const uint32_t straight[2][2] = {{0x80FFFFFFu, 0xFF0000FFu}, {0x00FF00FFu, 0x6640C020u}};
    BITMAPINFOHEADER* image = MakeImage(2, 2, [&](int x, int y) { return straight[y][x]; });
    HvSkinWndUpdate update = ShowImage(image, 70, 80);
    update.flOpacity = 0.5f;
    ASSERT_EQ(wnd.Update(update), S_OK);
    ASSERT_EQ(g_layered.count, 1);
    EXPECT_EQ(g_layered.constantAlpha, 128) << "0.5 x 255 + 0.5";
    EXPECT_EQ(g_layered.format, AC_SRC_ALPHA);
    EXPECT_EQ(g_layered.flags, static_cast<DWORD>(ULW_ALPHA));
    ASSERT_TRUE(g_layered.hadPosition);
    EXPECT_EQ(g_layered.position.x, 70);
    EXPECT_EQ(g_layered.position.y, 80);
    ASSERT_TRUE(g_layered.hadSize);
    EXPECT_EQ(g_layered.size.cx, 2);
    // colour x alpha / 255, truncated; alpha kept.
    const uint32_t premultiplied[4] = {0x80808080u, 0xFF0000FFu, 0x00000000u, 0x66194C0Cu};
    ASSERT_EQ(g_layered.pixels.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g_layered.pixels[i], premultiplied[i]) << "pixel " << i;

    // A Z-order change alone leaves the image alone.
    HvSkinWndUpdate order = {};
    order.dwChange = HVSKINWND_CHANGE_POS;
    order.hwndInsertAfter = HWND_TOP;
    order.uSwpFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    ASSERT_EQ(wnd.Update(order), S_OK);
    EXPECT_EQ(g_layered.count, 1);
    // A move draws the same image again at the new place, keeping the opacity.
    ASSERT_TRUE(wnd.MoveSkinWindow(nullptr, 90, 95, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_EQ(g_layered.count, 2);
    EXPECT_EQ(g_layered.position.x, 90);
    EXPECT_FALSE(g_layered.hadSize);
    EXPECT_EQ(g_layered.constantAlpha, 128);
}

TEST_F(SkinWndTest, ANineGridUpdateTilesToTheWindowSize) {
    wnd.m_pfnUpdateLayeredWindow = RecordLayered;
    wnd.SetSkinMode(HVSKINWND_MODE_PERPIXEL);
    if (!wnd.IsPerPixelAlpha()) GTEST_SKIP() << "the display is not in high colour";
    ASSERT_EQ(Create(), S_OK);
    BITMAPINFOHEADER* source = MakeImage(6, 6, GridSource);
    HvSkinNineGrid grid = {source, 2, 2, 2, 2};
    HvSkinWndUpdate update = {};
    update.dwChange = HVSKINWND_CHANGE_IMAGE | HVSKINWND_CHANGE_POS;
    update.nImageKind = HVSKINWND_IMAGE_NINEGRID;
    update.pImage = &grid;
    update.x = 10;
    update.y = 10;
    update.cx = 30;
    update.cy = 12;
    update.uSwpFlags = SWP_NOACTIVATE;
    ASSERT_EQ(wnd.Update(update), S_OK);
    EXPECT_EQ(g_layered.size.cx, 30);
    EXPECT_EQ(g_layered.size.cy, 12);
    ASSERT_TRUE(wnd.GetImage());
    EXPECT_NE(wnd.GetImage(), source) << "the caller keeps the nine-grid source";
    HvDibFree(source);
}

} // namespace hvskinwnd_test
