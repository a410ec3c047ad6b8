// The main timeline inside the frame: created with the frame, following the current project, reached by the
// Edit menu's commands and the frame's snapping options.
#include "shell/mainframe.h"
#include "shell/maintimeline.h"
#include "shell/frame.h"
#include "shell/services/appflags.h"
#include "shell/services/appupdate.h"

#include "dialogs/appprefs.h"
#include "project/currentproject.h"
#include "project/events.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "project/tracklist.h"
#include "timeline/edit/selection.h"
#include "timeline/view/tvview.h"

#include <gtest/gtest.h>

namespace timeline_frame_test {

constexpr int64_t kS = 10000000;

class FrameTimeline : public testing::Test {
protected:
    void SetUp() override {
        HvApp_SetUIThreadId(GetCurrentThreadId());
        prefs = *AppPrefs_Get();
        AppPrefs_Get()->quantizeToFrames = 0;
        Shell_InstallTimelineServices();
        project = Project_Create(1, 0);
        ASSERT_NE(project, nullptr);
        App_SetCurrentProject(project);
        HVTRACK* track = nullptr;
        ASSERT_EQ(Project_InsertTrack(&track, project, 2, -1, nullptr, 0), S_OK);
        HVEVENT* e = nullptr;
        ASSERT_EQ(Project_AddEventToTrack(&e, project, track, 2 * kS, 10 * kS), S_OK);
        frame = shell::MainFrame_Create(GetModuleHandleW(nullptr));
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(MainTimeline_Create(frame), S_OK);
        view = MainTimeline_GetView();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        MainTimeline_Destroy();
        if (frame) DestroyWindow(frame);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        App_SetCurrentProject(nullptr);
        Project_Close(project, 0, 1);
        *AppPrefs_Get() = prefs;
    }
    HVPROJECT* project = nullptr;
    HWND frame = nullptr;
    CHvTrackView* view = nullptr;
    tHVAPPPREFS prefs;
};

TEST_F(FrameTimeline, TheTrackViewIsTheFramesMainViewAndShowsTheCurrentProject) {
    EXPECT_EQ(HvFrame_Get()->mainTrackView, view->window);
    EXPECT_EQ(GetParent(view->window), frame);
    EXPECT_EQ(view->project, project);
    wchar_t name[64];
    GetClassNameW(view->window, name, 64);
    EXPECT_STREQ(name, L"QuenmarkInc_TrackView");
}

TEST_F(FrameTimeline, TheEditMenuHoldsTheTimelineCommandsAndTheyReachTheView) {
    HMENU menu = GetMenu(frame);
    ASSERT_NE(menu, nullptr);
    for (UINT id : {32159u, 32160u, 32162u, 32163u, 32164u, 32195u, 32166u, 32183u, 32165u, 32184u, 32521u})
        EXPECT_NE(GetMenuState(menu, id, MF_BYCOMMAND), static_cast<UINT>(-1)) << id;
    TrackView_SetCursorAndSelection(view, 6 * kS, 0, 0);
    SendMessageW(frame, WM_COMMAND, MAKEWPARAM(32183, 0), 0); // Split
    HVTRACK* track = Project_GetTrack(project, 0);
    ASSERT_EQ(Track_GetEventCount(track), 2);
    EXPECT_EQ(Track_GetEvent(track, 1)->start, 6 * kS);
    SendMessageW(frame, WM_COMMAND, MAKEWPARAM(32159, 0), 0); // Undo
    EXPECT_EQ(Track_GetEventCount(track), 1);
    SendMessageW(frame, WM_COMMAND, MAKEWPARAM(32160, 0), 0); // Redo
    EXPECT_EQ(Track_GetEventCount(track), 2);
    SendMessageW(frame, WM_COMMAND, MAKEWPARAM(32521, 0), 0); // Select All
    EXPECT_EQ(TrackView_GetSelectedEventCount(view), 2);
    SendMessageW(frame, WM_COMMAND, MAKEWPARAM(32166, 0), 0); // Delete
    EXPECT_EQ(Track_GetEventCount(track), 0);
}

TEST_F(FrameTimeline, TheEditMenuEnablesItsItemsByWhatTheTimelineCanDo) {
    HMENU menu = GetMenu(frame);
    SendMessageW(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(menu, 1)), 0);
    EXPECT_TRUE(GetMenuState(menu, 32163, MF_BYCOMMAND) & MF_GRAYED) << "nothing to copy";
    TrackView_SelectAllEvents(view);
    SendMessageW(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(menu, 1)), 0);
    EXPECT_FALSE(GetMenuState(menu, 32163, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(menu, 32166, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(FrameTimeline, TheSnappingCommandsOfTheFrameToggleTheOptions) {
    const int snapping = AppPrefs_Get()->enableSnapping, quantize = AppPrefs_Get()->quantizeToFrames;
    SendMessageW(frame, WM_COMMAND, MAKEWPARAM(32309, 0), 0);
    SendMessageW(frame, WM_COMMAND, MAKEWPARAM(32305, 0), 0);
    EXPECT_EQ(AppPrefs_Get()->enableSnapping, !snapping);
    EXPECT_EQ(AppPrefs_Get()->quantizeToFrames, !quantize);
    SendMessageW(frame, WM_COMMAND, MAKEWPARAM(32281, 0), 0); // grid: seconds
    EXPECT_EQ(AppPrefs_Get()->gridSpacing, 10000000);
}

TEST_F(FrameTimeline, ANewCurrentProjectReachesTheViewAtTheNextUpdate) {
    HVPROJECT* other = Project_Create(1, 0);
    App_SetCurrentProject(other);
    HvApp_OrUpdateWord(HVUPDATE_FIRST, 0x200);
    HvApp_FlushFrameUpdates();
    EXPECT_EQ(view->project, other);
    App_SetCurrentProject(project);
    HvApp_OrUpdateWord(HVUPDATE_FIRST, 0x200);
    HvApp_FlushFrameUpdates();
    EXPECT_EQ(view->project, project);
    Project_Close(other, 0, 1);
}

} // namespace timeline_frame_test
