// The view record's initialisation, the default pane table, the transport wrappers and the state queries.
#include "timeline/view/tvview.h"
#include "timeline/view/tvruler.h"

#include "timeline/markerlists.h"

#include "timeline/tlservices.h"

#include "hvcore/hvmem.h"
#include "project/projectaccess.h"

#include <cstring>

namespace {

int DefaultCreate(CHvTrackView*, TrackViewPane*, int) {
    return 1;
}

void DefaultLayout(CHvTrackView*, TrackViewPane* pane, RECT* remaining) {
    pane->rect.left = remaining->left;
    pane->rect.top = remaining->top;
    pane->width = remaining->right - remaining->left;
    pane->height = 0;
}

LRESULT DefaultMessage(CHvTrackView* view, TrackViewPane*, UINT message, WPARAM wParam, LPARAM lParam) {
    return view->window ? DefWindowProcW(view->window, message, wParam, lParam) : 0;
}

void DefaultPaint(CHvTrackView*, TrackViewPane*, HDC, const RECT*) {}

} // namespace

const TrackViewPaneOps g_TrackViewDefaultPane = {DefaultCreate, DefaultLayout, nullptr,  DefaultMessage,
                                                 DefaultPaint,  nullptr,       nullptr,  nullptr,
                                                 nullptr,       nullptr};

int64_t (*g_TrackViewQuantize)(CHvTrackView* view, int64_t t) = nullptr;
void (*g_TrackViewJog)(CHvTrackView*, int, int, int, int, int, int) = nullptr;

void TrackView_Init(CHvTrackView* view, void* owner) {
    std::memset(view, 0, sizeof *view);
    view->owner = owner;
    view->mappingWidth = 1;
    view->vmappingHeight = 1;
    view->dragThresholdX = (GetSystemMetrics(SM_CXDRAG) + 1) / 2;
    view->dragThresholdY = (GetSystemMetrics(SM_CYDRAG) + 1) / 2;
    view->playLineX = -32768;
    view->pendingCursor = -1;
    for (int i = 0; i < TRACKVIEW_PANES; ++i) {
        view->panes[i] = &view->paneRecords[i];
        view->paneRecords[i].ops = &g_TrackViewDefaultPane;
        view->paneRecords[i].id = static_cast<uint32_t>(i) << 16;
    }
    view->paneRecords[TVPANE_HSCROLL].flags = 2;
    view->paneRecords[TVPANE_VSCROLL].flags = 0x80;
    view->paneRecords[TVPANE_TRACKAREA].flags = TVPANEF_PASTEND;
    view->paneRecords[TVPANE_RULER].ops = &g_TimeRulerOps;
    Timeline_Services().rulerFormat(&view->ruler);
    view->quantizeFrameRate = 0;
    view->gridInterval = 1.0;
    view->frameDuration = TrackView_GetFrameDuration(view);
    view->toolReturn = -1;
    view->hit.trackIndex = -1;
    view->anchorTrack = -1;
    view->lastRangeTrack = -1;
    view->lastRangeTime = -1;
    HvList_CreateExZ(&view->markerEdges, sizeof(int64_t), 16, 16, HVLIST_F_ZEROFILL, nullptr, 0, nullptr);
    HvList_CreatePtrList(&view->selectedEvents, 16, 16);
    HvList_CreatePtrList(&view->dragList, 16, 16);
    HvList_CreateExZ(&view->dragSaved, sizeof(int64_t), 16, 16, HVLIST_F_ZEROFILL, nullptr, 0, nullptr);
    HvList_CreateExZ(&view->positionList, 16, 16, 16, HVLIST_F_ZEROFILL, nullptr, 0, nullptr);
    HvList_CreatePtrList(&view->clipList, 16, 16);
    TrackView_SetOwnMarkerList(view, nullptr, 0);
}

void TrackView_Release(CHvTrackView* view) {
    if (!view) return;
    TrackView_FreeBackBuffer(view);
    if (view->rubberPen) DeleteObject(view->rubberPen);
    view->rubberPen = nullptr;
    if (view->paintList) HvMem_Free(view->paintList);
    view->paintList = nullptr;
    HvList_Destroy(&view->markerEdges);
    HvList_Destroy(&view->selectedEvents);
    HvList_Destroy(&view->dragList);
    HvList_Destroy(&view->dragSaved);
    HvList_Destroy(&view->positionList);
    HvList_Destroy(&view->clipList);
    TrackView_FreeMarkerLists(view);
}

void TrackView_Detach(CHvTrackView* view) {
    if (!view || (view->flagsA & TVF_DETACHED)) return;
    view->flagsA = (view->flagsA | TVF_DETACHED) & ~TVF_NOTMOVED;
    if (!(view->flagsA & TVF_CARET) && view->focusPane == 0) TrackView_RestartCaretBlink(view);
}

void TrackView_Play(CHvTrackView* view, int mode) {
    if (view && view->transport && view->transport->play) view->transport->play(view, mode);
}

int TrackView_Stop(CHvTrackView* view, int mode) {
    return view && view->transport && view->transport->stop ? view->transport->stop(view, mode) : 0;
}

void TrackView_TogglePlay(CHvTrackView* view, int mode) {
    if (!TrackView_Stop(view, 0)) TrackView_Play(view, mode);
}

void TrackView_StopOrPlay(CHvTrackView* view) {
    if (!TrackView_Stop(view, 1)) TrackView_Play(view, 0);
}

bool TrackView_IsPlaying(const CHvTrackView* view) {
    return view && (view->flagsA & TVF_PLAYING);
}

bool TrackView_IsAttached(const CHvTrackView* view) {
    return view && !(view->flagsA & TVF_DETACHED);
}

bool TrackView_IsLoopPlayback(const CHvTrackView* view) {
    return view && (view->flagsA & TVF_LOOPPLAY);
}

int TrackView_GetEditTool(const CHvTrackView* view) {
    return view ? view->editTool : 0;
}

HVTRACK* TrackView_GetFocusTrack(CHvTrackView* view) {
    if (!view || !view->project) return nullptr;
    return Project_GetTrack(view->project, view->currentTrack);
}

int64_t TrackView_GetPosition(CHvTrackView* view) {
    if (!view) return 0;
    if ((view->flagsA & TVF_PLAYING) && !(view->flagsA & TVF_DETACHED))
        return g_TrackViewQuantize ? g_TrackViewQuantize(view, view->playPosition) : view->playPosition;
    return view->cursor;
}

void TrackView_SetLoopPlayback(CHvTrackView* view, int on) {
    if (!view) return;
    if (on)
        view->flagsA |= TVF_LOOPPLAY;
    else
        view->flagsA &= ~TVF_LOOPPLAY;
}

void TrackView_Relayout(CHvTrackView* view) {
    if (!view || !view->window) return;
    SendMessageW(view->window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(view->clientWidth, view->clientHeight));
    InvalidateRect(view->window, nullptr, TRUE);
}

void TrackView_InvalidateHitTest(CHvTrackView* view) {
    if (view) view->flagsB |= TVFB_HITSTALE;
}
