// The cover over the frame while modal background tasks run, and the frame's other windows of the moment:
// the start-up splash, an outside job's progress window and the taskbar button's progress.
#include "shell/frame.h"
#include "shell/frame_internal.h"
#include "shell/splash.h"

#include "rizu/divazaz/hvexec.h"
#include "rizu/hvtaskbarif.h"

#include <shobjidl.h>

namespace {

constexpr wchar_t kCoverClass[] = L"Crale.Class.Plexiglass";

HWND g_progressWindow = nullptr;
HWND g_focusBeforeCover = nullptr;

// The cover takes the mouse and the keyboard; it paints nothing, so the frame keeps its look underneath.
LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_SETCURSOR:
            SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
            return TRUE;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATEANDEAT;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MOUSEWHEEL:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

HWND CreateCover(HWND frame) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExW(instance, kCoverClass, &wc)) {
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = CoverProc;
        wc.hInstance = instance;
        wc.lpszClassName = kCoverClass;
        if (!RegisterClassExW(&wc)) return nullptr;
    }
    RECT r;
    HvFrame_GetCoverRect(&r);
    return CreateWindowExW(WS_EX_TRANSPARENT | WS_EX_NOPARENTNOTIFY, kCoverClass, L"", WS_CHILD | WS_VISIBLE,
                           r.left, r.top, r.right - r.left, r.bottom - r.top, frame, nullptr, instance,
                           nullptr);
}

bool OnFrameThread(HWND frame) {
    return GetWindowThreadProcessId(frame, nullptr) == GetCurrentThreadId();
}

void RequestSync() {
    HvFrame* f = HvFrame_Get();
    if (!f || !f->window) return;
    if (OnFrameThread(f->window))
        HvFrame_SyncCover();
    else
        PostMessageW(f->window, WM_HVFRAME_SYNCCOVER, 0, 0);
}

} // namespace

void HvFrame_PushPlexiglass() {
    if (HvFrame* f = HvFrame_Get()) {
        InterlockedIncrement(&f->coverCount);
        RequestSync();
    }
}

void HvFrame_PopPlexiglass() {
    HvFrame* f = HvFrame_Get();
    if (!f) return;
    // The count never goes below 0.
    LONG count = f->coverCount;
    while (count > 0) {
        LONG seen = InterlockedCompareExchange(&f->coverCount, count - 1, count);
        if (seen == count) break;
        count = seen;
    }
    RequestSync();
}

int HvFrame_GetPlexiglassCount() {
    HvFrame* f = HvFrame_Get();
    return f ? static_cast<int>(InterlockedCompareExchange(&f->coverCount, 0, 0)) : 0;
}

void HvFrame_SyncCover() {
    HvFrame* f = HvFrame_Get();
    if (!f || !f->window) return;
    const bool wanted = InterlockedCompareExchange(&f->coverCount, 0, 0) > 0;
    const bool shown = f->cover && IsWindow(f->cover);
    CHvApp* app = HvGetApp();
    if (wanted && !shown) {
        g_focusBeforeCover = GetFocus();
        f->cover = CreateCover(f->window);
        if (f->cover) {
            SetWindowPos(f->cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            if (app) app->SetMainOverlay(f->cover);
            // Keys go nowhere while covered, except to windows outside the frame.
            if (g_focusBeforeCover && IsChild(f->window, g_focusBeforeCover)) SetFocus(f->cover);
        }
    } else if (!wanted && shown) {
        HvFrame_DestroyCover();
        if (g_focusBeforeCover && IsWindow(g_focusBeforeCover)) SetFocus(g_focusBeforeCover);
        g_focusBeforeCover = nullptr;
    }
}

void HvFrame_DestroyCover() {
    HvFrame* f = HvFrame_Get();
    if (!f || !f->cover) return;
    HWND cover = f->cover;
    f->cover = nullptr;
    if (CHvApp* app = HvGetApp())
        if (app->GetMainOverlay() == cover) app->SetMainOverlay(nullptr);
    if (IsWindow(cover)) DestroyWindow(cover);
}

void HvFrame_CloseSplash() {
    Shell_CloseSplash();
}

HWND HvFrame_GetProgressWindow() {
    return g_progressWindow && IsWindow(g_progressWindow) ? g_progressWindow : nullptr;
}

void HvFrame_SetProgressWindow(HWND window) {
    g_progressWindow = window;
}

void HvFrame_SetTaskbarProgress(int percent) {
    HWND frame = HvFrame_GetWindow();
    if (!frame || !OnFrameThread(frame)) return;
    CHvTaskbarInterface* taskbar = CHvTaskbarInterface::Get();
    if (!taskbar) return;
    taskbar->Attach(frame);
    if (percent < 0)
        taskbar->Clear();
    else
        taskbar->SetProgress(percent > 100 ? 100 : percent);
}

void HvFrame_ReleaseTaskbar() {
    CHvTaskbarInterface::DestroyGlobal();
}
