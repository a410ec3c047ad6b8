#include "fixture.h"

#include <algorithm>
#include <functional>
#include <string>

using namespace modeltest;

namespace {

class Events : public ProjectTest {
protected:
    // The invariants every edit keeps: sorted events, each in its own track, lengths of at least 1, and after
    // the update pass a project length equal to the latest event end.
    void CheckInvariants(const std::string& what) {
        SCOPED_TRACE(what);
        Project_UpdateLength(project, 0, 0);
        int64_t end = 0;
        for (int t = 0; t < Project_GetTrackCount(project); ++t) {
            HVTRACK* track = Project_GetTrack(project, t);
            EXPECT_TRUE(IsSorted(track));
            EXPECT_FALSE(track->flags & HVTRACK_F_NEEDSUPDATE);
            int64_t trackEnd = 0;
            for (HVEVENT* e : EventsOf(track)) {
                EXPECT_EQ(e->track, track);
                EXPECT_EQ(e->mediaType, track->mediaType);
                EXPECT_GE(e->length, 1);
                trackEnd = std::max(trackEnd, e->start + e->length);
            }
            EXPECT_EQ(track->end, trackEnd);
            end = std::max(end, trackEnd);
        }
        EXPECT_EQ(project->length, end);
    }
};

struct EditCase {
    const char* name;
    std::function<void(HVPROJECT*, HVTRACK*, HVTRACK*)> edit;
};

TEST_F(Events, EveryEditKeepsTracksSortedAndTheProjectLengthRight) {
    HVTRACK* a = AddTrack(2);
    HVTRACK* b = AddTrack(2);
    for (int i = 0; i < 8; ++i) AddEvent(a, (i % 3) * 4 * kSecond + i, (i + 1) * kSecond);
    auto at = [](HVTRACK* t, int i) { return Track_GetEvent(t, i); };
    const EditCase cases[] = {
        {"insert at the front", [&](HVPROJECT* p, HVTRACK* t, HVTRACK*) { AddEvent(t, 0, 3 * kSecond); }},
        {"insert equal start, longer",
         [&](HVPROJECT*, HVTRACK* t, HVTRACK*) { AddEvent(t, 0, 30 * kSecond); }},
        {"lengthen the shortest of equal starts",
         [&](HVPROJECT*, HVTRACK* t, HVTRACK*) {
             int last = 0;
             while (last + 1 < Track_GetEventCount(t) && at(t, last + 1)->start == at(t, 0)->start) ++last;
             int64_t length = 100 * kSecond;
             Event_SetStartAndLength(at(t, last), nullptr, &length, 0, nullptr, 0, 0);
         }},
        {"shorten the longest of equal starts",
         [&](HVPROJECT*, HVTRACK* t, HVTRACK*) {
             int64_t length = 1;
             Event_SetStartAndLength(at(t, 0), nullptr, &length, 0, nullptr, 0, 0);
         }},
        {"move and lengthen onto an equal start",
         [&](HVPROJECT*, HVTRACK* t, HVTRACK*) {
             int64_t start = at(t, 0)->start, length = 200 * kSecond;
             Event_SetStartAndLength(at(t, 4), &start, &length, 3, nullptr, 0, 1);
         }},
        {"insert past the end",
         [&](HVPROJECT*, HVTRACK* t, HVTRACK*) { AddEvent(t, 100 * kSecond, kSecond); }},
        {"move the first to the end",
         [&](HVPROJECT* p, HVTRACK* t, HVTRACK*) { Event_SetStart(p, at(t, 0), 200 * kSecond, nullptr, 0); }},
        {"move the last to the front",
         [&](HVPROJECT* p, HVTRACK* t, HVTRACK*) {
             Event_SetStart(p, at(t, Track_GetEventCount(t) - 1), 1, nullptr, 0);
         }},
        {"move onto an equal start",
         [&](HVPROJECT* p, HVTRACK* t, HVTRACK*) {
             Event_SetStart(p, at(t, 3), at(t, 1)->start, nullptr, 0);
         }},
        {"trim the end shorter",
         [&](HVPROJECT*, HVTRACK* t, HVTRACK*) {
             int64_t length = kSecond / 2;
             Event_SetStartAndLength(at(t, Track_GetEventCount(t) - 1), nullptr, &length, 0, nullptr, 0, 0);
         }},
        {"trim the start later",
         [&](HVPROJECT*, HVTRACK* t, HVTRACK*) {
             HVEVENT* e = at(t, 2);
             int64_t start = e->start + kSecond / 4, length = e->length - kSecond / 4;
             Event_SetStartAndLength(e, &start, &length, 3, nullptr, 0, 1);
         }},
        {"lengthen the longest",
         [&](HVPROJECT*, HVTRACK* t, HVTRACK*) {
             int64_t length = 500 * kSecond;
             Event_SetStartAndLength(at(t, 0), nullptr, &length, 0, nullptr, 0, 0);
         }},
        {"move to another track",
         [&](HVPROJECT* p, HVTRACK* t, HVTRACK* other) {
             Event_MoveToTrack(p, other, at(t, 1), 7 * kSecond, 0);
         }},
        {"shift the tail left past zero",
         [&](HVPROJECT* p, HVTRACK* t, HVTRACK*) { Track_ShiftEventTail(p, t, 2, -1000 * kSecond); }},
        {"shift the tail right",
         [&](HVPROJECT* p, HVTRACK* t, HVTRACK*) { Track_ShiftEventTail(p, t, 1, 3 * kSecond); }},
        {"delete the last", [&](HVPROJECT* p, HVTRACK* t,
                                HVTRACK*) { Project_DeleteEvent(p, at(t, Track_GetEventCount(t) - 1), 0); }},
        {"delete the first",
         [&](HVPROJECT* p, HVTRACK* t, HVTRACK*) { Project_DeleteEvent(p, at(t, 0), 0); }},
        {"delete from the other track",
         [&](HVPROJECT* p, HVTRACK*, HVTRACK* other) { Project_DeleteEvent(p, at(other, 0), 0); }},
        {"remove every event", [&](HVPROJECT* p, HVTRACK* t, HVTRACK*) { Track_DeleteAllEvents(p, t); }},
    };
    CheckInvariants("start");
    for (const EditCase& c : cases) {
        c.edit(project, a, b);
        CheckInvariants(c.name);
    }
    EXPECT_EQ(project->length, 0);
}

TEST_F(Events, IdsCarryTheMediaTypeAndCountUp) {
    HVTRACK* audio = AddTrack(2);
    HVTRACK* video = AddTrack(3);
    HVEVENT* first = AddEvent(audio, 0, kSecond);
    HVEVENT* second = AddEvent(video, 0, kSecond);
    EXPECT_EQ(static_cast<uint64_t>(first->id) >> 60, 2u);
    EXPECT_EQ(static_cast<uint64_t>(second->id) >> 60, 3u);
    EXPECT_EQ(second->id & 0x0FFFFFFFFFFFFFFFLL, (first->id & 0x0FFFFFFFFFFFFFFFLL) + 1);
    EXPECT_EQ(Project_FindEventById(project, second->id), second);
    EXPECT_EQ(first->tag, HVEVENT_KIND);
    EXPECT_EQ(first->changeCount, 1);
    EXPECT_EQ(first->playbackRate, 1.0);
    EXPECT_EQ(first->persistedWord, -1);
    EXPECT_EQ(first->flags & 0x30010000u, 0x30010000u);
    EXPECT_EQ(first->partTag, 38);
    EXPECT_EQ(second->partTag, 39);
    EXPECT_EQ(first->extent, &first->ownExtent);
    EXPECT_EQ(first->envelopes.owner, first);
    HVEVENT* wrong = nullptr;
    EXPECT_EQ(Project_InsertNewEvent(&wrong, project, audio, 3, 0, nullptr, 1), E_FAIL);
    EXPECT_EQ(wrong, nullptr);
}

TEST_F(Events, EqualStartsPutTheLongerFirst) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* shortOne = AddEvent(track, kSecond, kSecond);
    HVEVENT* longOne = AddEvent(track, kSecond, 5 * kSecond);
    HVEVENT* middle = AddEvent(track, kSecond, 3 * kSecond);
    EXPECT_EQ(EventsOf(track), (std::vector<HVEVENT*>{longOne, middle, shortOne}));
    HVEVENT* same = AddEvent(track, kSecond, 3 * kSecond);
    EXPECT_EQ(Track_GetEvent(track, 2), same) << "after the equal one, as the sorted-insert search places it";
}

TEST_F(Events, ResizingKeepsEqualStartsLongerFirst) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* a = AddEvent(track, kSecond, 4 * kSecond);
    HVEVENT* b = AddEvent(track, kSecond, 3 * kSecond);
    HVEVENT* c = AddEvent(track, kSecond, 2 * kSecond);
    HVEVENT* later = AddEvent(track, 2 * kSecond, kSecond);
    ClearWords();
    int index = 99;
    int64_t length = 5 * kSecond;
    EXPECT_EQ(Event_SetStartAndLength(c, nullptr, &length, 0, &index, 0, 0), 0);
    EXPECT_EQ(EventsOf(track), (std::vector<HVEVENT*>{c, a, b, later}));
    EXPECT_EQ(index, 0) << "the index the event moved to";
    EXPECT_EQ(ProjectWord() & HVDIRTY_EVENTORDER, HVDIRTY_EVENTORDER);
    length = kSecond / 2;
    EXPECT_EQ(Event_SetStartAndLength(c, nullptr, &length, 0, &index, 0, 0), 0);
    EXPECT_EQ(EventsOf(track), (std::vector<HVEVENT*>{a, b, c, later}));
    EXPECT_EQ(index, 2);
    // With keepPosition the caller re-sorts: the list is left alone.
    length = 9 * kSecond;
    Event_SetStartAndLength(b, nullptr, &length, 0, nullptr, 1, 0);
    EXPECT_EQ(EventsOf(track), (std::vector<HVEVENT*>{a, b, c, later}));
    Track_SortEvents(track);
    EXPECT_EQ(EventsOf(track), (std::vector<HVEVENT*>{b, a, c, later}));
}

TEST_F(Events, SetStartReportsTheIndexAfterRemoval) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* e0 = AddEvent(track, 0, kSecond);
    AddEvent(track, 2 * kSecond, kSecond);
    AddEvent(track, 4 * kSecond, kSecond);
    int index = 99;
    EXPECT_EQ(Event_SetStart(project, e0, 0, &index, 0), 1);
    EXPECT_EQ(index, -1);
    project->ownDirtyWord = 0;
    ClearWords();
    EXPECT_EQ(Event_SetStart(project, e0, 3 * kSecond, &index, 0), 0);
    EXPECT_EQ(index, 1) << "the search says 2; the event itself was still in the list";
    EXPECT_EQ(Track_GetEvent(track, 1), e0);
    EXPECT_EQ(e0->changeCount, 2);
    EXPECT_EQ(e0->envelopes.ownerStart, 3 * kSecond);
    EXPECT_EQ(ProjectWord() & 0x100A0u, 0x100A0u);
    EXPECT_EQ(Event_GetIndexInTrack(project, e0), 1);
}

TEST_F(Events, DetachedEventsChangeWithoutRaisingBits) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* e = AddEvent(track, 0, kSecond);
    Project_UpdateLength(project, 0, 0);
    e->flags2 |= HVEVENT_F2_DETACHED;
    project->ownDirtyWord = 0;
    ClearWords();
    Event_SetStart(project, e, 5 * kSecond, nullptr, 0);
    Event_SetName(project, track, e, L"quiet");
    EXPECT_EQ(ProjectWord(), 0u);
    EXPECT_FALSE(track->flags & HVTRACK_F_NEEDSUPDATE);
    EXPECT_EQ(e->start, 5 * kSecond);
    EXPECT_STREQ(e->name, L"quiet");
}

TEST_F(Events, VideoRuleRaisesVideoContent) {
    HVTRACK* track = AddTrack(3);
    HVEVENT* e = AddEvent(track, 0, kSecond);
    project->ownDirtyWord = 0;
    ClearWords();
    Event_SetStart(project, e, kSecond, nullptr, 0);
    EXPECT_FALSE(ProjectWord() & HVDIRTY_VIDEOCONTENT);
    e->flags |= HVEVENT_F_COMPOSITED;
    Event_SetStart(project, e, 2 * kSecond, nullptr, 0);
    EXPECT_TRUE(ProjectWord() & HVDIRTY_VIDEOCONTENT);
}

struct ResizeCase {
    int64_t start, length, anchor, fadeIn, fadeOut;
    int64_t newStart, newLength;
    int64_t anchorAfter, fadeInAfter, fadeOutAfter, lengthAfter;
};

TEST_F(Events, ResizingClampsLengthAnchorAndFades) {
    const ResizeCase cases[] = {
        {0, 10, 4, 0, 0, 3, 10, 1, 0, 0, 10}, // start right by 3: anchor 4 -> 1
        {0, 10, 2, 0, 0, 5, 10, 0, 0, 0, 10}, // anchor would go negative: 0
        {0, 10, 9, 0, 0, 0, 5, 5, 0, 0, 5},   // beyond the new length: the length
        {0, 10, 0, 6, 6, 0, 4, 0, 4, 0, 4},   // fades shrink with the event
        {0, 10, 0, 2, 6, 0, 5, 0, 2, 3, 5},   {0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 1}, // length 0 stores 1
        {0, 10, 0, 0, 0, 0, -5, 0, 0, 0, 1},
    };
    HVTRACK* track = AddTrack(2);
    for (const ResizeCase& c : cases) {
        HVEVENT* e = AddEvent(track, c.start, c.length);
        e->anchorOffset = c.anchor;
        e->fades.fadeInLength = c.fadeIn;
        e->fades.fadeOutLength = c.fadeOut;
        int64_t start = c.newStart, length = c.newLength;
        Event_SetStartAndLength(e, &start, &length, 0, nullptr, 0, 0);
        EXPECT_EQ(e->length, c.lengthAfter);
        EXPECT_EQ(e->anchorOffset, c.anchorAfter);
        EXPECT_EQ(e->fades.fadeInLength, c.fadeInAfter);
        EXPECT_EQ(e->fades.fadeOutLength, c.fadeOutAfter);
        Project_DeleteEvent(project, e, 0);
    }
}

TEST_F(Events, ShiftingTheTailKeepsLockedEventsAndSorts) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* a = AddEvent(track, 0, kSecond);
    HVEVENT* b = AddEvent(track, 2 * kSecond, kSecond);
    HVEVENT* locked = AddEvent(track, 4 * kSecond, kSecond);
    HVEVENT* c = AddEvent(track, 6 * kSecond, kSecond);
    locked->flags |= HVEVENT_F_LOCK;
    EXPECT_EQ(Track_ShiftEventTail(project, track, 1, -5 * kSecond), 0);
    EXPECT_EQ(b->start, 0);
    EXPECT_EQ(locked->start, 4 * kSecond);
    EXPECT_EQ(c->start, kSecond);
    EXPECT_TRUE(IsSorted(track));
    EXPECT_EQ(Track_GetEvent(track, 3), locked);
    EXPECT_EQ(Track_ShiftEventTail(project, track, 10, kSecond), 1) << "nothing moved";
    (void)a;
}

TEST_F(Events, FlagsCountersAndLoopWrapping) {
    HVMEDIA* media = MakeMedia(L"C:\\media\\loop.wav", 2, 10 * kSecond);
    HVTRACK* track = AddTrack(2);
    HVEVENT* e = AddEventWithMedia(track, 0, 4 * kSecond, media);
    int count = e->changeCount;
    EXPECT_EQ(Event_SetFlags(e, HVEVENT_F_LOCK, 1), 0);
    EXPECT_EQ(e->changeCount, count) << "lock does not bump";
    EXPECT_EQ(Event_SetFlags(e, HVEVENT_F_SELECTED, 0), 1) << "already clear";
    EXPECT_EQ(e->changeCount, count + 1) << "any other mask bumps, also unchanged";
    e->activeTake->offset = -3 * kSecond;
    EXPECT_EQ(Event_ApplyFlags(e, HVEVENT_F_LOOP, HVEVENT_F_LOOP), 0);
    EXPECT_EQ(e->activeTake->offset, 7 * kSecond);
    EXPECT_EQ(e->activeTake->length, 3 * kSecond);
    e->changeCount = INT32_MAX;
    Event_SetFlags(e, HVEVENT_F_MUTE, 1);
    EXPECT_EQ(e->changeCount, 1) << "the counter restarts at 1 instead of overflowing";
}

TEST_F(Events, FindingByNameOrPosition) {
    HVTRACK* first = AddTrack(2);
    HVTRACK* second = AddTrack(2);
    AddEvent(first, 0, kSecond);
    AddEvent(second, 0, kSecond);
    AddEvent(second, kSecond, kSecond);
    HVEVENT* third = AddEvent(second, 2 * kSecond, kSecond);
    Event_SetName(project, second, third, L"Chorus");
    EXPECT_EQ(Project_FindEventByName(project, L"$2$3"), third);
    EXPECT_EQ(Project_FindEventByName(project, L"$0$3"), nullptr);
    EXPECT_EQ(Project_FindEventByName(project, L"$2$9"), nullptr);
    EXPECT_EQ(Project_FindEventByName(project, L"chorus"), third);
    EXPECT_EQ(Project_FindEventByName(project, L"verse"), nullptr);
}

struct RangeCase {
    int64_t position, length;
    int expected;
    int64_t overlapStart, overlapLength;
};

TEST_F(Events, FindingTheFirstEventInARange) {
    HVTRACK* track = AddTrack(2);
    AddEvent(track, 10, 10); // [10, 20)
    AddEvent(track, 30, 10); // [30, 40)
    Project_UpdateLength(project, 0, 0);
    const RangeCase cases[] = {
        {0, 5, -1, 0, 0},   {0, 15, 0, 10, 5},  {15, 20, 0, 15, 5}, {20, 5, -1, 0, 0},
        {25, 10, 1, 30, 5}, {35, -1, 1, 35, 5}, {45, -1, -1, 0, 0}, {0, 0, -1, 0, 0},
    };
    for (const RangeCase& c : cases) {
        HVTIMERANGE overlap{};
        EXPECT_EQ(Track_FindEventInRange(track, 0, c.position, c.length, &overlap), c.expected) << c.position;
        if (c.expected >= 0) {
            EXPECT_EQ(overlap.start, c.overlapStart);
            EXPECT_EQ(overlap.length, c.overlapLength);
        }
    }
    EXPECT_EQ(Track_GetEndTime(project, track), 40);
}

TEST_F(Events, NeighboursAndDuplicates) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* a = AddEvent(track, 0, 4 * kSecond);
    HVEVENT* b = AddEvent(track, 2 * kSecond, 4 * kSecond);
    HVEVENT* c = AddEvent(track, 8 * kSecond, kSecond);
    EXPECT_EQ(Event_FindPrevious(b), a);
    EXPECT_EQ(Event_FindNext(a), b);
    EXPECT_EQ(Event_FindPrevious(c), b);
    EXPECT_EQ(Event_FindPrevious(a), nullptr);
    Event_SetName(project, track, b, L"Copy me");
    HVEVENT* copy = nullptr;
    ASSERT_EQ(Event_Duplicate(b, &copy, track, 20 * kSecond), S_OK);
    EXPECT_NE(copy->id, b->id);
    EXPECT_EQ(copy->start, 20 * kSecond);
    EXPECT_EQ(copy->length, b->length);
    EXPECT_STREQ(copy->name, L"Copy me");
    EXPECT_EQ(copy->changeCount, 2) << "reset to 1, then moved once";
    EXPECT_TRUE(IsSorted(track));
}

TEST_F(Events, RemovingAnEventKeepsItsRecord) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* e = AddEvent(track, 0, kSecond);
    EXPECT_EQ(Track_RemoveEvent(project, e, 0), S_OK);
    EXPECT_EQ(e->track, nullptr);
    EXPECT_EQ(Track_GetEventCount(track), 0);
    EXPECT_EQ(Track_RemoveEvent(project, e, 0), 1) << "no track";
    EXPECT_EQ(Event_MoveToTrack(project, track, e, -5, 0), S_OK);
    EXPECT_EQ(e->start, 0) << "never before 0";
    EXPECT_EQ(Event_MoveToTrack(project, track, e, 0, 0), 1) << "already there";
    HVTRACK* video = AddTrack(3);
    EXPECT_EQ(Event_MoveToTrack(project, video, e, 0, 0), E_FAIL);
}

} // namespace
