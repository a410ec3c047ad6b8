// Keyboard trimming in the running program: the keypad chooses an event's edge on the timeline, which marks it,
// trims it by a frame, and File > Save keeps the trimmed event.
#include "crale_projects.h"
#include "crale_runner.h"

#include "cratest/window_capture.h"
#include "media/mpool/tests/wav_writer.h"
#include "project/events.h"
#include "project/projectaccess.h"
#include "project/track.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>

namespace crale_edgeedit_run_test {

using craleproj::kSecond;

constexpr uint32_t kEdgeMark = 0xFFAA00; // the bar the timeline draws inside the edited edge
constexpr UINT kFileSave = 32132;

bool WaitUntil(const std::function<bool()>& done, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > milliseconds) return false;
        cratest::PumpMessages(20);
    }
    return true;
}

FILETIME WriteTime(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

void PostKey(HWND window, UINT key) {
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(window, WM_KEYDOWN, key, 1 | scan);
    PostMessageW(window, WM_KEYUP, key, 1 | scan | (LPARAM(1) << 30) | (LPARAM(1) << 31));
}

TEST(CraleEdgeEdit, TheKeypadMarksTheEventsEndTrimsItByAFrameAndTheSavedProjectKeepsIt) {
    const std::wstring folder = TestFolder(L"crale_edgeedit");
    const std::wstring sound = folder + L"tone.wav", path = folder + L"edges.crp";
    ASSERT_TRUE(WriteBytes(sound, MakeToneWav(8000, 1, 8000 * 6)));
    craleproj::WriteProject(path, sound, 1, 2, 4 * kSecond, 2 * kSecond);
    const FILETIME before = WriteTime(path);

    bool marked = false, saved = false;
    size_t markPixels = 0;
    cralerun::RunOptions options;
    options.closeIt = true;
    options.whileUp = [&](HWND frame, DWORD) {
        HWND timeline = FindWindowExW(frame, nullptr, L"QuenmarkInc_TrackView", nullptr);
        ASSERT_NE(timeline, nullptr);
        // The project opens in the background: a key that arrives before it is current finds no event.
        ASSERT_TRUE(WaitUntil(
            [&] {
                wchar_t title[256] = {};
                GetWindowTextW(frame, title, 256);
                return std::wcsstr(title, L"edges") != nullptr;
            },
            20000))
            << "the project became current";
        // With the cursor at the start and nothing selected, the event under the cursor gives its end.
        PostKey(timeline, VK_NUMPAD9);
        marked = WaitUntil(
            [&] {
                SetForegroundWindow(frame);
                markPixels = cratest::CaptureClientFromScreen(timeline).Count(kEdgeMark);
                return markPixels > 20;
            },
            15000);
        if (!marked)
            cratest::SavePng(cratest::CaptureClientFromScreen(timeline), cratest::ArtifactFolder() + L"\\edgeedit_run.png");
        PostKey(timeline, VK_NUMPAD1);
        PostMessageW(frame, WM_COMMAND, MAKEWPARAM(kFileSave, 0), 0);
        saved = WaitUntil(
            [&] {
                const FILETIME now = WriteTime(path);
                return CompareFileTime(&before, &now) != 0;
            },
            20000);
    };
    cralerun::RunResult r = cralerun::RunCrale(L"\"" + path + L"\"", options);
    EXPECT_TRUE(marked) << "the edited edge is drawn (" << markPixels << " pixels)\n" << r.log;
    ASSERT_TRUE(saved) << r.log;
    EXPECT_EQ(r.exitCode, 0u) << r.log;

    craleproj::ReadBack back(path);
    ASSERT_EQ(back.result, S_OK) << r.log;
    HVTRACK* track = Project_GetTrack(back.project, 0);
    ASSERT_EQ(Track_GetEventCount(track), 2);
    const HVEVENT* first = Track_GetEvent(track, 0);
    EXPECT_EQ(first->start, 0);
    const int64_t cut = 2 * kSecond - first->length;
    EXPECT_GT(cut, kSecond / 61) << "one frame shorter at any frame rate up to 60";
    EXPECT_LE(cut, kSecond / 23);
    EXPECT_EQ(Track_GetEvent(track, 1)->length, 2 * kSecond) << "the other event is untouched";
}

} // namespace crale_edgeedit_run_test
