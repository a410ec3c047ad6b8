#include "shell/mainframe.h"

#include "cratest/window_capture.h"

#include <gtest/gtest.h>

TEST(MainFrame, OpensWithTitleAndLoopEndsWithZeroWhenClosed) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HWND frame = shell::MainFrame_Create(instance);
    ASSERT_NE(frame, nullptr);
    wchar_t className[64];
    GetClassNameW(frame, className, 64);
    EXPECT_STREQ(className, L"Crale.Class.Frame");
    wchar_t title[64];
    GetWindowTextW(frame, title, 64);
    EXPECT_STREQ(title, L"Crale");
    ShowWindow(frame, SW_SHOW);
    cratest::PumpMessages(100);
    {
        cratest::CaptureOnFailure capture(frame);
        cratest::Capture pixels = cratest::CaptureClient(frame);
        EXPECT_GT(pixels.width, 0);
        EXPECT_EQ(pixels.Count(pixels.At(pixels.width / 2, pixels.height / 2)), pixels.pixels.size())
            << "a fresh frame's client area is one flat colour";
    }
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(shell::MainFrame_RunMessageLoop(), 0);
    EXPECT_FALSE(IsWindow(frame));
}
