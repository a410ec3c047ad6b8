// What the project model asks of the timeline's track view: track groups, the expanded edit's cut, the
// marker edges and the view's time extent.
#pragma once
#include "hvcore/hvlist.h"

struct HVPROJECT;
struct HVTRACK;
struct HVEVENT;

struct CHvTrackView {
    HVPROJECT* project;
    // Expanded edit mode: state 0 none, 1 or -1 (editing from the right), and the cut's two events.
    int32_t edgeEditState;
    int32_t edgeEditPending;
    HVEVENT* edgeEvents[2];
    int32_t refreshCount;
    int32_t reanchorCount;
    int64_t timeExtent;  // grows to cover the content; part of the transport's length
    tHVLIST markerEdges; // int64 marker positions and region ends, sorted
    tHVLIST groups;      // TrackGroup*
    tHVLIST selectedEvents; // HVEVENT* carrying the selected flag, in track and list order
    int64_t cursor;          // the edit cursor, timeline units
    int64_t selectionLength; // the cursor selection from the cursor (0: none)
    int32_t currentTrack;    // index of the current track
};

CHvTrackView* TrackView_Create(HVPROJECT* project);
// Binds the view to a project: the cursor, the selection and the current track start over.
void TrackView_AttachProject(CHvTrackView* view, HVPROJECT* project);
void TrackView_Destroy(CHvTrackView* view);
// The main timeline view of the frame, null when there is none.
CHvTrackView* TrackView_GetMain();
void TrackView_SetMain(CHvTrackView* view);

// The expanded edit: returns the state and the cut's two events (either output may be null).
int TrackView_GetEdgeEditEvents(CHvTrackView* view, HVEVENT** outFirst, HVEVENT** outSecond);
void TrackView_SetEdgeEdit(CHvTrackView* view, int state, HVEVENT* first, HVEVENT* second);
void TrackView_RefreshEdgeEdit(CHvTrackView* view);
void TrackView_ReanchorEdgeEdit(CHvTrackView* view);
// The last (largest) marker position or region end, 0 when there is none.
int64_t TrackView_GetLastMarkerEdge(CHvTrackView* view);
HRESULT TrackView_AddMarkerEdge(CHvTrackView* view, int64_t time);

// Rebuilds the selected-event list from the events of the view's project that carry the selected flag.
void TrackView_RefreshSelectedEvents(CHvTrackView* view);
int TrackView_GetSelectedEventCount(CHvTrackView* view);
HVEVENT* TrackView_GetSelectedEvent(CHvTrackView* view, int index);

// Track groups of the view: a head track and the tracks after it that belong to its group.
bool TrackGroup_IsGrouped(CHvTrackView* view, HVTRACK* track, int index);
HVTRACK* TrackGroup_FindHead(CHvTrackView* view, HVTRACK* track, int index);
HVTRACK* TrackGroup_FindLast(CHvTrackView* view, HVTRACK* track, int index);
// Makes the tracks from headIndex to lastIndex of the project's track list one group with its head first.
HRESULT TrackGroup_Create(HVPROJECT* project, CHvTrackView* view, int headIndex, int lastIndex,
                          uint32_t flags);

// Arms (1) or disarms (0) an audio track for recording.
HRESULT Track_SetRecordArm(HVPROJECT* project, HVTRACK* track, int arm);
// Reapplies the record inputs of the armed audio tracks.
HRESULT Track_RefreshRecordInputs(HVPROJECT* project, CHvTrackView* view);
