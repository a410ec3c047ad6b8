// Track groups: the state read from the marks, forming, splitting and dissolving groups from the selection with
// their undo steps, collapsing, and the rows and strips a group gives.
#include "tracklist_project.h"

#include "timeline/tracklist/tlgroups.h"
#include "timeline/trackgroups.h"
#include "timeline/view/tvrows.h"

#include "dialogs/prefs/prefs.h"
#include "hvcore/hverror.h"

#include <string>

namespace tracklist_groups_test {

using tracklist_project::TrackListProject;

class TrackGroups : public TrackListProject {
protected:
    void SetUp() override {
        TrackListProject::SetUp();
        while (Project_GetTrackCount(project) < 6) AddTrack(2);
        band_ = g_AppPrefs.groupHeaderHeightForDrawing;
        lane_ = g_AppPrefs.widthOfGroupingLane;
    }
    void TearDown() override {
        g_AppPrefs.groupHeaderHeightForDrawing = band_;
        g_AppPrefs.widthOfGroupingLane = lane_;
        TrackListProject::TearDown();
    }
    // Marks a group by hand: the tracks after the head carry the member mark.
    void MarkGroup(int head, int last, const wchar_t* name = nullptr) {
        for (int i = head + 1; i <= last; ++i) Track(i)->flags |= HVTRACK_F_GROUPMEMBER;
        if (name) Project_SetTrackDescription(project, Track(head), name);
    }
    void Select(std::initializer_list<int> tracks) {
        TrackList_ClearSelection(view.get());
        for (int i : tracks) Track(i)->flags |= TLTRACK_SELECTED;
    }
    uint32_t State(int i) { return TrackGroup_GetState(view.get(), Track(i), i); }
    std::vector<uint32_t> States() {
        std::vector<uint32_t> out;
        for (int i = 0; i < Project_GetTrackCount(project); ++i) out.push_back(State(i) & 7);
        return out;
    }
    static std::vector<LONG> Edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
    std::wstring Name(int i) { return Track(i)->description ? Track(i)->description : L""; }
    std::vector<uint32_t> Flags() {
        std::vector<uint32_t> out;
        for (int i = 0; i < Project_GetTrackCount(project); ++i) out.push_back(Track(i)->flags & ~TLTRACK_SELECTED);
        return out;
    }

private:
    uint32_t band_ = 0, lane_ = 0;
};

TEST_F(TrackGroups, TheStateComesFromTheMemberMarksOfATrackAndTheNext) {
    // Members 1 and 2: 0 heads them, 2 is the last, 3 to 5 stand alone.
    MarkGroup(0, 2);
    EXPECT_EQ(States(), (std::vector<uint32_t>{3, 1, 5, 0, 0, 0}));
    EXPECT_EQ(TrackGroup_FindHead(view.get(), Track(2), 2), Track(0));
    EXPECT_EQ(TrackGroup_FindLast(view.get(), Track(1), 1), Track(2));
    EXPECT_EQ(TrackGroup_FindHead(view.get(), Track(3), 3), nullptr);
    EXPECT_EQ(TrackGroup_GetNextMember(view.get(), Track(2), 2), nullptr) << "the last has no next member";
    // A member mark on the last track of the list makes it the last of its group.
    Track(5)->flags |= HVTRACK_F_GROUPMEMBER;
    EXPECT_EQ(State(5) & 7, 5u);
    EXPECT_EQ(State(4) & 7, 3u);
    // The other marks are copied whether or not the track is grouped.
    Track(3)->flags |= HVTRACK_F_GROUPCOLLAPSED | HVTRACK_F_GROUPSELECTED | HVTRACK_F_GROUPSOLO | HVTRACK_F_GROUPMUTE;
    EXPECT_EQ(State(3), 0x78u);
    // A member without a head above it finds none.
    Track(0)->flags |= HVTRACK_F_GROUPMEMBER;
    EXPECT_EQ(TrackGroup_FindHead(view.get(), Track(1), 1), nullptr);
    EXPECT_EQ(TrackGroup_GetState(nullptr, Track(1), 1), 0u) << "no view";
}

TEST_F(TrackGroups, RangeOperationsRejectBadBoundsAndChangeNothing) {
    const std::vector<uint32_t> before = Flags();
    for (auto [first, last] : {std::pair{-1, 2}, {2, 2}, {3, 2}, {4, 6}}) {
        EXPECT_EQ(TrackGroup_SetMembers(view.get(), first, last, -1), E_INVALIDARG) << first << ".." << last;
        EXPECT_EQ(TrackGroup_ClearMembers(view.get(), first, last), E_INVALIDARG) << first << ".." << last;
    }
    EXPECT_EQ(Flags(), before);
    EXPECT_EQ(TrackGroup_SetCollapsed(view.get(), Track(0), 1, 1), E_UNEXPECTED) << "an ungrouped track";
}

TEST_F(TrackGroups, SetMembersTakesTheSourcesMuteAndSoloAndEndsTheGroupBelow) {
    MarkGroup(2, 5);
    Track(2)->flags |= HVTRACK_F_GROUPMUTE;
    Track(0)->flags |= HVTRACK_F_GROUPSOLO | HVTRACK_F_GROUPSELECTED;
    Project_SetTrackDescription(project, Track(1), L"stale");
    ASSERT_EQ(TrackGroup_SetMembers(view.get(), 0, 3, 2), S_OK);
    EXPECT_EQ(States(), (std::vector<uint32_t>{3, 1, 1, 5, 3, 5})) << "4 heads what was below";
    for (int i = 0; i <= 3; ++i) {
        EXPECT_EQ(Track(i)->flags & (HVTRACK_F_GROUPMUTE | HVTRACK_F_GROUPSOLO), HVTRACK_F_GROUPMUTE) << i;
        EXPECT_TRUE(Track(i)->flags & HVTRACK_F_GROUPSELECTED) << "copied from the head: " << i;
    }
    EXPECT_EQ(Name(1), L"") << "a member keeps no name";
    ASSERT_EQ(TrackGroup_ClearMembers(view.get(), 0, 4), S_OK);
    EXPECT_EQ(States(), (std::vector<uint32_t>{0, 0, 0, 0, 0, 0})) << "5 is left alone";
    EXPECT_EQ(Track(5)->flags & (HVTRACK_F_GROUPMUTE | HVTRACK_F_GROUPSOLO), 0u);
}

TEST_F(TrackGroups, CreatingAGroupIsOneUndoStepThatRestoresTheMarksAndNames) {
    MarkGroup(0, 5, L"Drums");
    Select({2, 3});
    const std::vector<uint32_t> flags = Flags();
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 2260, 0, Track(2)), S_OK);
    // The old group splits: 0..1 keep the old name, 2..3 are the new group, 4..5 a group without a name.
    EXPECT_EQ(States(), (std::vector<uint32_t>{3, 5, 3, 5, 3, 5}));
    EXPECT_EQ(Name(0), L"Drums");
    EXPECT_EQ(Name(2), L"");
    EXPECT_EQ(Name(4), L"");
    EXPECT_TRUE((Track(2)->flags & HVTRACK_F_GROUPSELECTED) && (Track(3)->flags & HVTRACK_F_GROUPSELECTED));
    Undo();
    EXPECT_EQ(States(), (std::vector<uint32_t>{3, 1, 1, 1, 1, 5}));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Track(i)->flags & (HVTRACK_F_GROUPMEMBER | HVTRACK_F_GROUPCOLLAPSED),
                  flags[i] & (HVTRACK_F_GROUPMEMBER | HVTRACK_F_GROUPCOLLAPSED)) << i;
    EXPECT_EQ(Name(0), L"Drums");
    Redo();
    EXPECT_EQ(States(), (std::vector<uint32_t>{3, 5, 3, 5, 3, 5}));
}

TEST_F(TrackGroups, ASelectionThatCannotFormAGroupFailsWithoutAnUndoStep) {
    for (std::initializer_list<int> selection : {std::initializer_list<int>{1}, {1, 3}, {}}) {
        Select(selection);
        HvErrorHandler_DetailsInit();
        EXPECT_EQ(TrackGroup_OnCreateGroup(project, view.get()), TRACKGROUP_E_NOTADJACENT);
        EXPECT_EQ(HvErrorHandler_DetailsGetCount(), 1) << "the reason goes with the error";
        EXPECT_EQ(States(), (std::vector<uint32_t>{0, 0, 0, 0, 0, 0}));
    }
    EXPECT_EQ(TrackGroup_OnCreateGroup(nullptr, view.get()), E_UNEXPECTED);
    // The old group whose remains are single tracks vanishes; its name goes to the new group.
    MarkGroup(1, 3, L"Vox");
    Select({2, 3, 4});
    ASSERT_EQ(TrackGroup_OnCreateGroup(project, view.get()), S_OK);
    EXPECT_EQ(States(), (std::vector<uint32_t>{0, 0, 3, 1, 5, 0}));
    EXPECT_EQ(Name(1), L"");
    EXPECT_EQ(Name(2), L"Vox");
}

TEST_F(TrackGroups, RemovingTracksSplitsOrDissolvesGroupsInOneUndoStep) {
    // The middle of five: two groups of two, the name stays with the first.
    MarkGroup(0, 4, L"Strings");
    Track(0)->flags |= HVTRACK_F_GROUPSOLO;
    for (int i = 1; i <= 4; ++i) Track(i)->flags |= HVTRACK_F_GROUPSOLO;
    Select({2});
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 2261, 0, Track(2)), S_OK);
    EXPECT_EQ(States(), (std::vector<uint32_t>{3, 5, 0, 3, 5, 0}));
    EXPECT_EQ(Name(0), L"Strings");
    EXPECT_FALSE(Track(2)->flags & HVTRACK_F_GROUPSOLO) << "an ungrouped track has no group solo";
    EXPECT_TRUE(Track(3)->flags & HVTRACK_F_GROUPSOLO);
    Undo();
    EXPECT_EQ(States(), (std::vector<uint32_t>{3, 1, 1, 1, 5, 0}));
    EXPECT_EQ(Name(0), L"Strings");
    EXPECT_TRUE(Track(2)->flags & HVTRACK_F_GROUPSOLO);
    // A member taken from a group of two leaves both tracks alone, without group mute or solo.
    Select({4});
    ASSERT_EQ(TrackGroup_OnCreateGroup(project, view.get()), TRACKGROUP_E_NOTADJACENT);
    TrackList_ClearSelection(view.get());
    ASSERT_EQ(TrackGroup_Dissolve(project, view.get(), 0, 4), S_OK);
    MarkGroup(3, 4);
    Track(3)->flags |= HVTRACK_F_GROUPMUTE;
    Track(4)->flags |= HVTRACK_F_GROUPMUTE;
    Select({4});
    ASSERT_EQ(TrackGroup_OnRemoveFromGroup(project, view.get()), S_OK);
    EXPECT_EQ(States(), (std::vector<uint32_t>{0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(Track(3)->flags & HVTRACK_F_GROUPMUTE);
    EXPECT_FALSE(Track(4)->flags & HVTRACK_F_GROUPMUTE);
    // Nothing selected is grouped: no step.
    EXPECT_EQ(TrackGroup_RemoveSelectedTracks(project, view.get(), 1), 1);
}

TEST_F(TrackGroups, ACollapsedGroupShowsOnlyItsBandAndItsHeadersMarksFollow) {
    g_AppPrefs.groupHeaderHeightForDrawing = 30;
    MarkGroup(1, 3);
    TrackGroup_RefreshHeaderMarks(view.get());
    EXPECT_EQ(Track(1)->rowRecord->flags & 0x1e0, TGROW_GROUPED | TGROW_HEAD);
    EXPECT_EQ(Track(3)->rowRecord->flags & 0x1e0, TGROW_GROUPED | TGROW_LAST);
    EXPECT_EQ(Track(4)->rowRecord->flags & 0x1e0, 0);
    const int plain = TrackView_GetTrackRowHeight(view.get(), Track(0), 0);
    EXPECT_EQ(TrackView_GetTrackRowHeight(view.get(), Track(1), 1), plain + 30) << "the head carries the band";
    EXPECT_EQ(TrackView_GetTrackRowHeight(view.get(), Track(2), 2), plain);
    Select({2});
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 2264, 0, Track(2)), 0);
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(Track(i)->flags & HVTRACK_F_GROUPCOLLAPSED) << i;
    EXPECT_FALSE(Track(4)->flags & HVTRACK_F_GROUPCOLLAPSED);
    EXPECT_EQ(Track(2)->rowRecord->flags & TGROW_COLLAPSED, TGROW_COLLAPSED);
    EXPECT_EQ(TrackView_GetTrackRowHeight(view.get(), Track(1), 1), 30);
    EXPECT_EQ(TrackView_GetTrackRowHeight(view.get(), Track(2), 2), 0);
    EXPECT_TRUE(TrackGroup_IsHiddenMember(view.get(), Track(3), 3));
    EXPECT_FALSE(TrackGroup_IsHiddenMember(view.get(), Track(1), 1));
    EXPECT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 2264, 0, Track(2)), 1) << "already collapsed";
    // The band's button toggles the group back.
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, TLPART_GROUPCOLLAPSE, 0, Track(1)), 0);
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(Track(i)->flags & HVTRACK_F_GROUPCOLLAPSED) << i;
    EXPECT_EQ(TrackHeader_OnMessage(view.get(), nullptr, TLPART_GROUPCOLLAPSE, 0, Track(5)), 1) << "no group";
}

TEST_F(TrackGroups, TheBandAndLaneTakeTheirRoomFromTheStrip) {
    g_AppPrefs.groupHeaderHeightForDrawing = 30;
    g_AppPrefs.widthOfGroupingLane = 12;
    HVTRACKLISTPANE* p = TrackList_GetPane(view.get());
    p->headerArea = {0, 0, 200, 1000};
    MarkGroup(1, 2);
    Track(1)->row.top = 100;
    Track(1)->row.height = 90;
    RECT band, lane, area;
    TrackGroup_GetLaneRects(view.get(), Track(1), 1, 190, &band, &lane, &area);
    EXPECT_EQ(Edges(band), (std::vector<LONG>{0, 100, 198, 130}));
    EXPECT_EQ(Edges(lane), (std::vector<LONG>{0, 130, 12, 190}));
    EXPECT_EQ(Edges(area), (std::vector<LONG>{12, 130, 198, 190}));
    TrackGroup_GetLaneRects(view.get(), Track(2), 2, 250, &band, &lane, &area);
    EXPECT_EQ(area.left, 12) << "a member beside the lane";
    Track(1)->flags |= HVTRACK_F_GROUPCOLLAPSED;
    TrackGroup_GetLaneRects(view.get(), Track(1), 1, 190, &band, &lane, &area);
    EXPECT_EQ(area.bottom, area.top) << "a collapsed group shows only its band";
    TrackGroup_GetLaneRects(view.get(), Track(0), 0, 60, &band, &lane, &area);
    EXPECT_EQ(band.bottom, band.top);
    EXPECT_EQ(area.left, 0) << "an ungrouped track keeps its whole strip";
}

TEST_F(TrackGroups, GroupMuteAndSoloMarkWholeGroupsAndDecideWhatIsHeard) {
    MarkGroup(0, 1);
    MarkGroup(2, 4);
    const uint32_t silent = HVTRACK_F_SILENT;
    auto silence = [&] {
        std::vector<int> out;
        for (int i = 0; i < 6; ++i) out.push_back((Track(i)->flags & silent) ? 1 : 0);
        return out;
    };
    // The band's mute marks every track of the clicked group, and only those.
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, TLPART_GROUPMUTE, 0, Track(3)), 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ((Track(i)->flags & HVTRACK_F_GROUPMUTE) != 0, i >= 2 && i <= 4) << i;
    EXPECT_EQ(silence(), (std::vector<int>{0, 0, 1, 1, 1, 0}));
    // Group solo clears the group's mute and silences everything outside a soloed group.
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 2268, 0, Track(2)), 0);
    for (int i = 2; i <= 4; ++i) {
        EXPECT_TRUE(Track(i)->flags & HVTRACK_F_GROUPSOLO) << i;
        EXPECT_FALSE(Track(i)->flags & HVTRACK_F_GROUPMUTE) << i;
    }
    EXPECT_EQ(silence(), (std::vector<int>{1, 1, 0, 0, 0, 1}));
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, TLPART_GROUPSOLO, 0, Track(4)), 0);
    EXPECT_EQ(silence(), (std::vector<int>{0, 0, 0, 0, 0, 0})) << "solo off: everything is heard again";
    // The exclusive command sets the toggled value on every group; a second time clears them all.
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 2282, 0, Track(0)), 0);
    for (int i = 0; i <= 4; ++i) EXPECT_TRUE(Track(i)->flags & HVTRACK_F_GROUPMUTE) << i;
    EXPECT_FALSE(Track(5)->flags & HVTRACK_F_GROUPMUTE) << "an ungrouped track takes no group mark";
    EXPECT_EQ(silence(), (std::vector<int>{1, 1, 1, 1, 1, 0}));
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 2282, 0, Track(0)), 0);
    EXPECT_EQ(silence(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 2283, 0, Track(0)), 0);
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 2283, 0, Track(0)), 0);
    for (int i = 0; i <= 4; ++i) EXPECT_FALSE(Track(i)->flags & (HVTRACK_F_GROUPSOLO | HVTRACK_F_GROUPMUTE)) << i;
    // A group selected as a whole carries the other selected groups with it.
    Track(0)->flags |= HVTRACK_F_GROUPSELECTED;
    Track(1)->flags |= HVTRACK_F_GROUPSELECTED;
    Track(2)->flags |= HVTRACK_F_GROUPSELECTED;
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 2267, 0, Track(1)), 0);
    for (int i = 0; i <= 4; ++i) EXPECT_TRUE(Track(i)->flags & HVTRACK_F_GROUPMUTE) << i;
    // A track outside any group: nothing to do.
    EXPECT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 2267, 0, Track(5)), 1);
    // Leaving the group takes its mute away, and with it the silence.
    Select({4});
    ASSERT_EQ(TrackGroup_OnRemoveFromGroup(project, view.get()), S_OK);
    EXPECT_FALSE(Track(4)->flags & HVTRACK_F_GROUPMUTE);
    EXPECT_FALSE(Track(4)->flags & silent);
}

TEST_F(TrackGroups, RenamingAGroupIsOneUndoStepOnTheHeadsName) {
    g_AppPrefs.groupHeaderHeightForDrawing = 30;
    TrackList_GetPane(view.get())->headerArea = {0, 0, 150, 1000};
    MarkGroup(1, 3, L"Drums");
    Track(1)->row.top = 100;
    Track(1)->row.height = 90;
    static std::wstring typed;
    static RECT at;
    static int cancel;
    TrackList_SetInPlaceEditor([](HWND, const RECT* rect, wchar_t* text, int capacity) -> int {
        at = *rect;
        if (!cancel) lstrcpynW(text, typed.c_str(), capacity);
        return cancel;
    });
    struct Case {
        const wchar_t* typed;
        int cancel;
        const wchar_t* name; // after the edit
        bool step;           // an undo step to take back
    };
    const Case cases[] = {
        {L"Kit", 0, L"Kit", true},   {L"Drums", 0, L"Drums", false}, {L"Other", 1, L"Drums", false},
        {L"", 0, L"", true},
    };
    for (const Case& c : cases) {
        typed = c.typed;
        cancel = c.cancel;
        // By the command on a member, which renames its head.
        const int r = TrackHeader_OnMessage(view.get(), nullptr, 2266, 0, Track(3));
        EXPECT_EQ(r, c.cancel ? 1 : 0) << c.typed;
        EXPECT_EQ(Name(1), c.name) << c.typed;
        EXPECT_EQ(Name(3), L"") << "members keep no name";
        EXPECT_GE(at.right - at.left, 200) << "the box is never narrower than 200 pixels";
        if (c.step) {
            Undo();
            EXPECT_EQ(Name(1), L"Drums") << "one Undo restores the name: " << c.typed;
        }
    }
    TrackList_SetInPlaceEditor(nullptr);
    EXPECT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 2266, 0, Track(5)), 1) << "no group, no edit";
}

} // namespace tracklist_groups_test
