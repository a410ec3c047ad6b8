// The Normal edit tool's gestures on the track area. A press picks a drag mode from the hit code and the
// modifier keys; each move snaps the time and changes the events through the project model; the release
// commits the gesture's undo step and the cancel (Esc, lost capture) rolls it back.
#include "timeline/edit/normaltool.h"

#include "timeline/edit/edgeedit.h"
#include "timeline/edit/envelopemouse.h"

#include "timeline/edit/ripple.h"
#include "timeline/edit/selection.h"
#include "timeline/edit/snap.h"
#include "timeline/edit/trimset.h"
#include "timeline/tlservices.h"
#include "timeline/tltime.h"
#include "timeline/view/tvrows.h"
#include "timeline/view/tvview.h"

#include "dialogs/prefs/prefs.h"
#include "hvcore/hvmem.h"
#include "project/event.h"
#include "project/eventprops.h"
#include "project/events.h"
#include "project/projectaccess.h"
#include "project/track.h"

#include <windowsx.h>

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kUndoMoveOne = 36, kUndoMoveMany = 37, kUndoFade = 60;

// The state of a trim or fade gesture (one at a time in the program).
struct GestureState {
    int fadeCode = 0;
    int fadeMode = 0; // 1 level, 2 lengths
    HVFADERECORD savedFades = {};
    int64_t reference = 0, minDelta = 0, maxDelta = 0;
    bool undoOpen = false;
    TrimSet trim;
};
GestureState g_gesture;

HVEVENT** DragItems(CHvTrackView* view) {
    return reinterpret_cast<HVEVENT**>(view->dragList.pItems);
}

int64_t TimeAtX(CHvTrackView* view, int x) {
    const RECT& area = TrackView_AreaRect(view);
    return TrackView_XToTime(view, std::clamp<int>(x, area.left, area.right));
}

// Modifier keys are read when the decision is made: the message's key bits or the keyboard's state.
bool ShiftHeld(WPARAM keys) {
    return (keys & MK_SHIFT) || GetKeyState(VK_SHIFT) < 0;
}

int Request(WPARAM keys) {
    return ShiftHeld(keys) ? 0 : 1;
}

void SaveAffectedTracks(CHvTrackView* view, const tHVLIST* events) {
    for (int i = 0; i < events->nItems; ++i) {
        HVEVENT* e = *static_cast<HVEVENT**>(HvList_GetItem(events, i));
        if (e && e->track) Tl_UndoSaveTrack(view->project, e->track, 1);
    }
}

void EndCapture(CHvTrackView* view) {
    if (view->window && GetCapture() == view->window) ReleaseCapture();
    view->dragMode = DRAG_NONE;
    view->mouseMode = 0;
    TrackView_ClearSnapIndicator(view);
}

// ---- Trims ----

bool BeginTrim(CHvTrackView* view, uint32_t mode) {
    HVEVENT* event = view->hit.event;
    if (!TrimSet_Collect(view, event, mode == DRAG_TRIMSTART, &g_gesture.trim)) return false;
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    view->trimFlags = prefs->quantizeToFrames && (event->mediaType == 3 || !prefs->quantizeVideoOnly) ? 0x20 : 0;
    TrimSet_BeginUndo(view, g_gesture.trim);
    g_gesture.undoOpen = true;
    view->dragMode = mode;
    view->lastDelta = 0;
    return true;
}

void StepTrim(CHvTrackView* view, int x, int noSnap) {
    HVEVENT* grabbed = view->hit.event;
    if (!grabbed) return;
    const TrimSet::Item* grabbedSaved = TrimSet_Find(g_gesture.trim, grabbed);
    if (!grabbedSaved) return;
    const bool start = view->dragMode == DRAG_TRIMSTART;
    const int64_t edge = start ? grabbedSaved->start : grabbedSaved->start + grabbedSaved->length;
    int64_t target = edge + (TimeAtX(view, x) - view->pressTime);
    target = start ? TrackView_SnapTrimStart(view, !noSnap, 0, grabbed, target)
                   : TrackView_SnapTrimEnd(view, !noSnap, 0, grabbed, target);
    const int64_t delta = std::clamp(target - edge, g_gesture.trim.minDelta, g_gesture.trim.maxDelta);
    if (delta == view->lastDelta) return;
    view->lastDelta = TrimSet_Apply(view, g_gesture.trim, delta);
    Tl_UndoMarkModified(view->project);
    TrackView_Invalidate(view, 0);
}

void EndTrim(CHvTrackView* view, int rollBack) {
    if (g_gesture.undoOpen) {
        if (!rollBack) Project_PostEditRippleIfPending(view->project);
        Tl_UndoEnd(view->project, rollBack);
    }
    g_gesture.undoOpen = false;
    g_gesture.trim.items.clear();
    view->trimFlags = 0;
    TrackView_Invalidate(view, 0);
}

// ---- Fades and level ----

void PressFade(CHvTrackView* view, int code) {
    HVEVENT* q = view->hit.event;
    g_gesture.fadeCode = code;
    g_gesture.savedFades = q->fades;
    g_gesture.undoOpen = false;
    const int64_t fin = q->fades.fadeInLength, fout = q->fades.fadeOutLength, length = q->length;
    g_gesture.fadeMode = 2;
    if (code == 1 || code == 2 || code == 4) {
        g_gesture.reference = fin;
        g_gesture.minDelta = -fin;
        g_gesture.maxDelta = length - fin;
    } else if (code == 3 || code == 5 || code == 9) {
        g_gesture.reference = length - fout;
        g_gesture.minDelta = fout - length;
        g_gesture.maxDelta = fout;
    } else if (code == 8) {
        g_gesture.fadeMode = 1;
    } else {
        g_gesture.minDelta = g_gesture.maxDelta = 0;
    }
    g_gesture.minDelta = std::min<int64_t>(g_gesture.minDelta, 0);
    g_gesture.maxDelta = std::max<int64_t>(g_gesture.maxDelta, 0);
}

void StepFade(CHvTrackView* view, POINT pt, WPARAM keys) {
    HVEVENT* q = view->hit.event;
    if (!q) return;
    if (!g_gesture.undoOpen) {
        Tl_UndoBegin(view->project, kUndoFade);
        Tl_UndoSaveEvent(view->project, q, 2);
        g_gesture.undoOpen = true;
    }
    HVFADERECORD record = q->fades;
    const int code = g_gesture.fadeCode;
    if (g_gesture.fadeMode == 2) {
        const int64_t t = TrackView_SnapEventPoint(view, Request(keys), TimeAtX(view, pt.x), q);
        const int64_t delta = std::clamp(t - q->start - g_gesture.reference, g_gesture.minDelta, g_gesture.maxDelta);
        if (code == 1 || code == 2 || code == 4) {
            record.fadeInLength = g_gesture.savedFades.fadeInLength + delta;
            if (record.fadeInLength + record.fadeOutLength > q->length)
                record.fadeOutLength = q->length - record.fadeInLength;
        } else {
            record.fadeOutLength = g_gesture.savedFades.fadeOutLength - delta;
            if (record.fadeInLength + record.fadeOutLength > q->length)
                record.fadeInLength = q->length - record.fadeOutLength;
        }
    } else if (HVTRACK* track = q->track) {
        const int top = track->row.top + 2, bottom = track->row.top + track->row.height - 3;
        double level = bottom - top - 2 > 0 ? static_cast<double>(bottom - pt.y - 2) / (bottom - top - 2) : 0;
        record.gain = static_cast<float>(std::clamp(level, 0.0, 1.0));
    }
    Event_SetFades(q, &record);
    Tl_UndoMarkModified(view->project);
    TrackView_Invalidate(view, 0);
}

void EndFade(CHvTrackView* view, int rollBack, bool click, WPARAM keys) {
    HVEVENT* q = view->hit.event;
    if (click && q) {
        const int code = g_gesture.fadeCode;
        int64_t t = -1;
        if (code == 1 || code == 2 || code == 4) t = TrackView_QuantizeToFrames(view, q->start + q->fades.fadeInLength);
        if (code == 3 || code == 5 || code == 9) t = q->start + q->length - q->fades.fadeOutLength;
        if (t >= 0) TrackView_SetCursorAndSelection(view, t, 0, (keys & MK_SHIFT) ? 0x10 : 0);
    }
    if (g_gesture.undoOpen) Tl_UndoEnd(view->project, rollBack);
    g_gesture.undoOpen = false;
    g_gesture.fadeCode = 0;
    TrackView_Invalidate(view, 0);
}

// ---- Click and range ----

void Click(CHvTrackView* view, POINT pt, WPARAM keys) {
    const uint32_t code = view->hitCode & 0xFFFF;
    int64_t t = TimeAtX(view, pt.x);
    HVEVENT* event = view->hit.event;
    if (code == HIT_LEFTEDGE && event)
        t = event->start;
    else if (code == HIT_RIGHTEDGE && event)
        t = event->start + event->length;
    else
        t = TrackView_SnapTimeForEvent(view, Request(keys), nullptr, t);
    if ((keys & MK_CONTROL) && !(keys & MK_SHIFT) && event) {
        TrackView_ToggleEventSelection(view, event);
        return;
    }
    TrackView_SelectOnlyEvent(view, view->hit.trackIndex, event, t);
    t = TrackView_QuantizeToFrames(view, t);
    if (!(view->flagsA & TVF_DOUBLECLICK)) {
        uint32_t flags = code == HIT_OUTSIDE ? ((keys & MK_SHIFT) ? 17 : 1) : ((keys & MK_SHIFT) ? 16 : 0);
        TrackView_SetCursorAndSelection(view, t, 0, flags);
    }
    TrackView_InvalidateHitTest(view);
}

void BeginSelectionDrag(CHvTrackView* view) {
    const uint32_t code = view->hitCode & 0xFFFF;
    view->flagsA |= TVF_CURSORDRAG;
    view->savedLoopStart = view->loopStart;
    view->savedLoopLength = view->loopLength;
    const int64_t lo = std::min(view->cursor, view->cursor + view->selectionLength);
    const int64_t hi = std::max(view->cursor, view->cursor + view->selectionLength);
    if (code == HIT_SELSTART) {
        view->rangeDragAnchor = hi;
    } else if (code == HIT_SELEND) {
        view->rangeDragAnchor = lo;
    } else {
        view->rangeDragAnchor = TrackView_SnapTimeAnyTrack(view, 1, view->pressTime);
        TrackView_SetCursorAndSelection(view, view->rangeDragAnchor, 0, 0x20);
    }
    view->dragMode = DRAG_CURSOR;
}

void StepSelectionDrag(CHvTrackView* view, POINT pt, WPARAM keys, int final) {
    int64_t t = TrackView_SnapTimeAnyTrack(view, Request(keys), TimeAtX(view, pt.x));
    t = std::clamp<int64_t>(t, 0, std::max<int64_t>(0, view->timelineLength));
    TrackView_SetCursorAndSelection(view, t, view->rangeDragAnchor - t, final ? 0x61 : 0x60);
}

} // namespace

// ---- Live move ----

int NormalTool_BeginMove(CHvTrackView* view) {
    HVEVENT* grabbed = view->hit.event;
    if (!grabbed) return 0;
    tHVLIST* list = TrackView_SelectionWithGroupMembers(view, &view->selectedEvents);
    if (!list) return 0;
    HvList_DeleteList(&view->dragList, 0, view->dragList.nItems, 0);
    HvList_DeleteList(&view->dragSaved, 0, view->dragSaved.nItems, 0);
    bool refused = false;
    view->minDelta = -(int64_t(1) << 62);
    view->maxDelta = (int64_t(1) << 61) - 1;
    for (int i = 0; i < list->nItems; ++i) {
        HVEVENT* e = *static_cast<HVEVENT**>(HvList_GetItem(list, i));
        if (e->track && (e->track->flags & HVTRACK_F_DELETED)) continue;
        if ((e->flags & HVEVENT_F_LOCK) || (e->flags & HVEVENT_F_POSITIONLOCK)) refused = true;
        HvList_InsertList(&view->dragList, -1, &e, 1);
        HvList_InsertList(&view->dragSaved, -1, &e->start, 1);
        e->flags2 = (e->flags2 | HVEVENT_F2_MOVEMARK) & ~HVEVENT_F2_MOVEMARK2;
        if (!(e->flags & HVEVENT_F_LOCK)) {
            view->minDelta = std::max(view->minDelta, -e->start);
            view->maxDelta = std::min(view->maxDelta, (int64_t(1) << 61) - (e->start + e->length));
        }
    }
    HvList_Destroy(list);
    HvMem_Free(list);
    if (refused || view->dragList.nItems == 0) {
        for (int i = 0; i < view->dragList.nItems; ++i) DragItems(view)[i]->flags2 &= ~HVEVENT_F2_MOVEMARK;
        HvList_DeleteList(&view->dragList, 0, view->dragList.nItems, 0);
        return 0;
    }
    view->grabOffset = view->pressTime - grabbed->start;
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    bool video = false;
    view->avOffset = 0;
    for (int i = 0; i < view->dragList.nItems; ++i)
        if (DragItems(view)[i]->mediaType == 3) {
            if (!video && grabbed->mediaType == 2) view->avOffset = DragItems(view)[i]->start - grabbed->start;
            video = true;
        }
    view->trimFlags = prefs->quantizeToFrames && (grabbed->mediaType != 2 || video || !prefs->quantizeVideoOnly) ? 0x20 : 0;
    view->quantizeOffset = view->avOffset;
    Tl_UndoBegin(view->project, view->dragList.nItems == 1 ? kUndoMoveOne : kUndoMoveMany);
    SaveAffectedTracks(view, &view->dragList);
    int64_t earliest = INT64_MAX;
    for (int i = 0; i < view->dragList.nItems; ++i) earliest = std::min(earliest, DragItems(view)[i]->start);
    const int64_t cursor = TrackView_IsPlaying(view) || view->cursor < earliest ? -1 : view->cursor;
    Project_SetPendingRipple(view->project, grabbed->track, earliest, earliest, 0, 1, 0, 1, cursor);
    view->lastDelta = 0;
    view->dragMode = DRAG_MOVE;
    return 1;
}

int64_t NormalTool_MoveEvents(CHvTrackView* view, int64_t delta, int noSnap) {
    HVEVENT* grabbed = view->hit.event;
    if (!grabbed || !view->dragList.nItems) return view->lastDelta;
    const int64_t before = view->pressTime - view->grabOffset;
    HVEVENT* earliest = nullptr;
    HVEVENT* latest = nullptr;
    for (int i = 0; i < view->dragList.nItems; ++i) {
        HVEVENT* e = DragItems(view)[i];
        if (e->flags & HVEVENT_F_LOCK) continue;
        if (!earliest || e->start < earliest->start) earliest = e;
        if (!latest || e->start + e->length > latest->start + latest->length) latest = e;
    }
    // Snapping looks at the events where they stood at the press.
    const int64_t snapped = TrackView_SnapEventMove(view, !noSnap, grabbed, earliest, latest, before + delta);
    delta = snapped - before;
    if (delta < view->minDelta || delta > view->maxDelta) {
        TrackView_ClearSnapIndicator(view);
        delta = std::clamp(delta, view->minDelta, view->maxDelta);
    }
    if (delta == view->lastDelta) return delta;
    const auto* saved = reinterpret_cast<const int64_t*>(view->dragSaved.pItems);
    for (int i = 0; i < view->dragList.nItems; ++i) {
        HVEVENT* e = DragItems(view)[i];
        if (e->flags & HVEVENT_F_LOCK) continue;
        Event_SetStart(view->project, e, std::max<int64_t>(0, saved[i] + delta), nullptr, 0);
    }
    Project_SetPendingRippleDelta(view->project, -1, delta);
    Tl_UndoMarkModified(view->project);
    view->lastDelta = delta;
    TrackView_Invalidate(view, 0);
    return delta;
}

void NormalTool_EndMove(CHvTrackView* view, int rollBack) {
    if (rollBack)
        Tl_RaiseUpdate(TLUPD_RIPPLE);
    else
        Project_PostEditRippleIfPending(view->project);
    Tl_UndoEnd(view->project, rollBack);
    for (int i = 0; i < view->dragList.nItems; ++i)
        DragItems(view)[i]->flags2 &= ~(HVEVENT_F2_MOVEMARK | HVEVENT_F2_MOVEMARK2);
    HvList_DeleteList(&view->dragList, 0, view->dragList.nItems, 0);
    HvList_DeleteList(&view->dragSaved, 0, view->dragSaved.nItems, 0);
    view->avOffset = 0;
    view->quantizeOffset = 0;
    view->trimFlags = 0;
    TrackView_FreeBackBuffer(view);
    if (view->project) Project_SetDirty(view->project, HVDIRTY_FADECURVES);
    Tl_RaiseUpdate(TLUPD_ENDDRAG);
    TrackView_Invalidate(view, 0);
}

// ---- The message slot ----

LRESULT NormalTool_OnMessage(CHvTrackView* view, TrackViewPane*, UINT message, WPARAM wParam, LPARAM lParam) {
    // Envelope points lie over the events: a press on one, and the gesture it starts, go to the envelopes.
    if (TrackEnvelopes_OnMouse(view, message, wParam, lParam)) return 0;
    const POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (view->dragMode || !view->project) return 0;
            if (!view->edgeExpanded) TrackView_EndEdgeEdit(view, 0);
            view->flagsA &= ~(TVF_DOUBLECLICK | TVF_SECONDPRESS);
            if (message == WM_LBUTTONDBLCLK) view->flagsA |= TVF_DOUBLECLICK;
            view->pressTime = TimeAtX(view, pt.x);
            view->pressPoint = view->lastPoint = pt;
            view->lastDelta = 0;
            const uint32_t code = view->hitCode & 0xFFFF;
            if ((code & 0xF00) == 0x300 && view->hit.event) {
                PressFade(view, static_cast<int>(code & 0xFF));
                view->dragMode = DRAG_PRESSED;
            } else if (code == HIT_OUTSIDE || code == HIT_ROW || code == HIT_STRIP || code == HIT_SELSTART ||
                       code == HIT_SELEND) {
                view->dragMode = DRAG_EMPTYPRESS;
            } else if (code == HIT_BODY && (wParam & MK_SHIFT) && !(GetKeyState(VK_MENU) < 0)) {
                view->dragMode = DRAG_RANGESELECT;
                TrackView_SelectEventsToPoint(view, view->hit.trackIndex, view->pressTime);
            } else if (view->hit.event) {
                if (!(wParam & MK_CONTROL) && !(view->hit.event->flags & HVEVENT_F_SELECTED))
                    TrackView_SelectOnlyEvent(view, view->hit.trackIndex, view->hit.event, view->pressTime);
                view->dragMode = DRAG_PRESSED;
            } else {
                view->dragMode = DRAG_CONSUMED;
            }
            if (view->window) SetCapture(view->window);
            view->mouseMode = view->dragMode;
            return 0;
        }
        case WM_MOUSEMOVE: {
            if (!view->window || GetCapture() != view->window || !view->dragMode) return 0;
            view->lastPoint = pt;
            const uint32_t code = view->hitCode & 0xFFFF;
            if (view->dragMode == DRAG_PRESSED || view->dragMode == DRAG_EMPTYPRESS) {
                const int tx = view->dragThresholdX * (view->dragMode == DRAG_EMPTYPRESS ? 2 : 1);
                if (std::abs(pt.x - view->pressPoint.x) <= tx && std::abs(pt.y - view->pressPoint.y) <= view->dragThresholdY)
                    return 0;
                if (view->dragMode == DRAG_EMPTYPRESS) {
                    BeginSelectionDrag(view);
                } else if (g_gesture.fadeCode) {
                    view->dragMode = DRAG_FADE;
                } else if (code == HIT_LEFTEDGE || code == HIT_RIGHTEDGE) {
                    if (!(view->hit.event->flags & HVEVENT_F_SELECTED))
                        TrackView_SelectOnlyEvent(view, view->hit.trackIndex, view->hit.event, code == HIT_LEFTEDGE ? -1 : -2);
                    if (!BeginTrim(view, code == HIT_LEFTEDGE ? DRAG_TRIMSTART : DRAG_TRIMEND)) view->dragMode = DRAG_CONSUMED;
                } else if (code == HIT_BODY || code == HIT_LOCKED) {
                    if (!(view->hit.event->flags & HVEVENT_F_SELECTED))
                        TrackView_SelectOnlyEvent(view, view->hit.trackIndex, view->hit.event, view->pressTime);
                    if (!NormalTool_BeginMove(view)) view->dragMode = DRAG_CONSUMED;
                } else {
                    view->dragMode = DRAG_CONSUMED;
                }
                view->mouseMode = view->dragMode;
            }
            const int noSnap = ShiftHeld(wParam) ? 1 : 0;
            switch (view->dragMode) {
                case DRAG_MOVE:
                    NormalTool_MoveEvents(view, TimeAtX(view, pt.x) - view->pressTime, noSnap);
                    break;
                case DRAG_TRIMSTART:
                case DRAG_TRIMEND:
                    StepTrim(view, pt.x, noSnap);
                    break;
                case DRAG_FADE:
                    StepFade(view, pt, wParam);
                    break;
                case DRAG_CURSOR:
                    StepSelectionDrag(view, pt, wParam, 0);
                    break;
                case DRAG_RANGESELECT:
                    TrackView_SelectEventsToPoint(view, TrackView_RowAt(view, pt.y), TimeAtX(view, pt.x));
                    break;
                default:
                    break;
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            if (!view->window || GetCapture() != view->window) {
                view->dragMode = DRAG_NONE;
                view->mouseMode = 0;
                return 0;
            }
            const uint32_t mode = view->dragMode;
            switch (mode) {
                case DRAG_PRESSED:
                    if (g_gesture.fadeCode)
                        EndFade(view, 0, true, wParam);
                    else
                        Click(view, pt, wParam);
                    break;
                case DRAG_EMPTYPRESS:
                    Click(view, pt, wParam);
                    break;
                case DRAG_MOVE:
                    NormalTool_MoveEvents(view, TimeAtX(view, pt.x) - view->pressTime, ShiftHeld(wParam) ? 1 : 0);
                    NormalTool_EndMove(view, 0);
                    break;
                case DRAG_TRIMSTART:
                case DRAG_TRIMEND:
                    StepTrim(view, pt.x, ShiftHeld(wParam) ? 1 : 0);
                    EndTrim(view, 0);
                    break;
                case DRAG_FADE:
                    StepFade(view, pt, wParam);
                    EndFade(view, 0, false, wParam);
                    break;
                case DRAG_CURSOR:
                    view->flagsA &= ~TVF_CURSORDRAG;
                    StepSelectionDrag(view, pt, wParam, 1);
                    view->flagsA &= ~TVF_RANGEDRAG;
                    break;
                default:
                    break;
            }
            EndCapture(view);
            return 0;
        }
        case WM_RBUTTONUP:
            if (!view->dragMode) TrackView_ShowContextMenu(view, pt, view->hitCode, 1);
            return 0;
        case WM_CANCELMODE: {
            switch (view->dragMode) {
                case DRAG_MOVE:
                    NormalTool_EndMove(view, 1);
                    break;
                case DRAG_TRIMSTART:
                case DRAG_TRIMEND:
                    EndTrim(view, 1);
                    break;
                case DRAG_FADE:
                case DRAG_PRESSED:
                    if (g_gesture.fadeCode) EndFade(view, 1, false, 0);
                    break;
                case DRAG_CURSOR:
                    view->flagsA &= ~(TVF_CURSORDRAG | TVF_RANGEDRAG);
                    TrackView_SetCursorAndSelection(view, view->cursor, 0, 0x21);
                    if (g_AppPrefs.slaveLoopToSelection == 1)
                        TrackView_SetLoopRegion(view, view->savedLoopStart, view->savedLoopLength);
                    break;
                default:
                    break;
            }
            EndCapture(view);
            if (view->window) UpdateWindow(view->window);
            return 0;
        }
        case WM_CONTEXTMENU:
            return 0;
        default:
            return 0;
    }
}
