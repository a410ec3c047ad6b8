// Track area geometry: each track's row (client top and height, in the track's row record).
#pragma once

struct CHvTrackView;
struct HVTRACK;

// A track flag that hides the track's row (folded in a collapsed group or hidden).
#define HVTRACK_F_UNNUMBERED_HIDDEN 0x40000000u

// The row height of a track: its height, or the preference "Default Audio Track Height".
int Track_GetRowHeight(const HVTRACK* track);
// Lays out the rows of all tracks from the area's top, scrolled by the vertical position.
void TrackArea_LayoutRows(CHvTrackView* view);
// The track index whose row holds y: -2 none (no project, no track, or below the last row), -3 above the
// area, -4 below it.
int TrackView_RowAt(CHvTrackView* view, int y);
// As TrackView_RowAt, but above the area the row before the first visible one and below it the next row.
int TrackView_RowAtOrNear(CHvTrackView* view, int y);
// The bottom of the last row (the area's top without rows).
int TrackView_RowsBottom(CHvTrackView* view);
