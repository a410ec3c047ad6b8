#include "timeline/edit/zoomtool.h"

#include "timeline/edit/commands.h"
#include "timeline/edit/normaltool.h"
#include "timeline/tlservices.h"
#include "timeline/view/tvview.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>

namespace {

// A release within this many pixels of the press is a click.
constexpr int kClickSlop = 10;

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

void RubberBand_Begin(CHvTrackView* view, POINT point, uint32_t, uint32_t type) {
    if (type != DRAG_RUBBERZOOM) {
        view->dragMode = DRAG_NONE;
        return;
    }
    view->dragMode = type;
    view->pressTime = TrackView_XToTime(view, point.x);
    view->pressPoint = point;
    view->lastPoint = point;
    view->rubberMode = 0;
    view->rubberFlags = 3;
    ComputeRect(view);
    Redraw(view);
    if (view->window) SetCapture(view->window);
}

void RubberBand_Update(CHvTrackView* view, uint32_t, POINT point) {
    view->lastPoint = point;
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

LRESULT ZoomTool_OnMessage(CHvTrackView* view, TrackViewPane* pane, UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const bool captured = view->window && GetCapture() == view->window;
    switch (message) {
        case WM_CANCELMODE:
            if (view->dragMode == DRAG_RUBBERZOOM) RubberBand_End(view, view->lastPoint, 1);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (view->dragMode == DRAG_NONE) RubberBand_Begin(view, point, static_cast<uint32_t>(wParam), DRAG_RUBBERZOOM);
            return 0;
        case WM_LBUTTONUP:
            if (view->dragMode == DRAG_RUBBERZOOM) RubberBand_End(view, point, 0);
            return 0;
        case WM_RBUTTONDOWN:
            if ((wParam & MK_LBUTTON) && view->dragMode == DRAG_RUBBERZOOM) {
                RubberBand_CycleMode(view);
                if (captured) RubberBand_Update(view, static_cast<uint32_t>(wParam), point);
                return 0;
            }
            return NormalTool_OnMessage(view, pane, message, wParam, lParam);
        case WM_MOUSEMOVE:
            if (captured && view->dragMode == DRAG_RUBBERZOOM) {
                RubberBand_Update(view, static_cast<uint32_t>(wParam), point);
                return 0;
            }
            return NormalTool_OnMessage(view, pane, message, wParam, lParam);
        default:
            return NormalTool_OnMessage(view, pane, message, wParam, lParam);
    }
}

UINT ZoomTool_GetCursor(CHvTrackView*, TrackViewPane*, uint32_t, int) {
    return 32515; // IDC_CROSS
}

void ZoomTool_Switch(CHvTrackView* view, TrackViewPane*, int phase, int) {
    if (phase == 1 || phase == 2) TrackView_Invalidate(view, 0x4000);
}
