// Track groups in the track list: the group header band above a group's head, the grouping lane beside its
// members, and the commands of the strips and menus that form, dissolve, collapse and expand groups.
#pragma once
#include <windows.h>

struct CHvTrackView;
struct HVPROJECT;
struct HVTRACK;
struct TrackViewPane;

// The band, lane and header area of a track's strip, from its row top down to bottom.
void TrackGroup_GetLaneRects(CHvTrackView* view, HVTRACK* track, int index, int bottom, RECT* band, RECT* lane,
                             RECT* area);
// The group part under a point of a track's row (band, collapse button, lane), 0 elsewhere.
int TrackGroup_HitTest(CHvTrackView* view, HVTRACK* track, POINT point, RECT* hot);
void TrackGroup_Paint(CHvTrackView* view, HDC dc, HVTRACK* track);
// Selection of a press on the group bar of the hot track.
void TrackGroup_OnBarClick(CHvTrackView* view, int shift, int ctrl);
// The undo steps of the create and remove commands.
HRESULT TrackGroup_OnCreateGroup(HVPROJECT* project, CHvTrackView* view);
HRESULT TrackGroup_OnRemoveFromGroup(HVPROJECT* project, CHvTrackView* view);
// Collapse (1) or expand (0) the groups of the selected tracks; the band's button toggles one group.
int TrackGroup_CollapseSelected(CHvTrackView* view, int collapse);
int TrackGroup_ToggleCollapsed(CHvTrackView* view, HVTRACK* track);
// Enables the group commands of a track menu by what the selection allows.
void TrackGroup_PrepareMenu(CHvTrackView* view, HMENU menu);
// A part of a head's band: collapse button, name box, group mute or group solo (empty when the band is too
// narrow to show it).
RECT TrackGroup_GetBandPart(CHvTrackView* view, HVTRACK* head, int part);
// Renames the group of the track in place over its name box: one undo step when the name changed; 0 done or
// nothing changed, the editor's result when cancelled.
int TrackHeader_RenameGroup(CHvTrackView* view, HVTRACK* track);
// Toggles the group mute (solo 0) or group solo of the track's group, or of every group with allGroups.
int TrackGroup_ToggleMuteSolo(CHvTrackView* view, HVTRACK* track, int solo, int allGroups);
// The group menu of the band and lane at a screen point; runs the chosen command.
int TrackGroup_ShowMenu(CHvTrackView* view, TrackViewPane* pane, HVTRACK* track, POINT screen);
