// Gestures on the real track view window under Xvfb, made with real input (SendInput): mouse down, moves and
// up with modifier keys; the project is checked afterwards and one Undo restores it.
#include "shell/services/appflags.h"
#include "shell/services/appupdate.h"
#include "project/currentproject.h"
#include "shell/maintimeline.h"

#include "dialogs/appprefs.h"
#include "project/event.h"
#include "project/events.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "project/tracklist.h"
#include "cratest/window_capture.h"
#include "timeline/edit/cliplist.h"
#include "timeline/edit/mainview.h"
#include "timeline/edit/normaltool.h"
#include "timeline/tlservices.h"
#include "timeline/view/tvview.h"

#include <gtest/gtest.h>

#include <functional>

namespace gesture_test {

constexpr int64_t kSecond = 10000000;

void Pump(DWORD ms) {
    const DWORD until = GetTickCount() + ms;
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        HvApp_FlushFrameUpdates();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (static_cast<LONG>(until - GetTickCount()) > 0);
}

bool WaitFor(const std::function<bool()>& done, DWORD ms = 5000) {
    const DWORD until = GetTickCount() + ms;
    while (!done()) {
        if (static_cast<LONG>(until - GetTickCount()) <= 0) return false;
        Pump(15);
    }
    return true;
}

void SendMouse(DWORD flags, POINT screen = {0, 0}) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    if (flags & MOUSEEVENTF_MOVE) {
        const int w = GetSystemMetrics(SM_CXSCREEN) - 1, h = GetSystemMetrics(SM_CYSCREEN) - 1;
        in.mi.dx = MulDiv(screen.x, 65535, w);
        in.mi.dy = MulDiv(screen.y, 65535, h);
        flags |= MOUSEEVENTF_ABSOLUTE;
    }
    in.mi.dwFlags = flags;
    SendInput(1, &in, sizeof in);
}

void SendKey(WORD key, bool up) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
}

class TimelineGesture : public testing::Test {
protected:
    void SetUp() override {
        HvApp_SetUIThreadId(GetCurrentThreadId());
        prefs_ = *AppPrefs_Get();
        AppPrefs_Get()->enableSnapping = 0;
        AppPrefs_Get()->quantizeToFrames = 0;
        Shell_InstallTimelineServices();
        project = Project_Create(1, 0);
        ASSERT_NE(project, nullptr);
        App_SetCurrentProject(project);
        for (int i = 0; i < 2; ++i) {
            HVTRACK* track = nullptr;
            ASSERT_EQ(Project_InsertTrack(&track, project, 2, -1, nullptr, 0), S_OK);
        }
        AddEvent(0, 10 * kSecond, 5 * kSecond);
        AddEvent(0, 20 * kSecond, 5 * kSecond);
        AddEvent(1, 30 * kSecond, 4 * kSecond);
        view = static_cast<CHvTrackView*>(calloc(1, sizeof(CHvTrackView)));
        MainTrackView_Init(view, nullptr, project);
        RECT rect = {0, 0, 1000, 400};
        window = TrackView_CreateWindow(view, nullptr, WS_POPUP | WS_VISIBLE, &rect);
        ASSERT_NE(window, nullptr);
        SetForegroundWindow(window);
        SetFocus(window);
        TrackView_SetProjectLength(view, 100 * kSecond);
        TrackView_SetVisibleRange(view, 0, 50 * kSecond, 1);
        Pump(100);
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == window; })) << "the view has the focus";
    }

    void TearDown() override {
        SendMouse(MOUSEEVENTF_LEFTUP);
        for (WORD key : {VK_SHIFT, VK_CONTROL, VK_MENU}) SendKey(key, true);
        Pump(30);
        if (window) DestroyWindow(window);
        TrackView_Release(view);
        TrackView_SetMain(nullptr);
        free(view);
        App_SetCurrentProject(nullptr);
        Project_Close(project, 0, 1);
        *AppPrefs_Get() = prefs_;
    }

    HVEVENT* AddEvent(int track, int64_t start, int64_t length) {
        HVEVENT* event = nullptr;
        EXPECT_EQ(Project_AddEventToTrack(&event, project, Project_GetTrack(project, track), start, length), S_OK);
        return event;
    }

    HVEVENT* Event(int track, int index) { return Track_GetEvent(Project_GetTrack(project, track), index); }

    // The screen point of a time on a track row (the middle of its lower half, away from fade handles).
    POINT At(int64_t t, int track) {
        TrackArea_LayoutRowsForTest();
        HVTRACK* tr = Project_GetTrack(project, track);
        POINT p = {TrackView_TimeToX(view, t), tr->row.top + tr->row.height * 3 / 4};
        ClientToScreen(window, &p);
        return p;
    }

    void TrackArea_LayoutRowsForTest() { InvalidateRect(window, nullptr, FALSE), UpdateWindow(window); }

    // A press, moves in steps and a release.
    void Drag(POINT from, POINT to) {
        SendMouse(MOUSEEVENTF_MOVE, from);
        Pump(40);
        SendMouse(MOUSEEVENTF_LEFTDOWN);
        Pump(40);
        for (int i = 1; i <= 8; ++i) {
            SendMouse(MOUSEEVENTF_MOVE, {from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8});
            Pump(25);
        }
        SendMouse(MOUSEEVENTF_LEFTUP);
        Pump(60);
    }

    void Undo() { EXPECT_TRUE(SUCCEEDED(EditHistory_RunCommand(32159, 1))); }

    HVPROJECT* project = nullptr;
    CHvTrackView* view = nullptr;
    HWND window = nullptr;
    tHVAPPPREFS prefs_;
};

TEST_F(TimelineGesture, DraggingAnEventMovesItByThePointerAndOneUndoPutsItBack) {
    cratest::CaptureOnFailure capture(window);
    const POINT from = At(12 * kSecond, 0);
    const int64_t pixelTime = TrackView_PixelsToDuration(view, 1);
    const POINT to = {from.x + TrackView_DurationToPixels(view, 3 * kSecond), from.y};
    Drag(from, to);
    ASSERT_TRUE(WaitFor([&] { return view->dragMode == 0; }));
    HVEVENT* moved = Event(0, 0);
    EXPECT_NEAR(static_cast<double>(moved->start), static_cast<double>(13 * kSecond), static_cast<double>(pixelTime));
    EXPECT_EQ(moved->length, 5 * kSecond);
    EXPECT_EQ(Event(0, 1)->start, 20 * kSecond) << "only the grabbed event moves";
    EXPECT_TRUE(moved->flags & HVEVENT_F_SELECTED);
    Undo();
    EXPECT_EQ(Event(0, 0)->start, 10 * kSecond);
    EXPECT_EQ(Event(0, 0)->length, 5 * kSecond);
    EXPECT_EQ(Event(0, 1)->start, 20 * kSecond);
}

TEST_F(TimelineGesture, WithSnappingTheMovedEventEndsExactlyAtTheNextEventsStart) {
    AppPrefs_Get()->enableSnapping = 1;
    const POINT from = At(12 * kSecond, 0);
    // Two pixels short of the edge: the end of the event (15 s) snaps to the next event's start (20 s).
    const POINT to = {from.x + TrackView_DurationToPixels(view, 5 * kSecond) - 2, from.y};
    Drag(from, to);
    ASSERT_TRUE(WaitFor([&] { return view->dragMode == 0; }));
    EXPECT_EQ(Event(0, 0)->start, 15 * kSecond);
    EXPECT_EQ(Event(0, 0)->start + Event(0, 0)->length, Event(0, 1)->start);
}

// Wine's X11 driver takes the modifier state from the pointer motion events of the X server, so a Shift
// injected with SendInput reads as released at the next injected move; the drag is delivered here as the
// window receives it from a user holding Shift: mouse messages that carry MK_SHIFT.
TEST_F(TimelineGesture, ShiftHeldDuringTheDragTurnsSnappingOff) {
    AppPrefs_Get()->enableSnapping = 1;
    POINT from = At(12 * kSecond, 0), to = {from.x + TrackView_DurationToPixels(view, 5 * kSecond) - 2, from.y};
    ScreenToClient(window, &from);
    ScreenToClient(window, &to);
    SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(At(12 * kSecond, 0).x, At(12 * kSecond, 0).y));
    SetCapture(window);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    for (int i = 1; i <= 8; ++i)
        SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(from.x + (to.x - from.x) * i / 8, from.y));
    SendMessageW(window, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(to.x, to.y));
    EXPECT_LT(Event(0, 0)->start, 15 * kSecond) << "no snap while Shift is held";
    EXPECT_GT(Event(0, 0)->start, 14 * kSecond);
    Undo();
    EXPECT_EQ(Event(0, 0)->start, 10 * kSecond);
}

TEST_F(TimelineGesture, DraggingTheLeftEdgeTrimsTheStartAndUndoRestoresIt) {
    const POINT edge = At(20 * kSecond, 0);
    const POINT to = {edge.x + TrackView_DurationToPixels(view, 2 * kSecond), edge.y};
    Drag(edge, to);
    ASSERT_TRUE(WaitFor([&] { return view->dragMode == 0; }));
    HVEVENT* trimmed = Event(0, 1);
    const int64_t end = 25 * kSecond;
    EXPECT_NEAR(static_cast<double>(trimmed->start), static_cast<double>(22 * kSecond),
                static_cast<double>(TrackView_PixelsToDuration(view, 1)));
    EXPECT_EQ(trimmed->start + trimmed->length, end) << "a start trim keeps the end";
    Undo();
    EXPECT_EQ(Event(0, 1)->start, 20 * kSecond);
    EXPECT_EQ(Event(0, 1)->length, 5 * kSecond);
}

TEST_F(TimelineGesture, DraggingTheFadeInHandleSetsTheFadeInLengthAndUndoRestoresIt) {
    HVTRACK* track = Project_GetTrack(project, 1);
    TrackArea_LayoutRowsForTest();
    // The fade-in handle of an event without a fade sits at its start, on the top edge of the event.
    POINT handle = {TrackView_TimeToX(view, 30 * kSecond) + 1, track->row.top + 4};
    ClientToScreen(window, &handle);
    Drag(handle, {handle.x + TrackView_DurationToPixels(view, kSecond), handle.y});
    ASSERT_TRUE(WaitFor([&] { return view->dragMode == 0; }));
    HVEVENT* faded = Event(1, 0);
    EXPECT_NEAR(static_cast<double>(faded->fades.fadeInLength), static_cast<double>(kSecond),
                static_cast<double>(2 * TrackView_PixelsToDuration(view, 1)));
    EXPECT_EQ(faded->start, 30 * kSecond) << "the event stays";
    Undo();
    EXPECT_EQ(Event(1, 0)->fades.fadeInLength, 0);
}

TEST_F(TimelineGesture, EscapeDuringADragRollsTheMoveBack) {
    const POINT from = At(12 * kSecond, 0);
    SendMouse(MOUSEEVENTF_MOVE, from);
    Pump(40);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Pump(40);
    for (int i = 1; i <= 6; ++i) {
        SendMouse(MOUSEEVENTF_MOVE, {from.x + 10 * i, from.y});
        Pump(25);
    }
    ASSERT_TRUE(WaitFor([&] { return Event(0, 0)->start > 10 * kSecond; }));
    SendKey(VK_ESCAPE, false);
    SendKey(VK_ESCAPE, true);
    ASSERT_TRUE(WaitFor([&] { return view->dragMode == 0; }));
    SendMouse(MOUSEEVENTF_LEFTUP);
    Pump(40);
    EXPECT_EQ(Event(0, 0)->start, 10 * kSecond);
}

TEST_F(TimelineGesture, ClickSelectsAndPlacesTheCursorCtrlClickAddsDeleteRemovesAndUndoBringsBack) {
    SendMouse(MOUSEEVENTF_MOVE, At(12 * kSecond, 0));
    Pump(30);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(WaitFor([&] { return TrackView_GetSelectedEventCount(view) == 1; }));
    EXPECT_NEAR(static_cast<double>(view->cursor), static_cast<double>(12 * kSecond),
                static_cast<double>(TrackView_PixelsToDuration(view, 1)));
    SendMouse(MOUSEEVENTF_MOVE, At(31 * kSecond, 1));
    Pump(30);
    SendKey(VK_CONTROL, false);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
    SendKey(VK_CONTROL, true);
    ASSERT_TRUE(WaitFor([&] { return TrackView_GetSelectedEventCount(view) == 2; }));
    SendKey(VK_DELETE, false);
    SendKey(VK_DELETE, true);
    ASSERT_TRUE(WaitFor([&] { return Track_GetEventCount(Project_GetTrack(project, 1)) == 0; }));
    EXPECT_EQ(Track_GetEventCount(Project_GetTrack(project, 0)), 1);
    Undo();
    EXPECT_EQ(Track_GetEventCount(Project_GetTrack(project, 0)), 2);
    EXPECT_EQ(Track_GetEventCount(Project_GetTrack(project, 1)), 1);
    EXPECT_EQ(Event(1, 0)->start, 30 * kSecond);
}

TEST_F(TimelineGesture, CtrlCCtrlVCopiesTheSelectedEventThroughTheClipboardToTheCursor) {
    SendMouse(MOUSEEVENTF_MOVE, At(31 * kSecond, 1));
    Pump(30);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(WaitFor([&] { return TrackView_GetSelectedEventCount(view) == 1; }));
    SendKey(VK_CONTROL, false);
    SendKey('C', false);
    SendKey('C', true);
    SendKey(VK_CONTROL, true);
    ASSERT_TRUE(WaitFor([&] { return IsClipboardFormatAvailable(ClipList_DataFormat()) != 0; }));
    TrackView_SetCursorAndSelection(view, 40 * kSecond, 0, 0);
    view->currentTrack = 1;
    SendKey(VK_CONTROL, false);
    SendKey('V', false);
    SendKey('V', true);
    SendKey(VK_CONTROL, true);
    ASSERT_TRUE(WaitFor([&] { return Track_GetEventCount(Project_GetTrack(project, 1)) == 2; }));
    EXPECT_EQ(Event(1, 1)->start, 40 * kSecond);
    EXPECT_EQ(Event(1, 1)->length, 4 * kSecond);
    EXPECT_EQ(view->cursor, 44 * kSecond) << "the cursor moves to the end of what was pasted";
    Undo();
    EXPECT_EQ(Track_GetEventCount(Project_GetTrack(project, 1)), 1);
}

TEST_F(TimelineGesture, TheWheelZoomsAroundTheCursorAndShiftWheelScrolls) {
    TrackView_SetCursorAndSelection(view, 20 * kSecond, 0, 0);
    const int64_t before = view->visibleLength;
    SendMouse(MOUSEEVENTF_MOVE, At(20 * kSecond, 0));
    Pump(30);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_WHEEL;
    in.mi.mouseData = WHEEL_DELTA;
    SendInput(1, &in, sizeof in);
    ASSERT_TRUE(WaitFor([&] { return view->visibleLength < before; }));
    EXPECT_LE(view->visibleStart, 20 * kSecond);
    EXPECT_GE(view->visibleStart + view->visibleLength, 20 * kSecond) << "the cursor stays in view";
    const int64_t start = view->visibleStart;
    SendKey(VK_SHIFT, false);
    in.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
    SendInput(1, &in, sizeof in);
    SendKey(VK_SHIFT, true);
    ASSERT_TRUE(WaitFor([&] { return view->visibleStart != start; }));
    EXPECT_GT(view->visibleStart, start) << "Shift+wheel backward scrolls right";
}

TEST_F(TimelineGesture, ArrowKeysMoveTheCursorAndShiftExtendsTheSelection) {
    TrackView_SetCursorAndSelection(view, 20 * kSecond, 0, 0);
    const int64_t pixel = TrackView_PixelsToDuration(view, 1);
    SendKey(VK_RIGHT, false);
    SendKey(VK_RIGHT, true);
    ASSERT_TRUE(WaitFor([&] { return view->cursor != 20 * kSecond; }));
    EXPECT_NEAR(static_cast<double>(view->cursor), static_cast<double>(20 * kSecond + pixel), 2.0);
    const int64_t anchor = view->cursor;
    SendKey(VK_SHIFT, false);
    SendKey(VK_END, false);
    SendKey(VK_END, true);
    SendKey(VK_SHIFT, true);
    ASSERT_TRUE(WaitFor([&] { return view->selectionLength != 0; }));
    EXPECT_EQ(view->cursor + view->selectionLength, anchor) << "the anchor stays";
    EXPECT_EQ(view->cursor, view->visibleStart + view->visibleLength - 1);
    SendKey(VK_CONTROL, false);
    SendKey(VK_HOME, false);
    SendKey(VK_HOME, true);
    SendKey(VK_CONTROL, true);
    ASSERT_TRUE(WaitFor([&] { return view->cursor == 0; }));
}

TEST_F(TimelineGesture, SSplitsTheClickedEventAtTheCursorAndUndoJoinsItAgain) {
    SendMouse(MOUSEEVENTF_MOVE, At(22 * kSecond, 0));
    Pump(30);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(WaitFor([&] { return TrackView_GetSelectedEventCount(view) == 1; }));
    const int64_t cursor = view->cursor;
    SendKey('S', false);
    SendKey('S', true);
    ASSERT_TRUE(WaitFor([&] { return Track_GetEventCount(Project_GetTrack(project, 0)) == 3; }));
    EXPECT_EQ(Event(0, 1)->start, 20 * kSecond);
    EXPECT_EQ(Event(0, 1)->length, cursor - 20 * kSecond);
    EXPECT_EQ(Event(0, 2)->start, cursor);
    EXPECT_EQ(Event(0, 2)->start + Event(0, 2)->length, 25 * kSecond);
    Undo();
    EXPECT_EQ(Track_GetEventCount(Project_GetTrack(project, 0)), 2);
    EXPECT_EQ(Event(0, 1)->length, 5 * kSecond);
}

TEST_F(TimelineGesture, UpZoomsInAroundTheCursorDownZoomsOutAndCtrlUpGoesToTheNearMaximum) {
    TrackView_SetCursorAndSelection(view, 20 * kSecond, 0, 0);
    const int64_t before = view->visibleLength;
    SendKey(VK_UP, false);
    SendKey(VK_UP, true);
    ASSERT_TRUE(WaitFor([&] { return view->visibleLength < before; }));
    EXPECT_LE(view->visibleStart, 20 * kSecond);
    EXPECT_GE(view->visibleStart + view->visibleLength, 20 * kSecond);
    const int64_t zoomed = view->visibleLength;
    SendKey(VK_DOWN, false);
    SendKey(VK_DOWN, true);
    ASSERT_TRUE(WaitFor([&] { return view->visibleLength > zoomed; }));
    SendKey(VK_CONTROL, false);
    SendKey(VK_UP, false);
    SendKey(VK_UP, true);
    SendKey(VK_CONTROL, false);
    SendKey(VK_CONTROL, true);
    ASSERT_TRUE(WaitFor([&] { return view->visibleLength == int64_t(view->mappingWidth) * 58049; }));
}

} // namespace gesture_test
