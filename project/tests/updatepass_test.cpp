#include "fixture.h"

#include "audio/transport.h"
#include "dialogs/appprefs.h"
#include "project/persist/marker.h"
#include "hvcore/hvtransport.h"
#include "timeline/trackview.h"

using namespace modeltest;

namespace {

class UpdatePass : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        saved_ = *AppPrefs_Get();
    }
    void TearDown() override {
        *AppPrefs_Get() = saved_;
        ProjectTest::TearDown();
    }
    std::vector<HVTRACKSEGMENT> Segments(HVTRACK* track) {
        std::vector<HVTRACKSEGMENT> out;
        if (!track->segments) return out;
        auto* items = reinterpret_cast<HVTRACKSEGMENT*>(track->segments->pItems);
        out.assign(items, items + track->segments->nItems);
        return out;
    }
    const HVTRACKSEGMENT* SegmentOf(HVTRACK* track, const HVEVENT* event, int64_t at) {
        auto* items = reinterpret_cast<HVTRACKSEGMENT*>(track->segments->pItems);
        for (int i = 0; i < track->segments->nItems; ++i)
            if (items[i].event == event && items[i].start == at) return &items[i];
        return nullptr;
    }
    tHVAPPPREFS saved_;
};

TEST_F(UpdatePass, ATrackWithoutEventsHasNoSegments) {
    HVTRACK* track = AddTrack(2);
    EXPECT_EQ(Track_UpdateSegments(track, 0, 0), S_OK);
    EXPECT_EQ(track->segments->nItems, 0);
    EXPECT_EQ(track->end, 0);
    EXPECT_FALSE(track->flags & HVTRACK_F_NEEDSUPDATE);
}

TEST_F(UpdatePass, OneEventGivesBodyTerminatorAndSentinel) {
    HVMEDIA* media = MakeMedia(L"C:\\media\\one.wav", 2, 20 * kSecond);
    HVTRACK* track = AddTrack(2);
    HVEVENT* e = AddEventWithMedia(track, 0, 4 * kSecond, media, kSecond);
    e->fades.fadeInLength = e->fades.fadeOutLength = 0;
    Track_UpdateSegments(track, 0, 0);
    auto segs = Segments(track);
    ASSERT_EQ(segs.size(), 3u);
    EXPECT_EQ(segs[0].event, e);
    EXPECT_EQ(segs[0].start, 0);
    EXPECT_EQ(segs[0].sideA.mediaPosition, kSecond);
    EXPECT_EQ(segs[0].sideA.stream, HVMEDIA::FindStreamOfType(media, 2));
    EXPECT_EQ(segs[0].sideA.gainIn, 1.0f);
    EXPECT_EQ(segs[0].sideA.eventId, e->id);
    EXPECT_EQ(segs[0].sideA.stretchMode, e->audio.stretchMode1);
    EXPECT_EQ(segs[0].sideB.channelMode, 1000);
    EXPECT_EQ(segs[1].event, nullptr);
    EXPECT_EQ(segs[1].start, 4 * kSecond);
    EXPECT_EQ(segs[2].start, HVSEGMENT_SENTINEL_START);
    EXPECT_EQ(track->end, 4 * kSecond);

    Event_SetStart(project, e, 5 * kSecond, nullptr, 0);
    Track_UpdateSegments(track, 0, 0);
    segs = Segments(track);
    ASSERT_EQ(segs.size(), 4u);
    EXPECT_EQ(segs[0].event, nullptr) << "a gap from 0";
    EXPECT_EQ(segs[1].start, 5 * kSecond);
    EXPECT_EQ(segs[1].sideA.mediaPosition, kSecond);
    EXPECT_EQ(track->end, 9 * kSecond);
}

TEST_F(UpdatePass, FadesMakeFadeInAndTailSegments) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* e = AddEvent(track, 0, 10 * kSecond);
    e->fades.fadeInLength = 2 * kSecond;
    e->fades.fadeOutLength = 3 * kSecond;
    e->fades.gain = 0.5f;
    Track_UpdateSegments(track, 0, 0);
    auto segs = Segments(track);
    ASSERT_EQ(segs.size(), 5u);
    EXPECT_EQ(segs[0].sideA.fadeLength, 2 * kSecond);
    EXPECT_EQ(segs[0].sideA.curve, e->fades.fadeInCurve);
    EXPECT_EQ(segs[0].sideA.gainIn, 0.5f);
    EXPECT_EQ(segs[1].start, 2 * kSecond);
    EXPECT_EQ(segs[2].start, 7 * kSecond);
    EXPECT_TRUE(segs[2].flags & HVSEG_F_TAIL);
    EXPECT_EQ(segs[2].sideA.gainOut, 0.5f);
    EXPECT_EQ(segs[2].sideA.fadeLength, 3 * kSecond);
}

TEST_F(UpdatePass, OverlapsGetAutomaticCrossfadesThatGoAwayAgain) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* first = AddEvent(track, 0, 5 * kSecond);
    HVEVENT* second = AddEvent(track, 4 * kSecond, 5 * kSecond);
    second->fades.fadeInLength = kSecond / 4;
    second->fades.fadeFlags |= HVFADE_F_CHANGED;
    Track_UpdateSegments(track, 0, 0);
    EXPECT_EQ(second->fades.fadeInLength, kSecond);
    EXPECT_EQ(second->fades.savedFadeIn, kSecond / 4);
    EXPECT_TRUE(second->fades.fadeFlags & HVFADE_F_AUTOFADEIN);
    const HVTRACKSEGMENT* cross = SegmentOf(track, second, 4 * kSecond);
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->partner, first);
    EXPECT_EQ(cross->sideB.curve, second->fades.crossInCurve);
    EXPECT_EQ(cross->sideB.gainOut, 1.0f);
    EXPECT_EQ(cross->sideB.fadeLength, kSecond);
    EXPECT_EQ(cross->sideA.fadeLength, kSecond);
    EXPECT_EQ(SegmentOf(track, first, 4 * kSecond), nullptr) << "the first event has no tail of its own";

    Event_SetStart(project, second, 6 * kSecond, nullptr, 0);
    Track_UpdateSegments(track, 0, 0);
    EXPECT_EQ(second->fades.fadeInLength, kSecond / 4) << "the user's fade-in is back";
    EXPECT_FALSE(second->fades.fadeFlags & HVFADE_F_AUTOFADEIN);
}

TEST_F(UpdatePass, WithoutCrossfadesTheCoveredEventIsNamedUnderneath) {
    AppPrefs_Get()->autoCrossfades = 0;
    HVTRACK* track = AddTrack(2);
    HVEVENT* first = AddEvent(track, 0, 5 * kSecond);
    HVEVENT* second = AddEvent(track, 4 * kSecond, 5 * kSecond);
    Track_UpdateSegments(track, 0, 0);
    EXPECT_EQ(second->fades.fadeInLength, 0);
    auto segs = Segments(track);
    ASSERT_GE(segs.size(), 2u);
    EXPECT_EQ(segs[0].event, first);
    EXPECT_EQ(segs[1].event, second);
    EXPECT_EQ(segs[1].start, 4 * kSecond) << "the first event is cut at the second's start";
    EXPECT_EQ(segs[1].under, first);
}

TEST_F(UpdatePass, NestedEventsGetQuickFadesAndGiveThemBack) {
    const int64_t q = AppPrefs_Get()->audioQuickFadeLength;
    HVTRACK* track = AddTrack(2);
    HVEVENT* outer = AddEvent(track, 0, 10 * kSecond);
    HVEVENT* inner = AddEvent(track, 2 * kSecond, 2 * kSecond);
    HVEVENT* tiny = AddEvent(track, 6 * kSecond, q);
    Track_UpdateSegments(track, 0, 0);
    EXPECT_EQ(inner->fades.fadeInLength, q);
    EXPECT_EQ(inner->fades.fadeOutLength, q);
    EXPECT_EQ(tiny->fades.fadeInLength, q / 2) << "half of an event shorter than two quick fades";
    EXPECT_TRUE(inner->fades.fadeFlags & HVFADE_F_QUICKFADES);
    const HVTRACKSEGMENT* fadeIn = SegmentOf(track, inner, 2 * kSecond);
    ASSERT_NE(fadeIn, nullptr);
    EXPECT_EQ(fadeIn->partner, outer) << "the enclosing event fades out under it";
    const HVTRACKSEGMENT* tail = SegmentOf(track, inner, 4 * kSecond - q);
    ASSERT_NE(tail, nullptr);
    EXPECT_TRUE(tail->flags & HVSEG_F_TAIL);
    EXPECT_EQ(tail->partner, outer) << "and back in after it";
    EXPECT_NE(SegmentOf(track, outer, 4 * kSecond), nullptr) << "the enclosing event plays on";
    EXPECT_EQ(track->end, 10 * kSecond);

    Event_SetStart(project, inner, 20 * kSecond, nullptr, 0);
    Track_UpdateSegments(track, 0, 0);
    EXPECT_EQ(inner->fades.fadeInLength, 0) << "no longer nested: its own fades return";
    EXPECT_EQ(inner->fades.fadeOutLength, 0);
}

TEST_F(UpdatePass, AnUnboundedEventDoesNotPushTheEnd) {
    HVTRACK* track = AddTrack(2);
    AddEvent(track, 0, 3 * kSecond);
    HVEVENT* endless = AddEvent(track, kSecond, 5);
    endless->length = HVEVENT_UNBOUNDED_LENGTH;
    Track_SortEvents(track);
    Track_UpdateSegments(track, 0, 0);
    EXPECT_EQ(track->end, 3 * kSecond);
}

TEST_F(UpdatePass, SideFlagsCarryLoopMuteOfflineAndPhase) {
    HVMEDIA* media = MakeMedia(L"C:\\media\\flags.wav", 2, 10 * kSecond);
    HVTRACK* track = AddTrack(2);
    HVEVENT* e = AddEventWithMedia(track, 0, 4 * kSecond, media);
    e->flags |= HVEVENT_F_LOOP | HVEVENT_F_MUTE;
    e->audio.audioSwitches |= HVAUDIO_SW_INVERTPHASE | (2u << 2);
    media->flags |= MEDIAF_OFFLINE;
    e->audio.secondShift = 12;
    Track_UpdateSegments(track, 0, 0);
    const HVSEGMENTSIDE& side = Segments(track)[0].sideA;
    EXPECT_EQ(side.sideFlags & 0xF, HVSIDE_F_LOOP | HVSIDE_F_MUTE | HVSIDE_F_OFFLINE);
    EXPECT_EQ(side.sideFlags & HVSIDE_F_METHODMASK, 0x20u);
    EXPECT_TRUE(side.sideFlags & HVSIDE_F_INVERTPHASE);
    EXPECT_EQ(side.stretchMode, e->audio.stretchMode2);
    EXPECT_DOUBLE_EQ(side.secondPitchRatio, 2.0);
    track->optionWord = 1; // the track inverts too: the two cancel
    Track_UpdateSegments(track, 0, 0);
    EXPECT_FALSE(Segments(track)[0].sideA.sideFlags & HVSIDE_F_INVERTPHASE);
}

TEST_F(UpdatePass, TheCommitStepMakesCrossfadesFinal) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* first = AddEvent(track, 0, 5 * kSecond);
    HVEVENT* second = AddEvent(track, 4 * kSecond, 5 * kSecond);
    second->fades.fadeFlags |= HVFADE_F_CHANGED;
    ASSERT_EQ(Track_UpdateSegmentsAfterEdit(track, 0), S_OK);
    EXPECT_EQ(first->fades.fadeOutLength, kSecond) << "the cross-fade is now the first event's own fade-out";
    EXPECT_EQ(first->fades.fadeOutCurve, second->fades.crossInCurve);
    EXPECT_FALSE(second->fades.fadeFlags & (HVFADE_F_AUTOFADEIN | HVFADE_F_SAVEDIN));
    EXPECT_EQ(second->fades.fadeInLength, kSecond);
}

TEST_F(UpdatePass, ProjectLengthGoesToTheTransportOnlyWhenItChanges) {
    HVTRACK* track = AddTrack(2);
    AddEvent(track, 0, 10 * kSecond);
    project->ownDirtyWord = 0;
    ClearWords();
    EXPECT_EQ(Project_UpdateLength(project, 0, 0), S_OK);
    EXPECT_EQ(project->length, 10 * kSecond);
    EXPECT_EQ(Transport_GetLength(), 120 * kSecond) << "at least the minimum display length";
    EXPECT_TRUE(ProjectWord() & HVDIRTY_LENGTH);
    uint32_t told = Transport_GetLengthChangeCount();
    EXPECT_EQ(Project_UpdateLength(project, 0, 0), 1) << "no track needed the pass";
    EXPECT_EQ(Transport_GetLengthChangeCount(), told);
    AddEvent(track, 200 * kSecond, 10 * kSecond);
    Project_UpdateLength(project, 0, 0);
    EXPECT_EQ(Transport_GetLength(), 212 * kSecond) << "two seconds past the end";

    HvTransport_SetStatus(HVTRANSPORT_S_RECORDING | HVTRANSPORT_S_PLAYING);
    told = Transport_GetLengthChangeCount();
    AddEvent(track, 300 * kSecond, kSecond);
    Project_UpdateLength(project, 0, 0);
    HvTransport_SetStatus(0);
    EXPECT_EQ(project->length, 301 * kSecond);
    EXPECT_EQ(Transport_GetLengthChangeCount(), told) << "recording leaves the transport alone";

    // The video bus counts too.
    AddEvent(project->videoBus, 400 * kSecond, kSecond);
    Project_UpdateLength(project, 0, 0);
    EXPECT_EQ(project->length, 401 * kSecond);
}

TEST_F(UpdatePass, NestedProjectsCountTheirMarkers) {
    HVPROJECT* nested = Project_Create(0, 1);
    _hvmarker* region = Marker_New(50 * kSecond, 10 * kSecond, HVMARKER_FLAG_REGION, 0, nullptr);
    HvList_InsertList(nested->markerList, -1, &region, 1);
    Project_UpdateLength(nested, 1, 0);
    EXPECT_EQ(nested->length, 60 * kSecond);
    Project_Close(nested, 0, 0);
}

TEST_F(UpdatePass, EventAtTimeReadsTheSegments) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* a = AddEvent(track, 0, 2 * kSecond);
    HVEVENT* b = AddEvent(track, 5 * kSecond, 2 * kSecond);
    Track_UpdateSegments(track, 0, 0);
    EXPECT_EQ(Track_GetEventAtTime(track, kSecond), a);
    EXPECT_EQ(Track_GetEventAtTime(track, 3 * kSecond), nullptr) << "a gap";
    EXPECT_EQ(Track_GetEventAtTime(track, 5 * kSecond), b);
    EXPECT_EQ(Track_GetEventAtTime(track, -5), a) << "before everything: the first segment";
}

} // namespace

namespace {

class ExpandedEdit : public UpdatePass {
protected:
    void SetUp() override {
        UpdatePass::SetUp();
        view = TrackView_Create(project);
        TrackView_SetMain(view);
        track = AddTrack(2);
        track->viewFlags |= HVTRACK_VIEWF_EXPANDEDEDIT;
    }
    void TearDown() override {
        TrackView_Destroy(view);
        UpdatePass::TearDown();
    }
    CHvTrackView* view = nullptr;
    HVTRACK* track = nullptr;
};

TEST_F(ExpandedEdit, TheCutBetweenTwoEventsIsMarkedOnBothSides) {
    HVEVENT* a = AddEvent(track, 0, 2 * kSecond);
    HVEVENT* b = AddEvent(track, 3 * kSecond, 2 * kSecond);
    HVEVENT* c = AddEvent(track, 6 * kSecond, 2 * kSecond);
    TrackView_SetEdgeEditPair(view, 1, a, b);
    Track_UpdateSegments(track, 0, 0);
    const HVTRACKSEGMENT* in = SegmentOf(track, b, 3 * kSecond);
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(in->flags & HVSEG_F_CUTIN);
    EXPECT_FALSE(in->flags & HVSEG_F_ALT_B);
    const HVTRACKSEGMENT* out = SegmentOf(track, a, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->flags & HVSEG_F_CUTOUT) << "the gap is passed over";
    EXPECT_EQ(track->cutTime, 3 * kSecond);
    EXPECT_EQ(track->cutInEventId, b->id);
    EXPECT_EQ(track->cutOutEventId, a->id);
    EXPECT_EQ(track->cutInChanged, 1);
    EXPECT_FALSE(SegmentOf(track, c, 6 * kSecond)->flags & HVSEG_F_CUTIN) << "one cut only";
}

TEST_F(ExpandedEdit, ACutInsideACrossfadeNamesTheOutgoingPartner) {
    HVEVENT* a = AddEvent(track, 0, 3 * kSecond);
    HVEVENT* b = AddEvent(track, 2 * kSecond, 3 * kSecond);
    TrackView_SetEdgeEditPair(view, 1, a, b);
    Track_UpdateSegments(track, 0, 0);
    const HVTRACKSEGMENT* cross = SegmentOf(track, b, 2 * kSecond);
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->partner, a);
    EXPECT_EQ(cross->flags & (HVSEG_F_CUTIN | HVSEG_F_CUTOUT | HVSEG_F_ALT_A | HVSEG_F_ALT_B),
              HVSEG_F_CUTIN | HVSEG_F_CUTOUT | HVSEG_F_ALT_A);
    EXPECT_EQ(track->cutOutEventId, a->id);
    EXPECT_EQ(track->cutInEventId, b->id);
}

} // namespace
