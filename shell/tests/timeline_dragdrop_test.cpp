// A media file dragged with OLE drag and drop from another running program onto the timeline window: a child
// process of this test presses the mouse on a window of its own, starts DoDragDrop with the file and moves
// the pointer (real input) onto the timeline of this process, where it releases.
#include "shell/maintimeline.h"
#include "shell/services/appflags.h"
#include "shell/timelinedrop.h"

#include "dialogs/prefs/prefs.h"
#include "project/currentproject.h"
#include "project/events.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "timeline/edit/mainview.h"
#include "timeline/view/tvview.h"

#include "file_drag.h"

#include <gtest/gtest.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstring>
#include <functional>
#include <string>

namespace timeline_dragdrop_test {

constexpr int64_t kS = 10000000;

std::wstring Env(const wchar_t* name) {
    wchar_t value[256] = L"";
    GetEnvironmentVariableW(name, value, 256);
    return value;
}

using filedrag::Button;
using filedrag::MouseTo;
using filedrag::MoveAndRelease;
using filedrag::Path;
using filedrag::Source;
using FileData = filedrag::FileData;

void PumpWhile(const std::function<bool()>& keepOn, DWORD ms) {
    const DWORD until = GetTickCount() + ms;
    while (keepOn() && static_cast<LONG>(until - GetTickCount()) > 0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

TEST(DragDropChild, DragsAFileOntoTheTimeline) {
    if (Env(L"CRALE_DRAG_PATH").empty()) GTEST_SKIP() << "runs as the other program of the drag and drop test";
    Path path = {};
    swscanf(Env(L"CRALE_DRAG_PATH").c_str(), L"%ld,%ld,%ld,%ld", &path.start.x, &path.start.y, &path.end.x,
            &path.end.y);
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    HWND source = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, path.start.x - 20,
                                  path.start.y - 20, 40, 40, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(source, nullptr);
    SetForegroundWindow(source);
    PumpWhile([&] { return GetForegroundWindow() != source; }, 3000);
    MouseTo(path.start);
    PumpWhile([] { return true; }, 100);
    Button(MOUSEEVENTF_LEFTDOWN);
    PumpWhile([] { return GetAsyncKeyState(VK_LBUTTON) >= 0; }, 2000);
    HANDLE mover = CreateThread(nullptr, 0, MoveAndRelease, &path, 0, nullptr);
    FileData data(Env(L"CRALE_DRAG_FILE"));
    Source dropSource;
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT hr = DoDragDrop(&data, &dropSource, DROPEFFECT_COPY, &effect);
    WaitForSingleObject(mover, 10000);
    CloseHandle(mover);
    DestroyWindow(source);
    EXPECT_EQ(hr, DRAGDROP_S_DROP);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY)) << "the timeline took the drop";
    OleUninitialize();
}

TEST(TimelineDragDrop, AFileDraggedFromAnotherRunningProgramBecomesAnEvent) {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    HvApp_SetUIThreadId(GetCurrentThreadId());
    Shell_InstallTimelineServices();
    const tHVAPPPREFS prefs = g_AppPrefs;
    g_AppPrefs.enableSnapping = 0;
    g_AppPrefs.quantizeToFrames = 0;
    HVPROJECT* project = Project_Create(1, 0);
    App_SetCurrentProject(project);
    auto* view = static_cast<CHvTrackView*>(calloc(1, sizeof(CHvTrackView)));
    MainTrackView_Init(view, nullptr, project);
    RECT rect = {100, 100, 900, 500};
    HWND window = TrackView_CreateWindow(view, nullptr, WS_POPUP | WS_VISIBLE, &rect);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(TimelineDrop_Register(view), S_OK);
    TrackView_SetProjectLength(view, 100 * kS);
    TrackView_SetVisibleRange(view, 0, 20 * kS, 1);
    UpdateWindow(window);
    POINT end = {TrackView_TimeToX(view, 5 * kS) + 64, TrackView_AreaRect(view).top + 40};
    ClientToScreen(window, &end);
    wchar_t spec[96];
    swprintf(spec, 96, L"%ld,%ld,%ld,%ld", 60L, 700L, end.x, end.y);
    SetEnvironmentVariableW(L"CRALE_DRAG_PATH", spec);
    SetEnvironmentVariableW(L"CRALE_DRAG_FILE", L"Z:\\work\\shared\\samples\\media\\16bit-8khz-bext-mono.wav");
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring command = std::wstring(L"\"") + exe + L"\" --gtest_filter=DragDropChild.*";
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    BOOL started = FALSE;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt) Sleep(200);
        std::wstring line = command;
        started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    }
    SetEnvironmentVariableW(L"CRALE_DRAG_PATH", nullptr);
    SetEnvironmentVariableW(L"CRALE_DRAG_FILE", nullptr);
    ASSERT_TRUE(started);
    PumpWhile([&] { return WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0; }, 30000);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u) << "the dragging program saw its drop taken";
    ASSERT_EQ(Project_GetTrackCount(project), 1) << "an audio track was made for the audio stream";
    ASSERT_EQ(Track_GetEventCount(Project_GetTrack(project, 0)), 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    TimelineDrop_Revoke(view);
    DestroyWindow(window);
    TrackView_Release(view);
    TrackView_SetMain(nullptr);
    free(view);
    App_SetCurrentProject(nullptr);
    Project_Close(project, 0, 1);
    g_AppPrefs = prefs;
    OleUninitialize();
}

} // namespace timeline_dragdrop_test
