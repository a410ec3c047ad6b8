// Event selection of a track view: the selected bit (0x10) of each event and the view's selected-event list,
// kept in step; group members follow unless "Defeat Group Timelock" is on.
#pragma once
#include <stdint.h>

struct CHvTrackView;
struct HVEVENT;
struct HVEVENTGROUP;
struct HVPROJECT;
struct tHVLIST;

// The first event group of the project that holds the event, or null.
HVEVENTGROUP* Project_FindGroupOfEvent(HVPROJECT* project, const HVEVENT* event, int* outIndex);
void TrackView_AddEventToSelection(CHvTrackView* view, HVEVENT* event);
void TrackView_RemoveEventFromSelection(CHvTrackView* view, HVEVENT* event);
void TrackView_ClearEventSelection(CHvTrackView* view);
void TrackView_ClearEventSelectionAndRedraw(CHvTrackView* view);
int TrackView_SelectOnlyEvent(CHvTrackView* view, int trackIndex, HVEVENT* event, int64_t time);
int TrackView_ToggleEventSelection(CHvTrackView* view, HVEVENT* event);
void TrackView_SelectEvent(CHvTrackView* view, HVEVENT* event, int add);
void TrackView_SelectEventsToPoint(CHvTrackView* view, int trackIndex, int64_t time);
void TrackView_SelectEventsInTimeRange(CHvTrackView* view, int64_t a, int64_t b, int firstTrack, int lastTrack,
                                      int toggle);
void TrackView_SelectAllEvents(CHvTrackView* view);
void TrackView_SelectAllOrNone(CHvTrackView* view, int none);
void TrackView_EmptySelectedEventList(CHvTrackView* view);
// A new list of the given events plus the other editable members of each one's first group (unless grouping is
// ignored); the caller destroys it with HvList_Destroy and frees it with HvMem_Free.
tHVLIST* TrackView_SelectionWithGroupMembers(CHvTrackView* view, const tHVLIST* events);
// Whether an event may be changed by edits: not locked, not being recorded.
bool Event_IsEditable(const HVEVENT* event);
