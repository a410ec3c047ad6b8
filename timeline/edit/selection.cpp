#include "timeline/edit/selection.h"

#include "timeline/tlservices.h"
#include "timeline/view/tvview.h"

#include "dialogs/appprefs.h"
#include "hvcore/hvmem.h"
#include "project/event.h"
#include "project/events.h"
#include "project/projectaccess.h"
#include "project/track.h"

#include <algorithm>

namespace {

bool Listed(const tHVLIST* list, const HVEVENT* event) {
    return HvList_FindItemRange(list, &event, 0, -1) >= 0;
}

void Changed(CHvTrackView* view) {
    if (view->project) Project_SetDirty(view->project, HVDIRTY_EVENTPROPS);
    Tl_RaiseUpdate(TLUPD_TIMELINE);
}

void AddOne(CHvTrackView* view, HVEVENT* event) {
    if (Listed(&view->selectedEvents, event) || (event->flags & HVEVENT_F_COMPOSITED)) {
        event->flags |= HVEVENT_F_SELECTED;
        return;
    }
    if (SUCCEEDED(HvList_InsertList(&view->selectedEvents, -1, &event, 1))) event->flags |= HVEVENT_F_SELECTED;
}

} // namespace

bool Event_IsEditable(const HVEVENT* event) {
    return event && !(event->flags & HVEVENT_F_LOCK) && !(event->flags2 & HVEVENT_F2_NORIPPLE);
}

HVEVENTGROUP* Project_FindGroupOfEvent(HVPROJECT* project, const HVEVENT* event, int* outIndex) {
    if (outIndex) *outIndex = -1;
    if (!project || !event || !project->eventGroups || event->groupCount <= 0) return nullptr;
    tHVLIST* groups = project->eventGroups;
    for (int g = 0; g < groups->nItems; ++g) {
        auto* group = static_cast<HVEVENTGROUP*>(HvList_GetItem(groups, g));
        if (!group || !group->members) continue;
        for (int m = 0; m < group->members->nItems; ++m)
            if (*static_cast<int64_t*>(HvList_GetItem(group->members, m)) == event->id) {
                if (outIndex) *outIndex = g;
                return group;
            }
    }
    return nullptr;
}

void TrackView_AddEventToSelection(CHvTrackView* view, HVEVENT* event) {
    if (!event) return;
    AddOne(view, event);
    if (!AppPrefs_Get()->defeatGroupTimelock) {
        if (HVEVENTGROUP* group = Project_FindGroupOfEvent(view->project, event, nullptr)) {
            if (group->groupFlags & 0x2) {
                for (int m = 0; m < group->members->nItems; ++m) {
                    HVEVENT* member =
                        Project_FindEventById(view->project, *static_cast<int64_t*>(HvList_GetItem(group->members, m)));
                    if (member && !(member->flags & HVEVENT_F_SELECTED)) AddOne(view, member);
                }
            }
        }
    }
    Changed(view);
}

void TrackView_RemoveEventFromSelection(CHvTrackView* view, HVEVENT* event) {
    int at = HvList_FindItemRange(&view->selectedEvents, &event, 0, -1);
    if (at >= 0) HvList_DeleteList(&view->selectedEvents, at, 1, 0);
    event->flags &= ~HVEVENT_F_SELECTED;
    Changed(view);
}

void TrackView_ClearEventSelection(CHvTrackView* view) {
    tHVLIST* list = &view->selectedEvents;
    if (list->nItems) {
        for (int i = 0; i < list->nItems; ++i) (*static_cast<HVEVENT**>(HvList_GetItem(list, i)))->flags &= ~HVEVENT_F_SELECTED;
        HvList_DeleteList(list, 0, list->nItems, 0);
        ++view->selectionChangeCount;
    }
    // Events that carry the bit without being listed lose it too.
    if (view->project) {
        const int tracks = Project_GetTrackCount(view->project);
        for (int t = 0; t < tracks; ++t) {
            HVTRACK* track = Project_GetTrack(view->project, t);
            const int n = Track_GetEventCount(track);
            for (int i = 0; i < n; ++i) Track_GetEvent(track, i)->flags &= ~HVEVENT_F_SELECTED;
        }
    }
    Tl_RaiseUpdate(TLUPD_TIMELINE);
}

void TrackView_ClearEventSelectionAndRedraw(CHvTrackView* view) {
    TrackView_ClearEventSelection(view);
    TrackView_Invalidate(view, 0);
}

int TrackView_SelectOnlyEvent(CHvTrackView* view, int trackIndex, HVEVENT* event, int64_t time) {
    TrackView_ClearEventSelection(view);
    view->anchorTrack = trackIndex;
    if (time == -1 && event) time = event->start;
    if (time == -2 && event) time = event->start + event->length;
    view->anchorTime = std::max<int64_t>(0, time);
    view->lastRangeTrack = -1;
    view->lastRangeTime = -1;
    if (trackIndex >= 0) view->currentTrack = trackIndex;
    if (event && !(event->flags & HVEVENT_F_COMPOSITED)) TrackView_AddEventToSelection(view, event);
    TrackView_Invalidate(view, 0);
    return event != nullptr;
}

int TrackView_ToggleEventSelection(CHvTrackView* view, HVEVENT* event) {
    if (!event || (event->flags & HVEVENT_F_COMPOSITED)) return 0;
    if (Listed(&view->selectedEvents, event))
        TrackView_RemoveEventFromSelection(view, event);
    else
        TrackView_AddEventToSelection(view, event);
    TrackView_Invalidate(view, 0);
    return 1;
}

void TrackView_SelectEvent(CHvTrackView* view, HVEVENT* event, int add) {
    if (!add) TrackView_ClearEventSelection(view);
    TrackView_AddEventToSelection(view, event);
    TrackView_Invalidate(view, 0);
}

void TrackView_SelectEventsInTimeRange(CHvTrackView* view, int64_t a, int64_t b, int firstTrack, int lastTrack,
                                      int toggle) {
    if (!view->project) return;
    const int64_t lo = std::min(a, b), hi = std::max(a, b);
    const int n = Project_GetTrackCount(view->project);
    int from = std::max(0, std::min(firstTrack, lastTrack)), to = std::max(firstTrack, lastTrack);
    if (firstTrack < 0 && lastTrack < 0) {
        from = 0;
        to = n - 1;
    }
    to = std::min(to, n - 1);
    bool changed = false;
    for (int t = from; t <= to; ++t) {
        HVTRACK* track = Project_GetTrack(view->project, t);
        const int count = Track_GetEventCount(track);
        for (int i = 0; i < count; ++i) {
            HVEVENT* e = Track_GetEvent(track, i);
            if (e->start >= hi && hi > lo) break;
            if (e->start + e->length <= lo || (hi > lo && e->start >= hi)) continue;
            if (toggle)
                TrackView_ToggleEventSelection(view, e);
            else if (!(e->flags & HVEVENT_F_SELECTED))
                AddOne(view, e);
            changed = true;
        }
    }
    if (changed) {
        Changed(view);
        TrackView_Invalidate(view, 0);
    }
}

void TrackView_SelectEventsToPoint(CHvTrackView* view, int trackIndex, int64_t time) {
    if (trackIndex == view->lastRangeTrack && time == view->lastRangeTime) return;
    view->lastRangeTrack = trackIndex;
    view->lastRangeTime = time;
    TrackView_ClearEventSelection(view);
    TrackView_SelectEventsInTimeRange(view, view->anchorTime, time, view->anchorTrack, trackIndex, 0);
}

void TrackView_SelectAllEvents(CHvTrackView* view) {
    if (!view->project) return;
    const int n = Project_GetTrackCount(view->project);
    for (int t = 0; t < n; ++t) {
        HVTRACK* track = Project_GetTrack(view->project, t);
        const int count = Track_GetEventCount(track);
        for (int i = 0; i < count; ++i) Track_GetEvent(track, i)->flags |= HVEVENT_F_SELECTED;
    }
    TrackView_RefreshSelectedEvents(view);
    Tl_RaiseUpdate(TLUPD_TIMELINE);
    TrackView_Invalidate(view, 0);
}

void TrackView_SelectAllOrNone(CHvTrackView* view, int none) {
    if (none)
        TrackView_ClearEventSelectionAndRedraw(view);
    else
        TrackView_SelectAllEvents(view);
}

void TrackView_EmptySelectedEventList(CHvTrackView* view) {
    tHVLIST* list = &view->selectedEvents;
    if (!list->nItems) return;
    HvList_DeleteList(list, 0, list->nItems, 0);
    ++view->selectionChangeCount;
    Tl_RaiseUpdate(TLUPD_TIMELINE);
}

tHVLIST* TrackView_SelectionWithGroupMembers(CHvTrackView* view, const tHVLIST* events) {
    auto* list = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
    if (!list || FAILED(HvList_CreatePtrList(list, 16, 16))) {
        HvMem_Free(list);
        return nullptr;
    }
    for (int i = 0; i < events->nItems; ++i) {
        HVEVENT* e = *static_cast<HVEVENT**>(HvList_GetItem(events, i));
        if (!Listed(list, e)) HvList_InsertList(list, -1, &e, 1);
    }
    if (!AppPrefs_Get()->defeatGroupTimelock) {
        const int n = list->nItems;
        for (int i = 0; i < n; ++i) {
            HVEVENT* e = *static_cast<HVEVENT**>(HvList_GetItem(list, i));
            HVEVENTGROUP* group = Project_FindGroupOfEvent(view->project, e, nullptr);
            if (!group) continue;
            for (int m = 0; m < group->members->nItems; ++m) {
                HVEVENT* member =
                    Project_FindEventById(view->project, *static_cast<int64_t*>(HvList_GetItem(group->members, m)));
                if (member && Event_IsEditable(member) && !Listed(list, member)) HvList_InsertList(list, -1, &member, 1);
            }
        }
    }
    return list;
}
