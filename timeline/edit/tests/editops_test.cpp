// The edits of the track view on a project, without a window: event mappers, copy and paste through the
// clip list, delete, split, trim and insert time, each one undo step.
#include "timeline/edit/cliplist.h"
#include "timeline/edit/editops.h"
#include "timeline/edit/mainview.h"
#include "timeline/edit/mapper.h"
#include "timeline/edit/selection.h"
#include "timeline/view/tvview.h"

#include "dialogs/appprefs.h"
#include "project/events.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "project/tracklist.h"
#include "shell/services/appflags.h"
#include "project/currentproject.h"
#include "shell/maintimeline.h"

#include <gtest/gtest.h>

#include <memory>

namespace editops_test {

constexpr int64_t kS = 10000000;

class Edits : public testing::Test {
protected:
    void SetUp() override {
        HvApp_SetUIThreadId(GetCurrentThreadId());
        prefs = *AppPrefs_Get();
        AppPrefs_Get()->quantizeToFrames = 0;
        Shell_InstallTimelineServices();
        project = Project_Create(1, 0);
        ASSERT_NE(project, nullptr);
        App_SetCurrentProject(project);
        view = std::make_unique<CHvTrackView>();
        MainTrackView_Init(view.get(), nullptr, project);
    }
    void TearDown() override {
        TrackView_Release(view.get());
        TrackView_SetMain(nullptr);
        App_SetCurrentProject(nullptr);
        Project_Close(project, 0, 1);
        *AppPrefs_Get() = prefs;
    }
    HVTRACK* AddTrack(int type = 2) {
        HVTRACK* track = nullptr;
        EXPECT_EQ(Project_InsertTrack(&track, project, type, -1, nullptr, 0), S_OK);
        TrackView_SetProjectLength(view.get(), 1000 * kS);
        return track;
    }
    HVEVENT* AddEvent(HVTRACK* track, int64_t start, int64_t length) {
        HVEVENT* event = nullptr;
        EXPECT_EQ(Project_AddEventToTrack(&event, project, track, start, length), S_OK);
        return event;
    }
    HVEVENT* Event(int track, int i) { return Track_GetEvent(Project_GetTrack(project, track), i); }
    int Count(int track) { return Track_GetEventCount(Project_GetTrack(project, track)); }
    void Undo() { EditHistory_RunCommand(32159, 1); }

    HVPROJECT* project = nullptr;
    std::unique_ptr<CHvTrackView> view;
    tHVAPPPREFS prefs;
};

TEST_F(Edits, PasteMapperPutsItemsOfTracksThreeAndFourOnTheFocusedTrackAndTheNext) {
    AddTrack();
    AddTrack();
    HVPasteEventMapper m(view.get());
    m.Init(project, 3);
    m.Begin(2, 0);
    TrackMapping a, b, c;
    m.MapTrack(3, 2, 2, 0, 0, &a);
    m.MapTrack(3, 2, 2, 0, 0, &c);
    m.MapTrack(4, 2, 2, 0, 0, &b);
    EXPECT_EQ(a.exists, 1);
    EXPECT_EQ(a.index, 0);
    EXPECT_EQ(c.index, 0) << "items of one source track share their target";
    EXPECT_EQ(b.index, 1);
}

TEST_F(Edits, PasteMapperMovesAudioDownPastAVideoTrackAndVideoUp) {
    AddTrack(2);
    AddTrack(3);
    AddTrack(2);
    HVPasteEventMapper m(view.get());
    m.Init(project, 0);
    m.Begin(3, 1);
    TrackMapping a;
    m.MapTrack(0, 2, 3, 0, 0, &a);
    EXPECT_EQ(a.exists, 1);
    EXPECT_EQ(a.index, 2) << "the audio item passes the video track downwards";
    HVPasteEventMapper v(view.get());
    v.Init(project, 0);
    v.Begin(3, 2);
    TrackMapping b;
    v.MapTrack(0, 3, 3, 0, 0, &b);
    EXPECT_EQ(b.exists, 1);
    EXPECT_EQ(b.index, 1) << "the video item goes to the video track above";
}

TEST_F(Edits, PasteMapperAppendsNewTracksAtTheEnd) {
    AddTrack();
    HVPasteEventMapper m(view.get());
    m.Init(project, 0);
    m.Begin(1, 0);
    TrackMapping a, b, c;
    m.MapTrack(0, 2, 1, 0, 0, &a);
    m.MapTrack(1, 2, 1, 0, 0, &b);
    m.MapTrack(2, 2, 2, 0, 0, &c);
    EXPECT_EQ(a.exists, 1);
    EXPECT_EQ(b.exists, 0);
    EXPECT_EQ(b.index, 1);
    EXPECT_EQ(c.exists, 0);
    EXPECT_EQ(c.index, 2);
}

TEST_F(Edits, DragMapperWithOffsetZeroKeepsEveryTrackAndBelowTheLastMakesOneTrackPerSource) {
    AddTrack();
    AddTrack();
    HVDragEventMapper m;
    m.Init(project, 0);
    EXPECT_EQ(m.Begin(2, 1, 2, 0, 1), 0);
    TrackMapping a;
    m.MapTrack(0, 2, 2, 0, 0, &a);
    EXPECT_EQ(a.index, 0);
    HVDragEventMapper d;
    d.Init(project, 0);
    d.Begin(2, 3, 2, 0, 1);
    TrackMapping x, y, z;
    d.MapTrack(0, 2, 2, 0, 0, &x);
    d.MapTrack(1, 2, 2, 0, 0, &y);
    d.MapTrack(1, 2, 3, 0, 0, &z);
    EXPECT_EQ(x.exists, 0) << "below the last track: a new track per source";
    EXPECT_EQ(x.index, 2);
    EXPECT_EQ(y.exists, 0);
    EXPECT_EQ(y.index, 3);
    EXPECT_EQ(z.exists, 1) << "a second item of the same source needs no second track";
    EXPECT_EQ(z.index, 3);
}

TEST_F(Edits, CopyOfATimeSelectionInsideAnEventCutsAPieceWithBothCutEdges) {
    HVTRACK* t = AddTrack();
    HVEVENT* e = AddEvent(t, 5 * kS, 20 * kS);
    e->fades.fadeInLength = 2 * kS;
    TrackView_SetCursorAndSelection(view.get(), 10 * kS, 10 * kS, 0);
    ASSERT_EQ(TrackView_Copy(view.get(), 0), S_OK);
    ASSERT_EQ(ClipList_Count(&view->clipList), 2);
    const auto* h = static_cast<const ClipHeader*>(ClipList_Item(&view->clipList, 0));
    EXPECT_EQ(h->start, 10 * kS);
    EXPECT_EQ(h->length, 10 * kS);
    const auto* p = static_cast<const ClipPiece*>(ClipList_Item(&view->clipList, 1));
    EXPECT_EQ(p->r.start, 10 * kS);
    EXPECT_EQ(p->r.length, 10 * kS);
    EXPECT_EQ(p->r.cutEdges, 6);
    EXPECT_EQ(p->r.fades.fadeInLength, 0) << "the fade-in lay before the range";
}

TEST_F(Edits, PasteOfThreeCopiesEndToEndLeavesTheCursorAfterTheLast) {
    HVTRACK* t = AddTrack();
    HVEVENT* e = AddEvent(t, 0, 4 * kS);
    TrackView_SelectEvent(view.get(), e, 0);
    ASSERT_EQ(TrackView_Copy(view.get(), 0), S_OK);
    TrackView_ClearEventSelection(view.get());
    TrackView_SetCursorAndSelection(view.get(), 10 * kS, 0, 0);
    ASSERT_EQ(TrackView_Paste(view.get(), 0, 3), S_OK);
    ASSERT_EQ(Count(0), 4);
    EXPECT_EQ(Event(0, 1)->start, 10 * kS);
    EXPECT_EQ(Event(0, 2)->start, 14 * kS);
    EXPECT_EQ(Event(0, 3)->start, 18 * kS);
    EXPECT_EQ(view->cursor, 22 * kS);
    EXPECT_EQ(TrackView_GetSelectedEventCount(view.get()), 3) << "the pasted events are selected";
    Undo();
    EXPECT_EQ(Count(0), 1);
}

TEST_F(Edits, PasteCreatesTheTracksThatAreMissing) {
    HVTRACK* a = AddTrack();
    HVTRACK* b = AddTrack();
    TrackView_SelectEvent(view.get(), AddEvent(a, 0, kS), 0);
    TrackView_SelectEvent(view.get(), AddEvent(b, 0, kS), 1);
    ASSERT_EQ(TrackView_Copy(view.get(), 0), S_OK);
    view->currentTrack = 1;
    TrackView_SetCursorAndSelection(view.get(), 5 * kS, 0, 0);
    ASSERT_EQ(TrackView_Paste(view.get(), 0, 1), S_OK);
    ASSERT_EQ(Project_GetTrackCount(project), 3);
    EXPECT_EQ(Count(1), 2);
    EXPECT_EQ(Count(2), 1);
    EXPECT_EQ(Event(2, 0)->start, 5 * kS);
    Undo();
    EXPECT_EQ(Project_GetTrackCount(project), 2);
    EXPECT_EQ(Count(1), 1);
}

TEST_F(Edits, PasteInsertSplitsAtTheCursorAndMovesWhatFollows) {
    HVTRACK* t = AddTrack();
    HVEVENT* source = AddEvent(t, 0, 3 * kS);
    AddEvent(t, 8 * kS, 4 * kS);
    TrackView_SelectEvent(view.get(), source, 0);
    ASSERT_EQ(TrackView_Copy(view.get(), 0), S_OK);
    TrackView_ClearEventSelection(view.get());
    TrackView_SetCursorAndSelection(view.get(), 10 * kS, 0, 0);
    ASSERT_EQ(TrackView_Paste(view.get(), 1, 1), S_OK);
    ASSERT_EQ(Count(0), 4);
    EXPECT_EQ(Event(0, 1)->start, 8 * kS);
    EXPECT_EQ(Event(0, 1)->length, 2 * kS) << "the event crossing the cursor was split";
    EXPECT_EQ(Event(0, 2)->start, 10 * kS) << "the pasted event";
    EXPECT_EQ(Event(0, 3)->start, 13 * kS) << "the rest moved by the pasted length";
    EXPECT_EQ(Event(0, 3)->length, 2 * kS);
}

TEST_F(Edits, DeleteOfATimeRangeInsideAnEventSplitsItAndLeavesTheGapWithoutAutoRipple) {
    HVTRACK* t = AddTrack();
    AddEvent(t, 0, 10 * kS);
    TrackView_SetCursorAndSelection(view.get(), 4 * kS, 2 * kS, 0);
    ASSERT_EQ(TrackView_Delete(view.get(), 0), S_OK);
    ASSERT_EQ(Count(0), 2);
    EXPECT_EQ(Event(0, 0)->length, 4 * kS);
    EXPECT_EQ(Event(0, 1)->start, 6 * kS);
    EXPECT_EQ(Event(0, 1)->length, 4 * kS);
    Undo();
    ASSERT_EQ(Count(0), 1);
    EXPECT_EQ(Event(0, 0)->length, 10 * kS);
}

TEST_F(Edits, DeleteWithAutoRippleClosesTheGap) {
    AppPrefs_Get()->autoRipple = 1;
    HVTRACK* t = AddTrack();
    AddEvent(t, 0, 10 * kS);
    TrackView_SetCursorAndSelection(view.get(), 4 * kS, 2 * kS, 0);
    ASSERT_EQ(TrackView_Delete(view.get(), 0), S_OK);
    ASSERT_EQ(Count(0), 2);
    EXPECT_EQ(Event(0, 1)->start, 4 * kS);
}

TEST_F(Edits, LockedEventsSurviveDeleteSplitAndTrim) {
    HVTRACK* t = AddTrack();
    HVEVENT* e = AddEvent(t, 0, 10 * kS);
    e->flags |= HVEVENT_F_LOCK;
    TrackView_SetCursorAndSelection(view.get(), 4 * kS, 2 * kS, 0);
    TrackView_Delete(view.get(), 0);
    TrackView_Split(view.get(), 0);
    TrackView_TrimToRange(view.get(), 4 * kS, 6 * kS);
    ASSERT_EQ(Count(0), 1);
    EXPECT_EQ(Event(0, 0)->length, 10 * kS);
}

TEST_F(Edits, SplitAtTheCursorMakesTwoPiecesThatTogetherKeepTheEvent) {
    HVTRACK* t = AddTrack();
    HVEVENT* e = AddEvent(t, 2 * kS, 10 * kS);
    e->fades.fadeInLength = kS;
    e->fades.fadeOutLength = kS;
    TrackView_SetCursorAndSelection(view.get(), 5 * kS, 0, 0);
    ASSERT_EQ(TrackView_Split(view.get(), 0), S_OK);
    ASSERT_EQ(Count(0), 2);
    EXPECT_EQ(Event(0, 0)->start, 2 * kS);
    EXPECT_EQ(Event(0, 0)->length, 3 * kS);
    EXPECT_EQ(Event(0, 0)->fades.fadeOutLength, 0);
    EXPECT_EQ(Event(0, 1)->start, 5 * kS);
    EXPECT_EQ(Event(0, 1)->length, 7 * kS);
    EXPECT_EQ(Event(0, 1)->fades.fadeInLength, 0);
    EXPECT_EQ(Event(0, 1)->fades.fadeOutLength, kS);
    Undo();
    EXPECT_EQ(Count(0), 1);
}

TEST_F(Edits, SplitAtAnEventsOwnStartChangesNothing) {
    HVTRACK* t = AddTrack();
    AddEvent(t, 2 * kS, 10 * kS);
    TrackView_SetCursorAndSelection(view.get(), 2 * kS, 0, 0);
    EXPECT_EQ(TrackView_Split(view.get(), 0), S_FALSE);
    EXPECT_EQ(Count(0), 1);
}

TEST_F(Edits, TrimKeepsOnlyTheTimeSelectionAndDeletesEventsOutsideIt) {
    HVTRACK* t = AddTrack();
    AddEvent(t, 0, 10 * kS);
    AddEvent(t, 20 * kS, 5 * kS);
    ASSERT_EQ(TrackView_TrimToRange(view.get(), 4 * kS, 8 * kS), S_OK);
    ASSERT_EQ(Count(0), 1);
    EXPECT_EQ(Event(0, 0)->start, 4 * kS);
    EXPECT_EQ(Event(0, 0)->length, 4 * kS);
}

TEST_F(Edits, InsertTimeOpensTheTimelineAtThePosition) {
    HVTRACK* t = AddTrack();
    AddEvent(t, 0, 10 * kS);
    AddEvent(t, 20 * kS, 5 * kS);
    ASSERT_EQ(TrackView_InsertTime(view.get(), 5 * kS, 3 * kS), S_OK);
    ASSERT_EQ(Count(0), 3);
    EXPECT_EQ(Event(0, 0)->length, 5 * kS);
    EXPECT_EQ(Event(0, 1)->start, 8 * kS);
    EXPECT_EQ(Event(0, 2)->start, 23 * kS);
}

TEST_F(Edits, CutOfSelectedEventsRemovesThemAndPasteBringsThemBackAtTheCursor) {
    HVTRACK* t = AddTrack();
    HVEVENT* e = AddEvent(t, 3 * kS, 2 * kS);
    TrackView_SelectEvent(view.get(), e, 0);
    ASSERT_EQ(TrackView_Cut(view.get(), 0), S_OK);
    EXPECT_EQ(Count(0), 0);
    TrackView_SetCursorAndSelection(view.get(), 7 * kS, 0, 0);
    ASSERT_EQ(TrackView_Paste(view.get(), 0, 1), S_OK);
    ASSERT_EQ(Count(0), 1);
    EXPECT_EQ(Event(0, 0)->start, 7 * kS);
    EXPECT_EQ(Event(0, 0)->length, 2 * kS);
}

} // namespace editops_test
