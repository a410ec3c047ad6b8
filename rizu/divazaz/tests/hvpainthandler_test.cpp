#include "rizu/divazaz/hvpainthandler.h"
#include "rizu/divazaz/hvwnd.h"

#include "skin/hvskyn.h"

#include "realinput.h"
#include "testapp.h"

#include <cratest/window_capture.h>
#include <gtest/gtest.h>

namespace hvpainthandler_test {

// A control that paints its client area one colour through the skin engine's paint context.
class Painted : public CHvWnd, public CHvPaintHandler {
public:
    explicit Painted(uint32_t flags) : CHvPaintHandler(flags) {}
    int paints = 0;
    COLORREF color = RGB(200, 30, 40);
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        LRESULT result;
        if (HandlePaintMessage(hwnd, message, wParam, lParam, &result)) return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    void OnPaint(CHvWSkynPaintContext* context) override {
        ++paints;
        HBRUSH brush = CreateSolidBrush(color);
        RECT r = context->GetRect();
        FillRect(context->GetDC(), &r, brush);
        DeleteObject(brush);
    }
};

class PaintTest : public ::testing::Test {
protected:
    void SetUp() override { app = divtest::StartApp(); }
    Painted& Open(uint32_t flags) {
        wnd = std::make_unique<Painted>(flags);
        WNDCLASSW wc = {};
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"PaintHandlerTest.Class";
        CHvWnd::RegisterClass(&wc);
        EXPECT_EQ(wnd->Create(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 120, 80, realinput::Host(), nullptr),
                  S_OK);
        return *wnd;
    }
    void TearDown() override {
        if (wnd && wnd->m_hWnd) DestroyWindow(wnd->m_hWnd);
    }
    divtest::AppPtr app;
    std::unique_ptr<Painted> wnd;
};

TEST_F(PaintTest, PaintsOnceThroughTheContextDirectOrBuffered) {
    for (uint32_t flags : {0u, static_cast<uint32_t>(HVPAINT_BUFFERED)}) {
        Painted& w = Open(flags);
        UpdateWindow(w.m_hWnd);
        EXPECT_EQ(w.paints, 1) << flags;
        const cratest::Capture shot = cratest::CaptureClient(w.m_hWnd);
        ASSERT_GT(shot.width, 0);
        EXPECT_EQ(shot.At(60, 40), 0xC81E28u) << "the control's colour reached the screen (" << flags << ")";
        // Nothing to update: the paint ends without OnPaint.
        const int before = w.paints;
        SendMessageW(w.m_hWnd, WM_PAINT, 0, 0);
        EXPECT_EQ(w.paints, before);
        DestroyWindow(w.m_hWnd);
    }
}

TEST_F(PaintTest, EraseNeverPaintsPrintPaintsIntoTheGivenDcAndANullRequestIsNotHandled) {
    Painted& w = Open(0);
    UpdateWindow(w.m_hWnd);
    const int before = w.paints;
    EXPECT_EQ(SendMessageW(w.m_hWnd, WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(w.paints, before);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 120, 80);
    HGDIOBJ old = SelectObject(memory, bitmap);
    w.color = RGB(10, 200, 30);
    SendMessageW(w.m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    EXPECT_EQ(GetPixel(memory, 60, 40), RGB(10, 200, 30));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    const UINT request = app->GetSkinManager() ? app->GetSkinManager()->GetPaintBackgroundMessage() : 0;
    if (request) {
        LRESULT result = 7;
        EXPECT_EQ(w.HandlePaintMessage(w.m_hWnd, request, 0, 0, &result), 0) << "no context, not handled";
    }
}

} // namespace hvpainthandler_test
