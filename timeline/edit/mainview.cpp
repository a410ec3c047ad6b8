#include "timeline/edit/mainview.h"

#include "timeline/edit/cliplist.h"
#include "timeline/edit/commands.h"
#include "timeline/edit/editops.h"
#include "timeline/edit/jogshuttle.h"
#include "timeline/edit/markerbar.h"
#include "timeline/edit/normaltool.h"
#include "timeline/edit/snap.h"
#include "timeline/edit/zoomtool.h"
#include "timeline/paint/trackarea.h"
#include "timeline/tracklist/tracklist.h"
#include "timeline/tlservices.h"
#include "timeline/view/tvrows.h"
#include "timeline/view/tvview.h"

#include "dialogs/prefs/prefs.h"
#include "project/projectaccess.h"
#include "project/segments.h"
#include "project/track.h"

#include <algorithm>

namespace {

int TrackArea_CreateDestroy(CHvTrackView* view, TrackViewPane* pane, int destroy) {
    if (!destroy) {
        pane->flags |= TVPANEF_PASTEND;
        view->dropMode = g_AppPrefs.defaultExplorerDragMode;
    } else {
        // What this view put on the clipboard stays there (rendered at WM_RENDERALLFORMATS); only the list
        // goes.
        ClipList_Free(&view->clipList);
    }
    return 1;
}

void TrackArea_Layout(CHvTrackView* view, TrackViewPane*, RECT*) {
    TrackArea_LayoutRows(view);
}

const TrackViewPaneOps kNormalTool = {TrackArea_CreateDestroy, TrackArea_Layout, NormalTool_HitTest,
                                      NormalTool_OnMessage,    TrackArea_Paint,  NormalTool_GetCursor,
                                      nullptr,                 TrackView_OnToolKey, nullptr, nullptr};
const TrackViewPaneOps kSelectionTool = {TrackArea_CreateDestroy, TrackArea_Layout, NormalTool_HitTest,
                                         SelectionTool_OnMessage, TrackArea_Paint,  SelectionTool_GetCursor,
                                         nullptr,                 TrackView_OnToolKey, nullptr, nullptr};
const TrackViewPaneOps kZoomTool = {TrackArea_CreateDestroy, TrackArea_Layout, NormalTool_HitTest,
                                    ZoomTool_OnMessage,      TrackArea_Paint,  ZoomTool_GetCursor,
                                    ZoomTool_Switch,         TrackView_OnToolKey, nullptr, nullptr};

// ---- Host table ----

LRESULT HostCommand(CHvTrackView* view, WPARAM wParam, LPARAM) {
    TrackViewCommandContext context = {HIWORD(wParam), nullptr, nullptr, nullptr};
    return TrackView_OnCommand(view, 0, LOWORD(wParam), &context);
}

LRESULT HostEdit(CHvTrackView* view, UINT message, WPARAM wParam, LPARAM lParam) {
    return TrackView_OnEditMessage(view, message, wParam, lParam);
}

void HostSelectionSet(CHvTrackView* view, uint32_t, int64_t) {
    if (view->project) Project_SetDirty(view->project, 0x4000000);
    Tl_RaiseUpdate(TLUPD_CURSORFOLLOWERS);
}

const TrackViewHostOps kHost = {nullptr, HostCommand, nullptr, nullptr, HostEdit, nullptr, nullptr, nullptr, nullptr,
                                nullptr, HostSelectionSet};

} // namespace

int64_t TrackView_ComputeTimelineLength(CHvTrackView* view) {
    const int64_t minimum = std::max<int64_t>(g_AppPrefs.minProjectDisplayLength, 10000000);
    const int64_t length = view->project ? Project_GetLength(view->project) : 0;
    return std::max(minimum, length + length / 4);
}

void MainTrackView_Init(CHvTrackView* view, void* owner, HVPROJECT* project) {
    TrackView_Init(view, owner);
    g_TrackViewQuantize = TrackView_QuantizeToFrames;
    g_TrackViewJog = TrackView_JogStep;
    view->toolTables[0] = &kNormalTool;
    view->toolTables[2] = &kSelectionTool;
    view->toolTables[3] = &kZoomTool;
    view->paneRecords[0].ops = &kNormalTool;
    view->paneRecords[0].flags |= 0xF0000000u;
    view->paneRecords[TVPANE_MARKERBAR].ops = &g_MarkerBarOps;
    // Marker lines of the markers, command markers and CD markers cross the ruler.
    view->paneRecords[TVPANE_RULER].flags |= 0x10000000u | 0x20000000u | 0x80000000u;
    view->paneRecords[TVPANE_TRACKLIST].ops = &g_TrackListPaneOps;
    view->paneRecords[TVPANE_TRACKLIST].flags |= TVPANEF_ASKFOCUS;
    view->host = &kHost;
    view->zoomLevel = 1;
    view->rightMargin = 24;
    view->vmargin = 0;
    TrackView_SetMain(view);
    TrackView_SetProject(view, project);
}

void TrackView_SetProject(CHvTrackView* view, HVPROJECT* project) {
    // An edge edit names events of the old project by id.
    TrackView_SetEdgeEditPair(view, 0, nullptr, nullptr);
    view->edgeSuspendedSide = 0;
    view->project = project;
    view->currentTrack = 0;
    view->hit = {-1, nullptr, -1, nullptr};
    Timeline_Services().rulerFormat(&view->ruler);
    if (project && project->rulerFrameRate > 0) view->ruler.frameRate = project->rulerFrameRate;
    TrackView_ApplyGridSetting(view, g_AppPrefs.gridSpacing);
    HvList_DeleteList(&view->selectedEvents, 0, view->selectedEvents.nItems, 0);
    TrackView_RefreshSelectedEvents(view);
    TrackView_ClearSelectionHistory(view);
    if (view->editTool == 4) TrackView_SetEditTool(view, 0);
    TrackView_SetOwnMarkerList(view, project ? Project_GetMarkerList(project) : nullptr, project != nullptr);
    TrackView_SetMarkerList(view, project ? Project_GetCommandMarkerList(project) : nullptr, 0);
    TrackView_SetMarkerList(view, project ? Project_GetKeyframeMarkerList(project) : nullptr, 1);
    TrackView_SetMarkerList(view, project ? Project_GetCDMarkerList(project) : nullptr, 2);
    view->timeExtent = g_AppPrefs.minProjectDisplayLength;
    view->timelineLength = 0;
    TrackView_SetProjectLength(view, TrackView_ComputeTimelineLength(view));
    TrackView_SetVisibleRange(view, 0, view->timelineLength, 1);
    view->cursor = 0;
    view->selectionLength = 0;
    TrackView_Invalidate(view, 0x7FFF);
}

void MainTrackView_ApplyUpdates(CHvTrackView* view, uint64_t A, uint64_t B) {
    if (!view || !view->project) return;
    uint32_t mask = 0;
    bool repaint = false;
    if (B & (0x8000 | 0x4 | 0x40)) TrackView_RefreshSelectedEvents(view);
    if (B & (0x10000 | 0x400)) {
        Project_UpdateLength(view->project, (B & 0x400) ? 1 : 0, 1);
        TrackView_InvalidateHitTest(view);
    }
    if (B & (0x40000 | 0x200000 | 0x400000 | 0x1000000 | 0x10000 | 0x8000)) {
        const int64_t length = TrackView_ComputeTimelineLength(view);
        if (length > view->timelineLength) TrackView_SetProjectLength(view, length);
        mask |= 0xC000;
        repaint = true;
    }
    if (B & (0x4 | 0x40 | 0x80 | 0x8 | 0x20 | 0x8000 | 0x4000)) repaint = true;
    if (A & (0x4 | 0x40 | 0x200 | 0x8000)) repaint = true;
    if (B & 0x100) {
        TrackView_RebuildMarkerPositions(view);
        repaint = true;
    }
    if (A & 0x80) {
        Timeline_Services().rulerFormat(&view->ruler);
        if (view->project->rulerFrameRate > 0) view->ruler.frameRate = view->project->rulerFrameRate;
    }
    if (repaint) TrackView_Invalidate(view, mask ? mask | 0x7FFF : 0x7FFF);
}
