#include "timeline/edit/zoomtool.h"

#include "timeline/edit/normaltool.h"
#include "timeline/edit/selection.h"
#include "timeline/view/tvview.h"

#include <windowsx.h>

#include <cstdlib>

namespace {

bool OnEvent(uint32_t hitCode) {
    const uint32_t code = hitCode & 0xFFFF;
    return code == HIT_BODY || code == HIT_LEFTEDGE || code == HIT_RIGHTEDGE || code >= HIT_FADEIN;
}

void EndPress(CHvTrackView* view) {
    view->dragMode = DRAG_NONE;
    if (view->window && GetCapture() == view->window) ReleaseCapture();
}

} // namespace

LRESULT SelectionTool_OnMessage(CHvTrackView* view, TrackViewPane* pane, UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const uint32_t keys = static_cast<uint32_t>(wParam);
    const bool captured = view->window && GetCapture() == view->window;
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // Events are still moved and trimmed as with the Normal tool; anywhere else, or with Shift or Ctrl, a
            // rectangle selects.
            if (view->dragMode != DRAG_NONE || (OnEvent(view->hitCode) && !(keys & (MK_SHIFT | MK_CONTROL))))
                return NormalTool_OnMessage(view, pane, message, wParam, lParam);
            view->dragMode = DRAG_EMPTYPRESS;
            view->pressPoint = point;
            view->lastPoint = point;
            if (view->window) SetCapture(view->window);
            return 0;
        case WM_MOUSEMOVE:
            if (captured && view->dragMode == DRAG_EMPTYPRESS) {
                if (std::abs(point.x - view->pressPoint.x) <= view->dragThresholdX &&
                    std::abs(point.y - view->pressPoint.y) <= view->dragThresholdY)
                    return 0;
                ReleaseCapture();
                RubberBand_Begin(view, view->pressPoint, keys, DRAG_RUBBERSELECT);
                RubberBand_Update(view, keys, point);
                return 0;
            }
            if (captured && view->dragMode == DRAG_RUBBERSELECT) {
                RubberBand_Update(view, keys, point);
                return 0;
            }
            return NormalTool_OnMessage(view, pane, message, wParam, lParam);
        case WM_LBUTTONUP:
            if (view->dragMode == DRAG_EMPTYPRESS) {
                // A click: the cursor goes there; without Ctrl the selection is emptied.
                EndPress(view);
                if (!(keys & MK_CONTROL)) TrackView_ClearEventSelectionAndRedraw(view);
                const int64_t t = TrackView_XToTime(view, point.x);
                TrackView_SetCursorAndSelection(view, t < 0 ? 0 : t, 0, (keys & MK_SHIFT) ? 0x10 : 0);
                return 0;
            }
            if (view->dragMode == DRAG_RUBBERSELECT) {
                RubberBand_End(view, point, 0);
                return 0;
            }
            return NormalTool_OnMessage(view, pane, message, wParam, lParam);
        case WM_RBUTTONDOWN:
            if ((keys & MK_LBUTTON) && view->dragMode == DRAG_RUBBERSELECT) {
                RubberBand_CycleMode(view);
                if (captured) RubberBand_Update(view, keys, point);
                return 0;
            }
            return NormalTool_OnMessage(view, pane, message, wParam, lParam);
        case WM_CANCELMODE:
            if (view->dragMode == DRAG_RUBBERSELECT) {
                RubberBand_End(view, view->lastPoint, 1);
                return 0;
            }
            if (view->dragMode == DRAG_EMPTYPRESS) {
                EndPress(view);
                return 0;
            }
            return NormalTool_OnMessage(view, pane, message, wParam, lParam);
        default:
            return NormalTool_OnMessage(view, pane, message, wParam, lParam);
    }
}

UINT SelectionTool_GetCursor(CHvTrackView* view, TrackViewPane* pane, uint32_t hitCode, int unused) {
    if (OnEvent(hitCode)) return NormalTool_GetCursor(view, pane, hitCode, unused);
    return 32515; // IDC_CROSS
}
