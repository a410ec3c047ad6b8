#include "timeline/edit/markerbar.h"

#include "timeline/edit/snap.h"
#include "timeline/markerlists.h"
#include "timeline/tlservices.h"
#include "timeline/view/tvview.h"

#include "dialogs/prefs/prefs.h"
#include "project/persist/marker.h"
#include "project/project.h"
#include "project/projectaccess.h"

#include <windows.h>

#include <algorithm>

namespace {

enum class Grip { Move, Start, End };

struct MarkerDragState {
    CHvTrackView* view = nullptr;
    _hvmarker* marker = nullptr;
    Grip grip = Grip::Move;
    bool whole = false; // a region moved whole by its end
    int64_t anchor = 0, delta = 0, grabOffset = 0, minDelta = 0, maxDelta = 0;
    int64_t position = 0, length = 0; // at the press, for the cancel
    HVPROJECT* undoProject = nullptr;
    bool moved = false;
};
MarkerDragState g_markerDrag;

bool HeldKey(int key) {
    return GetKeyState(key) < 0;
}

int64_t TimelineEnd(const CHvTrackView* view) {
    return std::max<int64_t>(0, view->timelineLength);
}

int64_t SnapDragTime(CHvTrackView* view, int64_t t, bool shift) {
    const int request = shift ? 0 : 1;
    if (request == (g_AppPrefs.enableSnapping ? 1 : 0)) TrackView_SnapToGrid(view, &t);
    return TrackView_QuantizeToFrames(view, t);
}

} // namespace

bool MarkerBar_IsDragging() {
    return g_markerDrag.marker != nullptr;
}

void MarkerBar_BeginMarkerDrag(CHvTrackView* view, TrackViewPane*, _hvmarker* marker, int x, int atEnd) {
    if (!marker) return;
    MarkerDragState& d = g_markerDrag;
    d = {};
    d.view = view;
    d.marker = marker;
    d.position = marker->position;
    d.length = marker->length;
    const bool region = marker->flags & HVMARKER_FLAG_REGION;
    const int64_t end = TimelineEnd(view);
    d.anchor = marker->position;
    d.minDelta = -marker->position;
    d.maxDelta = end - marker->position;
    if (region && atEnd) {
        d.grip = Grip::End;
        d.anchor = marker->position + marker->length;
        if (HeldKey(VK_MENU)) {
            d.whole = true;
            d.minDelta = -marker->position;
            d.maxDelta = end - d.anchor;
        } else {
            d.minDelta = -marker->length;
            d.maxDelta = end - d.anchor;
        }
    } else if (region) {
        d.grip = Grip::Start;
        if (HeldKey(VK_MENU)) {
            d.whole = true;
            d.maxDelta = end - marker->position - marker->length;
        } else {
            d.maxDelta = marker->length;
        }
    }
    d.grabOffset = d.anchor - TrackView_XToTime(view, x);
    d.minDelta = std::min<int64_t>(0, d.minDelta);
    d.maxDelta = std::max<int64_t>(0, d.maxDelta);
    // Only the project's own list is saved and restored by the undo log.
    if (view->project && view->markerList == Project_GetMarkerList(view->project)) {
        d.undoProject = view->project;
        Tl_UndoBegin(d.undoProject, region ? 8 : 7);
        Tl_UndoSaveMarker(d.undoProject, nullptr, 3);
    }
}

void MarkerBar_OnDragMove(CHvTrackView* view, TrackViewPane* pane, uint32_t keys, int x) {
    MarkerDragState& d = g_markerDrag;
    if (!d.marker || d.view != view) return;
    x = std::clamp<int>(x, pane->rect.left, pane->rect.right);
    const int64_t wanted = std::clamp(TrackView_XToTime(view, x) + d.grabOffset - d.anchor, d.minDelta, d.maxDelta);
    const int64_t snapped = SnapDragTime(view, d.anchor + wanted, (keys & MK_SHIFT) != 0);
    d.delta = std::clamp(snapped - d.anchor, d.minDelta, d.maxDelta);
    const int64_t t = d.anchor + d.delta;
    _hvmarker* m = d.marker;
    bool changed = false;
    switch (d.grip) {
        case Grip::Move:
            changed = m->position != t;
            m->position = t;
            break;
        case Grip::Start:
            changed = m->position != t;
            if (!d.whole) m->length = d.position + d.length - t;
            m->position = t;
            break;
        case Grip::End:
            changed = m->position + m->length != t;
            if (d.whole)
                m->position = t - m->length;
            else
                m->length = t - m->position;
            break;
    }
    if (!changed) return;
    d.moved = true;
    if (d.undoProject) Tl_UndoMarkModified(d.undoProject);
    if (view->project) Project_SetDirty(view->project, HVDIRTY_RULER);
    TrackView_RebuildMarkerPositions(view);
    TrackView_Invalidate(view, 5);
}

bool MarkerBar_EndDrag(CHvTrackView* view, int cancel) {
    MarkerDragState d = g_markerDrag;
    g_markerDrag = {};
    if (!d.marker || d.view != view) return false;
    if (cancel) {
        d.marker->position = d.position;
        d.marker->length = d.length;
    } else if (view->markerList) {
        MarkerList_Sort(view->markerList);
    }
    TrackView_RebuildMarkerPositions(view);
    if (d.undoProject) Tl_UndoEnd(d.undoProject, cancel ? 1 : 0);
    if (d.moved && view->project) Project_SetDirty(view->project, HVDIRTY_RULER);
    TrackView_Invalidate(view, 5);
    return d.moved && !cancel;
}
