// Track area geometry: the rows of the tracks (top and height in client pixels, kept in each track's row
// record) and the searches for the row under a y.
#include "timeline/view/tvview.h"
#include "timeline/view/tvrows.h"

#include "dialogs/prefs/prefs.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "timeline/trackgroups.h"

#include <algorithm>

int Track_GetRowHeight(const HVTRACK* track) {
    if (track->height > 0) return track->height;
    return g_AppPrefs.defaultAudioTrackHeight > 0 ? g_AppPrefs.defaultAudioTrackHeight : 68;
}

int TrackView_GroupBandHeight() {
    return std::max<int>(23, static_cast<int>(g_AppPrefs.groupHeaderHeightForDrawing));
}

int TrackView_GroupLaneWidth() {
    return std::clamp<int>(static_cast<int>(g_AppPrefs.widthOfGroupingLane), 1, 50);
}

int TrackView_GetTrackRowHeight(CHvTrackView* view, HVTRACK* track, int index) {
    const uint32_t group = TrackGroup_GetState(view, track, index);
    if (!(group & TGS_GROUPED)) return Track_GetRowHeight(track);
    const bool head = group & TGS_HEAD;
    if (group & TGS_COLLAPSED) return head ? TrackView_GroupBandHeight() : 0;
    return Track_GetRowHeight(track) + (head ? TrackView_GroupBandHeight() : 0);
}

void TrackArea_LayoutRows(CHvTrackView* view) {
    HVPROJECT* project = view->project;
    if (!project) return;
    const RECT& area = TrackView_AreaRect(view);
    const int count = Project_GetTrackCount(project);
    int y = area.top - view->vposition;
    int total = 0;
    for (int i = 0; i < count; ++i) {
        HVTRACK* track = Project_GetTrack(project, i);
        if (!track) break;
        const int h = TrackView_GetTrackRowHeight(view, track, i);
        track->row.top = y;
        track->row.height = h;
        y += h;
        total += h;
    }
    if (total != view->contentHeight) {
        view->contentHeight = total;
        view->vmaxPosition = std::max(0, total - view->paneRecords[0].height);
    }
}

int TrackView_RowAt(CHvTrackView* view, int y) {
    HVPROJECT* project = view->project;
    if (!project) return -2;
    const int count = Project_GetTrackCount(project);
    if (count == 0) return -2;
    const RECT& area = TrackView_AreaRect(view);
    if (y < area.top) return -3;
    if (y >= area.bottom) return -4;
    for (int i = 0; i < count; ++i) {
        HVTRACK* track = Project_GetTrack(project, i);
        if (track && track->row.height > 0 && y >= track->row.top && y < track->row.top + track->row.height) return i;
    }
    return -2;
}

int TrackView_RowAtOrNear(CHvTrackView* view, int y) {
    HVPROJECT* project = view->project;
    if (!project) return -2;
    const RECT& area = TrackView_AreaRect(view);
    if (y < area.top) return std::max(-1, view->firstVisibleTrack - 1);
    if (y < area.bottom) return TrackView_RowAt(view, y);
    const int count = Project_GetTrackCount(project);
    for (int i = count - 1; i >= 0; --i) {
        HVTRACK* track = Project_GetTrack(project, i);
        if (track && track->row.top <= area.bottom - 1) return i + 1 < count ? i + 1 : -2;
    }
    return -2;
}

int TrackView_RowsBottom(CHvTrackView* view) {
    HVPROJECT* project = view->project;
    const RECT& area = TrackView_AreaRect(view);
    if (!project) return area.top;
    int bottom = area.top;
    const int count = Project_GetTrackCount(project);
    for (int i = 0; i < count; ++i) {
        HVTRACK* track = Project_GetTrack(project, i);
        if (track && track->row.height > 0) bottom = std::max<int>(bottom, track->row.top + track->row.height);
    }
    return bottom;
}
