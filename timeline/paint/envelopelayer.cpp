#include "timeline/paint/envelopelayer.h"

#include "timeline/view/tvview.h"

#include "audio/envelope_draw.h"
#include "project/projectaccess.h"
#include "project/track.h"

bool TrackEnvelopes_Rect(CHvTrackView* view, HVTRACK* track, RECT* rect) {
    const RECT& area = TrackView_AreaRect(view);
    if (!track || track->row.height <= 4) return false;
    *rect = RECT{area.left, track->row.top + 1, area.right, track->row.top + track->row.height - 1};
    return rect->bottom > area.top && rect->top < area.bottom && rect->right > rect->left;
}

void TrackEnvelopes_MapSet(CHvTrackView* view, HVTRACK* track, const RECT& rect) {
    tHVENVELOPESET* set = &track->envelopes;
    set->view = view;
    set->viewRect[0] = rect.left, set->viewRect[1] = rect.top;
    set->viewRect[2] = rect.right, set->viewRect[3] = rect.bottom;
    set->viewStart = TrackView_XToTime(view, rect.left);
    set->viewSpan = TrackView_XToTime(view, rect.right) - set->viewStart;
}

void TrackArea_PaintEnvelopes(CHvTrackView* view, HDC dc, const RECT* clip) {
    HVPROJECT* project = view->project;
    if (!project) return;
    const int count = Project_GetTrackCount(project);
    for (int i = 0; i < count; ++i) {
        HVTRACK* track = Project_GetTrack(project, i);
        RECT rect, shown;
        if (!track || HvEnvelopeSet_GetCount(&track->envelopes) <= 0 ||
            !TrackEnvelopes_Rect(view, track, &rect))
            continue;
        if (!IntersectRect(&shown, &rect, clip)) continue;
        TrackEnvelopes_MapSet(view, track, rect);
        tHVENVELOPESET* set = &track->envelopes;
        HvEnvelopeSet_Draw(set, dc, view, &rect, set->viewStart, set->viewSpan, &shown, 0);
    }
}
