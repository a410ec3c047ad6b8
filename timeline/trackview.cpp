#include "timeline/trackview.h"

#include "timeline/markerlists.h"

#include "hvcore/hvmem.h"
#include "project/projectaccess.h"
#include "project/track.h"

#include <algorithm>

namespace {

struct TrackGroup {
    tHVLIST members; // HVTRACK*, the head first
};

CHvTrackView* g_main = nullptr;

TrackGroup** Groups(CHvTrackView* view) {
    return reinterpret_cast<TrackGroup**>(view->groups.pItems);
}

HVTRACK** Members(TrackGroup* group) {
    return reinterpret_cast<HVTRACK**>(group->members.pItems);
}

TrackGroup* GroupOf(CHvTrackView* view, const HVTRACK* track) {
    if (!view || !track) return nullptr;
    for (int g = 0; g < view->groups.nItems; ++g) {
        TrackGroup* group = Groups(view)[g];
        for (int i = 0; i < group->members.nItems; ++i)
            if (Members(group)[i] == track) return group;
    }
    return nullptr;
}

void RemoveFromGroups(CHvTrackView* view, HVTRACK* track) {
    for (int g = view->groups.nItems - 1; g >= 0; --g) {
        TrackGroup* group = Groups(view)[g];
        int at = HvList_FindItemRange(&group->members, &track, 0, -1);
        if (at >= 0) HvList_DeleteList(&group->members, at, 1, 0);
        if (group->members.nItems < 2) {
            HvList_Destroy(&group->members);
            HvMem_Free(group);
            HvList_DeleteList(&view->groups, g, 1, 0);
        }
    }
}

} // namespace

CHvTrackView* TrackView_Create(HVPROJECT* project) {
    auto* view = static_cast<CHvTrackView*>(HvMem_AllocZ(sizeof(CHvTrackView)));
    if (!view) return nullptr;
    view->project = project;
    if (FAILED(
            HvList_CreateExZ(&view->markerEdges, sizeof(int64_t), 16, 16, 0x40000000, nullptr, 0, nullptr)) ||
        FAILED(HvList_CreatePtrList(&view->groups, 4, 4))) {
        TrackView_Destroy(view);
        return nullptr;
    }
    return view;
}

void TrackView_Destroy(CHvTrackView* view) {
    if (!view) return;
    if (g_main == view) g_main = nullptr;
    for (int g = 0; g < view->groups.nItems; ++g) {
        HvList_Destroy(&Groups(view)[g]->members);
        HvMem_Free(Groups(view)[g]);
    }
    HvList_Destroy(&view->groups);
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
    if (outFirst) *outFirst = view ? view->edgeEvents[0] : nullptr;
    if (outSecond) *outSecond = view ? view->edgeEvents[1] : nullptr;
    return view ? view->edgeEditState : 0;
}

void TrackView_SetEdgeEditPair(CHvTrackView* view, int state, HVEVENT* first, HVEVENT* second) {
    if (!view) return;
    view->edgeEditState = state;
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

bool TrackGroup_IsGrouped(CHvTrackView* view, HVTRACK* track, int) {
    return GroupOf(view, track) != nullptr;
}

HVTRACK* TrackGroup_FindHead(CHvTrackView* view, HVTRACK* track, int) {
    TrackGroup* group = GroupOf(view, track);
    return group ? Members(group)[0] : nullptr;
}

HVTRACK* TrackGroup_FindLast(CHvTrackView* view, HVTRACK* track, int) {
    TrackGroup* group = GroupOf(view, track);
    if (!group) return nullptr;
    HVTRACK* last = Members(group)[0];
    for (int i = 1; i < group->members.nItems; ++i)
        if (Members(group)[i]->index > last->index) last = Members(group)[i];
    return last;
}

HRESULT TrackGroup_Create(HVPROJECT* project, CHvTrackView* view, int headIndex, int lastIndex, uint32_t) {
    if (!project || !view) return E_POINTER;
    int count = Project_GetTrackCount(project);
    if (headIndex < 0 || lastIndex <= headIndex || lastIndex >= count) return E_INVALIDARG;
    for (int i = headIndex; i <= lastIndex; ++i) RemoveFromGroups(view, Project_GetTrack(project, i));
    auto* group = static_cast<TrackGroup*>(HvMem_AllocZ(sizeof(TrackGroup)));
    if (!group) return E_OUTOFMEMORY;
    HRESULT hr = HvList_CreatePtrList(&group->members, lastIndex - headIndex + 1, 4);
    for (int i = headIndex; SUCCEEDED(hr) && i <= lastIndex; ++i) {
        HVTRACK* track = Project_GetTrack(project, i);
        hr = HvList_InsertList(&group->members, -1, &track, 1);
    }
    if (SUCCEEDED(hr)) hr = HvList_InsertList(&view->groups, -1, &group, 1);
    if (FAILED(hr)) {
        HvList_Destroy(&group->members);
        HvMem_Free(group);
    }
    return hr;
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
