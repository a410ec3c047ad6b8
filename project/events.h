// Events: creation with ids, the sorted event list of a track, moves, resizes, names, flags and release.
#pragma once
#include "project/event.h"

#include <windows.h>

struct HVPROJECT;
struct HVTRACK;

int64_t Project_NewEventId(HVPROJECT* project, int mediaType);
// The event list's order: ascending start, for equal starts the longer event first.
int Event_Compare(void* context, const void* a, const void* b);
int EventTime_Compare(void* context, const void* time, const void* event);
int Track_FindTimeInsertIndex(HVTRACK* track, int64_t time);
// The event count and the event at an index of a track's list.
int Track_GetEventCount(const HVTRACK* track);
HVEVENT* Track_GetEvent(const HVTRACK* track, int index);

uint32_t Event_GetDefaultFlags(int mediaType);
HRESULT Event_Init(HVEVENT* event, HVPROJECT* project, HVTRACK* track, int mediaType, int64_t start,
                   const wchar_t* name);
HRESULT Project_InsertNewEvent(HVEVENT** outEvent, HVPROJECT* project, HVTRACK* track, int mediaType,
                               int64_t start, const wchar_t* name, int64_t length);
HRESULT Project_AddEventToTrack(HVEVENT** outEvent, HVPROJECT* project, HVTRACK* track, int64_t start,
                                int64_t length);
// 0 changed, 1 unchanged.
int Event_SetStart(HVPROJECT* project, HVEVENT* event, int64_t newStart, int* outIndex, int keepPosition);
int Event_SetStartAndLength(HVEVENT* event, int64_t* inoutStart, int64_t* inoutLength, uint32_t takeFlags,
                            int* outIndex, int keepPosition, int snapshot);
HRESULT Event_MoveToTrack(HVPROJECT* project, HVTRACK* newTrack, HVEVENT* event, int64_t start, int listFlag);
HRESULT Track_RemoveEvent(HVPROJECT* project, HVEVENT* event, int listFlag);
int Event_GetIndexInTrack(HVPROJECT* project, HVEVENT* event);
void Track_SortEvents(HVTRACK* track);
// Moves one event of a sorted list to its place for its present start and length when it is out of order
// with a neighbour (dirty 0x20 unless detached); its index, or -1 when it did not move. Callers hold the
// exclusive lock.
int Track_ResortEvent(HVEVENT* event);
int Track_ShiftEventTail(HVPROJECT* project, HVTRACK* track, int fromIndex, int64_t delta);
struct HVTIMERANGE {
    int64_t start;
    int64_t length;
};
int Track_FindEventInRange(HVTRACK* track, int fromIndex, int64_t position, int64_t length,
                           HVTIMERANGE* outRange);
int64_t Track_GetEndTime(HVPROJECT* project, HVTRACK* track);
HRESULT Event_SetName(HVPROJECT* project, HVTRACK* track, HVEVENT* event, const wchar_t* text);
int Event_SetFlags(HVEVENT* event, uint32_t mask, int on);
int Event_ApplyFlags(HVEVENT* event, uint32_t value, uint32_t mask);
int Event_ReleaseContents(HVPROJECT* project, HVTRACK* track, HVEVENT* event);
// Releases the contents of the event at an index, removes it from the list and frees it; runPass runs the
// update pass of the track. E_FAIL when there is no event at the index.
HRESULT Project_DeleteEventAt(HVPROJECT* project, HVTRACK* track, int index, int listFlag, int runPass);
// Project_DeleteEventAt at the event's own index with the update pass; E_FAIL when it is not in its track.
HRESULT Project_DeleteEvent(HVPROJECT* project, HVEVENT* event, int listFlag);
HRESULT Event_Duplicate(HVEVENT* source, HVEVENT** outEvent, HVTRACK* targetTrack, int64_t start);
HVEVENT* Project_FindEventByName(HVPROJECT* project, const wchar_t* text);
HVEVENT* Event_FindPrevious(HVEVENT* event);
HVEVENT* Event_FindNext(HVEVENT* event);
void EventList_SortByTrack(tHVLIST* list, int ascending);
HVEVENT* Track_GetEventAtTime(HVTRACK* track, int64_t time);

// The change counter rule: n+1, or 1 when n+1 would not be greater than 1.
void Event_BumpChangeCount(HVEVENT* event);
// The event's project (through its track), or null.
HVPROJECT* Event_GetProject(const HVEVENT* event);
// Marks the event's track for the update pass (dirty 0x10000) and applies the video rule, unless the event
// is detached.
void Event_MarkTrack(HVEVENT* event);
// The video rule: raises 0x80000 when the event has flag 0x400 or its track flag 0x200.
void Event_ApplyVideoRule(HVEVENT* event);
// Raises dirty bits for an event unless it is detached.
void Event_SetDirty(HVEVENT* event, uint32_t bits);

// Event groups and sync links, as far as deleting events needs them.
// One 16-byte item of the project's event group list.
struct HVEVENTGROUP {
    tHVLIST* members;    // int64 event ids
    uint32_t groupFlags; // the kind word given at creation
    int32_t number;      // from a program-wide counter
};
// Appends a group with the given member list (taken over; may be null) and kind word, as read back from a
// project file or an undo record, with a new group number.
HRESULT Project_AppendEventGroup(HVPROJECT* project, tHVLIST* members, uint32_t groupFlags);
HVEVENT* Project_FindEventById(HVPROJECT* project, int64_t id);
void Project_RemoveEventFromGroups(HVPROJECT* project, HVEVENT* event, int deleteEmptied);
void Event_UnlinkSync(HVPROJECT* project, HVEVENT* event, int tearDown);
