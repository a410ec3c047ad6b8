#include "shell/videopreviewdock.h"

#include "shell/dockwindow.h"
#include "shell/frame.h"
#include "shell/maintimeline.h"
#include "shell/services/dockkinds.h"
#include "shell/services/shelltext.h"
#include "audio/engine/transportops.h"
#include "project/currentproject.h"
#include "timeline/view/tvview.h"
#include "windows/preview/videopreview.h"

namespace {

constexpr UINT kTitleText = 16876;
// Keys without a binding of their own (Space, Esc) stay with the window.
constexpr uint32_t kDockFlags = HVDOCK_F_DOCKED | HVDOCK_F_PLAINKEYS;

LRESULT DockMessage(HvDockWindow* dock, UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    const LRESULT result = VideoPreview_WindowProc(dock->window, message, wParam, lParam, &handled);
    return handled ? result : HvDockWindow_DefProc(dock, message, wParam, lParam);
}

HRESULT DockInit(HvDockWindow*, const WINDOWPLACEMENT*, void*) {
    return VideoPreview_Init();
}

void DockRelease(HvDockWindow*) {
    VideoPreview_Release();
}

const HvDockWindowOps kDockOps = {DockMessage, nullptr, DockInit, DockRelease, nullptr, nullptr, nullptr};

int64_t Cursor() {
    return TrackView_GetCursor(MainTimeline_GetView());
}

int64_t PlayPosition() {
    return HvTransport_GetPosition(0);
}

int IsPlaying() {
    return TrackView_IsPlaying(MainTimeline_GetView()) ? 1 : 0;
}

void TogglePlay() {
    if (CHvTrackView* view = MainTimeline_GetView()) TrackView_TogglePlay(view, 0);
}

void StopPlay() {
    if (CHvTrackView* view = MainTimeline_GetView()) TrackView_Stop(view, 0);
}

HVPROJECT* Project() {
    return App_GetCurrentProject();
}

int OnCommand(void*, UINT, UINT, HWND) {
    VideoPreview_ShowOrClose(0);
    return 1;
}

void OnUpdate(uint64_t first, uint64_t second, void*) {
    VideoPreview_OnUpdate(first, second);
}

} // namespace

int VideoPreview_ShowOrClose(int close) {
    if (HWND window = VideoPreview_GetWindow()) {
        HvDockWindow* dock = HvDockWindow_FromWindow(window);
        const bool floating = dock && (dock->flags & HVDOCK_F_UNDOCKED);
        if (close || (floating && GetForegroundWindow() == window)) {
            DestroyWindow(window);
            return 1;
        }
        if (dock) HvFrame_SetActiveDockWindow(dock);
        SetFocus(window);
        return 1;
    }
    if (close) return 0;
    wchar_t title[128] = L"Video Preview";
    Shell_LoadString(kTitleText, title, 128);
    HvDockWindow* dock = HvDockWindow_Create(kDockFlags, VIDEOPREVIEW_DOCK_KIND, &kDockOps, title, nullptr,
                                             VIDEOPREVIEW_DOCK_KIND, nullptr, 0, nullptr);
    if (!dock) return 0;
    HvFrame_SetDockWindowOfKind(VIDEOPREVIEW_DOCK_KIND, dock->window);
    return 1;
}

void Shell_InstallVideoPreview() {
    const VideoPreviewHost host = {Cursor, PlayPosition, IsPlaying, TogglePlay, StopPlay, HvFrame_GetWindow, Project};
    VideoPreview_SetHost(&host);
    HvFrame_RegisterCommands(ID_VIDEOPREVIEW_SHOW, ID_VIDEOPREVIEW_SHOW, OnCommand, nullptr);
    HvFrame_AddUpdateListener(OnUpdate, nullptr);
}

void Shell_UninstallVideoPreview() {
    HvFrame_RemoveUpdateListener(OnUpdate, nullptr);
    HvFrame_UnregisterCommands(OnCommand, nullptr);
    if (HWND window = VideoPreview_GetWindow()) DestroyWindow(window);
    VideoPreview_SetHost(nullptr);
}
