#include "timeline/edit/barcommands.h"

#include "timeline/edit/snap.h"
#include "timeline/markerlists.h"
#include "timeline/tlservices.h"
#include "timeline/view/tvview.h"

#include "project/persist/marker.h"
#include "project/project.h"
#include "project/projectaccess.h"

#include <algorithm>

namespace {

// Undo numbers by bar: insert marker, insert region, delete, and the part that saves the whole list.
struct BarUndoIds {
    uint32_t insertMarker, insertRegion, remove;
    int listPart;
};
BarUndoIds UndoIdsOf(int bar) {
    switch (bar) {
        case MARKERBAR_COMMANDS:
            return {80, 80, 81, 5};
        case MARKERBAR_KEYFRAMES:
            return {86, 86, 87, 7};
        case MARKERBAR_CD:
            return {1167, 1167, 1168, 9};
        default:
            return {3, 4, 5, 3};
    }
}

// One editing step of a bar: the undo step with the whole list saved, then the dirty bit and the repaint.
class BarEdit {
public:
    BarEdit(CHvTrackView* view, int pane, uint32_t op) : view_(view), pane_(pane) {
        project_ = view->project;
        // Only a list the project holds can be saved and restored by the undo log.
        if (project_ && TrackView_GetBarList(view, pane) == ListOfProject()) {
            Tl_UndoBegin(project_, op);
            open_ = true;
        }
    }
    void SaveList() {
        if (open_ && !saved_) Tl_UndoSaveMarker(project_, nullptr, UndoIdsOf(TrackView_GetBarIndex(pane_)).listPart);
        saved_ = true;
    }
    void Finish(bool changed) {
        if (open_) {
            if (changed) Tl_UndoMarkModified(project_);
            Tl_UndoEnd(project_, 0);
        }
        if (changed && project_) Project_SetDirty(project_, HVDIRTY_RULER);
        TrackView_Invalidate(view_, 5);
        TrackView_RebuildMarkerPositions(view_);
    }

private:
    tHVLIST* ListOfProject() const {
        switch (TrackView_GetBarIndex(pane_)) {
            case MARKERBAR_COMMANDS:
                return Project_GetCommandMarkerList(project_);
            case MARKERBAR_KEYFRAMES:
                return Project_GetKeyframeMarkerList(project_);
            case MARKERBAR_CD:
                return Project_GetCDMarkerList(project_);
            default:
                return Project_GetMarkerList(project_);
        }
    }
    CHvTrackView* view_;
    int pane_;
    HVPROJECT* project_ = nullptr;
    bool open_ = false, saved_ = false;
};

int64_t InsertionTime(CHvTrackView* view) {
    const int64_t t = TrackView_IsPlaying(view) && !(view->flagsA & TVF_DETACHED) ? TrackView_GetPosition(view)
                                                                                  : view->cursor;
    return TrackView_QuantizeToFrames(view, t);
}

int IndexOf(const tHVLIST* list, const _hvmarker* item) {
    if (!list || !item) return -1;
    return HvList_FindSpecificItemRange(list, &item, 0, -1);
}

bool HasPlainMarkerAt(const tHVLIST* list, int64_t t) {
    for (int i = 0; list && i < list->nItems; ++i) {
        const _hvmarker* m = MarkerList_Get(list, i);
        if (m && !(m->flags & HVMARKER_FLAG_REGION) && m->position == t) return true;
    }
    return false;
}

bool HasRegion(const tHVLIST* list, int64_t start, int64_t length) {
    for (int i = 0; list && i < list->nItems; ++i) {
        const _hvmarker* m = MarkerList_Get(list, i);
        if (m && (m->flags & HVMARKER_FLAG_REGION) && m->position == start && m->length == length) return true;
    }
    return false;
}

HRESULT InsertMarker(CHvTrackView* view, int pane) {
    tHVLIST* list = TrackView_GetBarList(view, pane);
    const int64_t t = InsertionTime(view);
    if (!list || HasPlainMarkerAt(list, t)) return S_FALSE;
    const int bar = TrackView_GetBarIndex(pane);
    if (bar == MARKERBAR_KEYFRAMES) TimelineBars_Options().keyframeBarInUse = 1;
    BarEdit edit(view, pane, UndoIdsOf(bar).insertMarker);
    edit.SaveList();
    const HRESULT hr = MarkerBar_AddMarker(view, pane, 0, -1, t, 0, nullptr, nullptr);
    edit.Finish(SUCCEEDED(hr));
    return hr;
}

HRESULT InsertRegion(CHvTrackView* view, int pane) {
    tHVLIST* list = TrackView_GetBarList(view, pane);
    int64_t start = view->loopLength != 0 ? view->loopStart : view->cursor;
    int64_t length = view->loopLength != 0 ? view->loopLength : view->selectionLength;
    if (length < 0) {
        start += length;
        length = -length;
    }
    start = TrackView_QuantizeToFrames(view, start);
    if (!list || HasRegion(list, start, length)) return S_FALSE;
    BarEdit edit(view, pane, UndoIdsOf(TrackView_GetBarIndex(pane)).insertRegion);
    edit.SaveList();
    const HRESULT hr = MarkerBar_AddMarker(view, pane, 1, -1, start, length, nullptr, nullptr);
    edit.Finish(SUCCEEDED(hr));
    if (SUCCEEDED(hr)) TrackView_ShowPosition(view, 0);
    return hr;
}

HRESULT DeleteItem(CHvTrackView* view, int pane, _hvmarker* item) {
    tHVLIST* list = TrackView_GetBarList(view, pane);
    const int at = IndexOf(list, item);
    if (at < 0) return S_FALSE;
    const int bar = TrackView_GetBarIndex(pane);
    BarEdit edit(view, pane, UndoIdsOf(bar).remove);
    edit.SaveList();
    const HRESULT hr = MarkerList_DeleteMarkerAt(list, at, item, bar == MARKERBAR_CD, bar);
    if (view->hotMarker == item && hr == S_OK) view->hotMarker = nullptr;
    edit.Finish(hr == S_OK);
    return hr;
}

// Delete all (everything) or all in the selection: a marker goes when its start or its last moment lies in
// the range, so a plain marker exactly at the range's end goes too.
HRESULT DeleteInRange(CHvTrackView* view, int pane, bool everything) {
    tHVLIST* list = TrackView_GetBarList(view, pane);
    if (!list || !list->cbItem) return S_FALSE;
    int64_t a = view->cursor, length = view->selectionLength;
    if (length < 0) {
        a += length;
        length = -length;
    }
    const int64_t b = a + length;
    const int bar = TrackView_GetBarIndex(pane);
    BarEdit edit(view, pane, UndoIdsOf(bar).remove);
    bool changed = false;
    for (int i = list->nItems - 1; i >= 0; --i) {
        _hvmarker* m = MarkerList_Get(list, i);
        if (!m) continue;
        const int64_t last = m->position + m->length - 1;
        const bool inRange = everything || (m->position >= a && m->position <= b) || (last >= a && last <= b);
        if (!inRange) continue;
        edit.SaveList();
        if (MarkerList_DeleteMarkerAt(list, i, m, 0, bar) == S_OK) {
            if (view->hotMarker == m) view->hotMarker = nullptr;
            changed = true;
        }
    }
    edit.Finish(changed);
    return changed ? S_OK : S_FALSE;
}

void SelectProject(CHvTrackView* view) {
    int64_t length = view->project ? Project_GetLength(view->project) : view->timelineLength;
    if (length == 0) length = 20000000;
    const int64_t minimum = std::max<int64_t>(1, TrackView_SnapToGridForward(view, 1));
    TrackView_SetSelectionRange(view, 0, std::max(length, minimum));
}

} // namespace

int TimelineBar_OnCommand(CHvTrackView* view, int pane, UINT command, const POINT*, _hvmarker* item) {
    if (!view) return 0;
    HRESULT hr = S_OK;
    switch (command) {
        case ID_BAR_INSERTMARKER:
            hr = InsertMarker(view, pane);
            break;
        case ID_BAR_INSERTREGION:
            hr = InsertRegion(view, pane);
            break;
        case ID_BAR_DELETE:
            hr = DeleteItem(view, pane, item);
            break;
        case ID_BAR_RENAME:
            if (item) MarkerBar_BeginRename(view, pane, item);
            break;
        case ID_BAR_DELETEALL:
        case ID_BAR_DELETEINSELECTION:
            hr = DeleteInRange(view, pane, command == ID_BAR_DELETEALL);
            break;
        case ID_BAR_GOTO:
        case ID_BAR_GOTO2:
            if (item) TrackView_SetCursor(view, item->position, 0x1);
            break;
        case ID_BAR_GOTOEND:
            if (item) TrackView_SetCursor(view, item->position + item->length, 0x1);
            break;
        case ID_BAR_SELECTREGION:
            if (item && (item->flags & HVMARKER_FLAG_REGION)) TrackView_SetSelectionRange(view, item->position, item->length);
            break;
        case ID_BAR_SELECTPROJECT:
            SelectProject(view);
            break;
        case ID_BAR_SELECTLOOP:
            if (view->loopLength != 0) TrackView_SetSelectionRange(view, view->loopStart, view->loopLength);
            break;
        case 31015:
            TrackView_SetLoopPlayback(view, !TrackView_IsLoopPlayback(view));
            break;
        case 32214:
            TrackView_ZoomToSelection(view);
            break;
        default:
            // Grid, quantising, snapping and rendering belong to the frame.
            if ((command >= 32280 && command <= 32296) || command == 32305 || (command >= 32309 && command <= 32312) ||
                command == 32494 || command == 32623 || command == 32600 || command == 32614) {
                if (HWND frame = Timeline_Services().frameWindow()) SendMessageW(frame, WM_COMMAND, command, 0);
            }
            break;
    }
    if (FAILED(hr)) Tl_ErrorBox(nullptr, hr);
    return 0;
}

HMENU MarkerBar_LoadMenu(CHvTrackView* view, int, int part, _hvmarker*) {
    HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDM_TIMELINEBARS));
    if (!bar) return nullptr;
    HMENU popup = GetSubMenu(bar, part);
    // The popup outlives the menu bar it came from.
    if (popup) RemoveMenu(bar, part, MF_BYPOSITION);
    DestroyMenu(bar);
    if (!popup) return nullptr;
    const bool selection = view->selectionLength != 0;
    EnableMenuItem(popup, ID_BAR_DELETEINSELECTION, MF_BYCOMMAND | (selection ? MF_ENABLED : MF_GRAYED));
    CheckMenuItem(popup, 31015, MF_BYCOMMAND | (TrackView_IsLoopPlayback(view) ? MF_CHECKED : MF_UNCHECKED));
    if (part == BARMENU_MARKER) SetMenuDefaultItem(popup, ID_BAR_GOTO, FALSE);
    if (part == BARMENU_REGIONSTART || part == BARMENU_REGIONEND) SetMenuDefaultItem(popup, ID_BAR_SELECTREGION, FALSE);
    return popup;
}
