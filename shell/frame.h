// The main frame record and what the rest of the program asks of the frame: its window, the cover over its
// client area during modal tasks, the title, docked windows, command dispatch and the update fan-out.
#pragma once
#include <windows.h>

#include "shell/services/appupdate.h"

#include <stdint.h>

struct HvDockWindow;
struct IDropTarget;
typedef struct tHVLIST tHVLIST;

#define HVFRAME_LAYOUT_BLOCK_SIZE 3592

// Frame states.
enum : int32_t {
    HVFRAME_STATE_CREATED = 1,
    HVFRAME_STATE_READY = 2,   // after WM_CREATE
    HVFRAME_STATE_CLOSING = 3, // from WM_CLOSE on
    HVFRAME_STATE_DESTROYING = 4,
};

struct HvFrame {
    HWND window;
    HWND statusBar;
    HWND dockSite;      // the docked-window area along the bottom
    HWND mainTrackView; // the main timeline window in the area above (null until there is one)
    HWND cover;         // shown while the cover count is positive
    volatile LONG coverCount;
    HWND progressWindow; // the progress window of an outside job
    int32_t helpMode;
    int32_t helpCapture;
    HWND helpTopicWindow;
    HvDockWindow* activeDock; // the docked window last activated
    HvDockWindow* docks;      // open docked windows, newest first
    HvDockWindow* flyoutDock;
    HWND flyoutWindow;
    HWND taskPane;
    int32_t collapsedLayout;
    int32_t blockKeyRouting;
    int32_t state;
    int32_t dockSiteHeight;
    int32_t splitterDrag; // 1 while the splitter between the areas is dragged
    int32_t splitterOffset;
    wchar_t titlePrefix[40];
    // The frame's drag of an open list (from another program or a window of this one) and its OLE target.
    tHVLIST* dragList;
    HvDockWindow* dragHover; // the docked window the drag is over
    int32_t dragSourceKind;
    int32_t dragging;
    IDropTarget* dropTarget;
    // The current docked-window layout (settings record 101; HVDOCKLAYOUT, docklayout.h).
    alignas(8) uint8_t layoutBlock[HVFRAME_LAYOUT_BLOCK_SIZE];
};

// The frame record while the frame exists, else null.
HvFrame* HvFrame_Get();
HWND HvFrame_GetWindow();

// Private frame messages.
enum : UINT {
    // Posted by start-up when it is complete: the frame logs, runs the command line and tells the listeners.
    WM_HVFRAME_STARTUPCOMPLETE = WM_APP + 0x180,
    // Syncs the cover window with the cover count (posted when the count changed off the UI thread).
    WM_HVFRAME_SYNCCOVER = WM_APP + 0x181,
};

// WM_COPYDATA codes accepted by the frame.
enum : ULONG_PTR {
    HVFRAME_COPYDATA_COMMANDLINE = 1, // UTF-16 command line to run (the answer: its HRESULT)
    HVFRAME_COPYDATA_PROJECT = 2,     // UTF-16 project path: 1 and the frame comes to the front when it is
                                      // the current project's, else 0
};

// Counted cover of the frame's client area during modal background tasks; any thread.
void HvFrame_PushPlexiglass();
void HvFrame_PopPlexiglass();
int HvFrame_GetPlexiglassCount();

// The title is the prefix (progress of background tasks, may be empty), the current project's name with a
// mark while it has unsaved changes, and the application's title.
void HvFrame_SetTitlePrefix(const wchar_t* prefix);
// Writes the title again (the current project or its saved state changed).
void HvFrame_RefreshTitle();
// The taskbar button's progress: 0-100 (100 flashes the button once), negative clears it.
void HvFrame_SetTaskbarProgress(int percent);
// The frame is going: the taskbar button's progress object goes with it.
void HvFrame_ReleaseTaskbar();
// Closes the start-up splash window when it is still shown.
void HvFrame_CloseSplash();
HWND HvFrame_GetProgressWindow();
void HvFrame_SetProgressWindow(HWND window);

bool HvFrame_IsCollapsedLayout();
void HvFrame_SetCollapsedLayout(bool collapsed);
// While set, the message loop routes no keys through the key maps.
void HvFrame_BlockKeyRouting(bool block);
bool HvFrame_IsKeyRoutingBlocked();
// The main timeline window: placed in the area above the docked windows.
void HvFrame_SetMainView(HWND view);
// Lays the frame's children out again.
void HvFrame_Layout();

// Docked windows.
HvDockWindow* HvFrame_FindDockWindow(int windowId);
// The docked window that holds the keyboard focus, or null.
HvDockWindow* HvFrame_GetFocusedDockWindow();
HvDockWindow* HvFrame_GetActiveDockWindow();
void HvFrame_SetActiveDockWindow(HvDockWindow* dock);

// The frame's drag of an open list: BeginDrag answers nonzero when the frame takes the drag (sourceKind -1
// for a drag from outside the program); DragOver routes the screen point to the docked window under it and
// answers the cursor id to show (HVDOCK_DRAG_REFUSED for no drop); Drop hands the list to the window under
// the point, or opens it when no window takes it; EndDrag tells the hovered window that the drag left.
int HvFrame_BeginDrag(HvFrame* frame, tHVLIST* list, int sourceKind);
UINT HvFrame_DragOver(HvFrame* frame, tHVLIST* list, POINT screen);
void HvFrame_EndDrag(HvFrame* frame);
HRESULT HvFrame_Drop(HvFrame* frame, tHVLIST* list, POINT screen, int rightButton);
// The frame's OLE drop target (registered when the frame is created, revoked when it goes): Register answers
// 0 or E_OUTOFMEMORY; Revoke 0, or 1 when the frame had none.
HRESULT HvFrame_RegisterDropTarget(HvFrame* frame);
HRESULT HvFrame_RevokeDropTarget(HvFrame* frame);

// Command dispatch. A handler answers nonzero when it ran the command. The frame's WM_COMMAND asks the
// handlers whose range holds the id, newest registration first.
typedef int (*PFNHVFRAMECOMMAND)(void* context, UINT id, UINT code, HWND control);
HRESULT HvFrame_RegisterCommands(UINT first, UINT last, PFNHVFRAMECOMMAND handler, void* context);
void HvFrame_UnregisterCommands(PFNHVFRAMECOMMAND handler, void* context);
// S_OK when a handler ran the command; 0x8004E00A when none knows it.
HRESULT HvFrame_DispatchCommand(UINT id, UINT code, HWND control);

// The update fan-out: every flush of the update words reaches the listeners (the timeline, video services,
// scripting events, control surfaces, the transport) and the open docked windows.
typedef void (*PFNHVFRAMEUPDATELISTENER)(uint64_t first, uint64_t second, void* context);
HRESULT HvFrame_AddUpdateListener(PFNHVFRAMEUPDATELISTENER listener, void* context);
void HvFrame_RemoveUpdateListener(PFNHVFRAMEUPDATELISTENER listener, void* context);
// The main toolbar's refresh on update bits 0x200 and 0x1000 of the first mask (null until there is one).
typedef void (*PFNHVTOOLBARUPDATE)(void* toolbar);
void HvFrame_SetMainToolbarUpdate(PFNHVTOOLBARUPDATE update, void* toolbar);

// Close queries: asked in order when the frame is asked to close (after background tasks were stopped);
// a query answering nonzero keeps the frame open (the save question, the scripting host).
typedef int (*PFNHVFRAMECLOSEQUERY)(void* context);
HRESULT HvFrame_AddCloseQuery(PFNHVFRAMECLOSEQUERY query, void* context);
void HvFrame_RemoveCloseQuery(PFNHVFRAMECLOSEQUERY query, void* context);

// Start-up complete: what the frame runs when the start-up-complete message arrives, after the log line and
// the command line (the scripting start-up event, the control surfaces).
typedef void (*PFNHVSTARTUPCOMPLETE)(void* context);
HRESULT HvFrame_AddStartupCompleteHandler(PFNHVSTARTUPCOMPLETE handler, void* context);
void HvFrame_RemoveStartupCompleteHandler(PFNHVSTARTUPCOMPLETE handler, void* context);
bool HvFrame_IsStartupComplete();
