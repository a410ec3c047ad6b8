// The marker bar above the ruler: the project's markers and regions as numbered flags with their names, the
// loop region in a strip along its bottom, clicks that move the cursor, and its context menus.
#pragma once
#include <stdint.h>

struct CHvTrackView;
struct TrackViewPaneOps;

// Hit codes of the bar (low bits of the view's hit code).
enum : uint32_t {
    MARKERBAR_HIT_NONE = 0x1,
    MARKERBAR_HIT_LOOP = 0x2,
    MARKERBAR_HIT_MARKER = 0x3,
    MARKERBAR_HIT_REGIONSTART = 0x4,
    MARKERBAR_HIT_REGIONEND = 0x5,
};

// Pane flags: presses that hit no marker move the cursor; the loop strip; numbered flags.
#define MARKERBAR_PANE_FLAGS 0x150u

extern const TrackViewPaneOps g_MarkerBarOps;

struct _hvmarker;
struct TrackViewPane;

// Dragging a marker flag or a region's edge: the press opens one undo step (the bar's whole list saved), each
// pointer step moves the marker (snapped to the grid unless Shift inverts snapping, then quantised to frames,
// kept inside the timeline; a region's start stops at its end and its end at its start unless Alt moves the
// whole region), and the release closes the step, committed only when the marker moved.
void MarkerBar_BeginMarkerDrag(CHvTrackView* view, TrackViewPane* pane, _hvmarker* marker, int x, int atEnd);
void MarkerBar_OnDragMove(CHvTrackView* view, TrackViewPane* pane, uint32_t keys, int x);
// Ends the drag: the list sorted again and the step committed, or on cancel rolled back. Whether it moved.
bool MarkerBar_EndDrag(CHvTrackView* view, int cancel);
bool MarkerBar_IsDragging();
