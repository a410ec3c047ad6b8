#include "shell/appstate.h"
#include "shell/frame.h"
#include "shell/mainframe.h"

#include "cratest/window_capture.h"

#include <gtest/gtest.h>

namespace {

TEST(ShellState, IsIdleAndReadyOnlyWithBothReadyBitsNoBusyBitAndNoModalState) {
    const uint32_t saved = HvApp_SetStateFlags(0xFFFFFFFF, 0);
    EXPECT_FALSE(HvApp_IsIdleAndReady());
    HvApp_SetStateFlags(HVAPPSTATE_STARTED, HVAPPSTATE_STARTED);
    EXPECT_FALSE(HvApp_IsIdleAndReady()) << "bit 1 missing";
    HvApp_SetStateFlags(HVAPPSTATE_FRAMEREADY, HVAPPSTATE_FRAMEREADY);
    EXPECT_TRUE(HvApp_IsIdleAndReady());
    for (uint32_t busy : {0x1000u, 0x2000u, 0x4000u}) {
        HvApp_SetStateFlags(busy, busy);
        EXPECT_FALSE(HvApp_IsIdleAndReady()) << busy;
        HvApp_SetStateFlags(busy, 0);
    }
    HvApp_SetStateFlags(0x100, 0x100);
    EXPECT_TRUE(HvApp_IsIdleAndReady()) << "other bits do not matter";
    EXPECT_EQ(HvApp_EnterModalState(), 1);
    EXPECT_FALSE(HvApp_IsIdleAndReady());
    EXPECT_EQ(HvApp_LeaveModalState(), 0);
    EXPECT_EQ(HvApp_LeaveModalState(), 0) << "never below 0";
    EXPECT_EQ(HvApp_GetModalCount(), 0);
    EXPECT_TRUE(HvApp_IsIdleAndReady());
    HvApp_SetStateFlags(0xFFFFFFFF, saved);
}

TEST(ShellState, TheFrameSetsItsBitsAsItRunsAndCloses) {
    const uint32_t saved = HvApp_SetStateFlags(0xFFFFFFFF, 0);
    HWND frame = shell::MainFrame_Create(GetModuleHandleW(nullptr));
    ASSERT_NE(frame, nullptr);
    PostMessageW(frame, WM_HVFRAME_STARTUPCOMPLETE, 0, 0);
    // The state while the loop runs, read from inside it.
    static uint32_t seen;
    seen = 0;
    SetTimer(frame, 77, 10, [](HWND window, UINT, UINT_PTR id, DWORD) {
        KillTimer(window, id);
        seen = HvApp_GetStateFlags();
        PostMessageW(window, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(shell::MainFrame_RunMessageLoop(), 0);
    EXPECT_EQ(seen & (HVAPPSTATE_STARTED | HVAPPSTATE_FRAMEREADY),
              HVAPPSTATE_STARTED | HVAPPSTATE_FRAMEREADY);
    const uint32_t after = HvApp_GetStateFlags();
    EXPECT_EQ(after & HVAPPSTATE_FRAMEREADY, 0u);
    EXPECT_EQ(after & HVAPPSTATE_CLOSING, static_cast<uint32_t>(HVAPPSTATE_CLOSING));
    HvApp_SetStateFlags(0xFFFFFFFF, saved);
}

} // namespace
