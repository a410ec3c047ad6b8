// The colour picker, the resizer, the message balloon and the number and colour binders in real windows.
#include "rizu/controls/hvcolorpicker.h"
#include "rizu/controls/hvmessageballoon.h"
#include "rizu/controls/hvresizer.h"
#include "rizu/controls/hvuicontrol.h"

#include <cratest/window_capture.h>
#include <gtest/gtest.h>

#include <commctrl.h>

namespace {

// A plain window with an edit (id 100), a spinner (101) and an owner-drawn button (102).
class Host {
public:
    Host() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ControlsTest.Host";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, wc.lpszClassName, L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400,
                               300, nullptr, nullptr, wc.hInstance, nullptr);
        edit = CreateWindowExW(0, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 100, 22, hwnd,
                               reinterpret_cast<HMENU>(100), wc.hInstance, nullptr);
        spin = CreateWindowExW(0, UPDOWN_CLASSW, L"", WS_CHILD | WS_VISIBLE, 110, 10, 16, 22, hwnd,
                               reinterpret_cast<HMENU>(101), wc.hInstance, nullptr);
        button = CreateWindowExW(0, WC_BUTTONW, L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 50, 60, 24,
                                 hwnd, reinterpret_cast<HMENU>(102), wc.hInstance, nullptr);
        cratest::PumpMessages(30);
    }
    ~Host() { DestroyWindow(hwnd); }
    HWND hwnd, edit, spin, button;
};

std::wstring Text(HWND hwnd) {
    wchar_t text[64] = {};
    GetWindowTextW(hwnd, text, 64);
    return text;
}

} // namespace

TEST(EditSpinBinder, ReadsTypedNumbersWithinTheTolerance) {
    Host host;
    CHvUIEditSpinControl binder(100, 101, 10);
    binder.Init(0, 100, 50, 1, 0.01, 1, 10, 8, L"$1.2f", FALSE);
    binder.SetValue(10);
    binder.UpdateControl(host.hwnd, TRUE);
    EXPECT_EQ(Text(host.edit), L"10.00");
    EXPECT_TRUE(binder.OwnsId(100));
    EXPECT_TRUE(binder.OwnsId(101));
    EXPECT_FALSE(binder.OwnsId(102));
    EXPECT_EQ(binder.GetWindowCount(), 2);
    EXPECT_EQ(binder.GetWindow(host.hwnd, 1), host.spin);
    EXPECT_EQ(binder.GetWindow(host.hwnd, 0), host.edit);
    // Ten and one thousandth: no change, the formatted value goes back.
    SetWindowTextW(host.edit, L"10.001");
    EXPECT_FALSE(binder.ReadControl(host.hwnd));
    EXPECT_EQ(Text(host.edit), L"10.00");
    SetWindowTextW(host.edit, L"12.5");
    EXPECT_TRUE(binder.ReadControl(host.hwnd));
    EXPECT_DOUBLE_EQ(binder.GetValue(), 12.5);
    // Indeterminate: empty text, leaving it empty changes nothing, typing makes it determinate.
    binder.SetIndeterminate(1);
    binder.UpdateControl(host.hwnd, TRUE);
    EXPECT_EQ(Text(host.edit), L"");
    EXPECT_FALSE(binder.ReadControl(host.hwnd));
    SetWindowTextW(host.edit, L"3");
    EXPECT_TRUE(binder.ReadControl(host.hwnd));
    EXPECT_FALSE(binder.IsIndeterminate());
    // The spinner: each step reports 2, the end of the gesture 3.
    NMUPDOWN delta = {};
    delta.hdr = {host.spin, 101, static_cast<UINT>(UDN_DELTAPOS)};
    delta.iDelta = 1;
    LRESULT result = 0;
    int change = -1;
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(binder.HandleMessage(host.hwnd, WM_NOTIFY, 101, reinterpret_cast<LPARAM>(&delta), &result,
                                         &change));
        EXPECT_EQ(change, HVUIC_CHANGE_EDITING);
    }
    EXPECT_DOUBLE_EQ(binder.GetValue(), 5);
    EXPECT_EQ(Text(host.edit), L"5.00");
    EXPECT_TRUE(binder.HandleMessage(host.hwnd, WM_VSCROLL, SB_ENDSCROLL, reinterpret_cast<LPARAM>(host.spin),
                                     &result, &change));
    EXPECT_EQ(change, HVUIC_CHANGE_COMMITTED);
    EXPECT_TRUE(binder.HandleMessage(host.hwnd, WM_VSCROLL, SB_ENDSCROLL, reinterpret_cast<LPARAM>(host.spin),
                                     &result, &change));
    EXPECT_EQ(change, HVUIC_CHANGE_NONE) << "once per gesture";
    // Clamped at the range.
    delta.iDelta = -1000;
    binder.HandleMessage(host.hwnd, WM_NOTIFY, 101, reinterpret_cast<LPARAM>(&delta), &result, &change);
    EXPECT_DOUBLE_EQ(binder.GetValue(), 0);
    // Leaving the edit after typing commits.
    SetWindowTextW(host.edit, L"7");
    binder.HandleMessage(host.hwnd, WM_COMMAND, MAKEWPARAM(100, EN_KILLFOCUS),
                         reinterpret_cast<LPARAM>(host.edit), &result, &change);
    EXPECT_EQ(change, HVUIC_CHANGE_COMMITTED);
    EXPECT_DOUBLE_EQ(binder.GetValue(), 7);
    // The base binder.
    CHvUIControl base(5);
    EXPECT_EQ(base.HandleMessage(host.hwnd, WM_COMMAND, 5, 0, &result, &change), 0);
    base.SetIndeterminate(3);
    EXPECT_TRUE(base.IsIndeterminate());
    EXPECT_EQ(base.m_dwFlags, 1u);
}

namespace {

void CALLBACK ChooseRed(HWND, UINT, UINT_PTR id, DWORD) {
    HWND picker = FindWindowW(HVCOLORPICKER_CLASS, nullptr);
    if (!picker || !IsWindowVisible(picker)) return;
    KillTimer(nullptr, id);
    SetDlgItemTextW(picker, HVCP_ID_RED, L"200");
    SetDlgItemTextW(picker, HVCP_ID_GREEN, L"10");
    SetDlgItemTextW(picker, HVCP_ID_BLUE, L"20");
    // Enter presses the default button.
    HWND red = GetDlgItem(picker, HVCP_ID_RED);
    PostMessageW(red, WM_KEYDOWN, VK_RETURN, 1);
}

} // namespace

TEST(ColorBinder, TheSwatchButtonOpensThePicker) {
    Host host;
    CHvUIColorControl binder(102);
    tHVRGBA start = {};
    start.dw = 0xFF0000FF; // blue
    binder.SetColor(start);
    LRESULT result = 0;
    int change = -1;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, ChooseRed);
    EXPECT_TRUE(binder.HandleMessage(host.hwnd, WM_COMMAND, MAKEWPARAM(102, BN_CLICKED),
                                     reinterpret_cast<LPARAM>(host.button), &result, &change));
    KillTimer(nullptr, timer);
    EXPECT_EQ(change, HVUIC_CHANGE_COMMITTED);
    EXPECT_EQ(binder.GetColor().r, 200);
    EXPECT_EQ(binder.GetColor().g, 10);
    EXPECT_EQ(binder.GetColor().b, 20);
}

TEST(ColorPicker, TheFieldTheStripAndTheNumbersAgree) {
    CHvColorPicker picker;
    tHVRGBA color = {};
    color.dw = 0xFFFF0000; // red
    ASSERT_EQ(picker.Create(nullptr, nullptr, color, HVCP_F_ALPHA), S_OK);
    ShowWindow(picker.m_hWnd, SW_SHOW);
    cratest::PumpMessages(30);
    double h, s, v;
    picker.GetHSV(&h, &s, &v);
    EXPECT_DOUBLE_EQ(h, 0);
    EXPECT_DOUBLE_EQ(s, 1);
    EXPECT_DOUBLE_EQ(v, 1);
    EXPECT_EQ(GetDlgItemInt(picker.m_hWnd, HVCP_ID_RED, nullptr, FALSE), 255u);
    // A click at the field's lower left: black.
    const RECT field = picker.GetFieldRect();
    SendMessageW(picker.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(field.left, field.bottom - 1));
    SendMessageW(picker.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(field.left, field.bottom - 1));
    EXPECT_EQ(picker.GetColor().dw & 0xFFFFFF, 0u);
    // Top right of the field with the hue strip at a third: green.
    const RECT hue = picker.GetHueRect();
    SendMessageW(picker.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(field.right - 1, field.top));
    SendMessageW(picker.m_hWnd, WM_LBUTTONUP, 0, 0);
    SendMessageW(picker.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM(hue.left + 5, hue.top + (hue.bottom - hue.top - 1) * 2 / 3));
    SendMessageW(picker.m_hWnd, WM_LBUTTONUP, 0, 0);
    EXPECT_NEAR(picker.GetColor().g, 255, 1);
    EXPECT_LE(picker.GetColor().r, 3);
    wchar_t hex[16];
    GetDlgItemTextW(picker.m_hWnd, HVCP_ID_HEX, hex, 16);
    EXPECT_EQ(hex[0], L'#');
    // Numbers typed: the hexadecimal form follows; hexadecimal typed: the numbers follow.
    SetDlgItemTextW(picker.m_hWnd, HVCP_ID_RED, L"18");
    SetDlgItemTextW(picker.m_hWnd, HVCP_ID_GREEN, L"52");
    SetDlgItemTextW(picker.m_hWnd, HVCP_ID_BLUE, L"86");
    GetDlgItemTextW(picker.m_hWnd, HVCP_ID_HEX, hex, 16);
    EXPECT_STREQ(hex, L"#123456");
    SetDlgItemTextW(picker.m_hWnd, HVCP_ID_HEX, L"#A0B0C0");
    EXPECT_EQ(GetDlgItemInt(picker.m_hWnd, HVCP_ID_GREEN, nullptr, FALSE), 0xB0u);
    SetDlgItemTextW(picker.m_hWnd, HVCP_ID_HEX, L"#A0B0"); // incomplete: ignored
    EXPECT_EQ(picker.GetColor().b, 0xC0);
    SetDlgItemTextW(picker.m_hWnd, HVCP_ID_ALPHA, L"999");
    EXPECT_EQ(picker.GetColor().a, 255) << "clamped";
    cratest::PumpMessages(30);
    cratest::SavePng(cratest::CaptureClient(picker.m_hWnd),
                     cratest::ArtifactFolder() + L"\\color_picker.png");
    // Cancel restores the colour it started with.
    picker.End(IDCANCEL);
    EXPECT_EQ(picker.GetColor().dw, color.dw);
}

TEST(Resizer, ControlsFollowTheirAnchors) {
    Host host;
    SetWindowPos(host.hwnd, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(host.hwnd, &client);
    CHvResizer resizer;
    const HVRESIZERROW rows[] = {
        {100, HVRS_LEFT, HVRS_TOP, HVRS_RIGHT, HVRS_TOP, 0},                      // stretches sideways
        {101, HVRS_RIGHT, HVRS_TOP, HVRS_RIGHT, HVRS_TOP, 0},                     // sticks to the right
        {102, HVRS_CENTER, HVRS_BOTTOM, HVRS_CENTER, HVRS_BOTTOM, HVRS_O_REDRAW}, // centred at the bottom
    };
    ASSERT_EQ(resizer.SetLayout(host.hwnd, rows, 3), S_OK);
    EXPECT_EQ(resizer.SetLayout(host.hwnd, rows, 0), E_INVALIDARG);
    const int w = client.right + 100, h = client.bottom + 40;
    EXPECT_EQ(resizer.HandleMessage(host.hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w, h), nullptr, host.hwnd),
              1);
    EXPECT_EQ(resizer.HandleMessage(host.hwnd, WM_PAINT, 0, 0, nullptr, host.hwnd), 0);
    auto rectOf = [&](HWND child) {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, host.hwnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    EXPECT_EQ(rectOf(host.edit).left, 10);
    EXPECT_EQ(rectOf(host.edit).right, 110 + 100);
    EXPECT_EQ(rectOf(host.spin).left, 110 + 100);
    EXPECT_EQ(rectOf(host.spin).right - rectOf(host.spin).left, 16);
    EXPECT_EQ(rectOf(host.button).left, 10 + 50);
    EXPECT_EQ(rectOf(host.button).top, 50 + 40);
    EXPECT_EQ(resizer.HandleMessage(host.hwnd, WM_SIZE, SIZE_MINIMIZED, 0, nullptr, host.hwnd), 0);
}

TEST(MessageBalloon, ShowsAndHidesAtAPoint) {
    Host host;
    CHvMessageBalloon balloon;
    EXPECT_EQ(balloon.Show(L"x", {0, 0}), E_UNEXPECTED);
    ASSERT_EQ(balloon.Bind(host.edit), S_OK);
    ASSERT_EQ(balloon.Show(L"This key is taken", {20, 10}), S_OK);
    cratest::PumpMessages(50);
    EXPECT_TRUE(balloon.IsShown());
    wchar_t text[64] = {};
    TTTOOLINFOW info = {};
    info.cbSize = sizeof info;
    info.hwnd = host.edit;
    info.uId = reinterpret_cast<UINT_PTR>(host.edit);
    info.lpszText = text;
    SendMessageW(balloon.GetTipWindow(), TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(text, L"This key is taken");
    balloon.Hide();
    cratest::PumpMessages(30);
    EXPECT_FALSE(balloon.IsShown());
    balloon.Destroy();
    EXPECT_EQ(balloon.GetTipWindow(), nullptr);
}
