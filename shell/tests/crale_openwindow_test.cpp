// Opening through the real crale.exe with windows: a project opens in the background with its progress shown
// and can be cancelled, and missing media are reported while the project opens.
#include "crale_projects.h"
#include "crale_runner.h"

#include "media/mpool/tests/wav_writer.h"

#include "cratest/window_capture.h"
#include "hvcore/hvuifont.h"
#include "project/project.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace crale_openwindow_test {

using cralerun::RunCrale;
using cralerun::RunOptions;
using cralerun::RunResult;
using namespace craleproj;
using craleproj::Narrow; // before any other test file's helper of that name

std::wstring TitleOf(HWND window) {
    wchar_t title[300] = {};
    GetWindowTextW(window, title, 300);
    return title;
}

class CraleOpenWindow : public testing::Test {
protected:
    void SetUp() override {
        folder = TestFolder(L"crale_openwindow");
        sound = folder + L"tone.wav";
        WriteBytes(sound, MakeToneWav(48000, 2, 4800));
    }
    std::wstring folder, sound;
};

TEST_F(CraleOpenWindow, AProjectOpensInTheBackgroundWithItsProgressAndCanBeCancelled) {
    const std::wstring big = folder + L"big.crp";
    WriteProject(big, sound, 2, 200000);

    enum { kWaitingForProgress, kCancelled, kDone } stage = kWaitingForProgress;
    std::wstring progressTitle, afterTitle;
    RunOptions options;
    options.whileRunning = [&](HANDLE, HWND frame) {
        if (!frame) return true;
        HWND bar = FindWindowExW(frame, nullptr, L"HvStatusBar", nullptr);
        HWND cancel = bar ? GetDlgItem(bar, 2) : nullptr;
        const std::wstring title = TitleOf(frame);
        switch (stage) {
            case kWaitingForProgress:
                // The title shows how far the open is, and the status bar offers to cancel it.
                if (cancel && IsWindowVisible(cancel) && title.find(L'%') != std::wstring::npos) {
                    progressTitle = title;
                    SendMessageW(cancel, BM_CLICK, 0, 0);
                    stage = kCancelled;
                }
                return true;
            case kCancelled:
                if (cancel && IsWindowVisible(cancel)) return true;
                afterTitle = title;
                stage = kDone;
                return false;
            default:
                return false;
        }
    };
    RunResult r = RunCrale(Quoted(L"-OPEN:", big), options);
    ASSERT_EQ(stage, kDone) << r.log;
    EXPECT_NE(r.errors.find("The operation was cancelled"), std::string::npos) << r.errors;
    EXPECT_EQ(r.exitCode, 1u) << "the last task of the run was cancelled\n" << r.log;
    EXPECT_NE(progressTitle.find(L"Untitled - Crale"), std::wstring::npos)
        << "the progress stands before the title of the project still current";
    EXPECT_EQ(afterTitle, L"Untitled - Crale 12.0") << "the cancelled project never became current";
}

TEST_F(CraleOpenWindow, MissingMediaAreNamedAndTheProjectOpensWithThemOffline) {
    const std::wstring gone = folder + L"gone.wav";
    WriteBytes(gone, MakeToneWav(48000, 2, 4800));
    const std::wstring project = folder + L"offline.crp";
    WriteProject(project, gone, 1, 2);
    DeleteFileW(gone.c_str());

    std::wstring title;
    RunOptions options;
    options.whileRunning = [&](HANDLE, HWND frame) {
        if (!frame) return true;
        title = TitleOf(frame);
        return title.find(L"offline") == std::wstring::npos;
    };
    RunResult r = RunCrale(Quoted(L"-OPEN:", project), options);
    EXPECT_EQ(r.exitCode, 0u) << r.log << r.errors;
    EXPECT_NE(title.find(L"offline"), std::wstring::npos) << "the project became current\n" << r.log;
    EXPECT_NE(r.errors.find("could not be found"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find(Narrow(gone)), std::string::npos) << "the box names the missing file\n" << r.errors;
}

// The event colour of an unselected audio event.
constexpr uint32_t kAudioEventColour = 0x486896;

// The window's client area as the screen shows it: another program's window cannot be read through its own
// device context.
cratest::Capture ScreenCapture(HWND window) {
    cratest::Capture c;
    RECT rc;
    if (!GetClientRect(window, &rc) || rc.right <= 0 || rc.bottom <= 0) return c;
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    c.width = rc.right;
    c.height = rc.bottom;
    c.pixels.assign(static_cast<size_t>(c.width) * c.height, 0);
    BITMAPINFO bi = {};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), c.width, -c.height, 1, 32, BI_RGB};
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, c.width, c.height, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    if (bits) memcpy(c.pixels.data(), bits, c.pixels.size() * 4);
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return c;
}

// Runs of columns (or rows) of the capture holding at least three pixels of the colour; the grid's one-pixel
// lines across an event do not split its run.
int ColourRuns(const cratest::Capture& c, uint32_t colour, bool columns) {
    const int outer = columns ? c.width : c.height, inner = columns ? c.height : c.width;
    int runs = 0, gap = 3;
    for (int i = 0; i < outer; ++i) {
        int hits = 0;
        for (int j = 0; j < inner && hits < 3; ++j) hits += (columns ? c.At(i, j) : c.At(j, i)) == colour;
        if (hits < 3) {
            ++gap;
            continue;
        }
        if (gap >= 3) ++runs;
        gap = 0;
    }
    return runs;
}

// A project named on the command line opens at start-up and the timeline draws its events: three events of
// ten seconds, half a minute apart, on each of two tracks show as three columns of event blocks in two rows.
TEST_F(CraleOpenWindow, AProjectOnTheCommandLineShowsItsEventsOnTheTimeline) {
    const std::wstring project = folder + L"three.crp", longSound = folder + L"long.wav";
    WriteBytes(longSound, MakeToneWav(48000, 2, 48000 * 10));
    WriteProject(project, longSound, 2, 3, 30 * kSecond, 10 * kSecond);
    int columns = 0, rows = 0;
    std::wstring title;
    cratest::Capture last;
    RunOptions options;
    options.closeIt = true;
    options.whileUp = [&](HWND frame, DWORD) {
        HWND timeline = FindWindowExW(frame, nullptr, L"QuenmarkInc_TrackView", nullptr);
        ASSERT_NE(timeline, nullptr);
        const DWORD start = GetTickCount();
        // The open runs in the background; the timeline shows the project once it is current. Another
        // program's window may cover it for a moment, so the capture is taken again until it shows the events.
        while (GetTickCount() - start < 20000) {
            title = TitleOf(frame);
            SetForegroundWindow(frame);
            RedrawWindow(timeline, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            last = ScreenCapture(timeline);
            columns = ColourRuns(last, kAudioEventColour, true);
            rows = ColourRuns(last, kAudioEventColour, false);
            if (title.find(L"three") != std::wstring::npos && columns == 3 && rows == 2) return;
            cralerun::PumpFor(100);
        }
        cratest::SavePng(last, cratest::ArtifactFolder() + L"/CraleOpenWindow.EventsOnTheTimeline.png");
        ADD_FAILURE() << "the timeline shows " << columns << " columns and " << rows << " rows of events";
    };
    RunResult r = RunCrale(L"\"" + project + L"\"", options);
    EXPECT_EQ(r.exitCode, 0u) << r.log << r.errors;
    EXPECT_NE(title.find(L"three"), std::wstring::npos) << "the project became current\n" << r.log;
    EXPECT_EQ(columns, 3) << "one column of blocks per event time";
    EXPECT_EQ(rows, 2) << "one row of blocks per track";
}

FILETIME WrittenAt(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// The pop-up menu the process shows, null while it shows none.
HWND ShownMenuOf(DWORD process) {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w; w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == process && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// The ruler's context menu chooses the time format: a right click on the ruler opens it, the second item
// (Time) is picked with the keys, and the project saved from the File menu keeps the format.
TEST_F(CraleOpenWindow, TheRulersMenuChoosesTheTimeFormatThatTheSavedProjectKeeps) {
    const std::wstring project = folder + L"format.crp";
    WriteProject(project, sound, 1, 2);
    {
        ReadBack before(project);
        ASSERT_EQ(before.result, S_OK);
        ASSERT_NE(before.project->timeFormat, 1) << "the project starts in another format";
    }
    RunOptions options;
    options.closeIt = true;
    options.whileUp = [&](HWND frame, DWORD process) {
        HWND timeline = FindWindowExW(frame, nullptr, L"QuenmarkInc_TrackView", nullptr);
        ASSERT_NE(timeline, nullptr);
        const DWORD start = GetTickCount();
        while (TitleOf(frame).find(L"format") == std::wstring::npos && GetTickCount() - start < 20000)
            cralerun::PumpFor(50);
        // The ruler lies below the marker bar, each as high as the small UI font allows.
        SIZE font = {7, 13};
        HvGetUIFontSize(HVUIFONT_SMALL, &font);
        RECT client;
        GetClientRect(timeline, &client);
        POINT at = {client.right * 3 / 4, font.cy + 11 + (font.cy + 6) / 2};
        POINT screen = at;
        ClientToScreen(timeline, &screen);
        SendMessageW(timeline, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        PostMessageW(timeline, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
        PostMessageW(timeline, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        HWND menu = nullptr;
        const DWORD shown = GetTickCount();
        while (!(menu = ShownMenuOf(process)) && GetTickCount() - shown < 10000) cralerun::PumpFor(20);
        ASSERT_NE(menu, nullptr) << "the format menu opens";
        for (int i = 0; i < 2; ++i) PostMessageW(timeline, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(timeline, WM_KEYDOWN, VK_RETURN, 0);
        const DWORD closed = GetTickCount();
        while (IsWindowVisible(menu) && GetTickCount() - closed < 10000) cralerun::PumpFor(20);
        // File, Save; the program may hold the project open, so only the file's time is read while it runs.
        const FILETIME before = WrittenAt(project);
        PostMessageW(frame, WM_COMMAND, 32132, 0);
        const DWORD saved = GetTickCount();
        for (FILETIME now = before; CompareFileTime(&before, &now) == 0 && GetTickCount() - saved < 20000;
             now = WrittenAt(project))
            cralerun::PumpFor(50);
    };
    RunResult r = RunCrale(Quoted(L"-OPEN:", project), options);
    EXPECT_EQ(r.exitCode, 0u) << r.log << r.errors;
    ReadBack after(project);
    ASSERT_EQ(after.result, S_OK) << r.log;
    EXPECT_EQ(after.project->timeFormat, 1) << "the saved project is in the Time format\n" << r.log;
}

} // namespace crale_openwindow_test
