#include "timeline/edit/zoomtool.h"

#include "timeline/edit/selection.h"
#include "timeline/view/tvrows.h"

#include "project/event.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "project/tracklist.h"

#include "timeline/edit/commands.h"
#include "timeline/edit/normaltool.h"
#include "timeline/tlservices.h"
#include "timeline/view/tvview.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// A release within this many pixels of the press is a click.
constexpr int kClickSlop = 10;

// The selection present when a rubber-band selection began: Ctrl and Shift work relative to it, and a cancel
// restores it.
std::vector<HVEVENT*> g_savedSelection;

int TrackCount(CHvTrackView* view) {
    return view->project ? Project_GetTrackCount(view->project) : 0;
}

int TrackAtY(CHvTrackView* view, int y) {
    const RECT& area = TrackView_AreaRect(view);
    const int row = TrackView_RowAt(view, std::clamp<int>(y, area.top, area.bottom - 1));
    return row < 0 ? TrackCount(view) : row;
}

void RestoreSavedSelection(CHvTrackView* view) {
    TrackView_ClearEventSelection(view);
    for (HVEVENT* e : g_savedSelection) TrackView_AddEventToSelection(view, e);
}

void SelectInside(CHvTrackView* view, uint32_t keys) {
    const int count = TrackCount(view);
    const int current = TrackAtY(view, view->lastPoint.y);
    int first = std::max(view->anchorTrack, 0), last = current;
    if (view->rubberMode == 1) {
        first = 0;
        last = count - 1;
    }
    int64_t a = view->pressTime, b = TrackView_XToTime(view, view->lastPoint.x);
    if (view->rubberMode == 2) {
        a = 0;
        b = view->timelineLength;
    }
    if (keys & MK_CONTROL) {
        RestoreSavedSelection(view);
        TrackView_SelectEventsInTimeRange(view, a, b, first, last, 1);
    } else if (keys & MK_SHIFT) {
        RestoreSavedSelection(view);
        TrackView_SelectEventsInTimeRange(view, a, b, first, last, 0);
    } else {
        TrackView_ClearEventSelection(view);
        TrackView_SelectEventsInTimeRange(view, a, b, first, last, 0);
    }
}

void ComputeRect(CHvTrackView* view) {
    const RECT& area = TrackView_AreaRect(view);
    const RECT limits = {area.left, area.top, area.right, area.bottom};
    int x0 = TrackView_TimeToX(view, view->pressTime), x1 = view->lastPoint.x;
    int y0 = view->pressPoint.y, y1 = view->lastPoint.y;
    auto clampX = [&](int x) { return std::clamp<int>(x, limits.left, limits.right); };
    auto clampY = [&](int y) { return std::clamp<int>(y, limits.top, limits.bottom); };
    RECT r;
    switch (view->rubberMode) {
        case 1: // time only
            r = {clampX(x0), limits.top, clampX(x1), limits.bottom};
            break;
        case 2: // tracks only
            r = {limits.left, clampY(y0), limits.right, clampY(y1)};
            break;
        default:
            r = {clampX(x0), clampY(y0), clampX(x1), clampY(y1)};
            break;
    }
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    view->rubberRect = r;
}

void Redraw(CHvTrackView* view) {
    TrackView_Invalidate(view, 0);
    if (view->window) UpdateWindow(view->window);
}

// One step in, keeping the clicked time under the pointer.
void ZoomInAt(CHvTrackView* view, int x) {
    const int64_t t = TrackView_XToTime(view, x);
    const int64_t length = std::max<int64_t>(1, view->visibleLength / 2);
    TrackView_SetVisibleRange(view, std::max<int64_t>(0, t - (t - view->visibleStart) / 2), length, 1);
}

} // namespace

void RubberBand_Begin(CHvTrackView* view, POINT point, uint32_t keys, uint32_t type) {
    if (type != DRAG_RUBBERZOOM && type != DRAG_RUBBERSELECT) {
        view->dragMode = DRAG_NONE;
        return;
    }
    view->dragMode = type;
    view->pressTime = TrackView_XToTime(view, point.x);
    view->pressPoint = point;
    view->lastPoint = point;
    view->rubberMode = 0;
    view->rubberFlags = 3;
    if (type == DRAG_RUBBERSELECT) {
        view->anchorTrack = TrackAtY(view, point.y);
        g_savedSelection.clear();
        for (int i = 0; i < TrackView_GetSelectedEventCount(view); ++i)
            g_savedSelection.push_back(TrackView_GetSelectedEvent(view, i));
        SelectInside(view, keys);
    }
    ComputeRect(view);
    Redraw(view);
    if (view->window) SetCapture(view->window);
}

void RubberBand_Update(CHvTrackView* view, uint32_t keys, POINT point) {
    view->lastPoint = point;
    if (view->dragMode == DRAG_RUBBERSELECT) SelectInside(view, keys);
    ComputeRect(view);
    Redraw(view);
}

void RubberBand_CycleMode(CHvTrackView* view) {
    view->rubberMode = (view->rubberMode + 1) % 3;
    ComputeRect(view);
    Redraw(view);
}

void RubberBand_End(CHvTrackView* view, POINT point, int cancel) {
    const uint32_t type = view->dragMode;
    view->rubberFlags = 0;
    view->rubberRect = {};
    if (view->window && GetCapture() == view->window) ReleaseCapture();
    if (type == DRAG_RUBBERSELECT && cancel) RestoreSavedSelection(view);
    g_savedSelection.clear();
    if (type == DRAG_RUBBERZOOM && !cancel) {
        if (std::abs(point.x - view->pressPoint.x) > kClickSlop || std::abs(point.y - view->pressPoint.y) > kClickSlop) {
            const int64_t a = view->pressTime, b = TrackView_XToTime(view, point.x);
            const int64_t t0 = std::max<int64_t>(0, std::min(a, b)), t1 = std::max(a, b);
            if (view->rubberMode != 2 && t1 > t0) TrackView_SetVisibleRange(view, t0, t1 - t0, 1);
        } else {
            ZoomInAt(view, point.x);
        }
    }
    if (view->toolReturn >= 0 && view->toolReturn <= 4) {
        TrackView_SetEditTool(view, view->toolReturn);
        view->toolReturn = -1;
        Tl_RaiseUpdate(TLUPD_TIMELINE);
    }
    view->dragMode = DRAG_NONE;
    TrackView_Invalidate(view, 0x7FFF);
}

