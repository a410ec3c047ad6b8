#include "timeline/edit/trimset.h"

#include "timeline/edit/selection.h"
#include "timeline/tlservices.h"
#include "timeline/trackview.h"

#include "hvcore/hvmem.h"
#include "project/event.h"
#include "project/events.h"
#include "project/projectlock.h"
#include "project/takes.h"

#include <algorithm>

namespace {

constexpr uint32_t kUndoTrim = 40;

// Media a trim may not reach past: the start of the take's media and its end, unless the event loops.
void LimitByMedia(const TrimSet::Item& s, bool startEdge, int64_t* lo, int64_t* hi) {
    const HVTAKE* take = s.event->activeTake;
    if (!take || (s.event->flags & HVEVENT_F_LOOP)) return;
    const double rate = std::max(0.0001, s.event->playbackRate);
    if (startEdge) {
        *lo = std::max<int64_t>(*lo, -static_cast<int64_t>(take->offset / rate));
        return;
    }
    const int64_t media = Take_GetMediaLength(take);
    if (media > 0) *hi = std::min<int64_t>(*hi, static_cast<int64_t>(media / rate) - take->offset - s.length);
}

} // namespace

bool TrimSet_Collect(CHvTrackView* view, HVEVENT* grabbed, bool startEdge, TrimSet* out, bool alone) {
    out->items.clear();
    out->startEdge = startEdge;
    out->minDelta = out->maxDelta = 0;
    if (!grabbed || !Event_IsEditable(grabbed)) return false;
    tHVLIST* list = alone ? nullptr : TrackView_SelectionWithGroupMembers(view, &view->selectedEvents);
    if (list) {
        for (int i = 0; i < list->nItems; ++i) {
            HVEVENT* e = *static_cast<HVEVENT**>(HvList_GetItem(list, i));
            if (Event_IsEditable(e)) out->items.push_back({e, e->start, e->length});
        }
        HvList_Destroy(list);
        HvMem_Free(list);
    }
    if (!TrimSet_Find(*out, grabbed)) out->items.push_back({grabbed, grabbed->start, grabbed->length});
    // No event may shrink below one unit or start before 0.
    int64_t lo = INT64_MIN / 4, hi = INT64_MAX / 4;
    for (const auto& s : out->items) {
        if (startEdge) {
            lo = std::max(lo, -s.start);
            hi = std::min(hi, s.length - 1);
        } else {
            lo = std::max(lo, 1 - s.length);
        }
        LimitByMedia(s, startEdge, &lo, &hi);
    }
    out->minDelta = std::min<int64_t>(lo, 0);
    out->maxDelta = std::max<int64_t>(hi, 0);
    return true;
}

const TrimSet::Item* TrimSet_Find(const TrimSet& set, const HVEVENT* event) {
    for (const auto& s : set.items)
        if (s.event == event) return &s;
    return nullptr;
}

int64_t TrimSet_Apply(CHvTrackView* view, const TrimSet& set, int64_t delta) {
    delta = std::clamp(delta, set.minDelta, set.maxDelta);
    Project_Lock(view->project, 1);
    for (const auto& s : set.items) {
        int64_t newStart = s.start, newLength = s.length + (set.startEdge ? -delta : delta);
        if (set.startEdge) newStart += delta;
        Event_SetStartAndLength(s.event, &newStart, &newLength, set.startEdge ? 3 : 2, nullptr, 0, 0);
    }
    Project_Unlock(view->project, 1);
    return delta;
}

void TrimSet_BeginUndo(CHvTrackView* view, const TrimSet& set) {
    Tl_UndoBegin(view->project, kUndoTrim);
    for (const auto& s : set.items) Tl_UndoSaveTrack(view->project, s.event->track, 1);
}
