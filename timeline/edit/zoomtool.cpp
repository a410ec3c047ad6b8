#include "timeline/edit/zoomtool.h"

#include "timeline/edit/normaltool.h"
#include "timeline/view/tvview.h"

#include <windowsx.h>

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
