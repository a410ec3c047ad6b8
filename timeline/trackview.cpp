#include "timeline/trackview.h"

#include "timeline/markerlists.h"

#include "hvcore/hvmem.h"
#include "project/events.h"
#include "project/projectaccess.h"
#include "project/track.h"

#include <algorithm>
#include <utility>

namespace {

CHvTrackView* g_main = nullptr;

} // namespace

CHvTrackView* TrackView_Create(HVPROJECT* project) {
    auto* view = static_cast<CHvTrackView*>(HvMem_AllocZ(sizeof(CHvTrackView)));
    if (!view) return nullptr;
    view->project = project;
    if (FAILED(HvList_CreateExZ(&view->markerEdges, sizeof(int64_t), 16, 16, 0x40000000, nullptr, 0, nullptr))) {
        TrackView_Destroy(view);
        return nullptr;
    }
    return view;
}

void TrackView_Destroy(CHvTrackView* view) {
    if (!view) return;
    if (g_main == view) g_main = nullptr;
    HvList_Destroy(&view->markerEdges);
    HvList_Destroy(&view->selectedEvents);
    TrackView_FreeMarkerLists(view);
    HvList_Destroy(&view->positionList);
    HvList_Destroy(&view->dragList);
    HvList_Destroy(&view->dragSaved);
    HvList_Destroy(&view->clipList);
    HvMem_Free(view);
}

CHvTrackView* TrackView_GetMain() {
    return g_main;
}

void TrackView_SetMain(CHvTrackView* view) {
    g_main = view;
}

int TrackView_GetEdgeEditEvents(CHvTrackView* view, HVEVENT** outFirst, HVEVENT** outSecond) {
    HVEVENT* first = view ? view->edgeEvents[0] : nullptr;
    HVEVENT* second = view ? view->edgeEvents[1] : nullptr;
    if (view && view->edgeEventIds[0]) {
        // Held by id: an event deleted since the edge edit began reads as none instead of a stale pointer.
        first = Project_FindEventById(view->project, view->edgeEventIds[0]);
        second = Project_FindEventById(view->project, view->edgeEventIds[1]);
        if (view->edgeExpanded && view->edgeEditState == -1 && second) std::swap(first, second);
    }
    if (outFirst) *outFirst = first;
    if (outSecond) *outSecond = second;
    return view ? view->edgeEditState : 0;
}

void TrackView_SetEdgeEditPair(CHvTrackView* view, int state, HVEVENT* first, HVEVENT* second) {
    if (!view) return;
    view->edgeEditState = state;
    view->edgeEventIds[0] = view->edgeEventIds[1] = 0;
    // Editing from the right names the cut's events the other way round.
    view->edgeEvents[0] = state == -1 ? second : first;
    view->edgeEvents[1] = state == -1 ? first : second;
}

void TrackView_RefreshEdgeEdit(CHvTrackView* view) {
    if (view && view->edgeEditState && view->edgeEditPending) {
        view->edgeEditPending = 0;
        ++view->refreshCount;
    }
}

void TrackView_ReanchorEdgeEdit(CHvTrackView* view) {
    if (!view || !view->edgeEditState) return;
    view->edgeEditPending = 1;
    ++view->reanchorCount;
}

int64_t TrackView_GetLastMarkerEdge(CHvTrackView* view) {
    if (!view || view->markerEdges.nItems == 0) return 0;
    return reinterpret_cast<int64_t*>(view->markerEdges.pItems)[view->markerEdges.nItems - 1];
}

HRESULT TrackView_AddMarkerEdge(CHvTrackView* view, int64_t time) {
    if (!view) return E_POINTER;
    auto* edges = reinterpret_cast<int64_t*>(view->markerEdges.pItems);
    int at = static_cast<int>(std::upper_bound(edges, edges + view->markerEdges.nItems, time) - edges);
    return HvList_InsertList(&view->markerEdges, at, &time, 1);
}

HRESULT Track_SetRecordArm(HVPROJECT*, HVTRACK* track, int arm) {
    if (!track) return E_INVALIDARG;
    if (track->mediaType != 2) return arm ? E_INVALIDARG : S_OK;
    if (arm)
        track->flags |= HVTRACK_F_ARMED;
    else
        track->flags &= ~HVTRACK_F_ARMED;
    return S_OK;
}

HRESULT Track_RefreshRecordInputs(HVPROJECT*, CHvTrackView*) {
    return S_OK;
}
