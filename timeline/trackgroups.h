// Track groups: runs of adjacent tracks shown under one group header. A group is kept only in marks on its
// tracks (a head without the member mark, followed by members) and in the head's description, its name.
#pragma once
#include <windows.h>

#include <stdint.h>

struct CHvTrackView;
struct HVPROJECT;
struct HVTRACK;
struct tHVLIST;

// Marks in the track's flag word (group mute and solo live beside the track's own mute and solo).
enum : uint32_t {
    HVTRACK_F_GROUPMEMBER = 0x20000000u,
    HVTRACK_F_GROUPCOLLAPSED = 0x40000000u,
    HVTRACK_F_GROUPSELECTED = 0x80000000u,
};

// Group state word (computed, never stored).
enum : uint32_t {
    TGS_GROUPED = 0x1,
    TGS_HEAD = 0x2,
    TGS_LAST = 0x4,
    TGS_COLLAPSED = 0x8,
    TGS_SELECTED = 0x10,
    TGS_SOLO = 0x20,
    TGS_MUTE = 0x40,
};

// Display-flag bits of a track's row record that the header drawing reads.
enum : int32_t {
    TGROW_GROUPED = 0x20,
    TGROW_HEAD = 0x40,
    TGROW_LAST = 0x80,
    TGROW_COLLAPSED = 0x100,
};

// Result of a selection that cannot form a group (fewer than two tracks, or a gap).
#define TRACKGROUP_E_NOTADJACENT static_cast<HRESULT>(0x8004E045L)

uint32_t TrackList_GetGroupState(tHVLIST* list, HVTRACK* track, int index, uint32_t* out = nullptr);
uint32_t TrackGroup_GetState(CHvTrackView* view, HVTRACK* track, int index, uint32_t* out = nullptr);
bool TrackGroup_IsGrouped(CHvTrackView* view, HVTRACK* track, int index);
bool TrackGroup_IsHead(CHvTrackView* view, HVTRACK* track, int index);
bool TrackGroup_IsLast(CHvTrackView* view, HVTRACK* track, int index);
bool TrackGroup_IsCollapsed(CHvTrackView* view, HVTRACK* track, int index);
// A member of a collapsed group other than its head: not shown, its group header stands for it.
bool TrackGroup_IsHiddenMember(CHvTrackView* view, HVTRACK* track, int index);
bool TrackList_IsTrackGrouped(tHVLIST* list, HVTRACK* track, int index);
bool TrackList_IsGroupHead(tHVLIST* list, HVTRACK* track, int index);
HVTRACK* TrackGroup_FindHead(CHvTrackView* view, HVTRACK* track, int index);
HVTRACK* TrackGroup_FindLast(CHvTrackView* view, HVTRACK* track, int index);
int TrackList_GetGroupHeadIndex(tHVLIST* list, HVTRACK* track, int index);
int TrackList_GetGroupLastIndex(tHVLIST* list, HVTRACK* track, int index);
int TrackGroup_GetHeadIndex(CHvTrackView* view, HVTRACK* track, int index);
int TrackGroup_GetLastIndex(CHvTrackView* view, HVTRACK* track, int index);
HVTRACK* TrackGroup_GetNextMember(CHvTrackView* view, HVTRACK* track, int index);

// Mark changes; the callers hold the project's exclusive lock.
HRESULT TrackGroup_SetMembers(CHvTrackView* view, int headIndex, int lastIndex, int sourceIndex);
HRESULT TrackGroup_ClearMembers(CHvTrackView* view, int firstIndex, int lastIndex);
void TrackGroup_RemoveTrack(CHvTrackView* view, HVTRACK* track, int index);
HRESULT TrackGroup_SetCollapsed(CHvTrackView* view, HVTRACK* track, int explicitValue, int value);
void TrackList_SetGroupSelected(tHVLIST* list, HVTRACK* track, int index, int value, int all);
void TrackGroup_SetSelected(CHvTrackView* view, HVTRACK* track, int index, int value, int all);
HRESULT TrackGroup_RefreshHeaderMarks(CHvTrackView* view);

// Locked entry points.
HRESULT TrackGroup_Create(HVPROJECT* project, CHvTrackView* view, int headIndex, int lastIndex, int sourceIndex);
HRESULT TrackGroup_Dissolve(HVPROJECT* project, CHvTrackView* view, int firstIndex, int lastIndex);
HRESULT TrackGroup_RemoveTrackLocked(HVPROJECT* project, CHvTrackView* view, HVTRACK* track, int index);
// Forms a group of the selected tracks; saveUndo saves the affected tracks in the open undo step.
HRESULT TrackGroup_MakeFromSelection(HVPROJECT* project, CHvTrackView* view, int saveUndo, HVTRACK** outHead);
// Takes the selected tracks out of their groups: 1 when undo was asked and no selected track is grouped.
HRESULT TrackGroup_RemoveSelectedTracks(HVPROJECT* project, CHvTrackView* view, int saveUndo);

// Group mute and solo: the mark on every track of the track's group (and of every other group selected as a
// whole), or with allGroups on every group of the project. Setting group solo clears group mute. S_FALSE when
// the track is not grouped.
HRESULT Project_SetGroupMute(HVPROJECT* project, HVTRACK* track, int on);
HRESULT Project_SetGroupSolo(HVPROJECT* project, HVTRACK* track, int on);
HRESULT Project_ToggleGroupMute(HVPROJECT* project, HVTRACK* track, int allGroups);
HRESULT Project_ToggleGroupSolo(HVPROJECT* project, HVTRACK* track, int allGroups);
