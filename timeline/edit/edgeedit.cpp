#include "timeline/edit/edgeedit.h"

#include "timeline/edit/ripple.h"
#include "timeline/edit/selection.h"
#include "timeline/edit/trimset.h"
#include "timeline/tlservices.h"
#include "timeline/tltime.h"
#include "timeline/trackview.h"
#include "timeline/view/tvview.h"

#include "dialogs/prefs/prefs.h"
#include "project/event.h"
#include "project/events.h"
#include "project/projectaccess.h"
#include "project/track.h"

#include <algorithm>

namespace {

int IndexInTrack(HVEVENT* event) {
    HVTRACK* track = event ? event->track : nullptr;
    const int n = track ? Track_GetEventCount(track) : 0;
    for (int i = 0; i < n; ++i)
        if (Track_GetEvent(track, i) == event) return i;
    return -1;
}

HVEVENT* Neighbour(HVEVENT* event, int offset) {
    const int i = IndexInTrack(event);
    if (i < 0) return nullptr;
    const int j = i + offset;
    return j >= 0 && j < Track_GetEventCount(event->track) ? Track_GetEvent(event->track, j) : nullptr;
}

HVTRACK* CurrentTrack(CHvTrackView* view) {
    const int n = Project_GetTrackCount(view->project);
    if (n <= 0) return nullptr;
    return Project_GetTrack(view->project, std::clamp(view->currentTrack, 0, n - 1));
}

// The event of the current track that an edge edit without a selection takes: the one under the cursor, else
// the nearest one on the side's own side of the cursor, else the nearest on the other.
HVEVENT* EventNearCursor(CHvTrackView* view, int side) {
    HVTRACK* track = CurrentTrack(view);
    if (!track) return nullptr;
    const int n = Track_GetEventCount(track);
    HVEVENT *before = nullptr, *after = nullptr;
    for (int i = 0; i < n; ++i) {
        HVEVENT* e = Track_GetEvent(track, i);
        if (e->start <= view->cursor && view->cursor < e->start + e->length) return e;
        if (e->start + e->length <= view->cursor) before = e;
        if (e->start > view->cursor && !after) after = e;
    }
    HVEVENT* first = side > 0 ? before : after;
    return first ? first : (side > 0 ? after : before);
}

void SendTrimPreview(CHvTrackView* view) {
    Project_SetTrimPreview(view->project, view->edgeEventIds[0], view->edgeEdges[0], view->edgeEventIds[1],
                           view->edgeEdges[1]);
}

void Announce(CHvTrackView* view) {
    TrackView_Invalidate(view, 0);
    Tl_RaiseUpdate(TLUPD_CURSORFOLLOWERS);
}

bool QuantizesFor(const HVEVENT* event) {
    return g_AppPrefs.quantizeToFrames && (event->mediaType == 3 || !g_AppPrefs.quantizeVideoOnly);
}

double FrameRate(const CHvTrackView* view) {
    return view->frameDuration > 1 ? 10000000.0 / view->frameDuration : 0;
}

// The delta of a keyboard trim of the edge at edgeTime.
int64_t TrimDelta(CHvTrackView* view, int64_t edgeTime, int amount, bool inFrames, bool quantize) {
    const double fps = FrameRate(view);
    auto byFrames = [&] {
        if (fps <= 0) return static_cast<int64_t>(amount);
        return Tl_FrameStart(Tl_RoundFrame(edgeTime, fps) + amount, fps) - edgeTime;
    };
    if (inFrames) return byFrames();
    int64_t delta = Tl_NearestInt(static_cast<double>(view->visibleLength) * amount / std::max(1, view->mappingWidth));
    if (!quantize || fps <= 0) return delta;
    if (Tl_RoundFrame(delta, fps) == 0) return byFrames();
    return HvTime_RoundToFrame(edgeTime + delta, fps) - edgeTime;
}

} // namespace

void TrackView_SetEdgeEditEvents(CHvTrackView* view, HVEVENT* event) {
    view->edgeEventIds[0] = view->edgeEventIds[1] = 0;
    view->edgeEdges[0] = view->edgeEdges[1] = 0;
    if (!event) return;
    if (view->edgeEditState == 1) {
        HVEVENT* next = Neighbour(event, 1);
        view->edgeEventIds[0] = event->id;
        view->edgeEdges[0] = 1;
        view->edgeEventIds[1] = next ? next->id : 0;
    } else if (HVEVENT* previous = Neighbour(event, -1)) {
        view->edgeEventIds[0] = previous->id;
        view->edgeEdges[0] = 1;
        view->edgeEventIds[1] = event->id;
    } else {
        view->edgeEventIds[0] = event->id;
    }
}

HVEVENT* TrackView_GetEdgeEditedEvent(CHvTrackView* view) {
    HVEVENT *a = nullptr, *b = nullptr;
    const int side = TrackView_GetEdgeEditEvents(view, &a, &b);
    if (!side) return nullptr;
    // Expanded, the start edge of a cut names B first already.
    return side == -1 && b && !view->edgeExpanded ? b : a;
}

int TrackView_SetEdgeEdit(CHvTrackView* view, int side, int step) {
    if (!view || !view->project) return 0;
    if (side == 0) {
        if (view->edgeEditState == 0) return 0;
        view->edgeEditState = 0;
        view->edgeEventIds[0] = view->edgeEventIds[1] = 0;
        view->edgeEdges[0] = view->edgeEdges[1] = 0;
        Project_SetTrimPreview(view->project, 0, 0, 0, 0);
        Announce(view);
        return 0;
    }
    side = side < 0 ? -1 : 1;
    HVEVENT* event = TrackView_GetSelectedEventCount(view) ? TrackView_GetSelectedEvent(view, 0) : nullptr;
    if (!event) {
        event = EventNearCursor(view, side);
        if (!event) return 0;
        event->flags |= HVEVENT_F_SELECTED;
        TrackView_RefreshSelectedEvents(view);
    }
    if (step && side == view->edgeEditState && view->edgeEventIds[0] && TrackView_GetEdgeEditedEvent(view) == event) {
        // Once more towards the same side: the end of one event steps to the start of the next, the start of
        // one to the end of the previous.
        HVEVENT* next = Neighbour(event, side);
        if (!next) {
            Announce(view);
            return 0;
        }
        TrackView_ClearEventSelection(view);
        TrackView_AddEventToSelection(view, next);
        event = next;
        side = -side;
    }
    view->edgeEditState = side;
    if (view->edgeExpanded) {
        TrackView_SetEdgeEditEvents(view, event);
        if (!TrackView_IsPlaying(view)) SendTrimPreview(view);
    } else {
        view->edgeEventIds[0] = event->id;
        view->edgeEdges[0] = side == 1;
        view->edgeEventIds[1] = 0;
        view->edgeEdges[1] = 0;
        SendTrimPreview(view);
    }
    TrackView_SetCursor(view, side < 0 ? event->start : event->start + event->length, 0);
    TrackView_ShowPosition(view, 0);
    Announce(view);
    return 1;
}

void TrackView_ToggleEdgeEditAtCursor(CHvTrackView* view) {
    if (!view || !view->project) return;
    if (view->edgeEditState) {
        TrackView_SetEdgeEdit(view, 0, 1);
        return;
    }
    HVTRACK* track = CurrentTrack(view);
    if (!track) return;
    TrackView_ClearEventSelection(view);
    // The span around the cursor: the event under it (d = 1), else the gap it sits in (d = -1). A gap before
    // the first event or after the last has only one edge to offer.
    const int64_t cursor = view->cursor;
    int64_t spanStart = 0, spanEnd = 0;
    bool eventBefore = false, eventAfter = false;
    int d = -1;
    const int n = Track_GetEventCount(track);
    for (int i = 0; i < n && d < 0; ++i) {
        HVEVENT* e = Track_GetEvent(track, i);
        const int64_t end = e->start + e->length;
        if (e->start <= cursor && cursor < end) {
            spanStart = e->start, spanEnd = end, d = 1;
        } else if (end <= cursor) {
            spanStart = eventBefore ? std::max(spanStart, end) : end;
            eventBefore = true;
        } else {
            spanEnd = eventAfter ? std::min(spanEnd, e->start) : e->start;
            eventAfter = true;
        }
    }
    int side;
    if (d < 0 && eventBefore != eventAfter)
        side = eventBefore ? 1 : -1;
    else
        side = cursor - spanStart < spanEnd - cursor ? -d : d;
    TrackView_SetEdgeEdit(view, side, 1);
}

void TrackView_TrimEdgeBy(CHvTrackView* view, HVEVENT* event, int side, int amount, int ctrl, int alt,
                          int noGrouping, int inFrames) {
    if (!view || !view->project || !event || !side || !amount) return;
    // Ctrl or Alt alone would stretch or slip the media under the edge: not a keyboard trim here.
    if ((ctrl != 0) != (alt != 0)) return;
    const bool adjacent = ctrl && alt;
    const bool startEdge = side < 0;
    HVEVENT* trimmed = event;
    if (adjacent && !startEdge) {
        trimmed = Neighbour(event, 1);
        if (!trimmed) return;
    }
    const bool grow = !g_AppPrefs.defeatGroupTimelock && !noGrouping;
    TrimSet set, partner;
    if (!TrimSet_Collect(view, trimmed, startEdge || adjacent, &set, !grow)) return;
    // Trimming a cut moves the end of the event before it by the same delta.
    HVEVENT* before = adjacent ? Neighbour(trimmed, -1) : nullptr;
    if (before) {
        partner.startEdge = false;
        partner.items.push_back({before, before->start, before->length});
        partner.minDelta = std::min<int64_t>(0, 1 - before->length);
        partner.maxDelta = INT64_MAX / 4;
        set.minDelta = std::max(set.minDelta, partner.minDelta);
    }
    const int64_t edgeTime = startEdge || adjacent ? trimmed->start : trimmed->start + trimmed->length;
    const int64_t delta = std::clamp(TrimDelta(view, edgeTime, amount, inFrames, QuantizesFor(trimmed)),
                                     set.minDelta, set.maxDelta);
    if (delta == 0) return;
    TrimSet_BeginUndo(view, set);
    const int64_t applied = TrimSet_Apply(view, set, delta);
    if (before) TrimSet_Apply(view, partner, applied);
    Tl_UndoMarkModified(view->project);
    Project_PostEditRippleIfPending(view->project);
    Tl_UndoEnd(view->project, 0);
    TrackView_SetCursor(view, edgeTime + applied, 0);
    TrackView_KeepCursorInView(view);
    Announce(view);
}

void TrackView_EndEdgeEdit(CHvTrackView* view, int suspend) {
    if (!view) return;
    if (!suspend) {
        view->edgeSuspendedSide = 0;
        TrackView_SetEdgeEdit(view, 0, 1);
        return;
    }
    if (view->edgeExpanded) {
        Project_SetTrimPreview(view->project, 0, 0, 0, 0);
        return;
    }
    if (!view->edgeEditState) return;
    view->edgeSuspendedSide = view->edgeEditState;
    TrackView_SetEdgeEdit(view, 0, 1);
}

void TrackView_ResumeEdgeEdit(CHvTrackView* view) {
    if (!view) return;
    if (view->edgeExpanded) {
        SendTrimPreview(view);
        return;
    }
    const int side = view->edgeSuspendedSide;
    view->edgeSuspendedSide = 0;
    if (side) TrackView_SetEdgeEdit(view, side, 1);
}
