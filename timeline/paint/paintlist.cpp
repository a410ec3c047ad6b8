// Builds the paint list of the track area: one item per track row and one per visible event.
#include "timeline/paint/paintlist.h"

#include "timeline/tltime.h"
#include "timeline/view/tvrows.h"
#include "timeline/view/tvview.h"

#include "hvcore/hvmem.h"
#include "media/mpool/media.h"
#include "project/event.h"
#include "project/events.h"
#include "project/projectaccess.h"
#include "project/track.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMargin = 32;

bool MediaOffline(const HVEVENT* event) {
    const HVTAKE* take = event->activeTake;
    return take && take->media && (take->media->flags & 0x20);
}

TrackPaintItem* Append(TrackPaintList* list) {
    if (list->itemCount >= list->capacity) return nullptr;
    TrackPaintItem* item = &list->items[list->itemCount++];
    std::memset(item, 0, sizeof *item);
    return item;
}

} // namespace

int TrackPaintList_TimeToX(const TrackPaintList* list, int64_t t) {
    if (list->visibleLength == 0) return -1;
    const double x = list->areaLeft +
                     (static_cast<double>(t - list->visibleStart) * list->areaWidth + list->visibleLength / 2) /
                         static_cast<double>(list->visibleLength);
    return static_cast<int>(std::clamp(std::trunc(x), -16384.0, 16383.0));
}

int64_t TrackPaintList_XToTime(const TrackPaintList* list, int x) {
    if (list->areaWidth == 0) return list->visibleStart;
    return list->visibleStart + static_cast<int64_t>((static_cast<double>(x - list->areaLeft) * list->visibleLength +
                                                      list->areaWidth / 2) /
                                                     list->areaWidth);
}

void TrackPaintList_Free(TrackPaintList* list) {
    if (list) HvMem_Free(list);
}

TrackPaintList* TrackView_BuildPaintList(CHvTrackView* view, HDC dc, const RECT* paintRect, TrackPaintList* previous) {
    HVPROJECT* project = view->project;
    if (!project || !Project_GetTrackList(project)) return nullptr;
    TrackArea_LayoutRows(view);
    const RECT& area = TrackView_AreaRect(view);
    const int64_t windowStart = TrackView_XToTime(view, paintRect->left - kMargin);
    const int64_t windowEnd = TrackView_XToTime(view, paintRect->right + kMargin);
    const int tracks = Project_GetTrackCount(project);
    int need = 16;
    for (int t = 0; t < tracks; ++t) need += Track_GetEventCount(Project_GetTrack(project, t)) + 1;
    TrackPaintList* list = previous;
    if (!list || list->capacity < need) {
        TrackPaintList_Free(previous);
        const size_t bytes = sizeof(TrackPaintList) + sizeof(TrackPaintItem) * static_cast<size_t>(need + 16);
        list = static_cast<TrackPaintList*>(HvMem_AllocZ(bytes));
        if (!list) return nullptr;
        list->capacity = need + 16;
    }
    list->dc = dc;
    list->itemCount = 0;
    list->flags = 0;
    list->visibleStart = view->visibleStart;
    list->visibleLength = view->visibleLength;
    list->areaWidth = view->mappingWidth;
    list->areaLeft = area.left;
    list->areaTop = area.top;
    list->timePerPixel = view->timePerPixel;
    list->cursor = TrackView_GetPosition(view);
    TrackView_GetSelectionRange(view, &list->selectionStart, &list->selectionLength);
    list->rowsBottom = TrackView_RowsBottom(view);
    const int selLeft = view->selectionWidth > 0 ? view->selectionX : 0;
    const int selRight = view->selectionWidth > 0 ? view->selectionX + view->selectionWidth : 0;
    for (int t = 0; t < tracks; ++t) {
        HVTRACK* track = Project_GetTrack(project, t);
        if (!track || track->row.height <= 0) continue;
        const int top = track->row.top, bottom = track->row.top + track->row.height;
        if (top >= paintRect->bottom) break;
        if (bottom <= paintRect->top) continue;
        list->flags |= track->mediaType == 3 ? 2 : 1;
        TrackPaintItem* row = Append(list);
        if (!row) break;
        row->object = track;
        row->flags = TPI_TRACKROW;
        row->rect = {area.left, top, area.right, bottom - 1};
        row->colorIndex = track->colorIndex;
        const int count = Track_GetEventCount(track);
        for (int i = 0; i < count; ++i) {
            HVEVENT* event = Track_GetEvent(track, i);
            if (!event) continue;
            if (event->start > windowEnd) break;
            const int64_t end = event->start + event->length;
            if (end < windowStart) continue;
            TrackPaintItem* item = Append(list);
            if (!item) break;
            const int64_t s = std::max(event->start, windowStart), e = std::min(end, windowEnd);
            item->object = event;
            item->start = s;
            item->length = e - s;
            item->leftCut = windowStart > event->start ? windowStart - event->start : 0;
            int left = TrackView_TimeToX(view, s);
            int right = TrackView_TimeToXCeil(view, e);
            if (right <= left) right = left + 1;
            item->rect = {left, top + 2, right, bottom - 3};
            item->colorIndex = track->colorIndex;
            uint32_t f = TPI_CUTLEFT | TPI_CUTRIGHT | TPI_DRAWCONTENT;
            if (s == event->start) f = (f & ~TPI_CUTLEFT) | TPI_HASSTART;
            if (e == end) f = (f & ~TPI_CUTRIGHT) | TPI_HASEND;
            if (event->flags & HVEVENT_F_LOCK) f |= TPI_LOCKED;
            if (event->flags & HVEVENT_F_MUTE) f |= TPI_DIMMED;
            if (event->flags & HVEVENT_F_SELECTED) f |= TPI_SELECTED;
            if (MediaOffline(event)) f |= TPI_OFFLINE;
            if (event == view->hotEvent) f |= TPI_HOT;
            if (selRight > selLeft && left < selRight && right > selLeft) {
                item->highlightLeft = std::max(left, selLeft);
                item->highlightRight = std::min(right, selRight);
                f |= TPI_INTIMESEL;
                if (left < selLeft || right > selRight) f |= TPI_PARTTIMESEL;
            } else if (f & TPI_SELECTED) {
                item->highlightLeft = left;
                item->highlightRight = right;
            }
            item->flags = f;
        }
    }
    return list;
}
