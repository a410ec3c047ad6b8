// Delete, split, trim and insert time: the range edits of the track view.
#include "timeline/edit/editops.h"

#include "timeline/edit/ripple.h"
#include "timeline/edit/selection.h"
#include "timeline/edit/snap.h"
#include "timeline/tlservices.h"
#include "timeline/view/tvview.h"

#include "hvcore/hvmem.h"
#include "project/eventprops.h"
#include "project/persist/insert_time_dialog.h"
#include "project/events.h"
#include "project/projectaccess.h"
#include "project/projectlock.h"
#include "project/track.h"
#include "project/tracklist.h"

#include <algorithm>
#include <vector>

namespace {

// The preference "Ripple Markers" (on by default).
bool RippleMarkersOn() {
    return true;
}

constexpr uint32_t kUndoDelete = 34, kUndoSplitOne = 41, kUndoSplitMany = 42, kUndoInsertTime = 43,
                   kUndoTrimOne = 44, kUndoTrimMany = 45;

std::vector<HVEVENT*> TrackEvents(HVTRACK* track) {
    std::vector<HVEVENT*> events;
    const int n = Track_GetEventCount(track);
    for (int i = 0; i < n; ++i) events.push_back(Track_GetEvent(track, i));
    return events;
}

tHVLIST* SelectionWithMembers(CHvTrackView* view) {
    return TrackView_SelectionWithGroupMembers(view, &view->selectedEvents);
}

void FreeList(tHVLIST* list) {
    if (!list) return;
    HvList_Destroy(list);
    HvMem_Free(list);
}

void SetLength(HVEVENT* event, int64_t start, int64_t length, bool moveStart) {
    int64_t s = start, l = length;
    Event_SetStartAndLength(event, moveStart ? &s : nullptr, &l, moveStart ? 3 : 2, nullptr, 0, 0);
}

void Finish(CHvTrackView* view) {
    TrackView_RefreshSelectedEvents(view);
    TrackView_InvalidateHitTest(view);
    TrackView_Invalidate(view, 0);
    Tl_RaiseUpdate(TLUPD_TIMELINE);
}

} // namespace

int64_t TrackView_GetEditPosition(CHvTrackView* view) {
    if (TrackView_IsPlaying(view) && TrackView_IsAttached(view)) return TrackView_QuantizeToFrames(view, view->playPosition);
    return view->cursor;
}

HRESULT Project_SplitEvent(HVPROJECT* project, HVEVENT* event, int64_t t, HVEVENT** outRight) {
    if (outRight) *outRight = nullptr;
    if (!event || !event->track || t <= event->start || t >= event->start + event->length) return 1;
    HVEVENT* right = nullptr;
    HRESULT hr = Event_Duplicate(event, &right, event->track, event->start);
    if (FAILED(hr) || !right) return FAILED(hr) ? hr : E_FAIL;
    ProjectLockHold hold(project, 1);
    const int64_t length = event->length, split = t - event->start;
    HVFADERECORD left = event->fades, rightFades = event->fades;
    FadeRecord_Split(&left, &rightFades, length, split);
    SetLength(event, event->start, split, false);
    SetLength(right, t, length - split, true);
    event->fades.fadeInLength = std::min(left.fadeInLength, split);
    event->fades.fadeOutLength = 0;
    right->fades.fadeInLength = 0;
    right->fades.fadeOutLength = std::min(rightFades.fadeOutLength, length - split);
    right->anchorOffset = 0;
    Track_SortEvents(event->track);
    Event_MarkTrack(event);
    if (outRight) *outRight = right;
    return S_OK;
}

HRESULT TrackView_DeleteEvents(CHvTrackView* view, tHVLIST* events) {
    HVPROJECT* project = view->project;
    if (!events || events->nItems == 0) return S_FALSE;
    Tl_UndoSaveEventGroups(project);
    int64_t S = INT64_MAX, E = INT64_MIN;
    for (int i = 0; i < events->nItems; ++i) {
        HVEVENT* e = *static_cast<HVEVENT**>(HvList_GetItem(events, i));
        if (e->track) Tl_UndoSaveTrack(project, e->track, 1);
        S = std::min(S, e->start);
        E = std::max(E, e->start + e->length);
    }
    // Locked events stay.
    for (int i = events->nItems - 1; i >= 0; --i)
        if (!Event_IsEditable(*static_cast<HVEVENT**>(HvList_GetItem(events, i)))) HvList_DeleteList(events, i, 1, 0);
    HVTRACK* track = events->nItems ? (*static_cast<HVEVENT**>(HvList_GetItem(events, 0)))->track : nullptr;
    Project_DeleteObjects(project, events);
    TrackView_EmptySelectedEventList(view);
    const int64_t C = TrackView_IsPlaying(view) || S >= view->cursor ? -1 : TrackView_GetEditPosition(view);
    Project_SetPendingRipple(project, track, S, E, S - E, 1, 0, 1, C);
    Project_PostEditRippleIfPending(project);
    Finish(view);
    return S_OK;
}

HRESULT TrackView_Delete(CHvTrackView* view, int withGroups) {
    if (!view->project) return S_FALSE;
    HRESULT hr = S_FALSE;
    if (view->selectionLength != 0) {
        int64_t start, length;
        TrackView_GetSelectionRange(view, &start, &length);
        hr = TrackView_DeleteTimeRange(view, start, length, kUndoDelete);
    } else if (TrackView_GetSelectedEventCount(view) > 0) {
        Tl_UndoBegin(view->project, kUndoDelete);
        tHVLIST* list = withGroups ? SelectionWithMembers(view) : nullptr;
        if (!list) {
            list = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
            if (list && SUCCEEDED(HvList_CreatePtrList(list, 16, 16)))
                for (int i = 0; i < view->selectedEvents.nItems; ++i)
                    HvList_InsertList(list, -1, HvList_GetItem(&view->selectedEvents, i), 1);
        }
        hr = TrackView_DeleteEvents(view, list);
        FreeList(list);
        Tl_UndoMarkModified(view->project);
        Tl_UndoEnd(view->project, 0);
    }
    TrackView_EmptySelectedEventList(view);
    TrackView_RefreshSelectedEvents(view);
    return hr;
}

HRESULT TrackView_DeleteTimeRange(CHvTrackView* view, int64_t A, int64_t L, uint32_t op) {
    HVPROJECT* project = view->project;
    if (!project || L <= 0) return S_FALSE;
    const int64_t D = A + L;
    HRESULT hr = S_OK;
    Tl_UndoBegin(project, op);
    Tl_UndoSaveEventGroups(project);
    tHVLIST* selected = TrackView_GetSelectedEventCount(view) ? SelectionWithMembers(view) : nullptr;
    Project_SetPendingRipple(project, nullptr, A, selected ? A : D, selected ? L : -L, selected ? 1 : 0, 0, 1, D);
    Project_Lock(project, 1);
    const int tracks = Project_GetTrackCount(project);
    for (int t = 0; t < tracks && SUCCEEDED(hr); ++t) {
        HVTRACK* track = Project_GetTrack(project, t);
        bool saved = false;
        for (HVEVENT* e : TrackEvents(track)) {
            if (!Event_IsEditable(e)) continue;
            if (selected && HvList_FindItemRange(selected, &e, 0, -1) < 0) continue;
            const int64_t end = e->start + e->length;
            if (end <= A || e->start >= D) continue;
            if (!saved) {
                Tl_UndoSaveTrack(project, track, 1);
                Project_AddRippleTrack(project, track);
                saved = true;
            }
            if (e->start >= A && end <= D) {
                Project_DeleteEvent(project, e, 1);
            } else if (e->start >= A) {
                SetLength(e, D, end - D, true);
            } else if (end <= D) {
                SetLength(e, e->start, A - e->start, false);
            } else {
                HVEVENT* right = nullptr;
                hr = Project_SplitEvent(project, e, D, &right);
                if (FAILED(hr)) break;
                SetLength(e, e->start, A - e->start, false);
            }
        }
        if (saved) Track_SortEvents(track);
    }
    Project_Unlock(project, 1);
    FreeList(selected);
    Project_PostEditRippleIfPending(project);
    Tl_UndoMarkModified(project);
    Tl_UndoEnd(project, 0);
    TrackView_EmptySelectedEventList(view);
    Finish(view);
    return hr;
}

int TrackView_SplitAllAt(CHvTrackView* view, int64_t B, int64_t C, int insert) {
    HVPROJECT* project = view->project;
    int changes = 0;
    Project_Lock(project, 1);
    const int tracks = Project_GetTrackCount(project);
    for (int t = 0; t < tracks; ++t) {
        HVTRACK* track = Project_GetTrack(project, t);
        bool saved = false;
        std::vector<HVEVENT*> events = TrackEvents(track);
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            HVEVENT* e = *it;
            if (!Event_IsEditable(e)) continue;
            const int64_t end = e->start + e->length;
            const bool crossing = e->start < B && end > B;
            const bool after = e->start >= B;
            if (!crossing && !(insert && C > 0 && after)) continue;
            if (!saved) {
                Tl_UndoSaveTrack(project, track, 1);
                saved = true;
            }
            if (crossing) {
                HVEVENT* right = nullptr;
                if (Project_SplitEvent(project, e, B, &right) == S_OK) {
                    ++changes;
                    if (insert && C > 0 && right) Event_SetStart(project, right, right->start + C, nullptr, 0);
                }
            } else {
                Event_SetStart(project, e, e->start + C, nullptr, 0);
                ++changes;
            }
        }
        if (saved) Track_SortEvents(track);
    }
    Project_Unlock(project, 1);
    // Markers and regions after the point make room too, inside the caller's undo step.
    if (insert && C > 0 && RippleMarkersOn() && TrackView_RippleMarkers(view, B, C, 1, 1, 0)) ++changes;
    return changes;
}

HRESULT TrackView_Split(CHvTrackView* view, int64_t position) {
    HVPROJECT* project = view->project;
    if (!project) return S_FALSE;
    int64_t start, length;
    TrackView_GetSelectionRange(view, &start, &length);
    if (position > 0) {
        start = position;
        length = 0;
    } else if (TrackView_IsPlaying(view)) {
        start = TrackView_GetEditPosition(view);
        length = 0;
    }
    Tl_UndoBegin(project, TrackView_GetSelectedEventCount(view) == 1 ? kUndoSplitOne : kUndoSplitMany);
    Tl_UndoSaveEventGroups(project);
    int changes = 0;
    if (TrackView_GetSelectedEventCount(view) == 0) {
        changes = TrackView_SplitAllAt(view, start, 0, 0);
        if (length > 0) changes += TrackView_SplitAllAt(view, start + length, 0, 0);
    } else {
        tHVLIST* list = SelectionWithMembers(view);
        Project_Lock(project, 1);
        for (int i = 0; list && i < list->nItems; ++i) {
            HVEVENT* e = *static_cast<HVEVENT**>(HvList_GetItem(list, i));
            if (!Event_IsEditable(e) || !(start < e->start + e->length && e->start < start + std::max<int64_t>(length, 1)))
                continue;
            Tl_UndoSaveTrack(project, e->track, 1);
            HVEVENT* right = nullptr;
            if (Project_SplitEvent(project, e, start, &right) == S_OK) {
                ++changes;
                e->flags &= ~HVEVENT_F_SELECTED;
                right->flags |= HVEVENT_F_SELECTED;
            } else {
                right = e;
            }
            if (length > 0 && right) {
                HVEVENT* after = nullptr;
                if (Project_SplitEvent(project, right, start + length, &after) == S_OK) {
                    ++changes;
                    after->flags &= ~HVEVENT_F_SELECTED;
                }
            }
        }
        Project_Unlock(project, 1);
        FreeList(list);
    }
    if (changes) Tl_UndoMarkModified(project);
    Tl_UndoEnd(project, 0);
    if (changes) Finish(view);
    return changes ? S_OK : S_FALSE;
}

HRESULT TrackView_TrimToRange(CHvTrackView* view, int64_t A, int64_t B) {
    HVPROJECT* project = view->project;
    if (!project || B <= A) return S_FALSE;
    tHVLIST* selected = TrackView_GetSelectedEventCount(view) ? SelectionWithMembers(view) : nullptr;
    Tl_UndoBegin(project, TrackView_GetSelectedEventCount(view) == 1 ? kUndoTrimOne : kUndoTrimMany);
    Tl_UndoSaveEventGroups(project);
    Project_Lock(project, 1);
    const int tracks = Project_GetTrackCount(project);
    for (int t = 0; t < tracks; ++t) {
        HVTRACK* track = Project_GetTrack(project, t);
        bool saved = false;
        for (HVEVENT* e : TrackEvents(track)) {
            if (!Event_IsEditable(e)) continue;
            if (selected && HvList_FindItemRange(selected, &e, 0, -1) < 0) continue;
            const int64_t end = e->start + e->length;
            if (e->start >= A && end <= B) continue;
            if (!saved) {
                Tl_UndoSaveTrack(project, track, 1);
                saved = true;
            }
            if (end <= A || e->start >= B) {
                Project_DeleteEvent(project, e, 1);
                continue;
            }
            if (end > B) SetLength(e, e->start, B - e->start, false);
            if (e->start < A) SetLength(e, A, e->start + e->length - A, true);
        }
        if (saved) Track_SortEvents(track);
    }
    Project_Unlock(project, 1);
    FreeList(selected);
    Tl_UndoMarkModified(project);
    Tl_UndoEnd(project, 0);
    Finish(view);
    return S_OK;
}

HRESULT TrackView_InsertTime(CHvTrackView* view, int64_t P, int64_t L) {
    HVPROJECT* project = view->project;
    if (!project) return S_FALSE;
    if (P < 0 || L < 0) {
        int64_t start, length;
        TrackView_GetSelectionRange(view, &start, &length);
        P = start;
        L = length;
        if (InsertTimeDlg_Run(view->window, &L) != 0) return 1;
    }
    if (L <= 0) return 1;
    L = TrackView_QuantizeToFrames(view, L);
    Tl_UndoBegin(project, L == 0 ? kUndoSplitMany : kUndoInsertTime);
    const int changes = TrackView_SplitAllAt(view, P, L, 1);
    if (changes) Tl_UndoMarkModified(project);
    Tl_UndoEnd(project, 0);
    if (changes) Finish(view);
    return changes ? S_OK : 1;
}
