// The marker lists of a view: adding and numbering, deleting, the sorted position list and stepping over it,
// and how markers and regions follow inserted and removed time.
#include "timeline/markerlists.h"
#include "timeline/view/tvview.h"

#include "project/persist/marker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace markers_test {

constexpr int64_t S = 10000000; // one second

struct View {
    View() : v(std::make_unique<CHvTrackView>()) {
        TrackView_Init(v.get(), nullptr);
        v->paneRecords[TVPANE_MARKERBAR].flags |= 0x100;
        v->timelineLength = 100 * S;
    }
    ~View() { TrackView_Release(v.get()); }
    CHvTrackView* get() { return v.get(); }
    CHvTrackView* operator->() { return v.get(); }
    _hvmarker* Add(int region, int64_t at, int64_t length = 0, int number = -1, const wchar_t* name = nullptr) {
        _hvmarker* m = nullptr;
        EXPECT_EQ(MarkerBar_AddMarker(v.get(), TVPANE_MARKERBAR, region, number, at, length, name, &m), S_OK);
        return m;
    }
    std::unique_ptr<CHvTrackView> v;
};

// A list built by hand: {position, length, region} per entry, in that order.
struct Entry {
    int64_t position, length;
    bool region;
    bool operator==(const Entry&) const = default;
};

struct List {
    List() { HvList_CreatePtrList(&list, 8, 8); }
    explicit List(std::vector<Entry> entries) : List() {
        for (const Entry& e : entries) {
            _hvmarker* m = Marker_New(e.position, e.length, e.region ? HVMARKER_FLAG_REGION : 0, 0, L"");
            HvList_InsertList(&list, -1, &m, 1);
        }
    }
    ~List() {
        _hvmarker::MarkerListDeleteAll(&list);
        HvList_Destroy(&list);
    }
    std::vector<Entry> Entries() const {
        std::vector<Entry> out;
        for (int i = 0; i < list.nItems; ++i) {
            const _hvmarker* m = MarkerList_Get(&list, i);
            out.push_back({m->position, m->length, (m->flags & HVMARKER_FLAG_REGION) != 0});
        }
        return out;
    }
    tHVLIST list = {};
};

TEST(MarkerAdd, NumbersTakeTheLowestFreeOneUpToNinetyNineThenZero) {
    View v;
    for (int i = 0; i < 99; ++i) v.Add(0, i * S);
    EXPECT_EQ(MarkerList_Get(v->markerList, 0)->number, 1);
    EXPECT_EQ(MarkerList_Get(v->markerList, 98)->number, 99);
    EXPECT_EQ(v.Add(0, 200 * S)->number, 0) << "all 99 numbers in use";
    // Deleting number 5 frees it for the next marker.
    ASSERT_EQ(MarkerList_DeleteMarkerAt(v->markerList, 4, nullptr, 0, MARKERBAR_MARKERS), S_OK);
    EXPECT_EQ(v.Add(0, 300 * S)->number, 5);
    EXPECT_EQ(v.Add(0, 301 * S, 0, 100)->number, 0) << "above the bar's limit";
}

TEST(MarkerAdd, BarsWithoutNumberingStoreZeroRegionsAreNormalisedNamesAreCut) {
    View v;
    v->paneRecords[TVPANE_MARKERBAR].flags &= ~0x100u;
    EXPECT_EQ(v.Add(0, S, 0, 7)->number, 0);
    v->paneRecords[TVPANE_MARKERBAR].flags |= 0x100;
    _hvmarker* region = v.Add(1, 10 * S, -4 * S);
    EXPECT_EQ(region->position, 6 * S);
    EXPECT_EQ(region->length, 4 * S);
    EXPECT_EQ(v.Add(0, 20 * S, 5 * S)->length, 0) << "a plain marker has no length";
    const std::wstring longName(400, L'x');
    EXPECT_EQ(std::wcslen(v.Add(0, 30 * S, 0, -1, longName.c_str())->name), 259u);
    v.Add(0, S);
    EXPECT_EQ(MarkerList_Get(v->markerList, 0)->position, S) << "duplicates are accepted, and the list is sorted";
    EXPECT_EQ(MarkerList_Get(v->markerList, 1)->position, S);
}

TEST(MarkerDelete, RegionsTakeTheirIndexesOnlyWhenAskedAndCommandsStayOutsideTheCommandBar) {
    List cd({{10, 20, true}, {15, 0, false}, {30, 0, false}, {31, 0, false}});
    ASSERT_EQ(MarkerList_DeleteMarkerAt(&cd.list, 0, nullptr, 1, MARKERBAR_CD), S_OK);
    EXPECT_EQ(cd.Entries(), (std::vector<Entry>{{31, 0, false}})) << "indexes at or before the region's end go";
    List plain({{10, 20, true}, {15, 0, false}});
    ASSERT_EQ(MarkerList_DeleteMarkerAt(&plain.list, 0, nullptr, 0, MARKERBAR_CD), S_OK);
    EXPECT_EQ(plain.Entries(), (std::vector<Entry>{{15, 0, false}}));

    List commands({{5, 0, false}});
    Marker_SetData(MarkerList_Get(&commands.list, 0), L"URL\x01x");
    EXPECT_EQ(MarkerList_DeleteMarkerAt(&commands.list, 0, nullptr, 0, MARKERBAR_MARKERS), S_FALSE);
    EXPECT_EQ(commands.list.nItems, 1);
    EXPECT_EQ(MarkerList_DeleteMarkerAt(&commands.list, 0, nullptr, 0, MARKERBAR_COMMANDS), S_OK);
    EXPECT_EQ(MarkerList_DeleteMarkerAt(&commands.list, 0, nullptr, 0, MARKERBAR_COMMANDS), E_INVALIDARG);
}

TEST(MarkerPositions, RegionsGiveBothEdgesUnlessEmptyAndSteppingSkipsTheStartingPoint) {
    View v;
    v.Add(0, 2 * S);
    v.Add(1, 5 * S, 3 * S);
    v.Add(1, 12 * S, 0);
    v.Add(0, 8 * S) ; // the region's end: one position only
    ASSERT_EQ(v->positionList.nItems, 4) << "2, 5, 8, 12";
    int index = 0;
    EXPECT_EQ(TrackView_StepMarkerPosition(v.get(), 5 * S, 1, &index), 8 * S) << "from a marker goes to the next";
    EXPECT_EQ(index, 2);
    EXPECT_EQ(TrackView_StepMarkerPosition(v.get(), 5 * S, -1, &index), 2 * S);
    EXPECT_EQ(TrackView_StepMarkerPosition(v.get(), 5 * S, 2, &index), 12 * S);
    EXPECT_EQ(TrackView_StepMarkerPosition(v.get(), 13 * S, 1, &index), 100 * S) << "past the last: the end";
    EXPECT_EQ(index, -1);
    EXPECT_EQ(TrackView_StepMarkerPosition(v.get(), S, -1, &index), 0);
    EXPECT_EQ(TrackView_StepMarkerPosition(v.get(), 3 * S, 0, &index), 3 * S);
}

TEST(MarkerLists, ABorrowedListStaysWithItsOwnerWhenReplaced) {
    View v;
    List project({{S, 0, false}, {3 * S, 0, false}});
    TrackView_SetOwnMarkerList(v.get(), &project.list, 1);
    EXPECT_EQ(v->positionList.nItems, 2);
    TrackView_SetOwnMarkerList(v.get(), nullptr, 0);
    EXPECT_EQ(project.list.nItems, 2) << "the project keeps its markers";
    ASSERT_NE(v->markerList, nullptr);
    EXPECT_EQ(v->markerList->nItems, 0);
    EXPECT_EQ(v->markerListBorrowed, 0);
    EXPECT_EQ(v->positionList.nItems, 0);
}

// Ripple tables: a = 10, b = 5 (range [10, 15) removed, or 5 inserted at 10).
struct RangeCase {
    const char* what;
    int bar;
    bool insert;
    Entry before;
    std::vector<Entry> after;
};

TEST(MarkerRipple, RangeRulesForEachKindOfMarker) {
    const RangeCase cases[] = {
        {"region ending before a", -1, true, {2, 7, true}, {{2, 7, true}}},
        {"region ending at a", -1, true, {5, 5, true}, {{5, 5, true}}},
        {"empty region at a grows", -1, true, {10, 0, true}, {{10, 5, true}}},
        {"region spanning a grows", -1, true, {8, 4, true}, {{8, 9, true}}},
        {"region starting after a moves", -1, true, {11, 2, true}, {{16, 2, true}}},
        {"marker at a stays", -1, true, {10, 0, false}, {{10, 0, false}}},
        {"marker after a moves", -1, true, {11, 0, false}, {{16, 0, false}}},
        {"CD region ending at a", 2, true, {5, 5, true}, {{5, 5, true}}},
        {"CD region starting at a moves", 2, true, {10, 3, true}, {{15, 3, true}}},
        {"CD empty region at a stays", 2, true, {10, 0, true}, {{10, 0, true}}},
        {"CD region spanning a grows", 2, true, {8, 4, true}, {{8, 9, true}}},
        {"removed: region ending at a", -1, false, {5, 5, true}, {{5, 5, true}}},
        {"removed: region after the range", -1, false, {15, 2, true}, {{10, 2, true}}},
        {"removed: region over the range shrinks", -1, false, {8, 10, true}, {{8, 5, true}}},
        {"removed: region ending inside is cut", -1, false, {8, 4, true}, {{8, 2, true}}},
        {"removed: region starting inside", -1, false, {12, 6, true}, {{10, 3, true}}},
        {"removed: region inside is deleted", -1, false, {11, 2, true}, {}},
        {"removed: marker at a stays", -1, false, {10, 0, false}, {{10, 0, false}}},
        {"removed: marker inside is deleted", -1, false, {12, 0, false}, {}},
        {"removed: marker at the range's end moves", -1, false, {15, 0, false}, {{10, 0, false}}},
    };
    for (const RangeCase& c : cases) {
        List list({c.before});
        int saves = 0;
        const MarkerRippleSink sink = {[](void* n) { ++*static_cast<int*>(n); }, &saves};
        const bool changed = MarkerList_RippleRange(&list.list, c.bar, c.insert, 10, 5, &sink);
        EXPECT_EQ(list.Entries(), c.after) << c.what;
        const bool expectChange = !(c.after.size() == 1 && c.after[0] == c.before);
        EXPECT_EQ(changed, expectChange) << c.what;
        EXPECT_EQ(saves, expectChange ? 1 : 0) << c.what << ": the list is saved once, before the first change";
    }
}

TEST(MarkerRipple, ShiftMethods) {
    // Event-centre method: nothing is deleted, positions stop at 0 keeping region ends, spanning regions change.
    List center({{2, 0, false}, {4, 6, true}, {12, 0, false}, {14, 4, true}});
    EXPECT_TRUE(MarkerList_RippleShift(&center.list, MARKERBAR_MARKERS, 10, -13, true, nullptr));
    EXPECT_EQ(center.Entries(), (std::vector<Entry>{{2, 0, false}, {4, 0, true}, {0, 0, false}, {1, 4, true}}));
    List early({{12, 5, true}});
    MarkerList_RippleShift(&early.list, MARKERBAR_MARKERS, 10, -14, true, nullptr);
    EXPECT_EQ(early.Entries(), (std::vector<Entry>{{0, 3, true}})) << "cut at 0, its end stays";

    // Other method: the second marker pushed below 0 is deleted; lengths stay.
    List shift({{2, 0, false}, {11, 0, false}, {12, 3, true}, {20, 0, false}});
    EXPECT_TRUE(MarkerList_RippleShift(&shift.list, MARKERBAR_MARKERS, 10, -15, false, nullptr));
    EXPECT_EQ(shift.Entries(), (std::vector<Entry>{{2, 0, false}, {0, 0, false}, {5, 0, false}}));
    List forward({{2, 0, false}, {11, 3, true}});
    MarkerList_RippleShift(&forward.list, MARKERBAR_MARKERS, 10, 4, false, nullptr);
    EXPECT_EQ(forward.Entries(), (std::vector<Entry>{{2, 0, false}, {15, 3, true}}));
    EXPECT_FALSE(MarkerList_RippleShift(&forward.list, MARKERBAR_MARKERS, 100, 4, false, nullptr));
}

TEST(MarkerRipple, TheMainViewRipplesMarkersAndCdMarkersButCommandsOnlyOnceTheirBarIsUsed) {
    View v;
    TrackView_SetMain(v.get());
    List cd({{20 * S, 0, false}}), commands({{20 * S, 0, false}});
    TrackView_SetMarkerList(v.get(), &cd.list, 2);
    TrackView_SetMarkerList(v.get(), &commands.list, 0);
    v.Add(0, 20 * S);
    TimelineBars_Options().commandBarInUse = 0;
    EXPECT_TRUE(TrackView_RippleMarkers(v.get(), 10 * S, 2 * S, 1, 1, 0));
    EXPECT_EQ(MarkerList_Get(v->markerList, 0)->position, 22 * S);
    EXPECT_EQ(MarkerList_Get(&cd.list, 0)->position, 22 * S);
    EXPECT_EQ(MarkerList_Get(&commands.list, 0)->position, 20 * S) << "command bar never used";
    int index = 0;
    EXPECT_EQ(TrackView_StepMarkerPosition(v.get(), 10 * S, 1, &index), 22 * S) << "positions rebuilt";
    // CD lengths are whole CD frames: 1.5 frames inserted is two frames, removed is one.
    EXPECT_TRUE(MarkerBar_Ripple(v.get(), TVPANE_CDBAR, 0, S * 3 / 150, 1, 1, 0));
    EXPECT_EQ(MarkerList_Get(&cd.list, 0)->position, 22 * S + 2 * S / 75);
    EXPECT_TRUE(MarkerBar_Ripple(v.get(), TVPANE_CDBAR, 0, S * 3 / 150, 0, 1, 0));
    EXPECT_EQ(MarkerList_Get(&cd.list, 0)->position, 22 * S + 2 * S / 75 - S / 75);
    TrackView_SetMarkerList(v.get(), nullptr, 0);
    TrackView_SetMarkerList(v.get(), nullptr, 2);
    TrackView_SetMain(nullptr);
}

} // namespace markers_test
