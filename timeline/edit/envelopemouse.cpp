#include "timeline/edit/envelopemouse.h"

#include "timeline/edit/normaltool.h"
#include "timeline/paint/envelopelayer.h"
#include "timeline/tlservices.h"
#include "timeline/view/tvrows.h"
#include "timeline/view/tvview.h"

#include "audio/envelope_draw.h"
#include "audio/envelope_edit.h"
#include "project/projectaccess.h"
#include "project/track.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The undo operation of envelope edits, whose name is the string "Edit Envelope".
constexpr uint32_t kUndoEditEnvelope = 92;
constexpr int kUndoPartTrackEnvelopes = 15;

enum class Drag { None, Point, Run };

struct EnvelopeGesture {
    Drag drag = Drag::None;
    HVTRACK* track = nullptr;
    int envelopeIndex = -1;
    int point = -1; // the point under the pointer at the press
    POINT press{}, offset{};
    DWORD pressTicks = 0;
    bool started = false;
    bool undoOpen = false;
    std::vector<tHVENVELOPE_PT> backup;
};

EnvelopeGesture g_envelopeGesture;

tHVENVELOPE* GestureEnvelope() {
    return g_envelopeGesture.track
               ? HvEnvelopeSet_GetAt(&g_envelopeGesture.track->envelopes, g_envelopeGesture.envelopeIndex)
               : nullptr;
}

std::vector<tHVENVELOPE_PT> PointsOf(const tHVENVELOPE* envelope) {
    const tHVENVELOPE_PT* p = HvEnvelope_Points(envelope);
    return std::vector<tHVENVELOPE_PT>(p, p + HvEnvelope_PointCount(envelope));
}

bool SamePoints(const std::vector<tHVENVELOPE_PT>& a, const std::vector<tHVENVELOPE_PT>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].time != b[i].time || a[i].value != b[i].value || a[i].curve != b[i].curve) return false;
    return true;
}

void Repaint(CHvTrackView* view, HVTRACK* track) {
    RECT rect;
    if (TrackEnvelopes_Rect(view, track, &rect)) {
        InflateRect(&rect, 0, 1);
        TrackView_InvalidateRect(view, &rect);
    }
}

// The track under the pointer whose envelope area holds it, its set mapped to the view.
HVTRACK* TrackAt(CHvTrackView* view, POINT pt) {
    const int index = TrackView_RowAt(view, pt.y);
    if (index < 0) return nullptr;
    HVTRACK* track = Project_GetTrack(view->project, index);
    RECT rect;
    if (!track || HvEnvelopeSet_GetCount(&track->envelopes) <= 0 ||
        !TrackEnvelopes_Rect(view, track, &rect) || !PtInRect(&rect, pt))
        return nullptr;
    TrackEnvelopes_MapSet(view, track, rect);
    return track;
}

bool BeginEdit(CHvTrackView* view) {
    EnvelopeGesture& g = g_envelopeGesture;
    if (g.undoOpen) return true;
    Tl_UndoBegin(view->project, kUndoEditEnvelope);
    Tl_UndoSaveTrack(view->project, g.track, kUndoPartTrackEnvelopes);
    HvEnvelopeSet_BumpChangeCount(&g.track->envelopes);
    g.undoOpen = true;
    return true;
}

// Commits the step when the points changed, else discards it.
void FinishEdit(CHvTrackView* view, bool rollBack) {
    EnvelopeGesture& g = g_envelopeGesture;
    if (!g.undoOpen) return;
    tHVENVELOPE* envelope = GestureEnvelope();
    const bool changed = envelope && !SamePoints(PointsOf(envelope), g.backup);
    if (changed && !rollBack) {
        Tl_UndoMarkModified(view->project);
        Tl_UndoEnd(view->project, 0);
    } else {
        Tl_UndoEnd(view->project, 1);
    }
    g.undoOpen = false;
}

void EndGesture(CHvTrackView* view) {
    EnvelopeGesture& g = g_envelopeGesture;
    if (g.track) Repaint(view, g.track);
    g = EnvelopeGesture{};
    view->dragMode = DRAG_NONE;
    view->mouseMode = 0;
    if (view->window && GetCapture() == view->window) ReleaseCapture();
}

// Shift on a line or a double click on a line: a point at the pointer's time on the envelope's own curve.
bool InsertAt(CHvTrackView* view, HVTRACK* track, tHVENVELOPE* envelope, POINT pt) {
    EnvelopeGesture& g = g_envelopeGesture;
    g.track = track;
    g.envelopeIndex = HvEnvelopeSet_IndexOf(&track->envelopes, envelope);
    g.backup = PointsOf(envelope);
    BeginEdit(view);
    const int index = HvEnvelopeSet_InsertPointAtPixel(&track->envelopes, envelope, pt);
    if (index > 0) {
        track->envelopes.selectedEnvelope = g.envelopeIndex;
        track->envelopes.selectionStart = index;
        track->envelopes.selectionCount = 1;
    }
    FinishEdit(view, index <= 0);
    EndGesture(view);
    return true;
}

bool OnPress(CHvTrackView* view, UINT message, WPARAM keys, POINT pt) {
    if (view->dragMode || !view->project) return false;
    HVTRACK* track = TrackAt(view, pt);
    if (!track) return false;
    tHVENVELOPESET* set = &track->envelopes;
    if (!HvEnvelopeSet_HitTest(set, pt, -1)) return false;
    tHVENVELOPE* envelope = HvEnvelopeSet_GetAt(set, set->hotEnvelope);
    if (!envelope) return false;
    POINT offset{};
    const int point = HvEnvelopeSet_HitPoint(set, envelope, pt, &offset);
    if (point < 0) {
        // A line: Shift or a double click adds a point there; a plain press belongs to the events below.
        if (message == WM_LBUTTONDBLCLK || (keys & MK_SHIFT)) return InsertAt(view, track, envelope, pt);
        return false;
    }
    EnvelopeGesture& g = g_envelopeGesture;
    g = EnvelopeGesture{};
    g.track = track;
    g.envelopeIndex = set->hotEnvelope;
    g.point = point;
    g.backup = PointsOf(envelope);
    if (message == WM_LBUTTONDBLCLK) {
        BeginEdit(view);
        if ((keys & MK_SHIFT) && point > 0) {
            HvEnvelopeSet_DeletePoint(set, envelope, point);
        } else {
            HvEnvelope_Points(envelope)[point].value = envelope->neutral;
            HvEnvelope_Publish(envelope);
        }
        FinishEdit(view, false);
        EndGesture(view);
        return true;
    }
    const bool selected = HvEnvelope_IsPointSelected(point, envelope, set) != 0;
    if (!selected) {
        set->selectedEnvelope = g.envelopeIndex;
        set->selectionStart = point;
        set->selectionCount = 1;
    }
    g.drag = selected && set->selectionCount > 1 ? Drag::Run : Drag::Point;
    g.press = pt;
    g.offset = offset;
    g.pressTicks = GetTickCount();
    view->dragMode = DRAG_CONSUMED;
    view->mouseMode = DRAG_CONSUMED;
    if (view->window) SetCapture(view->window);
    Repaint(view, track);
    return true;
}

void OnMove(CHvTrackView* view, WPARAM keys, POINT pt) {
    EnvelopeGesture& g = g_envelopeGesture;
    tHVENVELOPE* envelope = GestureEnvelope();
    if (!envelope) return;
    tHVENVELOPESET* set = &g.track->envelopes;
    if (!g.started) {
        const int distance = GetSystemMetrics(SM_CXDRAG);
        const bool early = GetTickCount() - g.pressTicks < GetDoubleClickTime() * 2 / 3;
        if (early && std::abs(pt.x - g.press.x) <= distance && std::abs(pt.y - g.press.y) <= distance) return;
        g.started = true;
        BeginEdit(view);
    }
    RECT rect;
    if (!TrackEnvelopes_Rect(view, g.track, &rect)) return;
    TrackEnvelopes_MapSet(view, g.track, rect);
    POINT target{std::clamp<LONG>(pt.x + g.offset.x, rect.left, rect.right - 1),
                 std::clamp<LONG>(pt.y + g.offset.y, rect.top, rect.bottom - 1)};
    tHVENVELOPE_PT wanted;
    HvEnvelopeSet_PixelToPoint(set, envelope, target, &wanted);
    const bool ctrl = keys & MK_CONTROL, alt = GetKeyState(VK_MENU) < 0;
    const bool keepTime = ctrl, keepValue = alt && !ctrl;
    const int anchor = set->selectionStart;
    const int count = HvEnvelope_PointCount(envelope);
    if (anchor < 0 || anchor >= count || size_t(anchor) >= g.backup.size()) return;
    // The time moves by the pointer's distance from the press, so a drag straight up keeps it exactly.
    wanted.time = HvEnvelopeSet_TimelineToLocal(
        set, HvEnvelopeSet_LocalToTimeline(set, g.backup[size_t(anchor)].time) +
                 HvEnvelopeSet_PixelsToTime(set, int(target.x - g.offset.x - g.press.x)));
    tHVENVELOPE_PT* p = HvEnvelope_Points(envelope);
    if (g.drag == Drag::Point) {
        tHVENVELOPE_PT& point = p[anchor];
        if (!keepValue) point.value = wanted.value;
        if (!keepTime && anchor > 0) {
            const int64_t low = p[anchor - 1].time + 1;
            const int64_t high = anchor + 1 < count
                                     ? p[anchor + 1].time - 1
                                     : std::max(low, set->ownerLength > 0 ? set->ownerLength : wanted.time);
            point.time = std::clamp(wanted.time, low, std::max(low, high));
        }
        HvEnvelope_Publish(envelope);
    } else {
        const tHVENVELOPE_PT& a = p[anchor];
        HvEnvelopeSet_MoveSelectedPoints(set, envelope, keepTime ? 0 : wanted.time - a.time,
                                         keepValue ? 0.0f : wanted.value - a.value, a.value, 1);
        HvEnvelope_Publish(envelope);
    }
    Repaint(view, g.track);
}

void OnRelease(CHvTrackView* view) {
    EnvelopeGesture& g = g_envelopeGesture;
    tHVENVELOPE* envelope = GestureEnvelope();
    if (!g.started && g.drag == Drag::Point && envelope && g.point >= 0 &&
        g.point < HvEnvelope_PointCount(envelope))
        TrackView_SetCursor(
            view,
            HvEnvelopeSet_LocalToTimeline(&g.track->envelopes, HvEnvelope_Points(envelope)[g.point].time), 0);
    FinishEdit(view, false);
    EndGesture(view);
}

} // namespace

bool TrackEnvelopes_Dragging() {
    return g_envelopeGesture.drag != Drag::None;
}

bool TrackEnvelopes_OnMouse(CHvTrackView* view, UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return OnPress(view, message, wParam, pt);
        case WM_MOUSEMOVE:
            if (!TrackEnvelopes_Dragging()) return false;
            if (view->window && GetCapture() == view->window) OnMove(view, wParam, pt);
            return true;
        case WM_LBUTTONUP:
            if (!TrackEnvelopes_Dragging()) return false;
            OnRelease(view);
            return true;
        case WM_CANCELMODE:
            if (!TrackEnvelopes_Dragging()) return false;
            FinishEdit(view, true);
            EndGesture(view);
            return true;
        default:
            return false;
    }
}
