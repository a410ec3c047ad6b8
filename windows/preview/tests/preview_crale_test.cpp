// crale.exe shows a project made by the test in its video preview window: View > Video Preview opens it, the
// picture on screen is the frame renderer's frame at the edit cursor, it follows the cursor when that moves,
// and playback presents frames paced by the playback clock.
#include "../../../shell/tests/crale_runner.h"
#include "cratest/ffmpeg.h"
#include "project/persist/project_file_save.h"
#include "video2/render/slicebuild/tests/render_fixture.h"
#include "windows/preview/videopreview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace preview_crale_test {

using rendertest::kFrame;
using rendertest::kHeight;
using rendertest::kWidth;
using rendertest::Picture;

struct Found {
    DWORD process;
    const wchar_t* className;
    HWND window;
};

HWND FindVisibleChild(DWORD process, const wchar_t* className) {
    Found found{process, className, nullptr};
    EnumWindows(
        [](HWND top, LPARAM p) -> BOOL {
            auto* f = reinterpret_cast<Found*>(p);
            DWORD pid = 0;
            GetWindowThreadProcessId(top, &pid);
            if (pid != f->process) return TRUE;
            EnumChildWindows(
                top,
                [](HWND w, LPARAM q) -> BOOL {
                    auto* g = reinterpret_cast<Found*>(q);
                    wchar_t cls[64] = L"";
                    GetClassNameW(w, cls, 64);
                    if (std::wcscmp(cls, g->className) != 0 || !IsWindowVisible(w)) return TRUE;
                    g->window = w;
                    return FALSE;
                },
                p);
            return f->window ? FALSE : TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.window;
}

// The picture's rectangle in the output window, as the window places a frame scaled to fill it keeping its
// shape, in screen coordinates.
RECT PictureOnScreen(HWND output) {
    RECT client{};
    GetClientRect(output, &client);
    const double W = client.right, H = client.bottom;
    double w = kWidth, h = kHeight;
    if (w * H / h > W) {
        h = std::floor(h * W / w + 0.5);
        w = W;
    } else {
        w = std::floor(w * H / h + 0.5);
        h = H;
    }
    POINT origin{static_cast<LONG>((W - w) / 2), static_cast<LONG>((H - h) / 2)};
    ClientToScreen(output, &origin);
    return RECT{origin.x, origin.y, origin.x + static_cast<LONG>(w), origin.y + static_cast<LONG>(h)};
}

// Top-down 32-bit pixels of a screen rectangle.
std::vector<uint32_t> Capture(const RECT& r) {
    const int width = r.right - r.left, height = r.bottom - r.top;
    std::vector<uint32_t> pixels;
    if (width <= 0 || height <= 0) return pixels;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    if (bits) pixels.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + size_t(width) * height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// How many screen pixels differ from the frame scaled onto them: each screen pixel must equal one of the frame's
// pixels next to the one it maps to (scalers round the mapping their own way). Colours are compared as drawn:
// the premultiplied colour channels, alpha ignored.
int Mismatches(const std::vector<uint32_t>& screen, const RECT& r, const Picture& frame, int limit) {
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (screen.size() != size_t(width) * height) return width * height + 1;
    static const int kAround[9][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    int bad = 0;
    for (int y = 0; y < height && bad <= limit; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t got = screen[size_t(y) * width + x] & 0xFFFFFF;
            const int fx = x * frame.width / width, fy = y * frame.height / height;
            bool match = false;
            for (const auto& d : kAround) {
                const int sx = fx + d[0], sy = fy + d[1];
                if (sx < 0 || sy < 0 || sx >= frame.width || sy >= frame.height) continue;
                // The frame's rows are bottom-up.
                const uint8_t* p = frame.at(sx, frame.height - 1 - sy);
                if (((uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0]) == got) {
                    match = true;
                    break;
                }
            }
            bad += !match;
        }
    }
    return bad;
}

// Waits (bounded) until the child's process log holds a text.
bool WaitForLog(const std::string& text) {
    for (int i = 0; i < 300; ++i) {
        if (cralerun::ReadProcessLog().find(text) != std::string::npos) return true;
        cralerun::PumpFor(50);
    }
    return false;
}

class PreviewCrale : public rendertest::RenderTest {
protected:
    std::wstring SaveProject(const wchar_t* name, int64_t frames) {
        using namespace rendertest;
        HVMEDIA* pattern = OpenMedia(TestMedia().avi);
        HVMEDIA* bars = OpenMedia(TestMedia().avi2);
        EXPECT_TRUE(pattern && bars);
        HVTRACK* top = AddVideoTrack();
        HVTRACK* bottom = AddVideoTrack();
        AddEvent(top, pattern, 0, frames * kFrame);
        AddEvent(bottom, bars, 5 * kFrame, (frames - 5) * kFrame);
        Update();
        folder = cratest::TempFolder(name);
        const std::wstring path = folder + L"project.crp";
        EXPECT_EQ(ProjectFile_SaveToTempAndMove(path.c_str(), project, 0, nullptr), S_OK);
        return path;
    }
    std::wstring folder;
};

// The frame of the project the window shows, or -1 when it shows none of them.
int ShownFrame(HWND output, const std::vector<Picture>& frames) {
    const RECT r = PictureOnScreen(output);
    const std::vector<uint32_t> screen = Capture(r);
    const int area = (r.right - r.left) * (r.bottom - r.top);
    for (size_t n = 0; n < frames.size(); ++n)
        if (Mismatches(screen, r, frames[n], area / 1000) <= area / 1000) return static_cast<int>(n);
    return -1;
}

TEST_F(PreviewCrale, ViewVideoPreviewShowsTheFrameAtTheCursorAndFollowsIt) {
    constexpr int64_t kFrames = 30;
    const std::wstring projectPath = SaveProject(L"crale_preview_window", kFrames);
    std::vector<Picture> frames(kFrames);
    for (int64_t n = 0; n < kFrames; ++n) ASSERT_TRUE(Render(n, &frames[n]));

    int firstShown = -2, movedShown = -2;
    bool noWindowBefore = false, played = false;
    cralerun::RunOptions options;
    options.closeIt = true;
    options.whileUp = [&](HWND frame, DWORD process) {
        noWindowBefore = FindVisibleChild(process, VIDEOPREVIEW_OUTPUT_CLASS) == nullptr;
        // View > Video Preview.
        PostMessageW(frame, WM_COMMAND, MAKEWPARAM(ID_VIDEOPREVIEW_SHOW, 0), 0);
        HWND output = nullptr;
        for (int i = 0; i < 400 && !output; ++i) {
            Sleep(25);
            output = FindVisibleChild(process, VIDEOPREVIEW_OUTPUT_CLASS);
        }
        ASSERT_NE(output, nullptr) << "the preview window opens";
        // Nothing else may cover what is captured.
        SetWindowPos(frame, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        const ULONGLONG firstBy = GetTickCount64() + 20000;
        while ((firstShown = ShownFrame(output, frames)) != 0 && GetTickCount64() < firstBy) Sleep(25);
        HWND timeline = FindVisibleChild(process, L"QuenmarkInc_TrackView");
        ASSERT_NE(timeline, nullptr);
        // Space plays the project to its end: the preview presents its frames paced by the playback clock.
        if (WaitForLog("audio: the output device started")) {
            PostMessageW(timeline, WM_KEYDOWN, VK_SPACE, 0x00390001);
            PostMessageW(timeline, WM_KEYUP, VK_SPACE, 0xC0390001);
            played = WaitForLog("VideoRender msElapsed:") && WaitForLog("audio: playback stopped at ");
        }
        // The cursor goes home and then right, a step at a time: the picture follows it into the next frames.
        PostMessageW(timeline, WM_KEYDOWN, VK_HOME, 0x01470001);
        PostMessageW(timeline, WM_KEYUP, VK_HOME, 0xC1470001);
        const ULONGLONG movedBy = GetTickCount64() + 30000;
        while (movedShown <= 0 && GetTickCount64() < movedBy) {
            PostMessageW(timeline, WM_KEYDOWN, VK_RIGHT, 0x014D0001);
            PostMessageW(timeline, WM_KEYUP, VK_RIGHT, 0xC14D0001);
            const ULONGLONG stepBy = GetTickCount64() + 500;
            while ((movedShown = ShownFrame(output, frames)) <= 0 && GetTickCount64() < stepBy) Sleep(25);
        }
        SetWindowPos(frame, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    };
    const cralerun::RunResult r = cralerun::RunCrale(L"\"-OPEN:" + projectPath + L"\"", options);
    EXPECT_TRUE(noWindowBefore) << "the preview is closed until the user opens it";
    EXPECT_EQ(firstShown, 0) << "the frame at the cursor (0) is on screen";
    EXPECT_GT(movedShown, 0) << "after the cursor moved, the picture is another frame of the project";
    EXPECT_LT(r.exitCode, 3u) << r.errors << "\n" << r.log;
    ASSERT_TRUE(played) << r.log;
    // "... Presented:\t<n>\tDropped:\t<m>": every frame of the project was drawn or counted as dropped, and
    // frames were drawn.
    const size_t at = r.log.find("Presented:\t");
    ASSERT_NE(at, std::string::npos) << r.log;
    const long presented = std::strtol(r.log.c_str() + at + 11, nullptr, 10);
    const size_t dropAt = r.log.find("Dropped:\t", at);
    ASSERT_NE(dropAt, std::string::npos) << r.log;
    const long dropped = std::strtol(r.log.c_str() + dropAt + 9, nullptr, 10);
    const size_t stopAt = r.log.find("audio: playback stopped at ");
    ASSERT_NE(stopAt, std::string::npos) << r.log;
    const long long stoppedAt = std::strtoll(r.log.c_str() + stopAt + 27, nullptr, 10);
    EXPECT_GT(presented, 0) << r.log;
    EXPECT_GE(dropped, 0);
    // Each frame the clock passed through was drawn once or counted as dropped, none beyond where it stopped.
    EXPECT_LE(presented + dropped, stoppedAt / kFrame + 1) << r.log;
}

} // namespace preview_crale_test
