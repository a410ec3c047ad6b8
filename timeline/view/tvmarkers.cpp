// The marker lists a view shows, the sorted list of marker positions {time, kind} that snapping and the
// cursor's marker steps use (markers 6, region edges 7, CD indexes 8, CD track edges 9, command markers 10),
// and the markers' share of inserted and removed time.
#include "timeline/view/tvview.h"

#include "timeline/markerlists.h"
#include "timeline/tlservices.h"

#include "hvcore/hvmem.h"
#include "project/persist/marker.h"
#include "project/project.h"
#include "project/projectaccess.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>

namespace {

struct MarkerPosition {
    int64_t time;
    int32_t kind;
    int32_t reserved;
};
static_assert(sizeof(MarkerPosition) == 16, "16-byte position items");

constexpr size_t kMaxNameChars = 259;
const COLORREF kMarkerLine = RGB(255, 136, 0), kRegionLine = RGB(60, 200, 90), kCommandLine = RGB(110, 160, 255),
               kCdLine = RGB(200, 120, 220);
constexpr uint32_t kNumberingPane = 0x100;
constexpr int64_t kSecond = 10000000;

TimelineBarOptions g_barOptions;

int ComparePosition(void*, const void* key, const void* item) {
    const int64_t a = *static_cast<const int64_t*>(key), b = static_cast<const MarkerPosition*>(item)->time;
    return a < b ? -1 : a > b ? 1 : 0;
}

void InsertPosition(tHVLIST* list, int64_t time, int kind) {
    int at = HvList_FindSortedInsertIndexRange(list, &time, 0, -1, ComparePosition, nullptr);
    if (at > 0 && reinterpret_cast<MarkerPosition*>(list->pItems)[at - 1].time == time) return;
    if (at < list->nItems && reinterpret_cast<MarkerPosition*>(list->pItems)[at].time == time) return;
    MarkerPosition p = {time, kind, 0};
    HvList_InsertList(list, at, &p, 1);
}

tHVLIST* NewOwnedList() {
    auto* list = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
    if (list && FAILED(HvList_CreatePtrList(list, 16, 16))) {
        HvMem_Free(list);
        return nullptr;
    }
    return list;
}

// Undo numbers of a bar's ripple (insert, remove) and the part that saves its whole list.
struct BarUndo {
    uint32_t insert, remove;
    int listPart;
};
BarUndo UndoOfBar(int bar) {
    switch (bar) {
        case MARKERBAR_COMMANDS:
            return {80, 81, 5};
        case MARKERBAR_KEYFRAMES:
            return {86, 87, 7};
        case MARKERBAR_CD:
            return {1167, 1168, 9};
        default:
            return {3, 5, 3};
    }
}

struct SaveListContext {
    HVPROJECT* project;
    int part;
};
void SaveListBeforeChange(void* context) {
    auto* c = static_cast<SaveListContext*>(context);
    if (c->project) Tl_UndoSaveMarker(c->project, nullptr, c->part);
}

// CD lengths are whole CD frames (1/75 s): an insert takes the nearest frame, a removal the frame below.
int64_t CdFrames(int64_t length, bool nearest) {
    const double frames = static_cast<double>(length) * 75.0 / kSecond;
    const int64_t whole = static_cast<int64_t>(nearest ? std::llround(frames) : std::floor(frames));
    return whole * kSecond / 75;
}

// The stored preference "Use Event Center Ripple Method for Meta-Data" (on by default).
bool EventCenterRippleMethod() {
    return true;
}

} // namespace

TimelineBarOptions& TimelineBars_Options() {
    return g_barOptions;
}

int TrackView_GetBarIndex(int pane) {
    return pane >= TVPANE_COMMANDBAR && pane <= TVPANE_CDBAR ? pane - TVPANE_COMMANDBAR : MARKERBAR_MARKERS;
}

tHVLIST* TrackView_GetBarList(const CHvTrackView* view, int pane) {
    const int bar = TrackView_GetBarIndex(pane);
    return bar == MARKERBAR_MARKERS ? view->markerList : view->barLists[bar];
}

void TrackView_SetOwnMarkerList(CHvTrackView* view, tHVLIST* list, int borrowed) {
    if (list != view->markerList || !list) {
        TrackView_FreeMarkerLists(view);
        if (!list) {
            list = NewOwnedList();
            borrowed = 0;
        }
        view->markerList = list;
        view->markerListBorrowed = list && borrowed ? 1 : 0;
    } else {
        view->markerListBorrowed = borrowed ? 1 : 0;
    }
    MarkerList_Sort(view->markerList);
    TrackView_RebuildMarkerPositions(view);
    TrackView_Invalidate(view, 0x1FF);
}

void TrackView_SetMarkerList(CHvTrackView* view, tHVLIST* list, int which) {
    if (which < 0 || which > 2) return;
    // These lists belong to the project the view shows: a list replaced here stays with its project, which
    // may well stay open (another project attached to the main view, undo keeping it alive).
    view->barLists[which] = list;
    if (list) {
        MarkerList_Sort(list);
        TrackView_RebuildMarkerPositions(view);
    }
    TrackView_Invalidate(view, 0x1FF);
}

HRESULT MarkerBar_AddMarker(CHvTrackView* view, int pane, int region, int number, int64_t position, int64_t length,
                            const wchar_t* name, _hvmarker** out) {
    if (out) *out = nullptr;
    tHVLIST* list = TrackView_GetBarList(view, pane);
    if (!list || !list->cbItem) return E_INVALIDARG;
    if (number == -1) number = MarkerList_FindFreeNumber(list);
    const int limit = (view->paneRecords[pane].flags & kNumberingPane) ? HVMARKER_MAX_NUMBER + 1 : 0;
    if (number >= limit || number < 0) number = 0;
    if (region) {
        if (length < 0) {
            position += length;
            length = -length;
        }
    } else {
        length = 0;
    }
    wchar_t copy[kMaxNameChars + 1] = {};
    if (name) wcsncpy(copy, name, kMaxNameChars);
    _hvmarker* marker = Marker_New(position, length, region ? HVMARKER_FLAG_REGION : 0, number, copy);
    if (!marker) return E_OUTOFMEMORY;
    const HRESULT hr = HvList_InsertList(list, -1, &marker, 1);
    if (FAILED(hr)) {
        Marker_Free(marker);
        return hr;
    }
    MarkerList_Sort(list);
    TrackView_RebuildMarkerPositions(view);
    if (out) *out = marker;
    return S_OK;
}

void TrackView_AddBarPositions(CHvTrackView* view, const tHVLIST* markers, int markerKind, int regionKind) {
    tHVLIST* positions = &view->positionList;
    if (!markers || !markers->cbItem) return;
    for (int i = 0; i < markers->nItems; ++i) {
        const _hvmarker* m = MarkerList_Get(markers, i);
        if (!m) continue;
        const bool region = m->flags & HVMARKER_FLAG_REGION;
        InsertPosition(positions, m->position, region ? regionKind : markerKind);
        if (region && m->length != 0) InsertPosition(positions, m->position + m->length, regionKind);
    }
}

void TrackView_RebuildMarkerPositions(CHvTrackView* view) {
    tHVLIST* list = &view->positionList;
    // The lists may have been rebuilt (undo reads them back in place): the next hit test finds the hot one.
    view->hotMarker = nullptr;
    if (!list->cbItem) return;
    HvList_DeleteList(list, 0, list->nItems, 0);
    TrackView_AddBarPositions(view, view->markerList, 6, 7);
    if (view != TrackView_GetMain()) return;
    TrackView_AddBarPositions(view, view->barLists[MARKERBAR_CD], 8, 9);
    if (g_barOptions.commandBarInUse) TrackView_AddBarPositions(view, view->barLists[MARKERBAR_COMMANDS], 10, 10);
    if (view->project) Project_SetDirty(view->project, 0x10000);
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

bool MarkerBar_Ripple(CHvTrackView* view, int pane, int64_t position, int64_t length, int insert, int inOuterUndo,
                      int shift) {
    tHVLIST* list = TrackView_GetBarList(view, pane);
    if (!list || !list->cbItem || list->nItems == 0) return false;
    const int bar = TrackView_GetBarIndex(pane);
    const BarUndo undo = UndoOfBar(bar);
    if (bar == MARKERBAR_CD) length = CdFrames(length, insert != 0);
    if (length <= 0) return false;
    HVPROJECT* project = view->project;
    if (!inOuterUndo && project) Tl_UndoBegin(project, insert ? undo.insert : undo.remove);
    SaveListContext context = {project, undo.listPart};
    const MarkerRippleSink sink = {SaveListBeforeChange, &context};
    const bool changed =
        shift ? MarkerList_RippleShift(list, bar, position, insert ? length : -length, EventCenterRippleMethod(), &sink)
              : MarkerList_RippleRange(list, bar, insert != 0, position, length, &sink);
    if (!inOuterUndo && project) {
        if (changed) Tl_UndoMarkModified(project);
        Tl_UndoEnd(project, 0);
    }
    return changed;
}

bool TrackView_RippleMarkers(CHvTrackView* view, int64_t position, int64_t length, int insert, int inOuterUndo,
                             int shift) {
    if (!view || view != TrackView_GetMain()) return false;
    bool changed = MarkerBar_Ripple(view, TVPANE_MARKERBAR, position, length, insert, inOuterUndo, shift);
    changed |= MarkerBar_Ripple(view, TVPANE_CDBAR, position, length, insert, inOuterUndo, shift);
    if (g_barOptions.commandBarInUse)
        changed |= MarkerBar_Ripple(view, TVPANE_COMMANDBAR, position, length, insert, inOuterUndo, shift);
    if (changed) {
        if (view->project) Project_SetDirty(view->project, HVDIRTY_RULER);
        TrackView_Invalidate(view, 5);
        TrackView_RebuildMarkerPositions(view);
    }
    return changed;
}

void TrackView_DrawMarkerLines(CHvTrackView* view, int pane, HDC dc, const RECT* clip) {
    const uint32_t bits = view->paneRecords[pane].flags;
    const tHVLIST* list = &view->positionList;
    if (!(bits & 0xF0000000u) || !list->cbItem || list->nItems == 0 || view->visibleLength <= 0) return;
    const RECT& r = view->paneRecords[pane].rect;
    const int top = std::max<int>(r.top, clip->top), bottom = std::min<int>(r.bottom, clip->bottom);
    if (bottom <= top) return;
    const int64_t from = TrackView_XToTime(view, clip->left - 1);
    const auto* items = reinterpret_cast<const MarkerPosition*>(list->pItems);
    int i = HvList_FindSortedInsertIndexRange(list, &from, 0, -1, ComparePosition, nullptr);
    if (i > 0) --i;
    COLORREF current = CLR_INVALID;
    const COLORREF bk = GetBkColor(dc);
    for (; i < list->nItems; ++i) {
        const int x = TrackView_TimeToX(view, items[i].time);
        if (x >= clip->right) break;
        if (x < clip->left) continue;
        const int kind = items[i].kind;
        // Which lists this pane draws lines for: markers and regions, commands, keyframes, CD.
        const uint32_t wanted = kind <= 7 ? 0x10000000u : kind == 10 ? 0x20000000u : 0x80000000u;
        if (!(bits & wanted)) continue;
        const COLORREF color = kind == 6 ? kMarkerLine : kind == 7 ? kRegionLine : kind == 10 ? kCommandLine : kCdLine;
        if (color != current) SetBkColor(dc, current = color);
        const RECT line = {x, top, x + 1, bottom};
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &line, nullptr, 0, nullptr);
    }
    SetBkColor(dc, bk);
}
