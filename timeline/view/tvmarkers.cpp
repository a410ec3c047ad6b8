// The view's sorted list of marker positions {time, kind}: markers (6), region edges (7), CD indexes (8) and
// CD track edges (9) of the project, the targets of snapping and of the cursor's marker steps.
#include "timeline/view/tvview.h"

#include "project/persist/marker.h"
#include "project/projectaccess.h"

namespace {

struct MarkerPosition {
    int64_t time;
    int32_t kind;
    int32_t reserved;
};
static_assert(sizeof(MarkerPosition) == 16, "16-byte position items");

int ComparePosition(void*, const void* key, const void* item) {
    const int64_t a = *static_cast<const int64_t*>(key), b = static_cast<const MarkerPosition*>(item)->time;
    return a < b ? -1 : a > b ? 1 : 0;
}

void Insert(tHVLIST* list, int64_t time, int kind) {
    int at = HvList_FindSortedInsertIndexRange(list, &time, 0, -1, ComparePosition, nullptr);
    if (at > 0 && reinterpret_cast<MarkerPosition*>(list->pItems)[at - 1].time == time) return;
    if (at < list->nItems && reinterpret_cast<MarkerPosition*>(list->pItems)[at].time == time) return;
    MarkerPosition p = {time, kind, 0};
    HvList_InsertList(list, at, &p, 1);
}

void AddBar(tHVLIST* positions, const tHVLIST* markers, int markerKind, int regionKind) {
    if (!markers) return;
    for (int i = 0; i < markers->nItems; ++i) {
        const _hvmarker* m = MarkerList_Get(markers, i);
        if (!m) continue;
        const bool region = m->flags & 1;
        Insert(positions, m->position, region ? regionKind : markerKind);
        if (region && m->length != 0) Insert(positions, m->position + m->length, regionKind);
    }
}

} // namespace

void TrackView_RebuildMarkerPositions(CHvTrackView* view) {
    tHVLIST* list = &view->positionList;
    if (!list->cbItem) return;
    HvList_DeleteList(list, 0, list->nItems, 0);
    if (!view->project) return;
    AddBar(list, Project_GetMarkerList(view->project), 6, 7);
    if (view == TrackView_GetMain()) AddBar(list, Project_GetCDMarkerList(view->project), 8, 9);
}

int64_t TrackView_StepMarkerPosition(CHvTrackView* view, int64_t t, int n, int* outIndex) {
    const tHVLIST* list = &view->positionList;
    const auto* items = reinterpret_cast<const MarkerPosition*>(list->pItems);
    const int count = list->cbItem ? list->nItems : 0;
    int64_t end = view->project ? Project_GetLength(view->project) : view->timelineLength;
    if (count && items[count - 1].time > end) end = items[count - 1].time;
    if (outIndex) *outIndex = -1;
    if (count == 0) return n < 0 ? 0 : end;
    int64_t result = t < end ? t : end;
    int i = HvList_FindSortedInsertIndexRange(list, &t, 0, -1, ComparePosition, nullptr);
    if (n < 0) {
        int at = i - 1;
        while (at >= 0 && items[at].time >= t) --at;
        at -= (-n - 1);
        if (at < 0) return 0;
        if (outIndex) *outIndex = at;
        return items[at].time;
    }
    if (n > 0) {
        int at = i;
        while (at < count && items[at].time <= t) ++at;
        at += n - 1;
        if (at >= count) return end;
        if (outIndex) *outIndex = at;
        return items[at].time;
    }
    return result;
}

void TrackView_SetOwnMarkerList(CHvTrackView* view, tHVLIST*, int) {
    TrackView_RebuildMarkerPositions(view);
    TrackView_Invalidate(view, 0x1FF);
}
