#include "shell/services/appupdate.h"
#include "shell/dockwindow.h"
#include "shell/frame.h"
#include "shell/keyroute.h"
#include "shell/mainframe.h"

#include "rizu/divazaz/hvkeymap.h"

#include "cratest/window_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint16_t K = 'K', T = 'T', X = 'X', F5 = VK_F5;

struct Sent {
    UINT command;
    UINT modifiers;
};
std::vector<Sent>* g_windowCommands;
std::vector<Sent>* g_frameCommands;

void DockCommand(HvDockWindow*, UINT command, UINT modifiers, LPARAM) {
    g_windowCommands->push_back({command, modifiers});
}
LRESULT KeyDockMessage(HvDockWindow* dock, UINT message, WPARAM wParam, LPARAM lParam) {
    return HvDockWindow_DefProc(dock, message, wParam, lParam);
}
int FrameCommand(void*, UINT id, UINT code, HWND) {
    g_frameCommands->push_back({id, code});
    return 1;
}

const HvDockWindowOps kKeyDockOps = {KeyDockMessage, nullptr, nullptr, nullptr, nullptr, nullptr, DockCommand};

void SetModifiers(bool ctrl, bool shift) {
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_CONTROL] = ctrl ? 0x80 : 0;
    state[VK_SHIFT] = shift ? 0x80 : 0;
    state[VK_MENU] = 0;
    SetKeyboardState(state);
}

class KeyRouting : public ::testing::Test {
protected:
    void SetUp() override {
        g_windowCommands = &window_;
        g_frameCommands = &frame_;
        frameWindow_ = shell::MainFrame_Create(GetModuleHandleW(nullptr));
        ASSERT_NE(frameWindow_, nullptr);
        HvFrame_RegisterCommands(1, 0xFFFF, FrameCommand, nullptr);
        // The window's map: Ctrl+K T (a chord), X; the global map: F5, Ctrl+K alone is not bound there.
        static const tHVKEYBINDING windowTable[] = {{K, T, FHK_CTRL, 101}, {X, 0, 0, 102}, {0xFFFF, 0, 0, 0}};
        static const tHVKEYBINDING globalTable[] = {{F5, 0, 0, 201}, {T, 0, 0, 202}, {0xFFFF, 0, 0, 0}};
        ASSERT_EQ(KeyMap_CreateFromDefaults(windowTable, &windowMap_), S_OK);
        ASSERT_EQ(KeyMap_CreateFromDefaults(globalTable, &globalMap_), S_OK);
        previousGlobal_ = HvApp_SetKeyMapList(HVKEYMAP_ROW_GLOBAL, globalMap_);
        dock_ = HvDockWindow_Create(HVDOCK_F_DOCKED, -1, &kKeyDockOps, L"View", nullptr, 5, nullptr, 0, nullptr);
        ASSERT_NE(dock_, nullptr);
        dock_->keyMap = windowMap_;
        other_ = HvDockWindow_Create(HVDOCK_F_DOCKED, -1, &kKeyDockOps, L"Other", nullptr, 6, nullptr, 0, nullptr);
        ASSERT_NE(other_, nullptr);
        SetModifiers(false, false);
    }
    void TearDown() override {
        SetModifiers(false, false);
        KeyMap_SetPendingChord(0, nullptr, nullptr, nullptr);
        HvApp_SetKeyMapList(HVKEYMAP_ROW_GLOBAL, previousGlobal_);
        HvFrame_UnregisterCommands(FrameCommand, nullptr);
        if (IsWindow(frameWindow_)) DestroyWindow(frameWindow_);
        cratest::PumpMessages(20);
        KeyMap_DestroyList(windowMap_, 1);
        KeyMap_DestroyList(globalMap_, 1);
    }
    int Key(HvDockWindow* dock, UINT key) {
        MSG msg = {dock->window, WM_KEYDOWN, key, 1};
        return KeyMap_RouteMessage(dock, &msg);
    }
    std::vector<Sent> window_, frame_;
    HWND frameWindow_ = nullptr;
    tHVLIST* windowMap_ = nullptr;
    tHVLIST* globalMap_ = nullptr;
    tHVLIST* previousGlobal_ = nullptr;
    HvDockWindow* dock_ = nullptr;
    HvDockWindow* other_ = nullptr;
};

TEST_F(KeyRouting, AChordInTheWindowsMapSendsItsCommandToTheWindow) {
    HvApp_OnIdleUpdates();
    SetModifiers(true, false);
    EXPECT_EQ(Key(dock_, K), 1) << "the prefix is consumed";
    EXPECT_EQ(KeyMap_GetPendingChord(), K | (uint64_t(FHK_CTRL) << 16));
    EXPECT_NE(*HvApp_GetUpdateWord(HVUPDATE_FIRST) & HVUPD1_KEYCHORD, 0u) << "the status line hears of it";
    SetModifiers(false, false);
    EXPECT_EQ(Key(dock_, T), 1);
    ASSERT_EQ(window_.size(), 1u);
    EXPECT_EQ(window_[0].command, 101u);
    EXPECT_EQ(window_[0].modifiers, static_cast<UINT>(FHK_CTRL | 1)) << "the prefix's modifiers, ORed with 1";
    EXPECT_EQ(KeyMap_GetPendingChord(), 0u);
    EXPECT_TRUE(frame_.empty());
}

TEST_F(KeyRouting, AKeyInAnotherWindowDropsTheChordAndIsRoutedAlone) {
    SetModifiers(true, false);
    EXPECT_EQ(Key(dock_, K), 1);
    SetModifiers(false, false);
    EXPECT_EQ(Key(other_, T), 1) << "the global map binds T";
    EXPECT_EQ(KeyMap_GetPendingChord(), 0u);
    EXPECT_TRUE(window_.empty());
    ASSERT_EQ(frame_.size(), 1u);
    EXPECT_EQ(frame_[0].command, 202u);
}

TEST_F(KeyRouting, UnboundKeysPassAndAnUnboundSecondKeyIsSwallowed) {
    EXPECT_EQ(Key(dock_, 'Q'), 0);
    SetModifiers(true, false);
    EXPECT_EQ(Key(dock_, K), 1);
    SetModifiers(false, false);
    EXPECT_EQ(Key(dock_, 'Q'), 1) << "the chord's second key goes nowhere";
    EXPECT_EQ(KeyMap_GetPendingChord(), 0u);
    EXPECT_TRUE(window_.empty());
    EXPECT_TRUE(frame_.empty());
}

TEST_F(KeyRouting, TheWindowsOwnMapComesBeforeTheGlobalOneAndPlainKeysCanStayWithTheWindow) {
    EXPECT_EQ(Key(dock_, X), 1);
    ASSERT_EQ(window_.size(), 1u);
    EXPECT_EQ(window_[0].command, 102u);
    dock_->flags |= HVDOCK_F_PLAINKEYS;
    EXPECT_EQ(Key(dock_, X), 0) << "the window reads its plain keys itself";
    EXPECT_EQ(Key(dock_, F5), 1);
    ASSERT_EQ(frame_.size(), 1u);
    EXPECT_EQ(frame_[0].command, 201u);
    MSG up = {dock_->window, WM_KEYUP, F5, 0};
    EXPECT_EQ(KeyMap_RouteMessage(dock_, &up), 0) << "only key presses are routed";
    MSG shift = {dock_->window, WM_KEYDOWN, VK_SHIFT, 0};
    EXPECT_EQ(KeyMap_RouteMessage(dock_, &shift), 0);
}

TEST_F(KeyRouting, KeysCanGoToTheActiveDockedWindow) {
    other_->flags |= HVDOCK_F_KEYSTOACTIVE;
    HvFrame_SetActiveDockWindow(dock_);
    EXPECT_EQ(Key(other_, X), 1);
    ASSERT_EQ(window_.size(), 1u);
    EXPECT_EQ(window_[0].command, 102u);
}

TEST(KeyTranslation, ReportsModifiersOnlyWhereTheBindingPassesThemOn) {
    static const tHVKEYBINDING table[] = {
        {'A', 0, FHK_USES_SHIFT, 301}, {'B', 0, 0, 302}, {'C', 'D', FHK_CTRL, 303}, {0xFFFF, 0, 0, 0}};
    tHVLIST* map = nullptr;
    ASSERT_EQ(KeyMap_CreateFromDefaults(table, &map), S_OK);
    uint64_t pending = 0;
    UINT command;
    int shift, ctrl, alt, repeat;
    SetModifiers(false, true);
    EXPECT_EQ(KeyMap_TranslateKey(map, 'A', 0, &pending, &command, &shift, &ctrl, &alt, &repeat), 1);
    EXPECT_EQ(command, 301u);
    EXPECT_EQ(shift, 1) << "bit 0x20 passes Shift on";
    SetModifiers(false, false);
    EXPECT_EQ(KeyMap_TranslateKey(map, 'B', 1 << 30, &pending, &command, &shift, &ctrl, &alt, &repeat), 1);
    EXPECT_EQ(command, 302u);
    EXPECT_EQ(repeat, 0) << "without bit 0x10 no repeat is reported";
    SetModifiers(true, false);
    EXPECT_EQ(KeyMap_TranslateKey(map, 'C', 0, &pending, &command, &shift, &ctrl, &alt, &repeat), 1);
    EXPECT_EQ(command, 0u);
    EXPECT_EQ(pending, 'C' | (uint64_t(FHK_CTRL) << 16));
    EXPECT_EQ(KeyMap_TranslateKey(map, VK_CONTROL, 0, &pending, &command, &shift, &ctrl, &alt, &repeat), 0);
    EXPECT_NE(pending, 0u) << "Ctrl alone keeps the prefix";
    SetModifiers(false, false);
    EXPECT_EQ(KeyMap_TranslateKey(map, 'D', 0, &pending, &command, &shift, &ctrl, &alt, &repeat), 1);
    EXPECT_EQ(command, 303u);
    EXPECT_EQ(pending, 0u);
    EXPECT_EQ(KeyMap_TranslateKey(map, 'Z', 0, &pending, &command, &shift, &ctrl, &alt, &repeat), 0);
    EXPECT_EQ(command, static_cast<UINT>('Z')) << "no binding: the key itself";
    KeyMap_DestroyList(map, 1);
}

} // namespace
