#include "project/currentproject.h"
#include "shell/frame.h"
#include "shell/mainframe.h"
#include "shell/statusbar.h"

#include "audio/transport.h"
#include "dialogs/prefs/prefs.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "project/tracklist.h"

#include "hvcore/hvdonebar.h"

#include "cratest/window_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int g_queries;
uint64_t g_freeBytes;

bool FakeDisk(const wchar_t*, uint64_t* freeBytes) {
    ++g_queries;
    *freeBytes = g_freeBytes;
    return true;
}

class StatusBar : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = shell::MainFrame_Create(GetModuleHandleW(nullptr));
        ASSERT_NE(frame_, nullptr);
        bar_ = HvStatusBar_GetWindow();
        ASSERT_NE(bar_, nullptr);
        doneBar_ = FindWindowExW(bar_, nullptr, HVDONEBAR_CLASS, nullptr);
        ASSERT_NE(doneBar_, nullptr);
    }
    void TearDown() override {
        if (IsWindow(frame_)) DestroyWindow(frame_);
        cratest::PumpMessages(20);
    }
    std::wstring DoneText() {
        wchar_t text[128];
        GetWindowTextW(doneBar_, text, 128);
        return text;
    }
    HWND frame_ = nullptr, bar_ = nullptr, doneBar_ = nullptr;
};

TEST_F(StatusBar, TheProgressRowShowsItsButtonAndDoneBarAndKeepsTheTextWhenHidden) {
    HWND cancel = GetDlgItem(bar_, HVSTATUSBAR_CANCEL_ID);
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(GetWindowLongPtrW(cancel, GWL_STYLE) & WS_VISIBLE);
    HvStatusBar_SetIdleText(L"idle");
    HvStatusBar_ShowProgress(1, L"Rendering clip.avi");
    EXPECT_TRUE(GetWindowLongPtrW(cancel, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(GetWindowLongPtrW(doneBar_, GWL_STYLE) & WS_VISIBLE);
    EXPECT_STREQ(HvStatusBar_GetText(), L"Rendering clip.avi");
    HvStatusBar_SetIdleText(L"menu help");
    EXPECT_STREQ(HvStatusBar_GetText(), L"Rendering clip.avi") << "idle texts wait while tasks run";
    HvStatusBar_ShowProgress(0, L"Completed.");
    EXPECT_FALSE(GetWindowLongPtrW(cancel, GWL_STYLE) & WS_VISIBLE);
    EXPECT_STREQ(HvStatusBar_GetText(), L"Completed.");
    HvStatusBar_SetProgressText(L"ignored");
    EXPECT_STREQ(HvStatusBar_GetText(), L"Completed.");
}

struct DoneCase {
    int value, index, count;
    int style;
    const wchar_t* text;
};

class StatusBarDone : public StatusBar, public ::testing::WithParamInterface<DoneCase> {};

TEST_P(StatusBarDone, StyleAndText) {
    HvStatusBar_ShowProgress(1, L"");
    const DoneCase& c = GetParam();
    HvStatusBar_SetDoneBar(c.value, c.index, c.count);
    EXPECT_EQ(HvDoneBar_GetStyle(doneBar_), c.style);
    EXPECT_EQ(DoneText(), c.text);
    if (c.value >= 0) {
        EXPECT_EQ(SendMessageW(doneBar_, HVDBM_GETPOS, 0, 0), c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, StatusBarDone,
                         ::testing::Values(DoneCase{40, 0, 1, HVDONEBAR_STYLE_POSITION, L"40 %"},
                                           DoneCase{75, 1, 3, HVDONEBAR_STYLE_POSITION, L"75 % (2 of 3)"},
                                           DoneCase{-1, 0, 1, HVDONEBAR_STYLE_RUNNING, L""},
                                           DoneCase{-1, 2, 4, HVDONEBAR_STYLE_RUNNING, L"3 of 4"}));

struct HighlightCase {
    int64_t seconds;
    bool armed;
    int fill;
    COLORREF colour;
};

class RecordHighlight : public ::testing::TestWithParam<HighlightCase> {};

TEST_P(RecordHighlight, FillsByTimeLeftWhileArmed) {
    int fill;
    COLORREF colour;
    HvStatusBar_RecordHighlight(GetParam().seconds, GetParam().armed, &fill, &colour);
    EXPECT_EQ(fill, GetParam().fill);
    EXPECT_EQ(colour, GetParam().colour);
}

INSTANTIATE_TEST_SUITE_P(Times, RecordHighlight,
                         ::testing::Values(HighlightCase{10 * 60, true, 100, 0x0000FF},
                                           HighlightCase{20 * 60, true, 100, 0x00FFFF},
                                           HighlightCase{29 * 60 + 59, true, 100, 0x00FFFF},
                                           HighlightCase{45 * 60, true, 0, 0},
                                           HighlightCase{2 * 3600, true, 0, 0},
                                           HighlightCase{10 * 60, false, 0, 0}));

TEST_F(StatusBar, TheRecordingPaneCountsTwoChannelsWithoutArmedTracksAndUsesItsCache) {
    HVPROJECT* project = Project_Create(0, 0);
    ASSERT_NE(project, nullptr);
    App_SetCurrentProject(project);
    project->audio.sampleRate = 48000;
    project->audio.bitDepth = 16;
    PFNHVDISKFREE previous = HvStatusBar_SetDiskFreeQuery(FakeDisk);
    g_queries = 0;
    // 10 minutes of 2 channels of 48 kHz 16-bit audio: 192,000 bytes a second.
    g_freeBytes = 192000ull * 600;
    HvTransport_SetStatus(HVTRANSPORT_S_ARMED);
    HvStatusBar_Update(0);
    wchar_t text[64];
    int fill;
    COLORREF colour;
    ASSERT_TRUE(HvStatusBar_GetPane(0, text, 64, &fill, &colour));
    EXPECT_STREQ(text, L"Record Time (2 channels): 00:10:00");
    EXPECT_EQ(fill, 100);
    EXPECT_EQ(colour, 0x0000FFu);
    g_freeBytes = 192000ull * 7200;
    HvStatusBar_Update(1);
    EXPECT_EQ(g_queries, 1) << "within 5 seconds the cache serves";
    HvStatusBar_Update(0);
    EXPECT_EQ(g_queries, 2);
    ASSERT_TRUE(HvStatusBar_GetPane(0, text, 64, &fill, &colour));
    EXPECT_STREQ(text, L"Record Time (2 channels): 02:00:00");
    EXPECT_EQ(fill, 0);
    HvTransport_SetStatus(0);
    HvStatusBar_SetDiskFreeQuery(previous);
    App_SetCurrentProject(nullptr);
    Project_Close(project, 0, 0);
}

TEST(StatusBarPrefs, TheDoneBarShowsItsTextAsThePreferencesSay) {
    const uint32_t saved = g_AppPrefs.doneBarDisplayOption;
    for (uint32_t option : {0u, uint32_t(HVDONEBAR_SHOWTEXT)}) {
        g_AppPrefs.doneBarDisplayOption = option;
        HWND frame = shell::MainFrame_Create(GetModuleHandleW(nullptr));
        ASSERT_NE(frame, nullptr);
        HWND done = FindWindowExW(HvStatusBar_GetWindow(), nullptr, HVDONEBAR_CLASS, nullptr);
        ASSERT_NE(done, nullptr);
        // Setting the option answers the one the bar had.
        EXPECT_EQ(static_cast<uint32_t>(SendMessageW(done, HVDBM_SETDISPLAY, option, 0)), option);
        DestroyWindow(frame);
        cratest::PumpMessages(20);
    }
    g_AppPrefs.doneBarDisplayOption = saved;
}

TEST_F(StatusBar, AnArmedTrackOfASingleInputChannelCountsOneChannel) {
    const int32_t savedChannel = g_AppPrefs.defaultRecordChannel;
    HVPROJECT* project = Project_Create(0, 0);
    ASSERT_NE(project, nullptr);
    project->audio.sampleRate = 48000;
    project->audio.bitDepth = 16;
    // New tracks take their input channel from the preferences: the first one channel, the second a pair.
    HVTRACK* single = nullptr;
    HVTRACK* pair = nullptr;
    g_AppPrefs.defaultRecordChannel = 3;
    ASSERT_EQ(Project_InsertTrack(&single, project, 2, -1, nullptr, 0), S_OK);
    g_AppPrefs.defaultRecordChannel = 0;
    ASSERT_EQ(Project_InsertTrack(&pair, project, 2, -1, nullptr, 0), S_OK);
    App_SetCurrentProject(project);
    PFNHVDISKFREE previous = HvStatusBar_SetDiskFreeQuery(FakeDisk);
    // 10 minutes of 48 kHz 16-bit audio on one channel: 96,000 bytes a second.
    g_freeBytes = 96000ull * 600;
    wchar_t text[64];
    int fill;
    COLORREF colour;
    struct Armed {
        bool single, pair;
        const wchar_t* text;
    };
    const Armed cases[] = {{true, false, L"Record Time (1 channels): 00:10:00"},
                           {false, true, L"Record Time (2 channels): 00:05:00"},
                           {true, true, L"Record Time (3 channels): 00:03:20"}};
    for (const Armed& c : cases) {
        single->flags = c.single ? single->flags | HVTRACK_F_ARMED : single->flags & ~HVTRACK_F_ARMED;
        pair->flags = c.pair ? pair->flags | HVTRACK_F_ARMED : pair->flags & ~HVTRACK_F_ARMED;
        HvStatusBar_Update(0);
        ASSERT_TRUE(HvStatusBar_GetPane(0, text, 64, &fill, &colour));
        EXPECT_STREQ(text, c.text);
    }
    HvStatusBar_SetDiskFreeQuery(previous);
    App_SetCurrentProject(nullptr);
    Project_Close(project, 0, 0);
    g_AppPrefs.defaultRecordChannel = savedChannel;
}

// Armed audio tracks count two channels, one when their input selector picks a single channel; unarmed and
// video tracks count nothing.
TEST_F(StatusBar, TheRecordingPaneCountsTheChannelsOfArmedTracksByTheirInputSelector) {
    HVPROJECT* project = Project_Create(0, 0);
    ASSERT_NE(project, nullptr);
    App_SetCurrentProject(project);
    project->audio.sampleRate = 48000;
    project->audio.bitDepth = 16;
    struct TrackCase {
        int mediaType;
        bool armed;
        int32_t recordChannel;
    } tracks[] = {{2, true, 0}, {2, true, 3}, {2, false, 0}, {2, false, 1}, {1, true, 0}};
    for (const TrackCase& c : tracks) {
        HVTRACK* track = nullptr;
        ASSERT_EQ(Project_InsertTrack(&track, project, c.mediaType, -1, nullptr, 0), S_OK);
        if (c.armed) track->flags |= HVTRACK_F_ARMED;
        track->typePart.recordChannel = c.recordChannel;
    }
    PFNHVDISKFREE previous = HvStatusBar_SetDiskFreeQuery(FakeDisk);
    // 10 minutes of 3 channels of 48 kHz 16-bit audio: 288,000 bytes a second.
    g_freeBytes = 288000ull * 600;
    HvStatusBar_Update(0);
    wchar_t text[64];
    int fill;
    COLORREF colour;
    ASSERT_TRUE(HvStatusBar_GetPane(0, text, 64, &fill, &colour));
    EXPECT_STREQ(text, L"Record Time (3 channels): 00:10:00");
    HvStatusBar_SetDiskFreeQuery(previous);
    App_SetCurrentProject(nullptr);
    Project_Close(project, 0, 0);
}

TEST(StatusBarFolder, FallsBackFromAMissingRecordingFolderToTheProjectsDriveThenDocuments) {
    HVPROJECT* project = Project_Create(0, 0);
    ASSERT_NE(project, nullptr);
    lstrcpyW(project->recordFolder, L"Z:\\no\\such\\folder");
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH); // "C:\windows"
    std::wstring projectPath = std::wstring(windows) + L"\\project.crp";
    lstrcpyW(project->title, projectPath.c_str());
    project->untitled = 0;
    wchar_t folder[MAX_PATH];
    HvStatusBar_GetRecordFolder(project, folder, MAX_PATH);
    EXPECT_EQ(std::wstring(folder), std::wstring(windows).substr(0, 3)) << "the root of the project's drive";
    lstrcpyW(project->title, L"Q:\\nowhere\\project.crp");
    HvStatusBar_GetRecordFolder(project, folder, MAX_PATH);
    EXPECT_NE(folder[0], 0);
    EXPECT_NE(std::wstring(folder).rfind(L"Q:", 0), 0u) << "a missing drive falls back to the documents";
    Project_Close(project, 0, 0);
}

} // namespace
