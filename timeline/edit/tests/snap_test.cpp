// Frame quantising and snapping by the rounding rules of timeline time.
#include "timeline/edit/snap.h"
#include "timeline/tltime.h"
#include "timeline/view/tvview.h"

#include "dialogs/appprefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace snap_test {

struct ViewHolder {
    ViewHolder() : view(std::make_unique<CHvTrackView>()) {
        TrackView_Init(view.get(), nullptr);
        view->timelineLength = int64_t(1) << 40;
    }
    ~ViewHolder() { TrackView_Release(view.get()); }
    std::unique_ptr<CHvTrackView> view;
};

struct PrefsGuard {
    PrefsGuard() : saved(*AppPrefs_Get()) {}
    ~PrefsGuard() { *AppPrefs_Get() = saved; }
    tHVAPPPREFS saved;
};

struct QuantizeCase {
    double fps;
    int64_t offset;
    int64_t in;
    int64_t out;
};

// Worked by hand from the rules: RoundFrame(t) = nearest of t x 1e-7 x fps (+1.5e-8, ties even); the start of
// frame n = nearest of n x 1e7 / fps + 1e-5 - 0.499999985.
const QuantizeCase kQuantize[] = {
    {25.0, 0, 200000, 400000},           // half a frame goes up
    {25.0, 0, 199999, 0},                // just below half goes down
    {25.0, 100000, 150000, 300000},      // with the drag's offset: 250000 -> 400000, less the offset
    {25.0, 0, 10000000, 10000000},       // whole seconds are frames
    {30000.0 / 1001, 0, 333666, 333666}, // frame 1 of 29.97 starts at 333,666 (333,666.67 rounded down)
    {30000.0 / 1001, 0, 10000000, 10010000}, // one second is frame 29.97 -> 30, which starts at 1.001 s
    {30000.0 / 1001, 0, 166833, 0},          // 166,833 / 333,666.67 = 0.49999 frames: down
    {30000.0 / 1001, 0, 166834, 333666},     // 0.500002 frames: up
    {24000.0 / 1001, 0, 417083, 417083},     // frame 1 of 23.976 (417,083.33)
    {24000.0 / 1001, 0, 208541, 0},          // 0.4999992 frames
    {24000.0 / 1001, 0, 208542, 417083},     // 0.5000016 frames
    {24000.0 / 1001, 0, 10000000, 10010000}, // 1 s = frame 23.976 -> 24, which starts at 1.001 s
    {60000.0 / 1001, 0, 166833, 166833},     // frame 1 of 59.94 (166,833.33)
    {60000.0 / 1001, 0, 83416, 0},           // 0.49999 frames
    {60000.0 / 1001, 0, 83417, 166833},      // 0.500002 frames
    {60000.0 / 1001, 0, 36000000000LL, 35999964000LL}, // one hour = 215,784.2 frames: frame 215,784 at 3599.9964 s
};

TEST(Quantize, FramesFollowTheRoundingRulesAtFourRates) {
    PrefsGuard prefs;
    ViewHolder h;
    AppPrefs_Get()->quantizeToFrames = 1;
    for (const QuantizeCase& c : kQuantize) {
        h.view->ruler.frameRate = c.fps;
        h.view->quantizeOffset = c.offset;
        EXPECT_EQ(TrackView_QuantizeToFrames(h.view.get(), c.in), c.out) << c.fps << " fps, " << c.in;
    }
}

TEST(Quantize, OffLeavesEveryTimeAlone) {
    PrefsGuard prefs;
    ViewHolder h;
    AppPrefs_Get()->quantizeToFrames = 0;
    h.view->ruler.frameRate = 25.0;
    for (const QuantizeCase& c : kQuantize) EXPECT_EQ(TrackView_QuantizeToFrames(h.view.get(), c.in), c.in);
}

TEST(Quantize, FrameFloorAndCeilingKeepExactFrameStarts) {
    PrefsGuard prefs;
    ViewHolder h;
    AppPrefs_Get()->quantizeToFrames = 1;
    h.view->ruler.frameRate = 30000.0 / 1001;
    EXPECT_EQ(TrackView_QuantizeDownToFrame(h.view.get(), 333666), 333666);
    EXPECT_EQ(TrackView_QuantizeUpToFrame(h.view.get(), 333666), 333666);
    EXPECT_EQ(TrackView_QuantizeDownToFrame(h.view.get(), 333667), 333666);
    EXPECT_EQ(TrackView_QuantizeUpToFrame(h.view.get(), 333667), 667333);
    EXPECT_EQ(TrackView_QuantizeUpToFrame(h.view.get(), 1), 333666);
}

TEST(Rounding, NearestIntTiesGoToEvenAfterTheBias) {
    EXPECT_EQ(Tl_NearestInt(2.5), 3); // 2.500000015 is nearer 3
    EXPECT_EQ(Tl_NearestInt(2.4999999), 2);
    EXPECT_EQ(Tl_NearestInt(-0.5), 0);
    EXPECT_EQ(Tl_CeilRound(2.0), 2);
    EXPECT_EQ(Tl_CeilRound(2.0000001), 3);
    EXPECT_EQ(HvTime_RoundToFrame(200000, 25.0), 400000);
}

class Snapping : public testing::Test {
protected:
    void SetUp() override {
        AppPrefs_Get()->enableSnapping = 1;
        AppPrefs_Get()->quantizeToFrames = 0;
        AppPrefs_Get()->snapToGrid = 0;
        h.view->snapDistance = 1000;
    }
    PrefsGuard prefs;
    ViewHolder h;
    CHvTrackView* view() { return h.view.get(); }
};

TEST_F(Snapping, TheCursorIsATargetAtBothEndsOfTheWindowAndNotOneBeyond) {
    view()->cursor = 50000;
    EXPECT_EQ(TrackView_SnapTimeAnyTrack(view(), 1, 49000), 50000);
    EXPECT_EQ(view()->snap.kind, SNAP_CURSOR);
    EXPECT_EQ(TrackView_SnapTimeAnyTrack(view(), 1, 51000), 50000);
    EXPECT_EQ(TrackView_SnapTimeAnyTrack(view(), 1, 51001), 51001);
    EXPECT_EQ(view()->snap.kind, 0);
}

TEST_F(Snapping, TheRequestMustEqualTheOptionSoShiftInvertsIt) {
    view()->cursor = 50000;
    EXPECT_EQ(TrackView_SnapTimeAnyTrack(view(), 0, 49500), 49500) << "Shift with snapping on";
    AppPrefs_Get()->enableSnapping = 0;
    EXPECT_EQ(TrackView_SnapTimeAnyTrack(view(), 1, 49500), 49500) << "no Shift with snapping off";
    EXPECT_EQ(TrackView_SnapTimeAnyTrack(view(), 0, 49500), 50000) << "Shift with snapping off";
}

TEST_F(Snapping, WhilePlayingAttachedTheCursorIsNoTargetButTheSelectionStillIs) {
    view()->cursor = 0;
    view()->flagsA |= TVF_PLAYING;
    int64_t t = 500;
    EXPECT_EQ(TrackView_SnapToCursor(view(), &t), 0);
    EXPECT_EQ(TrackView_SnapToSelection(view(), &t), 1);
    EXPECT_EQ(t, 0);
}

TEST_F(Snapping, GridLinesCountFromTheRulerOffset) {
    AppPrefs_Get()->snapToGrid = 1;
    view()->gridInterval = 10000;
    view()->ruler.offset = 300;
    EXPECT_EQ(TrackView_GridTime(view(), 14000), 10300);
    EXPECT_EQ(TrackView_SnapTimeAnyTrack(view(), 1, 10900), 10300);
    EXPECT_EQ(view()->snap.kind, SNAP_GRID);
    EXPECT_EQ(TrackView_SnapTimeAnyTrack(view(), 1, 15000), 15000) << "outside the window";
}

TEST_F(Snapping, TheIndicatorInvalidatesOnlyWhenKindOrPositionChange) {
    view()->cursor = 50000;
    TrackView_SnapTimeAnyTrack(view(), 1, 49500);
    view()->snapPaintPending = 0;
    TrackView_SetSnapIndicator(view(), SNAP_CURSOR, 50000, 0, 0, 1);
    EXPECT_EQ(view()->snapPaintPending, 0);
    TrackView_SetSnapIndicator(view(), SNAP_CURSOR, 50001, 0, 0, 1);
    EXPECT_EQ(view()->snapPaintPending, 1);
    EXPECT_EQ(view()->snap.color, AppPrefs_Get()->snapColors[0]);
}

} // namespace snap_test
