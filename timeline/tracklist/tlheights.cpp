// Track heights from a drag of a strip's lower edge: the press remembers the row, every move sets the height
// live, the release gives it to every selected track, and a cancel puts the old height back.
#include "timeline/tracklist/tlheights.h"
#include "timeline/tracklist/tracklist.h"
#include "timeline/tracklist/trackheader.h"

#include "timeline/trackgroups.h"
#include "timeline/view/tvrows.h"
#include "timeline/view/tvview.h"

#include "project/project.h"
#include "project/projectaccess.h"
#include "project/track.h"

#include <algorithm>

namespace tlheights {

int BandOf(CHvTrackView* view, HVTRACK* track) {
    return TrackGroup_IsHead(view, track, track->index) ? TrackView_GroupBandHeight() : 0;
}

void Changed(CHvTrackView* view) {
    TrackList_MarkRelayout(view);
    TrackView_InvalidateHitTest(view);
    TrackView_Invalidate(view, 0x7FFF);
    if (view->project) Project_SetDirty(view->project, HVDIRTY_ROWLAYOUT);
}

} // namespace tlheights

void TrackView_SetTrackHeight(CHvTrackView* view, HVTRACK* track, int pixels, int keep) {
    if (!view || !track) return;
    const int band = tlheights::BandOf(view, track);
    // A collapsed group shows only its band: its tracks keep the heights they have.
    if (TrackGroup_IsCollapsed(view, track, track->index) && TrackGroup_IsGrouped(view, track, track->index)) return;
    const int row = std::clamp<int>(pixels, TRACKHEIGHT_MIN + band, TRACKHEIGHT_MAX);
    const int height = row - band;
    if (keep && Track_GetRowHeight(track) == height) return;
    track->height = height;
    tlheights::Changed(view);
}

void TrackView_SetTrackHeightFromY(CHvTrackView* view, HVTRACK* track, int y, int keep) {
    HVTRACKLISTPANE* p = TrackList_GetPane(view);
    if (!p || !track) return;
    const RECT& area = TrackView_AreaRect(view);
    const int pixels = p->pressRowHeight + std::min<int>(y, area.bottom - 2) - p->pressY;
    TrackView_SetTrackHeight(view, track, pixels, keep);
}

void TrackView_DragTrackHeights(CHvTrackView* view, int y) {
    HVTRACKLISTPANE* p = TrackList_GetPane(view);
    if (!p || !view->project) return;
    HVTRACK* dragged = p->heightTrack;
    if (!dragged) return;
    if (!(dragged->flags & TLTRACK_SELECTED)) {
        TrackView_SetTrackHeightFromY(view, dragged, y, 0);
        return;
    }
    for (int i = Project_GetTrackCount(view->project) - 1; i >= 0; --i) {
        HVTRACK* t = Project_GetTrack(view->project, i);
        if (t && (t->flags & TLTRACK_SELECTED)) TrackView_SetTrackHeightFromY(view, t, y, 0);
    }
}

void TrackView_RestoreTrackHeight(CHvTrackView* view, HVTRACK* track, int height) {
    if (!view || !track || track->height == height) return;
    track->height = height;
    tlheights::Changed(view);
}
