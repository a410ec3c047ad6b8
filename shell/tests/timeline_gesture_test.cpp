// Gestures on the real track view window under Xvfb: mouse down, moves and up with modifier keys, delivered
// through the window's message queue as the system would deliver a user's; the project is checked afterwards
// and one Undo restores it.
#include "shell/services/appflags.h"
#include "shell/services/appupdate.h"
#include "project/currentproject.h"
#include "shell/maintimeline.h"

#include "dialogs/prefs/prefs.h"
#include "project/event.h"
#include "project/persist/marker.h"
#include "project/events.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "project/tracklist.h"
#include "cratest/window_capture.h"
#include "audio/envelope_draw.h"
#include "timeline/edit/barcommands.h"
#include "timeline/edit/commands.h"
#include "timeline/edit/cliplist.h"
#include "timeline/edit/edgeedit.h"
#include "timeline/edit/jogshuttle.h"
#include "timeline/edit/mainview.h"
#include "timeline/edit/normaltool.h"
#include "timeline/paint/envelopelayer.h"
#include "timeline/tlservices.h"
#include "timeline/tltime.h"
#include "timeline/view/tvview.h"

#include "posted_input.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <memory>
#include <string>

namespace gesture_test {

constexpr int64_t kSecond = 10000000;

class TimelineGesture : public testing::Test {
protected:
    // One top-level window for the whole suite holds each test's view as a child, off the screen: the input
    // does not need the pointer, and other test programs' windows and pointer never reach it. (Under Wine
    // without a window manager, destroying a top-level window that was active waits two seconds for the
    // manager.)
    static void SetUpTestSuite() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"CraleGestureHost";
        RegisterClassW(&wc);
        host_ = CreateWindowExW(WS_EX_NOACTIVATE, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                                -3000, -2000, 1000, 400, nullptr, nullptr, wc.hInstance, nullptr);
    }
    static void TearDownTestSuite() {
        if (host_) DestroyWindow(host_);
        host_ = nullptr;
    }

    void SetUp() override {
        HvApp_SetUIThreadId(GetCurrentThreadId());
        prefs_ = g_AppPrefs;
        g_AppPrefs.enableSnapping = 0;
        g_AppPrefs.quantizeToFrames = 0;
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
        ASSERT_NE(host_, nullptr);
        RECT rect = {0, 0, 1000, 400};
        window = TrackView_CreateWindow(view, host_, WS_CHILD | WS_VISIBLE, &rect);
        ASSERT_NE(window, nullptr);
        TrackView_SetProjectLength(view, 100 * kSecond);
        TrackView_SetVisibleRange(view, 0, 50 * kSecond, 1);
        input = std::make_unique<posted_input::Driver>(window, [] { HvApp_FlushFrameUpdates(); });
        input->Focus();
    }

    void TearDown() override {
        input.reset();
        if (GetCapture() == window) ReleaseCapture();
        if (window) DestroyWindow(window);
        TrackView_Release(view);
        TrackView_SetMain(nullptr);
        free(view);
        App_SetCurrentProject(nullptr);
        Project_Close(project, 0, 1);
        g_AppPrefs = prefs_;
    }

    HVEVENT* AddEvent(int track, int64_t start, int64_t length) {
        HVEVENT* event = nullptr;
        EXPECT_EQ(Project_AddEventToTrack(&event, project, Project_GetTrack(project, track), start, length), S_OK);
        return event;
    }

    HVEVENT* Event(int track, int index) { return Track_GetEvent(Project_GetTrack(project, track), index); }

    // The screen point of a time on a track row (the middle of its lower half, away from fade handles).
    POINT At(int64_t t, int track) {
        LayoutRows();
        HVTRACK* tr = Project_GetTrack(project, track);
        POINT p = {TrackView_TimeToX(view, t), tr->row.top + tr->row.height * 3 / 4};
        ClientToScreen(window, &p);
        return p;
    }

    void LayoutRows() { InvalidateRect(window, nullptr, FALSE), UpdateWindow(window); }

    bool WaitFor(const std::function<bool()>& done) { return input->Wait(done); }

    std::string Diag() {
        char text[200];
        snprintf(text, sizeof text, "delivered %ld held %x, capture %p focus %p window %p, drag %u sel %d hit %x",
                 input->Delivered(), static_cast<unsigned>(input->Held()), (void*)GetCapture(), (void*)GetFocus(),
                 (void*)window, view->dragMode, TrackView_GetSelectedEventCount(view), view->hitCode);
        return text;
    }

    // Answers the next dialog of this process titled `caption` from a helper thread, as the user would: `fill`
    // sets its fields, then OK. The command that opens it runs on the test's thread.
    static bool AnswerDialog(const wchar_t* caption, const std::function<void(HWND)>& fill,
                             const std::function<void()>& open) {
        std::atomic<bool> answered{false};
        std::thread user([&] {
            for (int i = 0; i < 500 && !answered; ++i) {
                HWND dialog = FindWindowW(L"#32770", caption);
                DWORD pid = 0;
                if (dialog) GetWindowThreadProcessId(dialog, &pid);
                if (dialog && pid == GetCurrentProcessId() && IsWindowVisible(dialog)) {
                    fill(dialog);
                    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
                    answered = true;
                }
                Sleep(10);
            }
        });
        open();
        user.join();
        return answered;
    }

    void Undo() { EXPECT_TRUE(SUCCEEDED(EditHistory_RunCommand(32159, 1))); }

    HVPROJECT* project = nullptr;
    CHvTrackView* view = nullptr;
    HWND window = nullptr;
    std::unique_ptr<posted_input::Driver> input;
    tHVAPPPREFS prefs_;
    static inline HWND host_ = nullptr;
};

TEST_F(TimelineGesture, DraggingAnEventMovesItByThePointerAndOneUndoPutsItBack) {
    cratest::CaptureOnFailure capture(window);
    const POINT from = At(12 * kSecond, 0);
    const int64_t pixelTime = TrackView_PixelsToDuration(view, 1);
    const POINT to = {from.x + TrackView_DurationToPixels(view, 3 * kSecond), from.y};
    ASSERT_TRUE(input->Drag(from, to));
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
    g_AppPrefs.enableSnapping = 1;
    const POINT from = At(12 * kSecond, 0);
    // Two pixels short of the edge: the end of the event (15 s) snaps to the next event's start (20 s).
    const POINT to = {from.x + TrackView_DurationToPixels(view, 5 * kSecond) - 2, from.y};
    ASSERT_TRUE(input->Drag(from, to));
    ASSERT_TRUE(WaitFor([&] { return view->dragMode == 0; }));
    EXPECT_EQ(Event(0, 0)->start, 15 * kSecond);
    EXPECT_EQ(Event(0, 0)->start + Event(0, 0)->length, Event(0, 1)->start);
}

TEST_F(TimelineGesture, ShiftHeldDuringTheDragTurnsSnappingOff) {
    g_AppPrefs.enableSnapping = 1;
    const POINT from = At(12 * kSecond, 0);
    const POINT to = {from.x + TrackView_DurationToPixels(view, 5 * kSecond) - 2, from.y};
    ASSERT_TRUE(input->MoveTo(from));
    ASSERT_TRUE(input->Press());
    ASSERT_TRUE(input->Key(VK_SHIFT, false));
    for (int i = 1; i <= 8; ++i) ASSERT_TRUE(input->MoveTo({from.x + (to.x - from.x) * i / 8, from.y}));
    ASSERT_TRUE(input->Release());
    ASSERT_TRUE(input->Key(VK_SHIFT, true));
    ASSERT_TRUE(WaitFor([&] { return view->dragMode == 0; }));
    EXPECT_LT(Event(0, 0)->start, 15 * kSecond) << "no snap while Shift is held";
    EXPECT_GT(Event(0, 0)->start, 14 * kSecond);
    Undo();
    EXPECT_EQ(Event(0, 0)->start, 10 * kSecond);
}

TEST_F(TimelineGesture, DraggingTheLeftEdgeTrimsTheStartAndUndoRestoresIt) {
    const POINT edge = At(20 * kSecond, 0);
    const POINT to = {edge.x + TrackView_DurationToPixels(view, 2 * kSecond), edge.y};
    ASSERT_TRUE(input->Drag(edge, to));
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
    LayoutRows();
    // The fade-in handle of an event without a fade sits at its start, on the top edge of the event.
    POINT handle = {TrackView_TimeToX(view, 30 * kSecond) + 1, track->row.top + 4};
    ClientToScreen(window, &handle);
    ASSERT_TRUE(input->Drag(handle, {handle.x + TrackView_DurationToPixels(view, kSecond), handle.y}));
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
    ASSERT_TRUE(input->MoveTo(from));
    ASSERT_TRUE(input->Press());
    for (int i = 1; i <= 6; ++i) ASSERT_TRUE(input->MoveTo({from.x + 10 * i, from.y}));
    ASSERT_TRUE(WaitFor([&] { return Event(0, 0)->start > 10 * kSecond; }));
    ASSERT_TRUE(input->Tap(VK_ESCAPE));
    ASSERT_TRUE(WaitFor([&] { return view->dragMode == 0; }));
    ASSERT_TRUE(input->Release());
    EXPECT_EQ(Event(0, 0)->start, 10 * kSecond);
}

TEST_F(TimelineGesture, ClickSelectsAndPlacesTheCursorCtrlClickAddsDeleteRemovesAndUndoBringsBack) {
    ASSERT_TRUE(input->Click(At(12 * kSecond, 0)));
    ASSERT_TRUE(WaitFor([&] { return TrackView_GetSelectedEventCount(view) == 1; }));
    EXPECT_NEAR(static_cast<double>(view->cursor), static_cast<double>(12 * kSecond),
                static_cast<double>(TrackView_PixelsToDuration(view, 1)));
    ASSERT_TRUE(input->MoveTo(At(31 * kSecond, 1)));
    ASSERT_TRUE(input->Key(VK_CONTROL, false));
    ASSERT_TRUE(input->Press());
    ASSERT_TRUE(input->Release());
    ASSERT_TRUE(input->Key(VK_CONTROL, true));
    ASSERT_TRUE(WaitFor([&] { return TrackView_GetSelectedEventCount(view) == 2; })) << Diag();
    ASSERT_TRUE(input->Tap(VK_DELETE));
    ASSERT_TRUE(WaitFor([&] { return Track_GetEventCount(Project_GetTrack(project, 1)) == 0; }));
    EXPECT_EQ(Track_GetEventCount(Project_GetTrack(project, 0)), 1);
    Undo();
    EXPECT_EQ(Track_GetEventCount(Project_GetTrack(project, 0)), 2);
    EXPECT_EQ(Track_GetEventCount(Project_GetTrack(project, 1)), 1);
    EXPECT_EQ(Event(1, 0)->start, 30 * kSecond);
}

TEST_F(TimelineGesture, CtrlCCtrlVCopiesTheSelectedEventThroughTheClipboardToTheCursor) {
    ASSERT_TRUE(input->MoveTo(At(31 * kSecond, 1))) << Diag();
    ASSERT_TRUE(input->Press()) << Diag();
    ASSERT_TRUE(input->Release()) << Diag();
    ASSERT_TRUE(WaitFor([&] { return TrackView_GetSelectedEventCount(view) == 1; }));
    ASSERT_TRUE(input->Chord({VK_CONTROL}, 'C'));
    ASSERT_TRUE(WaitFor([&] { return IsClipboardFormatAvailable(ClipList_DataFormat()) != 0; }));
    TrackView_SetCursorAndSelection(view, 40 * kSecond, 0, 0);
    view->currentTrack = 1;
    ASSERT_TRUE(input->Chord({VK_CONTROL}, 'V'));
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
    ASSERT_TRUE(input->MoveTo(At(20 * kSecond, 0)));
    ASSERT_TRUE(input->Wheel(WHEEL_DELTA));
    ASSERT_TRUE(WaitFor([&] { return view->visibleLength < before; }));
    EXPECT_LE(view->visibleStart, 20 * kSecond);
    EXPECT_GE(view->visibleStart + view->visibleLength, 20 * kSecond) << "the cursor stays in view";
    const int64_t start = view->visibleStart;
    ASSERT_TRUE(input->Key(VK_SHIFT, false));
    ASSERT_TRUE(input->Wheel(-WHEEL_DELTA));
    ASSERT_TRUE(input->Key(VK_SHIFT, true));
    ASSERT_TRUE(WaitFor([&] { return view->visibleStart != start; }));
    EXPECT_GT(view->visibleStart, start) << "Shift+wheel backward scrolls right";
}

TEST_F(TimelineGesture, ArrowKeysMoveTheCursorAndShiftExtendsTheSelection) {
    TrackView_SetCursorAndSelection(view, 20 * kSecond, 0, 0);
    const int64_t pixel = TrackView_PixelsToDuration(view, 1);
    ASSERT_TRUE(input->Tap(VK_RIGHT));
    ASSERT_TRUE(WaitFor([&] { return view->cursor != 20 * kSecond; }));
    EXPECT_NEAR(static_cast<double>(view->cursor), static_cast<double>(20 * kSecond + pixel), 2.0);
    const int64_t anchor = view->cursor;
    ASSERT_TRUE(input->Chord({VK_SHIFT}, VK_END));
    ASSERT_TRUE(WaitFor([&] { return view->selectionLength != 0; }));
    EXPECT_EQ(view->cursor + view->selectionLength, anchor) << "the anchor stays";
    EXPECT_EQ(view->cursor, view->visibleStart + view->visibleLength - 1);
    ASSERT_TRUE(input->Chord({VK_CONTROL}, VK_HOME));
    ASSERT_TRUE(WaitFor([&] { return view->cursor == 0; }));
}

TEST_F(TimelineGesture, SSplitsTheClickedEventAtTheCursorAndUndoJoinsItAgain) {
    ASSERT_TRUE(input->Click(At(22 * kSecond, 0)));
    ASSERT_TRUE(WaitFor([&] { return TrackView_GetSelectedEventCount(view) == 1; }));
    const int64_t cursor = view->cursor;
    ASSERT_TRUE(input->Tap('S'));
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
    ASSERT_TRUE(input->Tap(VK_UP));
    ASSERT_TRUE(WaitFor([&] { return view->visibleLength < before; }));
    EXPECT_LE(view->visibleStart, 20 * kSecond);
    EXPECT_GE(view->visibleStart + view->visibleLength, 20 * kSecond);
    const int64_t zoomed = view->visibleLength;
    ASSERT_TRUE(input->Tap(VK_DOWN));
    ASSERT_TRUE(WaitFor([&] { return view->visibleLength > zoomed; }));
    ASSERT_TRUE(input->Chord({VK_CONTROL}, VK_UP));
    ASSERT_TRUE(WaitFor([&] { return view->visibleLength == int64_t(view->mappingWidth) * 58049; }));
}

TEST_F(TimelineGesture, AnEnvelopePointDragsAndShiftClickOnItsLineAddsOneEachAsOneUndoStep) {
    cratest::CaptureOnFailure capture(window);
    HVTRACK* track = Project_GetTrack(project, 1);
    tHVENVELOPE_PT points[3] = {};
    for (int i = 0; i < 3; ++i) {
        points[i].time = i * 20 * kSecond;
        points[i].value = 1.0f;
        points[i].curve = kHvCurveLinear;
    }
    ASSERT_EQ(HvEnvelopeSet_AddNew(&track->envelopes, 0, 100 * kSecond, 0, 2, 1, 0, 3, points), S_OK);
    tHVENVELOPE* volume = HvEnvelopeSet_FindByType(&track->envelopes, 0);
    ASSERT_NE(volume, nullptr);
    // The view lies off the screen, where nothing paints: map the set as the row's paint does.
    LayoutRows();
    RECT row;
    ASSERT_TRUE(TrackEnvelopes_Rect(view, track, &row));
    TrackEnvelopes_MapSet(view, track, row);
    POINT handle;
    HvEnvelopeSet_PointToPixel(&track->envelopes, volume, 1, &handle, 1);
    EXPECT_EQ(handle.x, TrackView_TimeToX(view, 20 * kSecond));
    const int top = track->envelopes.viewRect[1];
    ClientToScreen(window, &handle);

    // Straight up by a quarter of the row: the point rises, keeps its time, and the neighbours stay.
    const int rise = (track->envelopes.viewRect[3] - top) / 4;
    ASSERT_TRUE(input->Drag(handle, POINT{handle.x, handle.y - rise}));
    ASSERT_TRUE(WaitFor([&] { return view->dragMode == 0; })) << Diag();
    EXPECT_GT(HvEnvelope_Points(volume)[1].value, 1.3f);
    EXPECT_EQ(HvEnvelope_Points(volume)[1].time, 20 * kSecond);
    EXPECT_EQ(HvEnvelope_Points(volume)[0].value, 1.0f);
    EXPECT_EQ(HvEnvelope_Points(volume)[2].value, 1.0f);
    EXPECT_EQ(Event(1, 0)->start, 30 * kSecond) << "the event under the envelope stays";
    Undo();
    volume = HvEnvelopeSet_FindByType(&track->envelopes, 0);
    ASSERT_NE(volume, nullptr);
    ASSERT_EQ(HvEnvelope_PointCount(volume), 3);
    EXPECT_EQ(HvEnvelope_Points(volume)[1].value, 1.0f) << "one undo puts the point back";

    // Shift and a click on the line halfway to the next point adds a point on the line.
    POINT line = {TrackView_TimeToX(view, 30 * kSecond), HvEnvelopeSet_ValueToPixel(&track->envelopes, volume, 1.0)};
    ClientToScreen(window, &line);
    ASSERT_TRUE(input->Key(VK_SHIFT, false));
    ASSERT_TRUE(input->Click(line));
    ASSERT_TRUE(input->Key(VK_SHIFT, true));
    ASSERT_TRUE(WaitFor([&] { return HvEnvelope_PointCount(volume) == 4; })) << Diag();
    EXPECT_NEAR(double(HvEnvelope_Points(volume)[2].time), double(30 * kSecond),
                double(TrackView_PixelsToDuration(view, 1)));
    EXPECT_FLOAT_EQ(HvEnvelope_Points(volume)[2].value, 1.0f);
    Undo();
    volume = HvEnvelopeSet_FindByType(&track->envelopes, 0);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(HvEnvelope_PointCount(volume), 3);
}

TEST_F(TimelineGesture, MInsertsANumberedMarkerAtTheCursorRARegionOverTheSelectionAndUndoTakesEachBack) {
    tHVLIST* markers = Project_GetMarkerList(project);
    TrackView_SetCursorAndSelection(view, 12 * kSecond, 0, 0);
    ASSERT_TRUE(input->Tap('M'));
    ASSERT_TRUE(WaitFor([&] { return markers->nItems == 1; })) << Diag();
    EXPECT_EQ(MarkerList_Get(markers, 0)->position, 12 * kSecond);
    EXPECT_EQ(MarkerList_Get(markers, 0)->number, 1);
    ASSERT_TRUE(input->Tap('M'));
    TrackView_SetCursorAndSelection(view, 20 * kSecond, 5 * kSecond, 0);
    ASSERT_TRUE(input->Tap('R'));
    ASSERT_TRUE(WaitFor([&] { return markers->nItems == 2; })) << "a second M at the same time adds nothing";
    const _hvmarker* region = MarkerList_Get(markers, 1);
    EXPECT_EQ(region->flags & HVMARKER_FLAG_REGION, 1u);
    EXPECT_EQ(region->position, 20 * kSecond);
    EXPECT_EQ(region->length, 5 * kSecond);
    EXPECT_EQ(region->number, 2);
    Undo();
    ASSERT_EQ(markers->nItems, 1);
    EXPECT_EQ(MarkerList_Get(markers, 0)->position, 12 * kSecond);
    Undo();
    EXPECT_EQ(markers->nItems, 0);
}

TEST_F(TimelineGesture, InsertTimeMovesMarkersAfterThePointAndGrowsRegionsOverItInOneUndoStep) {
    tHVLIST* markers = Project_GetMarkerList(project);
    TrackView_SetCursorAndSelection(view, 5 * kSecond, 0, 0);
    ASSERT_TRUE(input->Tap('M'));
    TrackView_SetCursorAndSelection(view, 8 * kSecond, 10 * kSecond, 0);
    ASSERT_TRUE(input->Tap('R'));
    TrackView_SetCursorAndSelection(view, 40 * kSecond, 0, 0);
    ASSERT_TRUE(input->Tap('M'));
    ASSERT_TRUE(WaitFor([&] { return markers->nItems == 3; })) << Diag();
    TrackView_SetCursorAndSelection(view, 12 * kSecond, 0, 0);
    ASSERT_TRUE(AnswerDialog(
        L"Insert Time", [](HWND d) { SetDlgItemTextW(d, 1369, L"0:00:02.000"); },
        [&] { SendMessageW(window, WM_COMMAND, 32184, 0); }))
        << "Insert Time asks for the amount";
    EXPECT_EQ(MarkerList_Get(markers, 0)->position, 5 * kSecond) << "before the point: stays";
    EXPECT_EQ(MarkerList_Get(markers, 1)->length, 12 * kSecond) << "the region over the point grows";
    EXPECT_EQ(MarkerList_Get(markers, 2)->position, 42 * kSecond);
    EXPECT_EQ(Event(0, 1)->start, 14 * kSecond) << "the event over the point is split and its right part moves";
    EXPECT_EQ(Event(0, 2)->start, 22 * kSecond);
    Undo();
    EXPECT_EQ(MarkerList_Get(markers, 1)->length, 10 * kSecond);
    EXPECT_EQ(MarkerList_Get(markers, 2)->position, 40 * kSecond);
    EXPECT_EQ(Track_GetEventCount(Project_GetTrack(project, 0)), 2);
    EXPECT_EQ(Event(0, 1)->start, 20 * kSecond);
}

TEST_F(TimelineGesture, ClickingAMarkerFlagMovesTheCursorAndItsMenuDeletesIt) {
    tHVLIST* markers = Project_GetMarkerList(project);
    TrackView_SetCursorAndSelection(view, 30 * kSecond, 0, 0);
    ASSERT_TRUE(input->Tap('M'));
    ASSERT_TRUE(WaitFor([&] { return markers->nItems == 1; })) << Diag();
    TrackView_SetCursorAndSelection(view, 0, 0, 0);
    LayoutRows();
    const RECT bar = view->paneRecords[TVPANE_MARKERBAR].rect;
    ASSERT_GT(bar.bottom, bar.top) << "the marker bar has room";
    POINT flag = {TrackView_TimeToX(view, 30 * kSecond) + 3, bar.top + 4};
    ClientToScreen(window, &flag);
    ASSERT_TRUE(input->Click(flag));
    ASSERT_TRUE(WaitFor([&] { return view->cursor == 30 * kSecond; })) << Diag();
    EXPECT_EQ(view->hitCode & 0xFFFF, 0x3u) << "the plain marker's flag";

    HMENU menu = MarkerBar_LoadMenu(view, TVPANE_MARKERBAR, BARMENU_MARKER, view->hotMarker);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), static_cast<UINT>(ID_BAR_GOTO));
    EXPECT_NE(GetMenuState(menu, ID_BAR_DELETE, MF_BYCOMMAND), static_cast<UINT>(-1));
    DestroyMenu(menu);
    TimelineBar_OnCommand(view, TVPANE_MARKERBAR, ID_BAR_DELETE, nullptr, MarkerList_Get(markers, 0));
    EXPECT_EQ(markers->nItems, 0);
    Undo();
    ASSERT_EQ(markers->nItems, 1);
    EXPECT_EQ(MarkerList_Get(markers, 0)->position, 30 * kSecond);
}

TEST_F(TimelineGesture, PasteRepeatMakesTheCopiesEndToEndOrEvenlySpacedAsTheDialogSays) {
    ASSERT_TRUE(input->Click(At(31 * kSecond, 1)));
    ASSERT_TRUE(WaitFor([&] { return TrackView_GetSelectedEventCount(view) == 1; }));
    ASSERT_TRUE(input->Chord({VK_CONTROL}, 'C'));
    ASSERT_TRUE(WaitFor([&] { return IsClipboardFormatAvailable(ClipList_DataFormat()) != 0; }));
    view->currentTrack = 1;
    TrackView_SetCursorAndSelection(view, 40 * kSecond, 0, 0);
    ASSERT_TRUE(AnswerDialog(
        L"Paste Repeat",
        [](HWND d) {
            SetDlgItemInt(d, 1378, 3, FALSE);
            CheckRadioButton(d, 1377, 1412, 1377);
        },
        [&] { SendMessageW(window, WM_COMMAND, 32172, 0); }));
    ASSERT_EQ(Track_GetEventCount(Project_GetTrack(project, 1)), 4);
    EXPECT_EQ(Event(1, 1)->start, 40 * kSecond);
    EXPECT_EQ(Event(1, 2)->start, 44 * kSecond);
    EXPECT_EQ(Event(1, 3)->start, 48 * kSecond);
    EXPECT_EQ(view->cursor, 52 * kSecond);
    Undo();
    ASSERT_EQ(Track_GetEventCount(Project_GetTrack(project, 1)), 1);

    TrackView_SetCursorAndSelection(view, 40 * kSecond, 0, 0);
    ASSERT_TRUE(AnswerDialog(
        L"Paste Repeat",
        [](HWND d) {
            EXPECT_EQ(GetDlgItemInt(d, 1378, nullptr, FALSE), 3u) << "the last count is offered";
            CheckRadioButton(d, 1377, 1412, 1412);
            SendDlgItemMessageW(d, 1382, CB_SETCURSEL, 1, 0); // seconds
            SetDlgItemTextW(d, 1380, L"5");
        },
        [&] { SendMessageW(window, WM_COMMAND, 32172, 0); }));
    ASSERT_EQ(Track_GetEventCount(Project_GetTrack(project, 1)), 4);
    EXPECT_EQ(Event(1, 2)->start, 45 * kSecond);
    EXPECT_EQ(Event(1, 3)->start, 50 * kSecond);
    EXPECT_EQ(view->cursor, 55 * kSecond);
}

TEST_F(TimelineGesture, TheZoomToolShowsTheDraggedTimeAndAClickZoomsInOneStepThere) {
    SendMessageW(window, WM_COMMAND, 32181, 0);
    ASSERT_EQ(TrackView_GetEditTool(view), 3);
    const POINT from = At(10 * kSecond, 0), to = At(20 * kSecond, 1);
    ASSERT_TRUE(input->Drag(from, to));
    ASSERT_TRUE(WaitFor([&] { return view->dragMode == 0 && view->visibleLength < 50 * kSecond; })) << Diag();
    const int64_t pixel = TrackView_PixelsToDuration(view, 1);
    EXPECT_NEAR(static_cast<double>(view->visibleStart), static_cast<double>(10 * kSecond), 2.0 * pixel);
    EXPECT_NEAR(static_cast<double>(view->visibleLength), static_cast<double>(10 * kSecond), 20.0 * pixel);
    EXPECT_EQ(view->rubberFlags, 0u) << "the rectangle is gone";

    // A drag of no more than 10 pixels is a click: one step in, the clicked time staying under the pointer.
    const int64_t before = view->visibleLength;
    const POINT click = At(15 * kSecond, 0), release = {click.x + 10, click.y + 10};
    POINT client = release;
    ScreenToClient(window, &client);
    const int64_t released = TrackView_XToTime(view, client.x);
    ASSERT_TRUE(input->Drag(click, release));
    ASSERT_TRUE(WaitFor([&] { return view->dragMode == 0 && view->visibleLength < before; })) << Diag();
    EXPECT_EQ(view->visibleLength, before / 2);
    EXPECT_NEAR(static_cast<double>(TrackView_XToTime(view, client.x)), static_cast<double>(released),
                2.0 * TrackView_PixelsToDuration(view, 1))
        << "the time under the pointer stays there";
    SendMessageW(window, WM_COMMAND, 32178, 0);
    EXPECT_EQ(TrackView_GetEditTool(view), 0);
}

TEST_F(TimelineGesture, TheSelectionToolSelectsTheEventsInsideTheDraggedRectangleAndShiftAddsToThem) {
    SendMessageW(window, WM_COMMAND, 32180, 0);
    ASSERT_EQ(TrackView_GetEditTool(view), 2);
    // From empty time on the first track to the middle of the second track's row.
    ASSERT_TRUE(input->Drag(At(8 * kSecond, 0), At(22 * kSecond, 1)));
    ASSERT_TRUE(WaitFor([&] { return view->dragMode == 0; })) << Diag();
    EXPECT_EQ(TrackView_GetSelectedEventCount(view), 2) << Diag();
    EXPECT_TRUE(Event(0, 0)->flags & HVEVENT_F_SELECTED);
    EXPECT_TRUE(Event(0, 1)->flags & HVEVENT_F_SELECTED);
    EXPECT_FALSE(Event(1, 0)->flags & HVEVENT_F_SELECTED) << "outside the rectangle's time";
    EXPECT_EQ(view->rubberFlags, 0u);

    ASSERT_TRUE(input->Key(VK_SHIFT, false));
    ASSERT_TRUE(input->Drag(At(28 * kSecond, 1), At(36 * kSecond, 1)));
    ASSERT_TRUE(input->Key(VK_SHIFT, true));
    ASSERT_TRUE(WaitFor([&] { return TrackView_GetSelectedEventCount(view) == 3; })) << Diag();

    // A click on empty time empties the selection and puts the cursor there.
    ASSERT_TRUE(input->Click(At(40 * kSecond, 0)));
    ASSERT_TRUE(WaitFor([&] { return TrackView_GetSelectedEventCount(view) == 0; })) << Diag();
    EXPECT_NEAR(static_cast<double>(view->cursor), static_cast<double>(40 * kSecond),
                static_cast<double>(TrackView_PixelsToDuration(view, 1)));
}

TEST_F(TimelineGesture, RenameEditsTheMarkersNameInPlaceEnterKeepsItEscapeDropsItAndUndoRestoresIt) {
    tHVLIST* markers = Project_GetMarkerList(project);
    TrackView_SetCursorAndSelection(view, 12 * kSecond, 0, 0);
    ASSERT_TRUE(input->Tap('M'));
    ASSERT_TRUE(WaitFor([&] { return markers->nItems == 1; })) << Diag();
    HWND edit = MarkerBar_BeginRename(view, TVPANE_MARKERBAR, MarkerList_Get(markers, 0));
    ASSERT_NE(edit, nullptr);
    SetWindowTextW(edit, L"Chorus");
    PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(edit); }));
    EXPECT_STREQ(MarkerList_Get(markers, 0)->name, L"Chorus");
    EXPECT_EQ(MarkerList_Get(markers, 0)->position, 12 * kSecond);
    EXPECT_EQ(MarkerList_Get(markers, 0)->number, 1);

    edit = MarkerBar_BeginRename(view, TVPANE_MARKERBAR, MarkerList_Get(markers, 0));
    ASSERT_NE(edit, nullptr);
    SetWindowTextW(edit, L"Verse");
    PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(edit); }));
    EXPECT_STREQ(MarkerList_Get(markers, 0)->name, L"Chorus") << "Escape keeps the old name";

    Undo();
    ASSERT_EQ(markers->nItems, 1);
    EXPECT_STREQ(MarkerList_Get(markers, 0)->name, L"");
}

// The screen point at a time on a pane's middle row.
POINT PaneAt(CHvTrackView* view, HWND window, int pane, int64_t t, int dy = 0) {
    const RECT r = view->paneRecords[pane].rect;
    POINT p = {TrackView_TimeToX(view, t), (r.top + r.bottom) / 2 + dy};
    ClientToScreen(window, &p);
    return p;
}

TEST_F(TimelineGesture, DraggingTheRulersCursorMarkerMovesTheCursorAndCtrlDragsItFromAnywhere) {
    TrackView_SetCursorAndSelection(view, 20 * kSecond, 0, 0);
    LayoutRows();
    const POINT from = PaneAt(view, window, TVPANE_RULER, 20 * kSecond);
    POINT to = PaneAt(view, window, TVPANE_RULER, 30 * kSecond);
    ASSERT_TRUE(input->Drag(from, to));
    POINT client = to;
    ScreenToClient(window, &client);
    ASSERT_TRUE(WaitFor([&] { return view->cursor == TrackView_XToTime(view, client.x); })) << Diag();
    EXPECT_EQ(view->selectionLength, 0);
    EXPECT_EQ(view->mouseMode, 0u) << "the release ends the drag";
    // With Ctrl the press needs no marker: the cursor jumps to the press and follows.
    const POINT early = PaneAt(view, window, TVPANE_RULER, 5 * kSecond);
    const POINT farther = PaneAt(view, window, TVPANE_RULER, 8 * kSecond);
    ASSERT_TRUE(input->Key(VK_CONTROL, false));
    ASSERT_TRUE(input->Drag(early, farther));
    ASSERT_TRUE(input->Key(VK_CONTROL, true));
    client = farther;
    ScreenToClient(window, &client);
    ASSERT_TRUE(WaitFor([&] { return view->cursor == TrackView_XToTime(view, client.x); })) << Diag();
}

TEST_F(TimelineGesture, APressOnTheRulerAwayFromTheMarkerGrabsTheTimelineAndScrollsIt) {
    TrackView_SetCursorAndSelection(view, 0, 0, 0);
    LayoutRows();
    ASSERT_EQ(view->visibleStart, 0);
    const POINT from = PaneAt(view, window, TVPANE_RULER, 30 * kSecond);
    const POINT to = {from.x - 100, from.y};
    const int64_t hundredPixels = TrackView_PixelsToDuration(view, 100);
    ASSERT_TRUE(input->Drag(from, to, 4));
    ASSERT_TRUE(WaitFor([&] { return view->visibleStart != 0; })) << Diag();
    EXPECT_NEAR(static_cast<double>(view->visibleStart), static_cast<double>(hundredPixels),
                static_cast<double>(TrackView_PixelsToDuration(view, 4)))
        << "the timeline follows the pointer";
    EXPECT_EQ(view->cursor, 0) << "the cursor stays";
}

TEST_F(TimelineGesture, DraggingAMarkerFlagMovesTheMarkerAndOneUndoPutsItBack) {
    tHVLIST* markers = Project_GetMarkerList(project);
    TrackView_SetCursorAndSelection(view, 10 * kSecond, 0, 0);
    ASSERT_TRUE(input->Tap('M'));
    TrackView_SetCursorAndSelection(view, 20 * kSecond, 5 * kSecond, 0);
    ASSERT_TRUE(input->Tap('R'));
    ASSERT_TRUE(WaitFor([&] { return markers->nItems == 2; })) << Diag();
    TrackView_SetCursorAndSelection(view, 0, 0, 0);
    LayoutRows();
    const RECT bar = view->paneRecords[TVPANE_MARKERBAR].rect;
    const auto flagAt = [&](int64_t t, int dx) {
        POINT p = {TrackView_TimeToX(view, t) + dx, bar.top + 4};
        ClientToScreen(window, &p);
        return p;
    };
    // The marker flag dragged 120 pixels to the right lands at the time under the pointer.
    POINT from = flagAt(10 * kSecond, 3), to = {from.x + 120, from.y};
    ASSERT_TRUE(input->Drag(from, to));
    POINT client = to;
    ScreenToClient(window, &client);
    const int64_t expected = TrackView_XToTime(view, client.x) - TrackView_XToTime(view, client.x - 120) + 10 * kSecond;
    ASSERT_TRUE(WaitFor([&] { return MarkerList_Get(markers, 0)->position != 10 * kSecond; })) << Diag();
    EXPECT_NEAR(static_cast<double>(MarkerList_Get(markers, 0)->position), static_cast<double>(expected),
                static_cast<double>(TrackView_PixelsToDuration(view, 1)));
    EXPECT_EQ(view->cursor, 0) << "a drag is not a click";
    // The region's end flag stops at its start.
    from = flagAt(25 * kSecond, -3);
    to = flagAt(5 * kSecond, -3);
    ASSERT_TRUE(input->Drag(from, to));
    const _hvmarker* region = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (int i = 0; i < markers->nItems; ++i)
            if (MarkerList_Get(markers, i)->flags & HVMARKER_FLAG_REGION) region = MarkerList_Get(markers, i);
        return region && region->length != 5 * kSecond;
    })) << Diag();
    EXPECT_EQ(region->position, 20 * kSecond);
    EXPECT_EQ(region->length, 0) << "the end stops at the start";
    Undo();
    for (int i = 0; i < markers->nItems; ++i)
        if (MarkerList_Get(markers, i)->flags & HVMARKER_FLAG_REGION) region = MarkerList_Get(markers, i);
    EXPECT_EQ(region->length, 5 * kSecond) << "one undo step per drag";
    Undo();
    ASSERT_EQ(markers->nItems, 2);
    EXPECT_EQ(MarkerList_Get(markers, 0)->position, 10 * kSecond);
}

TEST_F(TimelineGesture, EscapeDuringAMarkerDragPutsTheMarkerBack) {
    tHVLIST* markers = Project_GetMarkerList(project);
    TrackView_SetCursorAndSelection(view, 10 * kSecond, 0, 0);
    ASSERT_TRUE(input->Tap('M'));
    ASSERT_TRUE(WaitFor([&] { return markers->nItems == 1; })) << Diag();
    LayoutRows();
    const RECT bar = view->paneRecords[TVPANE_MARKERBAR].rect;
    POINT from = {TrackView_TimeToX(view, 10 * kSecond) + 3, bar.top + 4};
    ClientToScreen(window, &from);
    ASSERT_TRUE(input->MoveTo(from) && input->Press());
    for (int i = 1; i <= 4; ++i) ASSERT_TRUE(input->MoveTo({from.x + 30 * i, from.y}));
    ASSERT_TRUE(WaitFor([&] { return MarkerList_Get(markers, 0)->position > 10 * kSecond; })) << Diag();
    ASSERT_TRUE(input->Tap(VK_ESCAPE));
    ASSERT_TRUE(WaitFor([&] { return MarkerList_Get(markers, 0)->position == 10 * kSecond; })) << Diag();
    ASSERT_TRUE(input->Release());
    EXPECT_EQ(MarkerList_Get(markers, 0)->position, 10 * kSecond);
}

// ---- Edge edit, jog and shuttle ----

TEST_F(TimelineGesture, Keypad9ChoosesTheClickedEventsEndAndKeypad6And1TrimItEachPressOneUndoStep) {
    cratest::CaptureOnFailure capture(window);
    ASSERT_TRUE(input->Click(At(12 * kSecond, 0)));
    ASSERT_TRUE(WaitFor([&] { return TrackView_GetSelectedEventCount(view) == 1; })) << Diag();
    ASSERT_TRUE(input->Tap(VK_NUMPAD9));
    ASSERT_TRUE(WaitFor([&] { return view->edgeEditState == 1; })) << Diag();
    HVEVENT* event = Event(0, 0);
    EXPECT_EQ(TrackView_GetEdgeEditedEvent(view), event);
    EXPECT_EQ(view->cursor, 15 * kSecond) << "the cursor goes to the edited edge";
    int64_t a = 0, b = -1;
    int edgeA = -1, edgeB = -1;
    Project_GetTrimPreview(project, &a, &edgeA, &b, &edgeB);
    EXPECT_EQ(a, event->id);
    EXPECT_EQ(edgeA, 1);
    EXPECT_EQ(b, 0);

    const int64_t pixel = Tl_NearestInt(static_cast<double>(view->visibleLength) / view->mappingWidth);
    ASSERT_TRUE(input->Tap(VK_NUMPAD6));
    ASSERT_TRUE(WaitFor([&] { return event->length != 5 * kSecond; })) << Diag();
    EXPECT_EQ(event->start, 10 * kSecond);
    EXPECT_EQ(event->length, 5 * kSecond + pixel) << "one pixel of the view";
    EXPECT_EQ(view->cursor, 15 * kSecond + pixel);

    const double fps = 10000000.0 / view->frameDuration;
    const int64_t edge = 15 * kSecond + pixel;
    const int64_t frameBack = Tl_FrameStart(Tl_RoundFrame(edge, fps) - 1, fps);
    ASSERT_TRUE(input->Tap(VK_NUMPAD1));
    ASSERT_TRUE(WaitFor([&] { return event->length != 5 * kSecond + pixel; })) << Diag();
    EXPECT_EQ(event->start + event->length, frameBack) << "one frame back, onto a frame start";
    EXPECT_EQ(Event(0, 1)->start, 20 * kSecond) << "the next event stays";

    Undo();
    EXPECT_EQ(Event(0, 0)->length, 5 * kSecond + pixel) << "each press is its own undo step";
    Undo();
    EXPECT_EQ(Event(0, 0)->start, 10 * kSecond);
    EXPECT_EQ(Event(0, 0)->length, 5 * kSecond);
}

TEST_F(TimelineGesture, CtrlAltTrimsTheCutToTheNextEventAndCtrlAloneLeavesTheEventsAsTheyAre) {
    // Event 0 ends where event 1 starts: a cut between them at 15 s.
    Event(0, 1)->start = 15 * kSecond;
    ASSERT_TRUE(input->Click(At(12 * kSecond, 0)));
    ASSERT_TRUE(WaitFor([&] { return TrackView_GetSelectedEventCount(view) == 1; })) << Diag();
    ASSERT_TRUE(input->Tap(VK_NUMPAD9));
    ASSERT_TRUE(WaitFor([&] { return view->edgeEditState == 1; })) << Diag();
    const int64_t pixel = Tl_NearestInt(static_cast<double>(view->visibleLength) / view->mappingWidth);
    ASSERT_TRUE(input->Chord({VK_CONTROL}, VK_NUMPAD6));
    EXPECT_EQ(Event(0, 0)->length, 5 * kSecond) << "Ctrl alone would stretch: no keyboard trim";
    ASSERT_TRUE(input->Chord({VK_CONTROL, VK_MENU}, VK_NUMPAD6));
    ASSERT_TRUE(WaitFor([&] { return Event(0, 1)->start != 15 * kSecond; })) << Diag();
    EXPECT_EQ(Event(0, 1)->start, 15 * kSecond + pixel) << "the next event's start moves";
    EXPECT_EQ(Event(0, 1)->start + Event(0, 1)->length, 20 * kSecond) << "and keeps its end";
    EXPECT_EQ(Event(0, 0)->start + Event(0, 0)->length, 15 * kSecond + pixel) << "the end before the cut follows";
    EXPECT_EQ(view->cursor, 15 * kSecond + pixel);
    Undo();
    EXPECT_EQ(Event(0, 0)->length, 5 * kSecond) << "one undo step for both edges";
    EXPECT_EQ(Event(0, 1)->start, 15 * kSecond);
    EXPECT_EQ(Event(0, 1)->length, 5 * kSecond);
}

TEST_F(TimelineGesture, PressingTheSameEdgeKeyAgainStepsToTheNeighbourAndStopsAtTheLastEvent) {
    ASSERT_TRUE(input->Click(At(12 * kSecond, 0)));
    ASSERT_TRUE(WaitFor([&] { return TrackView_GetSelectedEventCount(view) == 1; })) << Diag();
    ASSERT_TRUE(input->Tap(VK_NUMPAD9));
    ASSERT_TRUE(WaitFor([&] { return view->edgeEditState == 1; })) << Diag();
    ASSERT_TRUE(input->Tap(VK_NUMPAD9));
    ASSERT_TRUE(WaitFor([&] { return view->edgeEditState == -1; })) << Diag();
    EXPECT_EQ(TrackView_GetEdgeEditedEvent(view), Event(0, 1)) << "the end of one steps to the start of the next";
    EXPECT_EQ(view->cursor, 20 * kSecond);
    ASSERT_EQ(TrackView_GetSelectedEventCount(view), 1);
    EXPECT_EQ(TrackView_GetSelectedEvent(view, 0), Event(0, 1));
    // The end of the last event: a further step stays on it.
    ASSERT_TRUE(input->Tap(VK_NUMPAD9));
    ASSERT_TRUE(WaitFor([&] { return view->edgeEditState == 1; })) << Diag();
    ASSERT_TRUE(input->Tap(VK_NUMPAD9));
    EXPECT_EQ(view->edgeEditState, 1);
    EXPECT_EQ(TrackView_GetEdgeEditedEvent(view), Event(0, 1));
    EXPECT_EQ(view->cursor, 25 * kSecond);
    // Back along the start edges: the start of the first event stays too.
    ASSERT_TRUE(input->Tap(VK_NUMPAD7));
    ASSERT_TRUE(WaitFor([&] { return view->edgeEditState == -1; })) << Diag();
    ASSERT_TRUE(input->Tap(VK_NUMPAD7));
    ASSERT_TRUE(WaitFor([&] { return view->edgeEditState == 1; })) << Diag();
    EXPECT_EQ(TrackView_GetEdgeEditedEvent(view), Event(0, 0));
    ASSERT_TRUE(input->Tap(VK_NUMPAD7));
    ASSERT_TRUE(WaitFor([&] { return view->edgeEditState == -1 && view->cursor == 10 * kSecond; })) << Diag();
    ASSERT_TRUE(input->Tap(VK_NUMPAD7));
    EXPECT_EQ(view->edgeEditState, -1);
    EXPECT_EQ(TrackView_GetEdgeEditedEvent(view), Event(0, 0));
    // Escape ends it, and the trim preview with it.
    ASSERT_TRUE(input->Tap(VK_ESCAPE));
    ASSERT_TRUE(WaitFor([&] { return view->edgeEditState == 0; })) << Diag();
    int64_t a = -1, b = -1;
    int edgeA = -1, edgeB = -1;
    Project_GetTrimPreview(project, &a, &edgeA, &b, &edgeB);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(Event(0, 0)->length, 5 * kSecond) << "choosing edges changes no event";
}

TEST_F(TimelineGesture, Keypad5TakesTheEdgeNearestTheCursorAndAClickEndsTheEdgeEdit) {
    struct Case {
        int64_t cursor;
        int side;
        int eventIndex;
    };
    // Inside an event the nearer of its edges; in a gap the nearer event's facing edge; before the first event
    // its start, after the last its end.
    const Case cases[] = {{11 * kSecond, -1, 0}, {14 * kSecond, 1, 0}, {16 * kSecond, 1, 0}, {19 * kSecond, -1, 1},
                          {2 * kSecond, -1, 0},  {9 * kSecond, -1, 0}, {26 * kSecond, 1, 1}, {45 * kSecond, 1, 1}};
    for (const Case& c : cases) {
        TrackView_SetCursorAndSelection(view, c.cursor, 0, 0);
        ASSERT_TRUE(input->Tap(VK_NUMPAD5));
        ASSERT_TRUE(WaitFor([&] { return view->edgeEditState != 0; })) << c.cursor;
        EXPECT_EQ(view->edgeEditState, c.side) << c.cursor;
        EXPECT_EQ(TrackView_GetEdgeEditedEvent(view), Event(0, c.eventIndex)) << c.cursor;
        ASSERT_TRUE(input->Tap(VK_NUMPAD5));
        ASSERT_TRUE(WaitFor([&] { return view->edgeEditState == 0; })) << "a second press ends it";
    }
    ASSERT_TRUE(input->Tap(VK_NUMPAD5));
    ASSERT_TRUE(WaitFor([&] { return view->edgeEditState != 0; }));
    ASSERT_TRUE(input->Click(At(32 * kSecond, 1)));
    ASSERT_TRUE(WaitFor([&] { return view->edgeEditState == 0; })) << "a press of the Normal tool ends it";
}

TEST_F(TimelineGesture, ShiftCtrlWheelJogsTheEdgeOfAnEdgeEditElseTheCursor) {
    const int64_t pixel = Tl_NearestInt(static_cast<double>(view->visibleLength) / view->mappingWidth);
    const int64_t visible = view->visibleLength;
    TrackView_SetCursorAndSelection(view, 40 * kSecond, 0, 0);
    ASSERT_TRUE(input->MoveTo(At(40 * kSecond, 1)));
    ASSERT_TRUE(input->Key(VK_SHIFT, false) && input->Key(VK_CONTROL, false));
    ASSERT_TRUE(input->Wheel(-WHEEL_DELTA * 2));
    ASSERT_TRUE(WaitFor([&] { return view->cursor != 40 * kSecond; })) << Diag();
    EXPECT_NEAR(static_cast<double>(view->cursor), static_cast<double>(40 * kSecond + 2 * pixel), 2.0)
        << "one step per notch, backward turns go forward in time";
    EXPECT_EQ(view->visibleLength, visible) << "no zoom";
    ASSERT_TRUE(input->Key(VK_CONTROL, true) && input->Key(VK_SHIFT, true));

    ASSERT_TRUE(input->Click(At(22 * kSecond, 0)));
    ASSERT_TRUE(WaitFor([&] { return TrackView_GetSelectedEventCount(view) == 1; })) << Diag();
    ASSERT_TRUE(input->Tap(VK_NUMPAD7));
    ASSERT_TRUE(WaitFor([&] { return view->edgeEditState == -1; })) << Diag();
    ASSERT_TRUE(input->Key(VK_SHIFT, false) && input->Key(VK_CONTROL, false));
    ASSERT_TRUE(input->Wheel(WHEEL_DELTA));
    ASSERT_TRUE(input->Key(VK_CONTROL, true) && input->Key(VK_SHIFT, true));
    ASSERT_TRUE(WaitFor([&] { return Event(0, 1)->start != 20 * kSecond; })) << Diag();
    EXPECT_EQ(Event(0, 1)->start, 20 * kSecond - pixel) << "the start edge moves one pixel earlier";
    EXPECT_EQ(Event(0, 1)->start + Event(0, 1)->length, 25 * kSecond) << "the end stays";
    Undo();
    EXPECT_EQ(Event(0, 1)->start, 20 * kSecond);
    EXPECT_EQ(Event(0, 1)->length, 5 * kSecond);
}

// A transport that records what jog and shuttle ask of it.
struct FakeTransport {
    static inline uint32_t status = 0;
    static inline double rate = 1.0;
    static inline int plays = 0;
    static uint32_t Status() { return status; }
    static double Rate() { return rate; }
    static HRESULT SetRate(double r) { return rate = r, S_OK; }
    static void Play(CHvTrackView*, int) { status |= 1, ++plays; }
    static int Stop(CHvTrackView*, int) { return (status & 1) ? (status &= ~1u, 1) : 0; }
};

TEST_F(TimelineGesture, LShuttlesForwardThroughTheSpeedsJReversesKStopsAndJogChangesTheRateByQuarters) {
    FakeTransport::status = 0, FakeTransport::rate = 1.0, FakeTransport::plays = 0;
    const TrackViewRateOps rateOps = {FakeTransport::Status, FakeTransport::Rate, FakeTransport::SetRate};
    const TrackViewTransportOps transport = {FakeTransport::Play, nullptr, FakeTransport::Stop};
    TrackView_SetRateOps(&rateOps);
    view->transport = &transport;
    g_AppPrefs.jklShuttleSpeed = 1;
    g_AppPrefs.maximumScrubSpeed = 20;
    ASSERT_TRUE(input->Tap('L'));
    ASSERT_TRUE(WaitFor([&] { return FakeTransport::plays == 1; })) << Diag();
    EXPECT_EQ(FakeTransport::rate, 1.0) << "from a stop the first press plays at normal speed";
    EXPECT_TRUE(view->flagsA & TVF_RATESLOT);
    const double forward[] = {1.5, 2.0, 4.0, 4.0};
    for (double expected : forward) {
        ASSERT_TRUE(input->Tap('L'));
        EXPECT_EQ(FakeTransport::rate, expected) << "the medium range stops at 4";
    }
    ASSERT_TRUE(input->Tap('J'));
    EXPECT_EQ(FakeTransport::rate, -1.0) << "the other direction starts again at normal speed";
    EXPECT_EQ(FakeTransport::plays, 1) << "playing already";
    ASSERT_TRUE(input->Tap('K'));
    EXPECT_EQ(FakeTransport::status & 1, 0u) << "K stops";

    // Playing, a jog step changes the rate by a quarter.
    FakeTransport::status = 1, FakeTransport::rate = 0.25;
    TrackView_OnCommand(view, 0, 31031, nullptr);
    EXPECT_EQ(FakeTransport::rate, 0.0);
    TrackView_OnCommand(view, 0, 31031, nullptr);
    EXPECT_EQ(FakeTransport::rate, -0.25);
    // Rate-locked, nothing changes.
    FakeTransport::status = 1 | 0x1000;
    ASSERT_TRUE(input->Tap('L'));
    TrackView_OnCommand(view, 0, 31032, nullptr);
    EXPECT_EQ(FakeTransport::rate, -0.25);
    view->transport = nullptr;
    TrackView_SetRateOps(nullptr);
}

} // namespace gesture_test
