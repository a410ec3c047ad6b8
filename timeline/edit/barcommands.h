// The commands of the bars above the tracks: inserting, visiting and deleting markers and regions, and
// setting the selection from the project or the loop region; and the bars' context menus.
#pragma once
#include <windows.h>

struct CHvTrackView;
struct _hvmarker;

enum : UINT {
    ID_BAR_SELECTPROJECT = 32462,
    ID_BAR_SELECTVIEW = 32463,
    ID_BAR_GOTO = 32464,
    ID_BAR_INSERTMARKER = 32465,
    ID_BAR_DELETE = 32466,
    ID_BAR_RENAME = 32467,
    ID_BAR_DELETEALL = 32468,
    ID_BAR_DELETEINSELECTION = 32469,
    ID_BAR_SELECTREGION = 32490,
    ID_BAR_INSERTREGION = 32491,
    ID_BAR_GOTO2 = 32492,
    ID_BAR_GOTOEND = 32493,
    ID_BAR_SELECTLOOP = 32495,
};

// The popup menus of the bars (positions of menu resource 279).
enum : int {
    BARMENU_MARKERBAR = 0,
    BARMENU_LOOPSTRIP = 1,
    BARMENU_MARKER = 2,
    BARMENU_REGIONSTART = 3,
    BARMENU_REGIONEND = 4,
};
#define IDM_TIMELINEBARS 279

// Carries out a bar command on the bar of `pane` (4 markers, 10 commands, 12 CD); item is the marker it
// applies to (commands that need one do nothing without it). Failures go to the error box. Returns 0.
int TimelineBar_OnCommand(CHvTrackView* view, int pane, UINT command, const POINT* point, _hvmarker* item);
// Opens the in-place edit of a marker's name over the bar; Enter or leaving it renames the marker (one undo
// step), Escape cancels. The edit window, or null.
HWND MarkerBar_BeginRename(CHvTrackView* view, int pane, _hvmarker* marker);
// The popup for a bar's menu position, its items enabled and checked by the view's state; the caller
// destroys it. Null when the resource is missing.
HMENU MarkerBar_LoadMenu(CHvTrackView* view, int pane, int part, _hvmarker* item);
