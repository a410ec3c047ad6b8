#include "shell/services/appupdate.h"
#include "shell/dockwindow.h"
#include "shell/frame.h"
#include "shell/mainframe.h"
#include "shell/statusbar.h"

#include "cratest/window_capture.h"

#include "hvcore/hvresult.h"

#include <gtest/gtest.h>

namespace {

HWND Child(HWND parent, const wchar_t* className) {
    return FindWindowExW(parent, nullptr, className, nullptr);
}

TEST(MainFrame, OpensWithItsStatusBarAndDockedWindowAreaAndTheLoopEndsWithZeroWhenClosed) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HWND frame = shell::MainFrame_Create(instance);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(shell::MainFrame_Create(instance), nullptr) << "one frame per process";
    wchar_t className[64];
    GetClassNameW(frame, className, 64);
    EXPECT_STREQ(className, L"Crale.Class.Frame");
    wchar_t title[64];
    GetWindowTextW(frame, title, 64);
    EXPECT_STREQ(title, L"Crale");
    ShowWindow(frame, SW_SHOW);
    cratest::PumpMessages(100);
    HWND status = Child(frame, HVSTATUSBAR_CLASS);
    HWND site = Child(frame, HVDOCKSITE_CLASS);
    ASSERT_NE(status, nullptr);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(GetDlgCtrlID(status), HVSTATUSBAR_ID);
    RECT client, statusRect, siteRect;
    GetClientRect(frame, &client);
    GetWindowRect(status, &statusRect);
    GetWindowRect(site, &siteRect);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&statusRect), 2);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&siteRect), 2);
    EXPECT_EQ(statusRect.bottom, client.bottom) << "the status bar runs along the bottom";
    EXPECT_EQ(statusRect.right - statusRect.left, client.right);
    EXPECT_EQ(siteRect.bottom, statusRect.top) << "the docked windows sit right above it";
    EXPECT_GT(siteRect.top, client.top + 50) << "with the main area above them";
    {
        cratest::CaptureOnFailure capture(frame);
        cratest::Capture pixels = cratest::CaptureClient(frame);
        ASSERT_GT(pixels.width, 0);
        const uint32_t face = GetSysColor(COLOR_BTNFACE);
        const uint32_t faceRgb = ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
        EXPECT_EQ(pixels.At(pixels.width / 2, pixels.height - 3), faceRgb) << "the status bar is painted";
    }
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(shell::MainFrame_RunMessageLoop(), 0);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(HvFrame_Get(), nullptr);
}

struct CommandLog {
    UINT id = 0;
    UINT code = 0;
    int calls = 0;
};

int TakeCommand(void* context, UINT id, UINT code, HWND) {
    auto* log = static_cast<CommandLog*>(context);
    log->id = id;
    log->code = code;
    ++log->calls;
    return 1;
}

int DeclineCommand(void*, UINT, UINT, HWND) {
    return 0;
}

TEST(MainFrame, DispatchesCommandsToTheNewestHandlerOfTheirRange) {
    HWND frame = shell::MainFrame_Create(GetModuleHandleW(nullptr));
    ASSERT_NE(frame, nullptr);
    CommandLog older, newer;
    ASSERT_EQ(HvFrame_RegisterCommands(40000, 40099, TakeCommand, &older), S_OK);
    ASSERT_EQ(HvFrame_RegisterCommands(40050, 40050, TakeCommand, &newer), S_OK);
    ASSERT_EQ(HvFrame_RegisterCommands(40000, 40099, DeclineCommand, nullptr), S_OK);
    SendMessageW(frame, WM_COMMAND, MAKEWPARAM(40050, 0x5), 0);
    EXPECT_EQ(newer.calls, 1);
    EXPECT_EQ(newer.code, 0x5u) << "the modifier word of a shortcut arrives with it";
    EXPECT_EQ(older.calls, 0);
    SendMessageW(frame, WM_COMMAND, MAKEWPARAM(40001, 0), 0);
    EXPECT_EQ(older.calls, 1);
    EXPECT_EQ(older.id, 40001u);
    EXPECT_EQ(HvFrame_DispatchCommand(41000, 0, nullptr), HV_E_NOTFOUND);
    HvFrame_UnregisterCommands(TakeCommand, &older);
    HvFrame_UnregisterCommands(TakeCommand, &newer);
    HvFrame_UnregisterCommands(DeclineCommand, nullptr);
    DestroyWindow(frame);
    cratest::PumpMessages(20);
}

struct UpdateLog {
    uint64_t first = 0, second = 0;
    int calls = 0;
};

void Listen(uint64_t first, uint64_t second, void* context) {
    auto* log = static_cast<UpdateLog*>(context);
    log->first |= first;
    log->second |= second;
    ++log->calls;
}

TEST(MainFrame, TheIdleStepFansTheUpdateWordsOutOnce) {
    HWND frame = shell::MainFrame_Create(GetModuleHandleW(nullptr));
    ASSERT_NE(frame, nullptr);
    HvApp_OnIdleUpdates(); // whatever earlier tests left
    UpdateLog log;
    ASSERT_EQ(HvFrame_AddUpdateListener(Listen, &log), S_OK);
    HvApp_OrUpdateWord(HVUPDATE_FIRST, 0x40);
    HvApp_OrUpdateWord(HVUPDATE_FIRST_HIGH, 0x1);
    HvApp_OrUpdateWord(HVUPDATE_PROJECT_HIGH, 0x2);
    HvApp_OnIdleUpdates();
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.first, 0x100000040ull);
    EXPECT_EQ(log.second, 0x200000000ull);
    HvApp_OnIdleUpdates();
    EXPECT_EQ(log.calls, 1) << "nothing pending, nothing told";
    HvFrame_RemoveUpdateListener(Listen, &log);
    DestroyWindow(frame);
    cratest::PumpMessages(20);
}

TEST(MainFrame, CopyDataFromOutsideIsCheckedBeforeItIsRead) {
    HWND frame = shell::MainFrame_Create(GetModuleHandleW(nullptr));
    ASSERT_NE(frame, nullptr);
    const wchar_t odd[] = L"abc";
    COPYDATASTRUCT data = {HVFRAME_COPYDATA_COMMANDLINE, 3, const_cast<wchar_t*>(odd)};
    EXPECT_EQ(SendMessageW(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0) << "an odd byte count";
    data.cbData = 0;
    EXPECT_EQ(SendMessageW(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0);
    // Not terminated: only the given bytes are read. An unknown option is refused.
    const wchar_t bad[] = {L'/', L'Z', L'Z'};
    data = {HVFRAME_COPYDATA_COMMANDLINE, sizeof bad, const_cast<wchar_t*>(bad)};
    EXPECT_EQ(SendMessageW(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0);
    const wchar_t good[] = L"/NOLOGO";
    data = {HVFRAME_COPYDATA_COMMANDLINE, sizeof good - sizeof(wchar_t), const_cast<wchar_t*>(good)};
    EXPECT_EQ(SendMessageW(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 1);
    data = {HVFRAME_COPYDATA_PROJECT, sizeof good, const_cast<wchar_t*>(good)};
    EXPECT_EQ(SendMessageW(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0) << "not its project";
    DestroyWindow(frame);
    cratest::PumpMessages(20);
}

} // namespace
