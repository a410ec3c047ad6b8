// The track list on a project without real input: parameter conversions and texts, selection and the current
// track, header commands with their undo steps, arming rules, meter range steps and the column's layout.
#include "timeline/tracklist/trackheader.h"
#include "timeline/tracklist/tracklist.h"
#include "tracklist_project.h"

#include "shell/maintimeline.h"
#include "shell/services/appflags.h"

#include "audio/automation.h"
#include "hvcore/hvmixwidgets.h"
#include "project/currentproject.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "project/tracklist.h"
#include "project/trackmutesolo.h"
#include "timeline/edit/mainview.h"
#include "timeline/view/tvview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tracklist_test {

// ---- parameter conversions ---------------------------------------------------------------------------------

TEST(TrackListParams, LevelTextsParseToTenthsWithTheFloorAndCeilings) {
    struct Case {
        const wchar_t* text;
        int automated;
        bool parses;
        int tenths;
    } cases[] = {
        {L"-70", 0, true, -601},   {L"-60.1", 0, true, -601}, {L"-60.2", 0, true, -601}, {L"-60", 0, true, -600},
        {L"20", 0, true, 120},     {L"20", 1, true, 60},      {L"12", 0, true, 120},     {L"-6 dB", 0, true, -60},
        {L"-6dB", 0, true, -60},   {L" 3,5 ", 0, true, 35},   {L"0", 0, true, 0},        {L"abc", 0, false, 0},
        {L"", 0, false, 0},
    };
    for (const Case& c : cases) {
        int tenths = 12345;
        EXPECT_EQ(TrackHeader_ParseLevelText(c.text, c.automated, 0, &tenths), c.parses) << c.text;
        if (c.parses) EXPECT_EQ(tenths, c.tenths) << c.text;
    }
}

TEST(TrackListParams, TenthsAndGainsConvertBothWays) {
    EXPECT_EQ(TrackHeader_TenthsToGain(0, 0), 1.0);
    EXPECT_EQ(TrackHeader_TenthsToGain(-600, 0), 0.0);
    EXPECT_EQ(TrackHeader_TenthsToGain(-700, 0), 0.0);
    EXPECT_NEAR(TrackHeader_TenthsToGain(-599, 0), std::pow(10.0, -599 / 200.0), 1e-12);
    EXPECT_NEAR(TrackHeader_TenthsToGain(200, 0), std::pow(10.0, 120 / 200.0), 1e-12) << "+12 dB at most";
    EXPECT_NEAR(TrackHeader_TenthsToGain(200, 1), std::pow(10.0, 60 / 200.0), 1e-12) << "+6 dB with automation";
    for (int tenths : {-599, -300, -61, -1, 1, 60, 119, 120})
        EXPECT_EQ(TrackHeader_GainToTenths(TrackHeader_TenthsToGain(tenths, 0)), tenths) << tenths;
    EXPECT_EQ(TrackHeader_GainToTenths(0.0), -600);
}

TEST(TrackListParams, CodesNameTheStoredValuesAndTheirAutomatedForms) {
    struct Case {
        int code, automated, param, instance;
        bool maps;
    } cases[] = {
        {TLPARAM_VOLUME, 0, 1, 0, true},  {TLPARAM_VOLUME, 1, 2, 0, true}, {TLPARAM_PAN, 0, 3, 0, true},
        {TLPARAM_PAN, 1, 4, 0, true},     {256, 0, 14, 0, true},           {256 + 25, 0, 14, 25, true},
        {256 + 26, 0, 0, 0, false},       {512 + 3, 0, 10, 3, true},       {512 + 31, 1, 11, 31, true},
        {512 + 32, 0, 0, 0, false},       {768 + 2, 0, 16, 2, true},       {832 + 5, 1, 13, 5, true},
        {128, 0, 0, 0, false},            {-1, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        int param = -1, instance = -1;
        EXPECT_EQ(TrackHeader_MapParam(c.code, c.automated, &param, &instance), c.maps) << c.code;
        if (!c.maps) continue;
        EXPECT_EQ(param, c.param) << c.code;
        EXPECT_EQ(instance, c.instance) << c.code;
    }
    EXPECT_TRUE(TrackHeader_IsLevelParam(TLPARAM_VOLUME));
    EXPECT_TRUE(TrackHeader_IsLevelParam(256));
    EXPECT_FALSE(TrackHeader_IsLevelParam(TLPARAM_PAN));
    EXPECT_TRUE(TrackHeader_IsPanParam(TLPARAM_PAN));
    EXPECT_TRUE(TrackHeader_IsPanParam(768));
    EXPECT_FALSE(TrackHeader_IsPanParam(512));
}

using tracklist_project::TrackListProject;

TEST_F(TrackListProject, TheCurrentTrackIsClampedIntoTheList) {
    TrackView_SetCurrentTrack(view.get(), -5, 0, 0);
    EXPECT_EQ(view->currentTrack, 0);
    EXPECT_EQ(SelectedSet(), std::vector<int>{0});
    TrackView_SetCurrentTrack(view.get(), 1000, 0, 0);
    EXPECT_EQ(view->currentTrack, 3);
    EXPECT_EQ(SelectedSet(), std::vector<int>{3});
}

TEST_F(TrackListProject, SelectionModesOnlyExtendToggleAndKeep) {
    TrackView_SetCurrentTrack(view.get(), 1, 0, 0); // only, anchor 1
    TrackView_SetCurrentTrack(view.get(), 3, 1, 0); // extend from the anchor
    EXPECT_EQ(SelectedSet(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(view->anchorTrack, 1);
    TrackView_SetCurrentTrack(view.get(), 2, 4, 0); // a selected track keeps the selection
    EXPECT_EQ(SelectedSet(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(view->currentTrack, 2);
    TrackView_SetCurrentTrack(view.get(), 2, 2, 0); // toggle off, still current
    EXPECT_EQ(SelectedSet(), (std::vector<int>{1, 3}));
    EXPECT_EQ(view->currentTrack, 2);
    TrackView_SetCurrentTrack(view.get(), 0, 4, 0); // an unselected track becomes the only one
    EXPECT_EQ(SelectedSet(), std::vector<int>{0});
    TrackList_SelectAll(view.get());
    EXPECT_EQ(TrackList_CountSelected(view.get()), 4);
    TrackList_ClearSelection(view.get());
    EXPECT_EQ(TrackList_CountSelected(view.get()), 0);
}

TEST_F(TrackListProject, AnEmptyProjectHasNoCurrentTrack) {
    while (Project_GetTrackCount(project)) Project_DeleteTrack(project, Track(0), 0);
    TrackView_SetCurrentTrack(view.get(), 2, 0, 0);
    EXPECT_EQ(view->currentTrack, -1);
}

TEST_F(TrackListProject, MuteTogglesAndExclusiveMuteUnmutesTheOthers) {
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 32373, 0, Track(1)), 0);
    EXPECT_TRUE(Track_IsMuted(Track(1)));
    EXPECT_EQ(Track(1)->automation->GetParamValue(19, 0), 1.0f) << "the mixer reads the stored mute";
    EXPECT_TRUE(Track(1)->flags & HVTRACK_F_MUTE);
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 33082, 0, Track(2)), 0);
    EXPECT_FALSE(Track_IsMuted(Track(1)));
    EXPECT_FALSE(Track(1)->flags & HVTRACK_F_MUTE);
    EXPECT_TRUE(Track_IsMuted(Track(2)));
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 32373, 0, Track(2)), 0);
    EXPECT_FALSE(Track_IsMuted(Track(2)));
}

TEST_F(TrackListProject, MuteIsRefusedWhileAutomationIsShownAndRead) {
    Track(0)->flags |= HVTRACK_F_SHOWAUTOMATION;
    Track(0)->automation->SetAutomationMode(1);
    EXPECT_EQ(TrackHeader_OnMessage(view.get(), nullptr, TLPART_MUTE, 0, Track(0)), 1);
    EXPECT_FALSE(Track_IsMuted(Track(0)));
    Track(0)->automation->SetAutomationMode(2);
    EXPECT_EQ(TrackHeader_OnMessage(view.get(), nullptr, TLPART_MUTE, 0, Track(0)), 0);
    EXPECT_TRUE(Track_IsMuted(Track(0)));
}

TEST_F(TrackListProject, SoloSilencesTheTracksWithoutOne) {
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 32374, 0, Track(2)), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ((Track(i)->flags & HVTRACK_F_SILENT) != 0, i != 2) << i;
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 32374, 0, Track(3)), 0);
    EXPECT_FALSE(Track(3)->flags & HVTRACK_F_SILENT);
    EXPECT_TRUE(Track(0)->flags & HVTRACK_F_SILENT);
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 32374, 0, Track(2)), 0);
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 32374, 0, Track(3)), 0);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Track(i)->flags & HVTRACK_F_SILENT) << "no solo left: " << i;
}

TEST_F(TrackListProject, AVolumeGestureOnASelectedTrackMovesTheOthersAndUndoesAsOne) {
    AudioHeader_SetParamFromSlider(Track(2), TLPARAM_VOLUME, -60);
    TrackView_SetCurrentTrack(view.get(), 1, 0, 0);
    TrackView_SetCurrentTrack(view.get(), 2, 1, 0);
    TrackHeader_BeginParamEdit(view.get(), Track(1), TLPARAM_VOLUME, 1);
    EXPECT_TRUE(TrackList_GetPane(view.get())->flags & TLPF_GANGED);
    for (int p : {-10, -30, -50}) {
        AudioHeader_SetParamFromSlider(Track(1), TLPARAM_VOLUME, p);
        TrackHeader_ApplyParamEditToSelected(view.get(), Track(1), TLPARAM_VOLUME, p);
    }
    TrackHeader_EndParamEdit(view.get(), Track(1), TLPARAM_VOLUME);
    EXPECT_FALSE(TrackList_GetPane(view.get())->flags & TLPF_GANGED);
    EXPECT_EQ(AudioHeader_GetParamSliderValue(Track(1), TLPARAM_VOLUME), -50);
    EXPECT_EQ(AudioHeader_GetParamSliderValue(Track(2), TLPARAM_VOLUME), -110) << "moved by the same change";
    EXPECT_EQ(AudioHeader_GetParamSliderValue(Track(0), TLPARAM_VOLUME), 0) << "not selected";
    Undo();
    EXPECT_EQ(AudioHeader_GetParamSliderValue(Track(1), TLPARAM_VOLUME), 0);
    EXPECT_EQ(AudioHeader_GetParamSliderValue(Track(2), TLPARAM_VOLUME), -60);
}

TEST_F(TrackListProject, PanModelAndColourApplyToTheSelectedTracksInOneStep) {
    TrackView_SetCurrentTrack(view.get(), 0, 0, 0);
    TrackView_SetCurrentTrack(view.get(), 1, 1, 0);
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 44304, 0, Track(0)), 0);
    EXPECT_EQ(Track(0)->typePart.panBlock[3], 4u);
    EXPECT_EQ(Track(1)->typePart.panBlock[3], 4u);
    EXPECT_NE(Track(2)->typePart.panBlock[3], 4u);
    EXPECT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 44304, 0, Track(0)), 1) << "nothing changes";
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 41027 + 5, 0, Track(1)), 0);
    EXPECT_EQ(Track(0)->colorIndex, 5);
    EXPECT_EQ(Track(1)->colorIndex, 5);
    Undo();
    EXPECT_NE(Track(0)->colorIndex, 5);
}

TEST_F(TrackListProject, ARenameTypedInPlaceIsOneStepAndACancelChangesNothing) {
    static const wchar_t* typed = L"Drums";
    static int cancel = 0;
    TrackView_EnsureTrackHeaders(view.get(), Track(0));
    const RECT strip = {0, 0, 250, 68};
    TrackHeader_FromTrack(Track(0))->Layout(view.get(), &strip, 0);
    ASSERT_GT(TrackHeader_FromTrack(Track(0))->nameRect.right, 0);
    TrackList_SetInPlaceEditor([](HWND, const RECT*, wchar_t* text, int capacity) {
        lstrcpynW(text, typed, capacity);
        return cancel;
    });
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 32379, 0, Track(0)), 0);
    EXPECT_STREQ(Track(0)->name, L"Drums");
    cancel = 1;
    typed = L"Bass";
    EXPECT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 32379, 0, Track(0)), 1);
    EXPECT_STREQ(Track(0)->name, L"Drums");
    Undo();
    EXPECT_TRUE(!Track(0)->name || !Track(0)->name[0]);
    TrackList_SetInPlaceEditor(nullptr);
    cancel = 0;
}

TEST_F(TrackListProject, ArmingNeedsAnInputPortAndFollowsTheSelection) {
    TrackListLevelSource none = {};
    none.inputPortCount = [](HVPROJECT*) { return 0; };
    TrackList_SetLevelSource(&none);
    EXPECT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 32984, 0, Track(0)), 1) << "no record input: no arming";
    EXPECT_FALSE(Track(0)->flags & HVTRACK_F_ARMED);
    static uint32_t transport = 0;
    TrackListLevelSource source = {};
    source.inputPortCount = [](HVPROJECT*) { return 1; };
    source.transportState = [] { return transport; };
    TrackList_SetLevelSource(&source);
    TrackView_SetCurrentTrack(view.get(), 1, 0, 0);
    TrackView_SetCurrentTrack(view.get(), 2, 1, 0);
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 32984, 0, Track(1)), 0);
    EXPECT_TRUE(Track(1)->flags & HVTRACK_F_ARMED);
    EXPECT_TRUE(Track(2)->flags & HVTRACK_F_ARMED);
    EXPECT_FALSE(Track(0)->flags & HVTRACK_F_ARMED);
    transport = 1; // playing: arming stays as it is
    EXPECT_EQ(TrackHeader_OnMessage(view.get(), nullptr, 32984, 0, Track(1)), 1);
    EXPECT_TRUE(Track(1)->flags & HVTRACK_F_ARMED);
    transport = 0;
    ASSERT_EQ(TrackHeader_OnMessage(view.get(), nullptr, TLPART_ARM, 0, Track(2)), 0);
    EXPECT_FALSE(Track(1)->flags & HVTRACK_F_ARMED) << "disarmed with the selection";
    EXPECT_FALSE(Track(2)->flags & HVTRACK_F_ARMED);
}

TEST(TrackListInputCommands, DecodeEveryRangeAtBothEnds) {
    struct Case {
        int code, index;
    } cases[] = {{4600, 1},   {4623, 24},  {4624, 1},   {4671, 24},  {4672, 0},   {4703, 31},  {4704, 0},
                 {4767, 31},  {4768, 0},   {4799, 31},  {4800, 0},   {4863, 31},  {40768, 0},  {41019, 251},
                 {41021, 253}, {41020, -1}, {43856, -1}, {43857, -1}, {43600, 0},  {43855, 127}, {4599, 0},
                 {4864, 0},   {50000, 0}};
    for (const Case& c : cases) EXPECT_EQ(TrackHeader_DecodeInputCommand(c.code), c.index) << c.code;
}

// ---- meters --------------------------------------------------------------------------------------------------

TEST(TrackListMeters, TheWheelStepsTheRangeWithinTheListAndLeavesOthers) {
    struct Case {
        int from;
        int smaller;
        int to;
    } cases[] = {{4, 1, 4},         {4, 0, 16},       {1048576, 0, 1048576}, {1048576, 1, 32768},
                 {1024, 1, 128},    {1024, 0, 8192},  {8388608, 1, 8388608}, {1000, 0, 1000}};
    for (const Case& c : cases) {
        std::vector<char> block(MeterInst_GetSize());
        void* meter = block.data();
        RECT r = {0, 0, 10, 100};
        ASSERT_TRUE(MeterInst_Init(meter, 0, &r, nullptr, 1));
        MeterInst_Message(meter, HVMTM_SETRANGE, 0, c.from);
        TrackList_StepMeterRange(nullptr, c.smaller, meter, 1);
        EXPECT_EQ(MeterInst_Message(meter, HVMTM_GETRANGE, 0, 0), c.to) << c.from << " smaller " << c.smaller;
        MeterInst_Deinit(meter);
    }
}

TEST_F(TrackListProject, ChangedMeterOptionsSpreadToEveryOutputMeterAndAreStored) {
    for (int i = 0; i < 4; ++i) TrackView_EnsureTrackHeaders(view.get(), Track(i));
    void* first = TrackHeader_FromTrack(Track(0))->outputMeter;
    ASSERT_NE(first, nullptr);
    const uint32_t o0 = static_cast<uint32_t>(MeterInst_Message(first, HVMTM_GETOPTIONS, 0, 0));
    const int r0 = static_cast<int>(MeterInst_Message(first, HVMTM_GETRANGE, 0, 0));
    MeterInst_Message(first, HVMTM_SETOPTIONS, HVMETER_LABELS, 1);
    MeterInst_Message(first, HVMTM_SETRANGE, 0, 32768);
    TrackList_SpreadMeterSettings(view.get(), nullptr, first, r0, o0, 1);
    for (int i = 1; i < 4; ++i) {
        void* m = TrackHeader_FromTrack(Track(i))->outputMeter;
        EXPECT_TRUE(MeterInst_Message(m, HVMTM_GETOPTIONS, 0, 0) & HVMETER_LABELS) << i;
        EXPECT_EQ(MeterInst_Message(m, HVMTM_GETRANGE, 0, 0), 32768) << i;
    }
    EXPECT_EQ(TrackList_Settings()->outputMeterFloor, 32768);
    EXPECT_TRUE(TrackList_Settings()->outputMeterStyle & HVMETER_LABELS);
    EXPECT_FALSE(TrackList_Settings()->outputMeterStyle & HVMETER_VERTICAL);
}

// ---- the column ----------------------------------------------------------------------------------------------

TEST_F(TrackListProject, TheColumnTakesItsWidthAndLeavesAHundredPixels) {
    struct Case {
        int width, hidden, free, taken;
    } cases[] = {{250, 0, 1000, 255}, {250, 0, 355, 255}, {250, 0, 300, 200}, {3, 1, 1000, 8}, {1, 0, 1000, 7}};
    HVTRACKLISTPANE* p = TrackList_GetPane(view.get());
    for (const Case& c : cases) {
        p->columnWidth = c.width;
        RECT r = {0, 0, c.free, 400};
        TrackList_Layout(view.get(), &view->paneRecords[TVPANE_TRACKLIST], &r);
        EXPECT_EQ(r.left, c.taken) << c.width << " in " << c.free;
        EXPECT_TRUE(p->flags & TLPF_RELAYOUT);
    }
}

TEST_F(TrackListProject, NarrowWidthsHideTheColumnAndKeepTheLastShownWidth) {
    TrackList_SetWidth(view.get(), 300, 1);
    EXPECT_EQ(TrackList_Settings()->columnWidth, 300);
    TrackList_SetWidth(view.get(), 11, 1);
    EXPECT_EQ(TrackList_GetPane(view.get())->columnWidth, 3);
    EXPECT_EQ(TrackList_Settings()->columnHidden, 1);
    EXPECT_EQ(TrackList_Settings()->columnWidth, 300);
    TrackList_SetHidden(view.get(), 0);
    EXPECT_EQ(TrackList_GetPane(view.get())->columnWidth, 300);
    TrackList_SetWidth(view.get(), 20000, 1);
    EXPECT_EQ(TrackList_Settings()->columnWidth, 16384);
}

TEST_F(TrackListProject, TheCursorShowsTheSplitterAndTheHeightEdges) {
    auto* pane = &view->paneRecords[TVPANE_TRACKLIST];
    EXPECT_EQ(TrackList_GetCursor(view.get(), pane, 0x10001, 1), 11u);
    for (uint32_t code : {0x10002u, 0x10026u, 0x10807u}) EXPECT_EQ(TrackList_GetCursor(view.get(), pane, code, 1), 12u);
    EXPECT_EQ(TrackList_GetCursor(view.get(), pane, 0x10000u | TLPART_MUTE, 1), 0x7F00u);
}

} // namespace tracklist_test
