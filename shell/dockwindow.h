// Docked windows: tool windows that live in the frame's docked-window area (or float beside the frame), each
// a record with an operations table. The frame keeps the open ones, finds them by window id and kind, routes
// keys to them and hands them the update broadcast.
#pragma once
#include "hvcore/hvlist.h"

#include <windows.h>

#include <stdint.h>

struct HvDockWindow;

// Dock flags.
enum : uint32_t {
    HVDOCK_F_DOCKED = 0x2, // a child of the dock site, unless HVDOCK_F_UNDOCKED is set too
    HVDOCK_F_UNDOCKED = 0x4,
    HVDOCK_F_PLAINKEYS = 0x4000,     // keys without a binding of their own stay with the window
    HVDOCK_F_KEYSTOACTIVE = 0x80000, // keys go to the frame's active docked window instead
};

// The message the update broadcast sends to each docked window's message operation (a call, not a window
// message): wParam and lParam point at the first and second 64-bit change masks.
#define WM_HVDOCK_UPDATE (WM_APP + 0x190)

// Operations, in slot order.
struct HvDockWindowOps {
    // 1: every window message (WM_CREATE included: -1 fails the creation); the message's result.
    LRESULT (*message)(HvDockWindow* dock, UINT message, WPARAM wParam, LPARAM lParam);
    // 2: the window's parent changed (null before the window exists and when it is detached).
    void (*parentChanged)(HvDockWindow* dock, HWND parent);
    // 3: before the window is created; a negative result fails the creation.
    HRESULT (*initialise)(HvDockWindow* dock, const WINDOWPLACEMENT* placement, void* userData);
    // 4: the docked window goes away (also when creating it failed).
    void (*release)(HvDockWindow* dock);
    // 5: a pointer position over the window (x in the low, y in the high 32 bits, screen coordinates); a
    // hit-test code, or 0 for the default.
    LRESULT (*hitTest)(HvDockWindow* dock, int64_t point);
    // Key routing: nonzero when the hook consumed the key message.
    int (*keyHook)(HvDockWindow* dock, const MSG* message);
    // Key routing: a bound command with its modifier word and the key message's data.
    void (*command)(HvDockWindow* dock, UINT command, UINT modifiers, LPARAM keyData);
    // Drag and drop: an open list dragged over the window (screen point) with a HVDOCK_DRAG_* notification
    // (the list may be null for a leave); a cursor id, HVDOCK_DRAG_REFUSED to show that nothing drops here.
    LRESULT (*drag)(HvDockWindow* dock, tHVLIST* list, POINT screen, int notification);
};

// Drag notifications of a docked window.
enum : int {
    HVDOCK_DRAG_OVER = 0,
    HVDOCK_DRAG_LEAVE = 1,  // the drag left the window or ended
    HVDOCK_DRAG_DROPRIGHT = 2, // released while the right button was held
    HVDOCK_DRAG_DROP = 3,
};
// The "no" cursor id: the drag is refused over the window.
#define HVDOCK_DRAG_REFUSED 32648

struct HvDockWindow {
    const HvDockWindowOps* ops;
    HWND window;
    uint32_t flags;
    int32_t windowId;
    tHVLIST* keyMap; // the window's own binding list (null: none)
    // Border deltas: what turns a client size into a window size.
    int32_t borderLeft, borderTop, borderRight, borderBottom;
    int32_t kind; // the frame's docked-window kind (-1: none)
    void* userData;
    WINDOWPLACEMENT placement;
    uint32_t recordSize;
    HvDockWindow* next; // the frame's list
    wchar_t title[128];
};

// Window ids of docked windows without a layout slot.
#define HVDOCK_ID_MAINTOOLBAR 101
#define HVDOCK_ID_FLYOUT 450
// Window ids below this take their placement from the docked-window layout block.
#define HVDOCK_ID_LAYOUT_LIMIT 25

#define HVDOCK_CLASS L"Crale.Class.DockWindow"
#define HVDOCKSITE_CLASS L"Crale.Class.DockSite"

// Allocates the record (zero-filled, with extraBytes after it), initialises it through the table and creates
// its window with the title and the placement's normal rectangle; null when any step fails (release has then
// run and the record is freed). reserved must be null.
HvDockWindow* HvDockWindow_Create(uint32_t flags, int kind, const HvDockWindowOps* ops, const wchar_t* title,
                                  const WINDOWPLACEMENT* placement, int windowId, void* reserved,
                                  uint32_t extraBytes, void* userData);
// Destroys the window; the record is released and freed when the window has gone.
void HvDockWindow_Destroy(HvDockWindow* dock);
// The extra room after the record.
void* HvDockWindow_GetExtra(HvDockWindow* dock);
// The record of a docked window's handle (or of one of its descendants), else null.
HvDockWindow* HvDockWindow_FromWindow(HWND window);
// Default processing of a docked window's message.
LRESULT HvDockWindow_DefProc(HvDockWindow* dock, UINT message, WPARAM wParam, LPARAM lParam);
// Stores the window's placement in the settings store under metric id.
HRESULT HvDockWindow_SavePlacement(HvDockWindow* dock, int metricId);

// The docked-window area of the frame: a child window that lays its docked windows out side by side.
HWND HvDockSite_Create(HWND frame);
void HvDockSite_Layout(HWND site);
// The height of a docked window's title row inside the site.
int HvDockSite_GetCaptionHeight();
