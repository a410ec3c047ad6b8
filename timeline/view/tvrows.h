// Track area geometry: each track's row (client top and height, in the track's row record).
#pragma once

struct CHvTrackView;
struct HVTRACK;

// The row height of a track: its height, or the preference "Default Audio Track Height".
int Track_GetRowHeight(const HVTRACK* track);
// The whole row of a track: a group head adds the group's band, a collapsed group shows only its band.
int TrackView_GetTrackRowHeight(CHvTrackView* view, HVTRACK* track, int index);
// The height of a group's header band and the width of the grouping lane beside its members.
int TrackView_GroupBandHeight();
int TrackView_GroupLaneWidth();
// Lays out the rows of all tracks from the area's top, scrolled by the vertical position.
void TrackArea_LayoutRows(CHvTrackView* view);
// The track index whose row holds y: -2 none (no project, no track, or below the last row), -3 above the
// area, -4 below it.
int TrackView_RowAt(CHvTrackView* view, int y);
// As TrackView_RowAt, but above the area the row before the first visible one and below it the next row.
int TrackView_RowAtOrNear(CHvTrackView* view, int y);
// The bottom of the last row (the area's top without rows).
int TrackView_RowsBottom(CHvTrackView* view);
