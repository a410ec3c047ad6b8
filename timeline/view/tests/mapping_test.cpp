// Time mapping, the visible range, zoom levels, the cursor's central setter and the selection history of a
// view record without a window.
#include "timeline/view/tvview.h"

#include "dialogs/appprefs.h"

#include <gtest/gtest.h>

#include <memory>

namespace mapping_test {

struct View {
    explicit View(int width) : v(std::make_unique<CHvTrackView>()) {
        TrackView_Init(v.get(), nullptr);
        v->mappingWidth = width;
        v->paneRecords[0].rect = {0, 0, width, 100};
        v->paneRecords[0].width = width;
        v->paneRecords[0].height = 100;
    }
    ~View() { TrackView_Release(v.get()); }
    CHvTrackView* operator->() { return v.get(); }
    CHvTrackView* get() { return v.get(); }
    std::unique_ptr<CHvTrackView> v;
};

TEST(VisibleRange, TheShortestVisibleLengthIsElevenUnitsPerPixelEvenBeyondTheTimeline) {
    View v(1000);
    v->timelineLength = 8000;
    TrackView_SetVisibleRange(v.get(), 0, 5000, 1);
    EXPECT_EQ(v->visibleLength, 11000);
}

TEST(VisibleRange, TheStartIsPulledBackUnlessThreeQuartersMayLieBeyondTheEnd) {
    View v(1000);
    v->timelineLength = 120000;
    TrackView_SetVisibleRange(v.get(), 100000, 40000, 1);
    EXPECT_EQ(v->visibleStart, 80000);
    TrackView_SetVisibleRange(v.get(), 100000, 40000, 9);
    EXPECT_EQ(v->visibleStart, 100000) << "start + length / 4 = 110,000 lies inside";
}

TEST(Mapping, TimesMapToPixelsWithTheBiasAndFarTimesAreClamped) {
    View v(1000);
    v->timelineLength = 1000000;
    TrackView_SetVisibleRange(v.get(), 0, 100000, 1);
    EXPECT_EQ(TrackView_TimeToX(v.get(), 50), 1) << "half a pixel goes up after the bias";
    EXPECT_EQ(TrackView_TimeToX(v.get(), 150), 2);
    EXPECT_EQ(TrackView_TimeToX(v.get(), 100), 1);
    EXPECT_EQ(TrackView_TimeToXCeil(v.get(), 101), 2);
    EXPECT_EQ(TrackView_TimeToXCeil(v.get(), 100), 1) << "an exact pixel stays";
    EXPECT_EQ(TrackView_XToTime(v.get(), 7), 700);
    EXPECT_EQ(TrackView_TimeToX(v.get(), -int64_t(1) << 40), -16384);
    EXPECT_EQ(TrackView_TimeToX(v.get(), int64_t(1) << 40), 16383);
    View empty(1000);
    EXPECT_EQ(TrackView_TimeToX(empty.get(), 0), -1) << "no visible length, no mapping";
}

TEST(Zoom, LevelsGiveElevenSixteenAndAHalfTwentyTwoAndThirtyThreeUnitsPerPixel) {
    View v(1000);
    v->timelineLength = int64_t(1) << 40;
    EXPECT_EQ(TrackView_GetLevelLength(v.get(), 0), 11000);
    EXPECT_EQ(TrackView_GetLevelLength(v.get(), 1), 16500);
    EXPECT_EQ(TrackView_GetLevelLength(v.get(), 2), 22000);
    EXPECT_EQ(TrackView_GetLevelLength(v.get(), 3), 33000);
    EXPECT_EQ(TrackView_GetZoomLevelForLength(v.get(), 22000), 2);
    EXPECT_EQ(TrackView_GetZoomLevelForLength(v.get(), 11000), 0);
}

TEST(Grid, NoteLengthsFollowTempoAndMeter) {
    View v(1000);
    v->ruler.tempo = 120;
    v->ruler.noteValue = 4;
    v->ruler.beatsPerMeasure = 3;
    EXPECT_DOUBLE_EQ(TrackView_GetNoteLength(v.get(), -4), 5000000.0);
    EXPECT_DOUBLE_EQ(TrackView_GetNoteLength(v.get(), -2), 15000000.0);
    EXPECT_DOUBLE_EQ(TrackView_GetNoteLength(v.get(), -5), 20000000.0 / 6);
}

struct Selection : testing::Test {
    void SetUp() override {
        saved = *AppPrefs_Get();
        AppPrefs_Get()->slaveLoopToSelection = 1;
        v->timelineLength = 1000;
    }
    void TearDown() override { *AppPrefs_Get() = saved; }
    View v{1000};
    tHVAPPPREFS saved;
};

TEST_F(Selection, TimesPastTheTimelineClampToItsEnd) {
    TrackView_SetCursorAndSelection(v.get(), 1010, 5, 0);
    EXPECT_EQ(v->cursor, 1000);
    EXPECT_EQ(v->selectionLength, 0);
}

TEST_F(Selection, ExtendingKeepsTheAnchor) {
    TrackView_SetCursorAndSelection(v.get(), 100, 50, 0);
    TrackView_SetCursorAndSelection(v.get(), 300, 0, 0x10);
    EXPECT_EQ(v->cursor, 300);
    EXPECT_EQ(v->selectionLength, -150);
    int64_t start, length;
    TrackView_GetSelectionRange(v.get(), &start, &length);
    EXPECT_EQ(start, 150);
    EXPECT_EQ(length, 150);
}

TEST_F(Selection, ARangeStartingBeforeZeroIsCutAtZero) {
    v->cursor = 10;
    v->selectionLength = -30;
    int64_t start, length;
    TrackView_GetSelectionRange(v.get(), &start, &length);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(length, 10);
}

TEST_F(Selection, BackspaceStepsBackThroughTheLastSelectionsAroundTheRing) {
    TrackView_SetCursorAndSelection(v.get(), 100, 10, 0); // A
    TrackView_SetCursorAndSelection(v.get(), 200, 10, 0); // B
    TrackView_SetCursorAndSelection(v.get(), 300, 10, 0); // C
    const int64_t expected[] = {200, 100, 300, 200};
    for (int64_t e : expected) {
        TrackView_RecallSelection(v.get());
        EXPECT_EQ(v->cursor, e);
    }
}

TEST_F(Selection, LinkModeOneKeepsTheLastLoopRegionAndModeTwoCollapsesIt) {
    TrackView_SetCursorAndSelection(v.get(), 100, 50, 0);
    EXPECT_EQ(v->loopStart, 100);
    EXPECT_EQ(v->loopLength, 50);
    TrackView_SetCursorAndSelection(v.get(), 400, 0, 0);
    EXPECT_EQ(v->loopLength, 50);
    AppPrefs_Get()->slaveLoopToSelection = 2;
    TrackView_SetCursorAndSelection(v.get(), 500, 0, 0);
    EXPECT_EQ(v->loopStart, 500);
    EXPECT_EQ(v->loopLength, 0);
}

TEST_F(Selection, HomeAndEndWithoutASelectionGoToTheEdgesOfTheView) {
    v->timelineLength = 1000000;
    TrackView_SetVisibleRange(v.get(), 20000, 50000, 1);
    TrackView_SetCursorAndSelection(v.get(), 30000, 0, 0);
    TrackView_GoToStartOrEnd(v.get(), -1, 0, 0);
    EXPECT_EQ(v->cursor, 20000);
    TrackView_GoToStartOrEnd(v.get(), 1, 1, 0);
    EXPECT_EQ(v->cursor, 69999);
    EXPECT_EQ(v->cursor + v->selectionLength, 20000) << "Shift+End extends from the anchor";
    TrackView_GoToStartOrEnd(v.get(), -1, 0, 1);
    EXPECT_EQ(v->cursor, 0) << "Ctrl+Home";
}

TEST_F(Selection, LeftArrowAtZeroStaysAndTheViewDoesNotScroll) {
    v->timelineLength = 1000000;
    TrackView_SetVisibleRange(v.get(), 0, 50000, 1);
    TrackView_SetCursorAndSelection(v.get(), 0, 0, 0);
    TrackView_NudgeCursor(v.get(), -1, 0, 0);
    EXPECT_EQ(v->cursor, 0);
    EXPECT_EQ(v->visibleStart, 0);
}

} // namespace mapping_test
