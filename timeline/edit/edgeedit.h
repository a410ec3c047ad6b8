// The edge edit: one edge of an event (its start or its end) chosen as the target of keyboard, jog and
// control-surface trims. The view holds the events by id, so an edit that deletes them ends the trims quietly
// instead of reaching freed events.
#pragma once
#include <stdint.h>

struct CHvTrackView;
struct HVEVENT;

// Starts (side -1 the start edge, +1 the end edge) or ends (0) an edge edit; with step set and the same side
// again, the edit moves on to the neighbouring event's facing edge. 1 when an edge edit is set.
int TrackView_SetEdgeEdit(CHvTrackView* view, int side, int step);
// Ends a running edge edit, else starts one at the edge nearest the cursor on the current track.
void TrackView_ToggleEdgeEditAtCursor(CHvTrackView* view);
// Derives events A and B and their edges from an event and the view's side.
void TrackView_SetEdgeEditEvents(CHvTrackView* view, HVEVENT* event);
// The event whose edge the edit moves (A, or B for the start edge of a cut), null when none.
HVEVENT* TrackView_GetEdgeEditedEvent(CHvTrackView* view);
// One trim of the edited edge by amount pixels, or frames with inFrames; the cursor follows the edge. Ctrl and
// Alt with the end edge trim the cut to the next event (both edges move together).
void TrackView_TrimEdgeBy(CHvTrackView* view, HVEVENT* event, int side, int amount, int ctrl, int alt,
                          int noGrouping, int inFrames);
// suspend 0 ends the edge edit; 1 sets it aside (playback starts) until TrackView_ResumeEdgeEdit.
void TrackView_EndEdgeEdit(CHvTrackView* view, int suspend);
void TrackView_ResumeEdgeEdit(CHvTrackView* view);
