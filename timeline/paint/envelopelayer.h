// The envelope layer of the track area: each track's envelopes drawn over its row, above the events, and the
// mapping from the view's rows and time to each set's view rectangle that the envelope hit tests use.
#pragma once
#include <windows.h>

struct CHvTrackView;
struct HVTRACK;
struct tHVENVELOPESET;

// The rectangle a track's envelopes are drawn in (its row inside the area, less a pixel at the top and the
// bottom); false when the row is hidden or out of the area.
bool TrackEnvelopes_Rect(CHvTrackView* view, HVTRACK* track, RECT* rect);
// Gives the track's set the view's current rectangle, start and span, as a draw would.
void TrackEnvelopes_MapSet(CHvTrackView* view, HVTRACK* track, const RECT& rect);
void TrackArea_PaintEnvelopes(CHvTrackView* view, HDC dc, const RECT* clip);
