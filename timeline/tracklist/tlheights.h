// Track heights set by dragging the lower edge of a track's strip.
#pragma once

struct CHvTrackView;
struct HVTRACK;

enum : int {
    TRACKHEIGHT_MIN = 23,
    TRACKHEIGHT_MAX = 1000,
};

// Sets a track's row height in pixels (a group head's band included), clamped to the row limits. keep: an
// interactive drag is in progress and an unchanged height does nothing.
void TrackView_SetTrackHeight(CHvTrackView* view, HVTRACK* track, int pixels, int keep);
// The height a drag of the track's lower edge gives at y, from the row height and y at the press.
void TrackView_SetTrackHeightFromY(CHvTrackView* view, HVTRACK* track, int y, int keep);
// The end of a drag: the dragged track, or every selected track when it is selected, takes the height at y.
void TrackView_DragTrackHeights(CHvTrackView* view, int y);
// Puts back the stored height a cancelled drag started from.
void TrackView_RestoreTrackHeight(CHvTrackView* view, HVTRACK* track, int height);
