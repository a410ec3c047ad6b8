#include "hvcore/hvlist.h"
#include "project/event.h"
#include "project/events.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "timeline/trackview.h"

void TrackView_RefreshSelectedEvents(CHvTrackView* view) {
    if (!view) return;
    tHVLIST* list = &view->selectedEvents;
    if (list->cbItem == 0) {
        if (FAILED(HvList_CreatePtrList(list, 16, 16))) return;
    } else if (list->nItems) {
        HvList_DeleteList(list, 0, -1, 0);
    }
    HVPROJECT* project = view->project;
    if (!project) return;
    int tracks = Project_GetTrackCount(project);
    for (int t = 0; t < tracks; ++t) {
        HVTRACK* track = Project_GetTrack(project, t);
        if (!track || (track->flags & HVTRACK_F_DELETED)) continue;
        int events = Track_GetEventCount(track);
        for (int i = 0; i < events; ++i) {
            HVEVENT* event = Track_GetEvent(track, i);
            if (event && (event->flags & HVEVENT_F_SELECTED) &&
                FAILED(HvList_InsertList(list, -1, &event, 1)))
                return;
        }
    }
}

int TrackView_GetSelectedEventCount(CHvTrackView* view) {
    return view && view->selectedEvents.cbItem ? view->selectedEvents.nItems : 0;
}

HVEVENT* TrackView_GetSelectedEvent(CHvTrackView* view, int index) {
    if (index < 0 || index >= TrackView_GetSelectedEventCount(view)) return nullptr;
    return *static_cast<HVEVENT**>(HvList_GetItem(&view->selectedEvents, index));
}
