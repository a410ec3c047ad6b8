// The track area's shared slots and the Normal edit tool: hit testing of events, edges and fade handles, the
// cursor shapes, and the gestures (click, live move, trims, fade and level drags, range selection).
#pragma once
#include <windows.h>

#include <stdint.h>

struct CHvTrackView;
struct TrackViewPane;
struct TrackViewPaneOps;
struct HVEVENT;

// Hit codes of the track area.
enum : uint32_t {
    HIT_OUTSIDE = 1,
    HIT_ROW = 2,
    HIT_BODY = 4,
    HIT_LEFTEDGE = 5,
    HIT_RIGHTEDGE = 6,
    HIT_LOCKED = 8,
    HIT_STRIP = 32,
    HIT_SELSTART = 253,
    HIT_SELEND = 254,
    HIT_FADEIN = 0x301,
    HIT_FADEOUT = 0x303,
    HIT_FADEINLEVEL = 0x304,
    HIT_FADEOUTLEVEL = 0x305,
    HIT_LEVEL = 0x308,
};

// Drag modes.
enum : uint32_t {
    DRAG_NONE = 0,
    DRAG_PRESSED = 1,
    DRAG_RANGESELECT = 2,
    DRAG_MOVE = 4,
    DRAG_TRIMSTART = 6,
    DRAG_TRIMEND = 7,
    DRAG_FADE = 12,
    DRAG_EMPTYPRESS = 16,
    DRAG_CURSOR = 17,
    DRAG_CONSUMED = 19,
};

uint32_t NormalTool_HitTest(CHvTrackView* view, TrackViewPane* pane, POINT point, int paneIndex);
uint32_t NormalTool_HitTestEvent(CHvTrackView* view, POINT point, int trackIndex, int64_t pointerTime);
UINT NormalTool_GetCursor(CHvTrackView* view, TrackViewPane* pane, uint32_t hitCode, int unused);
LRESULT NormalTool_OnMessage(CHvTrackView* view, TrackViewPane* pane, UINT message, WPARAM wParam, LPARAM lParam);
// One live move step by a delta from the press (snapped unless noSnap); the applied delta.
int64_t NormalTool_MoveEvents(CHvTrackView* view, int64_t delta, int noSnap);
int NormalTool_BeginMove(CHvTrackView* view);
void NormalTool_EndMove(CHvTrackView* view, int rollBack);
// Fade handle classification of a point over an event (0 none, else the fade handle code 1..9).
int Event_HitTestFadeHandles(CHvTrackView* view, HVEVENT* event, POINT point, int64_t pointerTime);
