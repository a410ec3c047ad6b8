#include "crale_runner.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using cralerun::Beside;
using cralerun::DeleteProcessLog;
using cralerun::Find;
using cralerun::PumpFor;
using cralerun::ReadProcessLog;
using cralerun::RunCrale;
using cralerun::RunResult;

TEST(CraleRun, StartsShowsItsFrameLogsItsStartAndShutsDownWhenClosed) {
    RunResult r = RunCrale(L"", true);
    ASSERT_TRUE(r.frameSeen) << "the frame appears";
    EXPECT_EQ(r.title, L"Untitled - Crale 12.0") << "the caption names the current project and the application";
    EXPECT_TRUE(r.statusBar);
    EXPECT_TRUE(r.timeline) << "the empty project's timeline is shown";
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_NE(Find(r.log, "Init Complete: Crale 12.0"), std::string::npos) << r.log;
    EXPECT_NE(Find(r.log, "exit: 0"), std::string::npos) << r.log;
}

TEST(CraleRun, StartsItsPartsInOrderAndStopsThemInTheReverseOrder) {
    RunResult r = RunCrale(L"/NOWINDOW /EXIT", false);
    EXPECT_EQ(r.exitCode, 0u) << r.log;
    const char* parts[] = {"language and settings",
                           "application",
                           "media I/O and video plug-ins",
                           "task queue",
                           "audio host",
                           "video services",
                           "background service",
                           "audio engine",
                           "project",
                           "main frame"};
    size_t last = 0;
    for (const char* part : parts) {
        size_t at = Find(r.log, std::string("start-up: ") + part);
        ASSERT_NE(at, std::string::npos) << part << "\n" << r.log;
        EXPECT_GT(at, last) << part;
        last = at;
    }
    EXPECT_GT(Find(r.log, "Init Complete"), last) << "the start-up-complete step comes last";
    last = Find(r.log, "exit: 0");
    ASSERT_NE(last, std::string::npos) << r.log;
    for (int i = static_cast<int>(std::size(parts)) - 1; i >= 0; --i) {
        size_t at = Find(r.log, std::string("shut-down: ") + parts[i]);
        ASSERT_NE(at, std::string::npos) << parts[i] << "\n" << r.log;
        EXPECT_GT(at, last) << parts[i];
        last = at;
    }
}

// Counts the lines of the log that hold a text.
int CountIn(const std::string& log, const std::string& text) {
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

// Waits (serving the test's own messages) until the child's log holds a text n times.
bool WaitForLog(const std::string& text, int n) {
    for (int i = 0; i < 200; ++i) {
        if (CountIn(ReadProcessLog(), text) >= n) return true;
        PumpFor(50);
    }
    return false;
}

// The audio host starts the output device once start-up is complete; Space on the timeline and the Play command
// of the frame start the transport on the current project (an empty one plays to its end at once and stops).
TEST(CraleRun, SpaceAndThePlayCommandRunTheTransport) {
    bool spacePlayed = false, spaceStopped = false, commandPlayed = false;
    RunResult r = RunCrale(L"", true, [&](HWND frame, DWORD) {
        EXPECT_TRUE(WaitForLog("audio: the output device started", 1)) << ReadProcessLog();
        HWND timeline = FindWindowExW(frame, nullptr, L"QuenmarkInc_TrackView", nullptr);
        HWND target = timeline ? timeline : frame;
        PostMessageW(target, WM_KEYDOWN, VK_SPACE, 0x00390001);
        PostMessageW(target, WM_KEYUP, VK_SPACE, 0xC0390001);
        spacePlayed = WaitForLog("audio: playback started at 0", 1);
        spaceStopped = WaitForLog("audio: playback stopped", 1);
        PostMessageW(frame, WM_COMMAND, MAKEWPARAM(31001, 0), 0);
        commandPlayed = WaitForLog("audio: playback started at 0", 2);
        WaitForLog("audio: playback stopped", 2);
    });
    EXPECT_TRUE(spacePlayed) << r.log;
    EXPECT_TRUE(spaceStopped) << r.log;
    EXPECT_TRUE(commandPlayed) << r.log;
    EXPECT_EQ(r.exitCode, 0u) << r.log;
    EXPECT_NE(Find(r.log, "shut-down: audio host"), std::string::npos) << r.log;
}

// The track list of the running program: a right click in the empty column opens its menu, whose Insert Audio
// Track adds a track whose header strip is drawn in the column (real input on the shared display).
TEST(CraleRun, TheTrackListMenuInsertsATrackThatTheColumnDraws) {
    bool inserted = false;
    COLORREF before = CLR_INVALID, after = CLR_INVALID;
    RunCrale(L"", true, [&](HWND frame, DWORD process) {
        HWND timeline = FindWindowExW(frame, nullptr, L"QuenmarkInc_TrackView", nullptr);
        ASSERT_NE(timeline, nullptr);
        SetForegroundWindow(frame);
        // A point in the column beside the first track row (below the ruler), in the strip's colour bar.
        POINT at = {2, 24 + 30};
        ClientToScreen(timeline, &at);
        HDC screen = GetDC(nullptr);
        // A click before the column is drawn would go to a window that is not ready for it yet.
        for (int i = 0; i < 200; ++i) {
            before = GetPixel(screen, at.x, at.y);
            if (before == RGB(46, 46, 50)) break;
            PumpFor(50);
        }
        POINT menuAt = {60, 200};
        ClientToScreen(timeline, &menuAt);
        INPUT in = {};
        in.type = INPUT_MOUSE;
        in.mi.dx = MulDiv(menuAt.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        in.mi.dy = MulDiv(menuAt.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
        in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        SendInput(1, &in, sizeof in);
        PumpFor(100);
        in.mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
        SendInput(1, &in, sizeof in);
        in.mi.dwFlags = MOUSEEVENTF_RIGHTUP;
        SendInput(1, &in, sizeof in);
        // The program's menu: its first item inserts an audio track.
        HWND menu = nullptr;
        for (int i = 0; i < 400 && !menu; ++i) {
            for (HWND w = FindWindowW(L"#32768", nullptr); w; w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid == process && IsWindowVisible(w)) menu = w;
            }
            if (!menu) PumpFor(25);
        }
        ASSERT_NE(menu, nullptr) << "the track list's menu opens";
        // The keys go to the menu's own queue: sent through the display they would go to whichever window is in
        // front, which another program may own.
        for (WORD vk : {static_cast<WORD>(VK_DOWN), static_cast<WORD>(VK_RETURN)}) {
            const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16;
            PostMessageW(menu, WM_KEYDOWN, vk, 1 | scan);
            PostMessageW(menu, WM_KEYUP, vk, 1 | scan | 0xC0000000LL);
        }
        inserted = WaitForLog("timeline: audio track 1 inserted", 1);
        for (int i = 0; i < 100; ++i) {
            after = GetPixel(screen, at.x, at.y);
            if (after != before) break;
            PumpFor(50);
        }
        ReleaseDC(nullptr, screen);
    });
    EXPECT_TRUE(inserted) << ReadProcessLog();
    EXPECT_EQ(before, RGB(46, 46, 50)) << "the empty column";
    EXPECT_NE(after, before) << "the new track's strip is drawn";
}

// Video services start in their slot with the image buffer pool, which has proved itself with one full HD
// frame: the log names the size class that frame made, and the render workers and reader threads the
// preferences configure (one worker per processor up to 16, four reader threads by default).
TEST(CraleRun, StartsVideoServicesWithTheirWorkersAndAFullHdFrame) {
    RunResult r = RunCrale(L"/NOWINDOW /EXIT", false);
    EXPECT_EQ(r.exitCode, 0u) << r.log;
    EXPECT_NE(Find(r.log, "image buffer pool: size class 8294400.."), std::string::npos) << r.log;
    EXPECT_NE(Find(r.log, "1 buffer(s)"), std::string::npos) << r.log;
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const int workers = std::min<int>(std::max<int>(1, int(info.dwNumberOfProcessors)), 16);
    EXPECT_NE(Find(r.log, "video services: " + std::to_string(workers) + " render worker(s), 4 reader thread(s)"),
              std::string::npos)
        << r.log;
}

TEST(CraleRun, RunsHeadlessWithoutAWindowAndEndsAfterItsCommandLine) {
    RunResult r = RunCrale(L"-NOWINDOW -EXIT", false);
    EXPECT_FALSE(r.frameSeen) << "no window is shown";
    EXPECT_EQ(r.exitCode, 0u) << r.log;
    EXPECT_NE(Find(r.log, "Init Complete"), std::string::npos) << r.log;
}

// A save killed before its move leaves its temporary file behind; the next start removes such files, but not
// one that a running save still writes, nor other files whose names merely begin the same way.
TEST(CraleRun, RemovesTheTemporaryFilesOfSavesThatNeverFinished) {
    wchar_t folder[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
    const std::wstring base(folder);
    const std::wstring stale = base + L"saveprj0BADF00D", staleLower = base + L"saveprjdeadbeef",
                       notOurs = base + L"saveprj-notes.txt", tooLong = base + L"saveprj0BADF00D1",
                       busy = base + L"saveprj1234ABCD";
    for (const std::wstring* path : {&stale, &staleLower, &notOurs, &tooLong, &busy}) {
        HANDLE f = CreateFileW(path->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        CloseHandle(f);
    }
    // A save in progress holds its file open without sharing.
    HANDLE writing = CreateFileW(busy.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writing, INVALID_HANDLE_VALUE);
    RunResult r = RunCrale(L"/NOWINDOW /EXIT", false);
    EXPECT_EQ(r.exitCode, 0u) << r.log;
    CloseHandle(writing);
    auto exists = [](const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; };
    EXPECT_FALSE(exists(stale));
    EXPECT_FALSE(exists(staleLower));
    EXPECT_TRUE(exists(notOurs));
    EXPECT_TRUE(exists(tooLong));
    EXPECT_TRUE(exists(busy));
    for (const std::wstring* path : {&stale, &staleLower, &notOurs, &tooLong, &busy}) DeleteFileW(path->c_str());
}

// Whether this process can make a top-level window, as it can with a display.
bool HasDisplay() {
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    if (probe) DestroyWindow(probe);
    return probe != nullptr;
}

// Runs in its own CTest entry (shell_nodisplay_tests) in a process without a display, as on a render server;
// the child inherits that.
TEST(NoDisplay, RunsWithoutWindowsWhereNoTopLevelWindowCanBeMade) {
    if (HasDisplay()) GTEST_SKIP() << "this process has a display; shell_nodisplay_tests runs without one";
    RunResult r = RunCrale(L"/NOWINDOW /EXIT", false);
    EXPECT_FALSE(r.frameSeen) << "no window is shown";
    EXPECT_EQ(r.exitCode, 0u) << r.log;
    EXPECT_NE(Find(r.log, "Init Complete"), std::string::npos) << r.log;
    EXPECT_NE(Find(r.log, "exit: 0"), std::string::npos) << r.log;
    EXPECT_EQ(Find(r.log, "failed"), std::string::npos) << r.log;
}

// A window of this process that collects the WM_COPYDATA reports of a headless run.
struct Reports {
    std::vector<ULONG_PTR> codes;
};

LRESULT CALLBACK ReportProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        auto* reports = reinterpret_cast<Reports*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        reports->codes.push_back(reinterpret_cast<COPYDATASTRUCT*>(lParam)->dwData);
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(CraleRun, TellsTheNotificationWindowWhenItIsDone) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ReportProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"CraleRunTest.Reports";
    RegisterClassW(&wc);
    HWND window =
        CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    Reports reports;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&reports));
    const std::wstring handle = std::to_wstring(reinterpret_cast<uintptr_t>(window));
    RunResult r = RunCrale(L"/NOWINDOW /NOTIFYWINDOW:" + handle + L" /EXIT", false);
    EXPECT_EQ(r.exitCode, 0u) << r.log;
    ASSERT_FALSE(reports.codes.empty()) << r.log;
    EXPECT_EQ(reports.codes.back(), 2u) << "the last report says the run is done";
    DestroyWindow(window);
}

struct Refusal {
    const wchar_t* arguments;
    const char* logged;
};

class CraleRefuses : public ::testing::TestWithParam<Refusal> {};

// A command line that cannot be used is reported, and the program ends with a failure before any window.
TEST_P(CraleRefuses, ACommandLineItCannotUse) {
    RunResult r = RunCrale(GetParam().arguments, false);
    EXPECT_FALSE(r.frameExisted);
    EXPECT_EQ(r.exitCode, 2u) << r.log;
    EXPECT_NE(Find(r.log, GetParam().logged), std::string::npos) << r.log;
    EXPECT_EQ(Find(r.log, "Init Complete"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, CraleRefuses,
                         ::testing::Values(Refusal{L"@C:\\no\\such\\arguments.txt",
                                                   "arguments.txt cannot be read"},
                                           Refusal{L"/NOWINDOW /BOGUS", "unknown option: /BOGUS"},
                                           Refusal{L"/NOWINDOW /EXIT /OPEN", "/OPEN needs a value"},
                                           Refusal{L"/NOWINDOW /SOLOTRACK:first",
                                                   "/SOLOTRACK:first has a value that cannot be used"},
                                           Refusal{L"/REGSERVER", "/REGSERVER was not carried out"}));

TEST(CraleRun, AnArgumentFileThatNamesItselfIsReportedNotFollowed) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring path = std::wstring(temp) + L"crale_self_args.txt";
    {
        std::ofstream out(std::string(path.begin(), path.end()), std::ios::binary);
        out << "/NOLOGO @crale_self_args.txt";
    }
    RunResult r = RunCrale(L"\"@" + path + L"\"", false);
    EXPECT_FALSE(r.frameExisted);
    EXPECT_EQ(r.exitCode, 2u);
    EXPECT_NE(Find(r.log, "names itself"), std::string::npos) << r.log;
    DeleteFileW(path.c_str());
}

// Options whose part of the program is not there are reported, one line each; work left undone fails the run.
TEST(CraleRun, OptionsThatNothingServesAreReportedAndUndoneWorkFailsTheRun) {
    RunResult r = RunCrale(L"/NOWINDOW /EXIT /OPEN:C:\\a.crp /SCRIPT C:\\s.cs /SCRIPTARGS x /NOLOGO "
                           L"C:\\bare.wav",
                           false);
    EXPECT_EQ(r.exitCode, 2u) << r.log;
    for (const char* option :
         {"/SCRIPT was not carried out", "/SCRIPTARGS was not carried out", "The file C:\\a.crp could not be opened",
          "The file C:\\bare.wav could not be opened"})
        EXPECT_NE(Find(r.log, option), std::string::npos) << option << "\n" << r.log;

    r = RunCrale(L"/NOWINDOW /EXIT /NOLOGO /NODXGROVEL /COLORS:0", false);
    EXPECT_EQ(r.exitCode, 0u) << "options that only change how the program looks or starts do not fail it";
    EXPECT_NE(Find(r.log, "/NODXGROVEL was not carried out"), std::string::npos) << r.log;
    EXPECT_NE(Find(r.log, "/COLORS was not carried out"), std::string::npos) << r.log;
    EXPECT_EQ(Find(r.log, "/NOLOGO was not carried out"), std::string::npos) << "the splash reads NOLOGO itself";
}

} // namespace

namespace crale_run_prefs {

using cralerun::PumpFor;
using cralerun::RunCrale;

// A top-level window of the process with the class and caption, or null.
HWND FindOwnWindow(DWORD process, const wchar_t* className, const wchar_t* caption) {
    for (HWND w = FindWindowExW(nullptr, nullptr, className, caption); w;
         w = FindWindowExW(nullptr, w, className, caption)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == process && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

void Keys(std::initializer_list<WORD> keys, bool down) {
    for (WORD vk : keys) {
        INPUT in = {};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        SendInput(1, &in, sizeof in);
    }
}

} // namespace crale_run_prefs

TEST(CraleRun, PreferencesWithCtrlShiftShowTheInternalPageOfEveryPreference) {
    using namespace crale_run_prefs;
    bool plainShowedNothing = false;
    bool sheetSeen = false;
    bool gridSeen = false;
    int gridRows = -1;
    // Without its splash: under Xvfb, with no window manager, the keyboard focus stays with the splash's
    // window once it has been shown, and the held keys would not reach the frame.
    RunCrale(L"/NOLOGO", true, [&](HWND frame, DWORD process) {
        // Without Ctrl+Shift the program has no page of its own yet: nothing opens.
        SendMessageTimeoutW(frame, WM_COMMAND, 32313, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
        plainShowedNothing = !FindOwnWindow(process, L"#32770", L"Preferences");
        // With Ctrl and Shift held (the keys reach the frame, which has the focus) the internal page opens.
        SetForegroundWindow(frame);
        Keys({VK_CONTROL, VK_SHIFT}, true);
        // The command may overtake the key presses in the frame's queue (posted messages come before input):
        // it is given again until the sheet is there, since without the keys it does nothing.
        HWND sheet = nullptr;
        for (int i = 0; i < 200 && !sheet; ++i) {
            if (i % 10 == 0) {
                // Another window may have taken the foreground since the keys went down, and with it the
                // keys: the frame is brought back and the keys held again before each try.
                SetForegroundWindow(frame);
                Keys({VK_CONTROL, VK_SHIFT}, true);
                PostMessageW(frame, WM_COMMAND, 32313, 0);
            }
            PumpFor(25);
            sheet = FindOwnWindow(process, L"#32770", L"Preferences");
        }
        Keys({VK_SHIFT, VK_CONTROL}, false);
        sheetSeen = sheet != nullptr;
        if (!sheet) return;
        HWND grid = nullptr;
        for (int i = 0; i < 100 && !grid; ++i) {
            PumpFor(25);
            HWND page = FindWindowExW(sheet, nullptr, L"#32770", nullptr);
            grid = page ? FindWindowExW(page, nullptr, L"HvKrn_Spread_Class", nullptr) : nullptr;
        }
        gridSeen = grid != nullptr;
        if (grid) {
            HWND list = FindWindowExW(grid, nullptr, L"SysListView32", nullptr);
            gridRows = list ? static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) : -1;
        }
        PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
        for (int i = 0; i < 100 && FindOwnWindow(process, L"#32770", L"Preferences"); ++i) PumpFor(25);
    });
    EXPECT_TRUE(plainShowedNothing);
    EXPECT_TRUE(sheetSeen) << "Preferences with Ctrl+Shift opens the sheet";
    EXPECT_TRUE(gridSeen) << "its internal page holds the grid";
    EXPECT_GE(gridRows, 12) << "every framework preference at least";
}
