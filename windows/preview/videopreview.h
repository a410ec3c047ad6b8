// The video preview window: the docked tool window that shows the project's video at the edit cursor and
// while it plays. The window's procedure and its outputs live here; the frame's docked-window machinery (in the
// shell) creates the window and forwards its messages, and installs the host table through which the preview
// reads the timeline's cursor and the transport. Every free function does nothing while the window is closed.
#pragma once
#include <windows.h>

#include <stdint.h>

struct HVPROJECT;
struct IHvAXVideoPreview;

// What the preview asks of the program around it; the shell installs it at start-up.
struct VideoPreviewHost {
    int64_t (*cursor)();        // the main timeline's edit cursor
    int64_t (*playPosition)();  // the transport's position while it plays (the playback clock)
    int (*isPlaying)();         // the transport plays the project
    void (*togglePlay)();
    void (*stop)();
    HWND (*frame)();            // the frame window (for idle messages)
    HVPROJECT* (*project)();    // the current project
};
void VideoPreview_SetHost(const VideoPreviewHost* host);

// The window class names and the private messages of the window.
#define VIDEOPREVIEW_OUTPUT_CLASS L"Crale.Class.VideoPreview.Output"
enum : UINT {
    WM_VIDEOPREVIEW_AUTOSIZE = 1838, // lay out again (wParam: choose the size, lParam: force); VideoPreview_Relayout
    WM_VIDEOPREVIEW_SIZETOVIDEO = 1859,
};
// The dock's kind and the output window's child id.
enum : int {
    VIDEOPREVIEW_DOCK_KIND = 4,
    VIDEOPREVIEW_OUTPUT_ID = 100,
};
// Commands of the window.
enum : UINT {
    ID_VIDEOPREVIEW_SHOW = 32222,
    ID_VIDEOPREVIEW_BACKGROUND_WHITE = 1889,
    ID_VIDEOPREVIEW_BACKGROUND_BLACK = 1890,
    ID_VIDEOPREVIEW_BACKGROUND_DEFAULT = 1891,
    ID_VIDEOPREVIEW_SIMULATEASPECT = 1893,
    ID_VIDEOPREVIEW_SCALETOFIT = 1894,
};

// The docked window's operations: before the window exists (a negative result aborts the creation), every
// message of the window, and the release of the record.
HRESULT VideoPreview_Init();
LRESULT VideoPreview_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* handled);
void VideoPreview_Release();
// The preview window while it is open.
HWND VideoPreview_GetWindow();

// The outputs: built when the window is created, bound to the current project.
HRESULT VideoPreview_BuildOutputs();
void VideoPreview_ReleaseOutputs();
void VideoPreview_SetProject(HVPROJECT* project, int force);
// Shows the frame at time (negative: the edit cursor) on output index; with force it returns once the frame is
// drawn. 1 when nothing was requested, else the renderer's result.
HRESULT VideoPreview_ShowFrameAt(int64_t time, int index, int force, int reserved);
void VideoPreview_RefreshAtCursor();
void VideoPreview_SuspendOutput();
void VideoPreview_ResumeOutput();
void VideoPreview_InvalidatePanes(int, int);
// The transport started or stopped playing the project.
void VideoPreview_OnPlayStarted();
void VideoPreview_OnPlayStopped();
// The update broadcast's change masks.
void VideoPreview_OnUpdate(uint64_t first, uint64_t second);
// The renderer of an output, for the status and the tests (no reference added).
IHvAXVideoPreview* VideoPreview_GetRenderer(int index);
// The picture rectangle in the output window's client coordinates.
RECT VideoPreview_GetPictureRect();
