// The track area's paint slot: the paint list drawn in fixed layers, then the view's own overlays (cursor
// line, snap indicator, drop ghosts and the rubber band).
#pragma once
#include <windows.h>

struct CHvTrackView;
struct TrackViewPane;
struct TrackPaintList;

void TrackArea_Paint(CHvTrackView* view, TrackViewPane* pane, HDC dc, const RECT* clip);
void TrackArea_PaintEvents(CHvTrackView* view, HDC dc, const RECT* clip, TrackPaintList* list);
// The snap indicator: a black core line with a soft glow in the indicator's colour.
void TrackView_DrawSnapIndicator(CHvTrackView* view, HDC dc, const RECT* rect);
// The rubber band of the selection and zoom tools, drawn with an XOR pen (drawing twice removes it).
void TrackView_DrawRubberBand(CHvTrackView* view, HDC dc);
// A hook the drop code installs: redraws the ghosts of the view's active drop after a paint.
extern void (*g_TrackAreaDrawDropGhosts)(CHvTrackView* view, HDC dc);
