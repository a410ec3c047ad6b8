#include "shell/frame.h"
#include "shell/mainframe.h"

#include "cratest/window_capture.h"

#include <gtest/gtest.h>

namespace {

HWND MakePopup(HWND owner) {
    return CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"popup", WS_POPUP | WS_VISIBLE, 10, 10, 100, 60,
                           owner, nullptr, nullptr, nullptr);
}

HWND g_popup;

VOID CALLBACK EndLater(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    // A nested loop is refused while this one runs.
    HWND other = MakePopup(nullptr);
    EXPECT_EQ(HvApp_RunModalLoop(other, 0, nullptr, nullptr, nullptr), -1);
    DestroyWindow(other);
    HvApp_EndDialogOrHide(g_popup, 7);
}

TEST(ModalLoop, RunsUntilTheWindowEndsWithItsCodeAndEnablesTheFrameAgain) {
    HWND frame = shell::MainFrame_Create(GetModuleHandleW(nullptr));
    ASSERT_NE(frame, nullptr);
    g_popup = MakePopup(frame);
    SetTimer(nullptr, 0, 20, EndLater);
    EXPECT_EQ(HvApp_RunModalLoop(g_popup, 0, nullptr, nullptr, nullptr), 7);
    EXPECT_FALSE(IsWindow(g_popup)) << "the loop destroys the window";
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_FALSE(HvApp_IsModalLoopRunning());
    DestroyWindow(frame);
    cratest::PumpMessages(20);
}

TEST(ModalLoop, AQuitEndsTheLoopAndReachesTheOuterLoop) {
    HWND popup = MakePopup(nullptr);
    PostQuitMessage(5);
    EXPECT_EQ(HvApp_RunModalLoop(popup, 2, nullptr, nullptr, nullptr), IDCANCEL);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5u);
}

TEST(ModalLoop, AHidingDialogIsHiddenNotEnded) {
    HWND popup = MakePopup(nullptr);
    HvApp_SetHidingDialog(popup, true);
    HvApp_EndDialogOrHide(popup, 3);
    EXPECT_TRUE(IsWindow(popup));
    EXPECT_FALSE(IsWindowVisible(popup));
    DestroyWindow(popup);
}

} // namespace
