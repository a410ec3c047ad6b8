// Snapping and quantising: every time the user places with the pointer passes one of the entry points here.
// An entry point tries a fixed sequence of snap sources; the first that finds a target within the view's
// snap distance replaces the time and records the snap indicator. Most entry points then quantise the result
// to video frames. A snap request is 1 unless Shift is held; snapping runs only when the request equals the
// Enable Snapping option, so Shift inverts it.
#pragma once
#include <stdint.h>

struct CHvTrackView;
struct HVTRACK;
struct HVEVENT;

// Snap kinds (the indicator's kind).
enum : int {
    SNAP_CURSOR = 1,
    SNAP_SELECTION = 2,
    SNAP_LOOP = 3,
    SNAP_DRAGORIGIN = 4,
    SNAP_GRID = 5,
    SNAP_MARKER = 6,
    SNAP_REGION = 7,
    SNAP_EVENTEND = 11,
    SNAP_EVENTENDFADE = 12,
    SNAP_EVENTSTART = 13,
    SNAP_EVENTSTARTFADE = 14,
};

// Frame quantising with the view's quantize offset; unchanged when Quantize to Frames is off.
int64_t TrackView_QuantizeToFrames(CHvTrackView* view, int64_t t);
int64_t TrackView_QuantizeDownToFrame(CHvTrackView* view, int64_t t);
int64_t TrackView_QuantizeUpToFrame(CHvTrackView* view, int64_t t);
// The grid time of t: the ruler offset plus a whole number of grid spacings, then the grid frame rate.
int64_t TrackView_GridTime(CHvTrackView* view, int64_t t);

// Sources: 1 and the new time when they snap, else 0 with t unchanged.
int TrackView_SnapToCursor(CHvTrackView* view, int64_t* t);
int TrackView_SnapToSelection(CHvTrackView* view, int64_t* t);
int TrackView_SnapToLoopRegion(CHvTrackView* view, int64_t* t);
int TrackView_SnapToDragOrigin(CHvTrackView* view, int64_t* t);
int TrackView_SnapToGrid(CHvTrackView* view, int64_t* t);
int TrackView_SnapToMarkers(CHvTrackView* view, int64_t* t);
int TrackView_SnapToEventEdges(CHvTrackView* view, int64_t* t, HVEVENT* event, uint32_t flags);
int TrackView_SnapToTrackEvents(CHvTrackView* view, int64_t* t, HVTRACK* track, HVEVENT* excluded, uint32_t flags);
int TrackView_SnapToAllEvents(CHvTrackView* view, int64_t* t, HVTRACK* track, HVEVENT* excluded, uint32_t flags);

// Entry points.
int64_t TrackView_SnapTime(CHvTrackView* view, int request, int64_t t, HVTRACK* track);
int64_t TrackView_SnapTimeAnyTrack(CHvTrackView* view, int request, int64_t t);
int64_t TrackView_SnapTimeForEvent(CHvTrackView* view, int request, const void* point, int64_t t);
int64_t TrackView_SnapEventMove(CHvTrackView* view, int request, HVEVENT* dragged, HVEVENT* first, HVEVENT* last,
                                int64_t start);
int64_t TrackView_SnapTrimStart(CHvTrackView* view, int request, int takeLoop, HVEVENT* event, int64_t start);
int64_t TrackView_SnapTrimEnd(CHvTrackView* view, int request, int takeLoop, HVEVENT* event, int64_t end);
int64_t TrackView_SnapRange(CHvTrackView* view, int request, HVTRACK* track, int64_t start, int64_t length);
int64_t TrackView_SnapEventPoint(CHvTrackView* view, int request, int64_t t, HVEVENT* event);

// The indicator.
void TrackView_SetSnapIndicator(CHvTrackView* view, int kind, int64_t position, int top, int bottom, int full);
void TrackView_ClearSnapIndicator(CHvTrackView* view);
