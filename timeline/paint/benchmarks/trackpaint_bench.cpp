// Painting speed of the track area: a project of 3,000 events redrawn whole and after a one-event
// invalidation, beside a plain BitBlt of the same window size, all in one run.
#include "timeline/edit/mainview.h"
#include "timeline/view/tvview.h"

#include "cratest/crash_guard.h"
#include "project/events.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/tracklist.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int64_t kSecond = 10000000;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename F> double TimeMs(F&& f, int runs) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        auto a = std::chrono::steady_clock::now();
        f();
        auto b = std::chrono::steady_clock::now();
        t.push_back(std::chrono::duration<double, std::milli>(b - a).count());
    }
    return Median(t);
}

} // namespace

int main() {
    cratest::InstallCrashGuard();
    HVPROJECT* project = Project_Create(0, 0);
    if (!project) return 1;
    const int tracks = 10, perTrack = 300;
    for (int t = 0; t < tracks; ++t) {
        HVTRACK* track = nullptr;
        Project_InsertTrack(&track, project, t % 3 == 0 ? 3 : 2, -1, nullptr, 0);
        track->height = 48;
        for (int i = 0; i < perTrack; ++i) {
            HVEVENT* e = nullptr;
            Project_AddEventToTrack(&e, project, track, (i * 2 + (t % 2)) * kSecond, kSecond + kSecond / 2);
        }
    }
    auto* view = static_cast<CHvTrackView*>(calloc(1, sizeof(CHvTrackView)));
    MainTrackView_Init(view, nullptr, project);
    RECT rect = {0, 0, 1600, 700};
    HWND window = TrackView_CreateWindow(view, nullptr, WS_POPUP | WS_VISIBLE, &rect);
    if (!window) {
        std::printf("no window (a display is needed)\n");
        return 1;
    }
    TrackView_SetProjectLength(view, 620 * kSecond);
    TrackView_SetVisibleRange(view, 0, 620 * kSecond, 1); // every event on screen
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    const int runs = 40;
    const double full = TimeMs(
        [&] {
            InvalidateRect(window, nullptr, FALSE);
            UpdateWindow(window);
        },
        runs);
    HVEVENT* one = Track_GetEvent(Project_GetTrack(project, 4), 150);
    RECT r = {TrackView_TimeToX(view, one->start) - 1, 0, TrackView_TimeToXCeil(view, one->start + one->length) + 1, 700};
    const double single = TimeMs(
        [&] {
            InvalidateRect(window, &r, FALSE);
            UpdateWindow(window);
        },
        runs * 5);
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 1600, 700);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const double blit = TimeMs([&] { BitBlt(screen, 0, 0, 1600, 700, memory, 0, 0, SRCCOPY); GdiFlush(); }, runs);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    std::printf("track area of 1600 x 700 pixels, %d events on screen\n", tracks * perTrack);
    std::printf("full redraw:            %8.3f ms\n", full);
    std::printf("one-event invalidation: %8.3f ms\n", single);
    std::printf("plain BitBlt 1600x700:  %8.3f ms\n", blit);
    DestroyWindow(window);
    TrackView_Release(view);
    TrackView_SetMain(nullptr);
    free(view);
    Project_Close(project, 0, 1);
    return 0;
}
