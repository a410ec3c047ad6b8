#include "timeline/edit/mainview.h"

#include "timeline/edit/cliplist.h"
#include "timeline/edit/commands.h"
#include "timeline/edit/editops.h"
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
#include "hvcore/hvuifont.h"
#include "project/projectaccess.h"
#include "project/segments.h"
#include "project/track.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRulerHeight = 24;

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

// ---- The time ruler strip ----

void RulerLayout(CHvTrackView*, TrackViewPane* pane, RECT* remaining) {
    pane->rect.left = remaining->left;
    pane->rect.top = remaining->top;
    pane->width = remaining->right - remaining->left;
    pane->height = kRulerHeight;
    remaining->top += kRulerHeight;
}

void FormatTime(int64_t t, wchar_t* text, int room) {
    const int64_t ms = t / 10000;
    swprintf(text, room, L"%lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
             static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
             static_cast<long long>(ms % 1000));
}

void RulerPaint(CHvTrackView* view, TrackViewPane* pane, HDC dc, const RECT*) {
    SetBkColor(dc, RGB(38, 38, 42));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &pane->rect, nullptr, 0, nullptr);
    if (view->visibleLength <= 0) return;
    static const int64_t kSteps[] = {10000, 100000, 1000000, 10000000, 50000000, 100000000, 600000000, 3000000000LL};
    int64_t step = kSteps[0];
    for (int64_t s : kSteps)
        if (TrackView_DurationToPixels(view, s) >= 90) {
            step = s;
            break;
        } else {
            step = s;
        }
    HGDIOBJ old = SelectObject(dc, HvGetUIFont(100));
    SetTextColor(dc, RGB(210, 210, 210));
    SetBkMode(dc, TRANSPARENT);
    HBRUSH tick = CreateSolidBrush(RGB(150, 150, 150));
    HGDIOBJ oldBrush = SelectObject(dc, tick);
    for (int64_t t = view->visibleStart / step * step; t <= view->visibleStart + view->visibleLength; t += step) {
        const int x = TrackView_TimeToX(view, t);
        if (x < pane->rect.left) continue;
        PatBlt(dc, x, pane->rect.bottom - 8, 1, 8, PATCOPY);
        wchar_t text[32];
        FormatTime(t, text, 32);
        TextOutW(dc, x + 3, pane->rect.top + 2, text, lstrlenW(text));
    }
    // The loop region and the cursor.
    if (view->loopLength > 0) {
        RECT loop = {TrackView_TimeToX(view, view->loopStart), pane->rect.bottom - 4,
                     TrackView_TimeToX(view, view->loopStart + view->loopLength), pane->rect.bottom};
        FillRect(dc, &loop, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    }
    const int cx = TrackView_TimeToX(view, view->cursor);
    PatBlt(dc, cx, pane->rect.top, 1, pane->height, DSTINVERT);
    SelectObject(dc, oldBrush);
    DeleteObject(tick);
    SelectObject(dc, old);
    SetBkMode(dc, OPAQUE);
}

const TrackViewPaneOps kRuler = {nullptr, RulerLayout, nullptr, nullptr, RulerPaint, nullptr, nullptr, nullptr, nullptr, nullptr};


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
    view->toolTables[0] = &kNormalTool;
    view->toolTables[2] = &kSelectionTool;
    view->toolTables[3] = &kZoomTool;
    view->paneRecords[0].ops = &kNormalTool;
    view->paneRecords[0].flags |= 0xF0000000u;
    view->paneRecords[TVPANE_MARKERBAR].ops = &g_MarkerBarOps;
    view->paneRecords[TVPANE_RULER].ops = &kRuler;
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
