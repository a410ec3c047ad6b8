// Middle-button ("wheel") auto-scroll: the user presses the middle button, a mark appears at the press point
// and the view scrolls towards the pointer, faster the farther the pointer is from the mark. The caller owns
// the record, fills its public fields and moves the content itself; these functions keep the mark and the
// cursors.
#pragma once
#include "hvcore.h"

struct HVWHEELAUTOSCROLL {
    HWND hwnd;            // the window being scrolled
    HINSTANCE hInstance;  // module of the caller's cursors
    POINT ptStart;        // the press point, client coordinates of hwnd
    int32_t nCursorIds[4]; // resource ids of the caller's cursors (9191: the core's own)
    int32_t nStep;        // 1
    int32_t fCanScrollH;  // filled by the caller before HvWheel_AutoScrollInit
    int32_t fCanScrollV;
    // Kept by the core.
    RECT rcOrigin;        // the origin area around ptStart, client coordinates
    HWND hwndMark;        // the origin mark window while shown
    int32_t nMarkState;
};

// Origin-mark states of HvWheel_AutoScrollOriginIcon.
#define HVWHEEL_MARK_SHOW 1
#define HVWHEEL_MARK_HIDE 2
#define HVWHEEL_MARK_SHOW_HORZ 3
#define HVWHEEL_MARK_SHOW_VERT 4

// Half the side of the square origin area around the press point, in pixels.
#define HVWHEEL_ORIGIN_HALF 12

// E_INVALIDARG without a window or when neither direction can scroll; S_OK with the origin area set.
HVCORE_FN(HRESULT) HvWheel_AutoScrollInit(HVWHEELAUTOSCROLL* record);
// Whether a client point lies in the origin area.
HVCORE_FN(BOOL) HvWheel_AutoScrollPtInOrigin(const HVWHEELAUTOSCROLL* record, POINT client);
// Sets the cursor that points from the origin towards the pointer (the all-directions cursor at the origin).
HVCORE_FN(void) HvWheel_AutoScrollSetCursor(const HVWHEELAUTOSCROLL* record);
// Shows (1, 3 horizontal only, 4 vertical only) or removes (2) the origin mark.
HVCORE_FN(void) HvWheel_AutoScrollOriginIcon(HVWHEELAUTOSCROLL* record, int state);
// Removes the mark and clears the core's fields.
HVCORE_FN(void) HvWheel_AutoScrollTerminate(HVWHEELAUTOSCROLL* record);
