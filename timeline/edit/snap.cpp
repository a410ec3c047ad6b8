#include "timeline/edit/snap.h"

#include "timeline/tltime.h"
#include "timeline/view/tvview.h"

#include "dialogs/appprefs.h"
#include "project/event.h"
#include "project/events.h"
#include "project/projectaccess.h"
#include "project/track.h"

#include <algorithm>
#include <cstdlib>

namespace {

const tHVAPPPREFS& Prefs() {
    return *AppPrefs_Get();
}

bool InWindow(const CHvTrackView* view, int64_t target, int64_t t) {
    return std::llabs(target - t) <= view->snapDistance;
}

int ColorSlot(int kind) {
    switch (kind) {
        case 3: return 2;
        case 4: return 3;
        case 5: return 11;
        case 6: return 4;
        case 7: return 5;
        case 8: return 6;
        case 9: return 7;
        case 10: return 8;
        case 11: case 13: return 9;
        case 12: case 14: case 15: return 10;
        case 16: case 18: return 4;
        case 17: return 5;
        case 19: return 1;
        default: return 0;
    }
}

int Snapped(CHvTrackView* view, int64_t* t, int64_t target, int kind, const HVTRACK* track) {
    *t = target;
    if (track && track->row.height > 0)
        TrackView_SetSnapIndicator(view, kind, target, track->row.top, track->row.top + track->row.height, 0);
    else
        TrackView_SetSnapIndicator(view, kind, target, 0, 0, 1);
    return 1;
}

bool Playing(const CHvTrackView* view) {
    return (view->flagsA & TVF_PLAYING) && !(view->flagsA & TVF_DETACHED);
}

bool Moving(const HVEVENT* event) {
    return event->flags2 & HVEVENT_F2_MOVEMARK;
}

bool Wanted(int request) {
    return request == (Prefs().enableSnapping ? 1 : 0);
}

int64_t QuantizeIfFlagged(CHvTrackView* view, int64_t t) {
    return (view->trimFlags & 0x20) ? TrackView_QuantizeToFrames(view, t) : t;
}

double Fps(const CHvTrackView* view) {
    return view->ruler.frameRate > 0 ? view->ruler.frameRate : 0;
}

} // namespace

int64_t TrackView_QuantizeToFrames(CHvTrackView* view, int64_t t) {
    const double fps = Fps(view);
    if (!Prefs().quantizeToFrames || fps <= 0) return t;
    const int64_t o = view->quantizeOffset;
    return Tl_FrameStart(Tl_RoundFrame(t + o, fps), fps) - o;
}

int64_t TrackView_QuantizeDownToFrame(CHvTrackView* view, int64_t t) {
    const double fps = Fps(view);
    if (!Prefs().quantizeToFrames || fps <= 0) return t;
    const int64_t o = view->quantizeOffset, x = t + o;
    if (Tl_FrameStart(Tl_RoundFrame(x, fps), fps) == x) return t;
    return Tl_FrameStart(static_cast<int64_t>(std::nearbyint(x * 1e-7 * fps - 0.499999985)), fps) - o;
}

int64_t TrackView_QuantizeUpToFrame(CHvTrackView* view, int64_t t) {
    const double fps = Fps(view);
    if (!Prefs().quantizeToFrames || fps <= 0) return t;
    const int64_t o = view->quantizeOffset, x = t + o;
    if (Tl_FrameStart(Tl_RoundFrame(x, fps), fps) == x) return t;
    return Tl_FrameStart(static_cast<int64_t>(std::nearbyint(x * 1e-7 * fps + 0.499999985)), fps) - o;
}

int64_t TrackView_GridTime(CHvTrackView* view, int64_t t) {
    const double s = view->gridInterval;
    const int64_t r = view->ruler.offset;
    if (s != 0) t = r + Tl_NearestInt(static_cast<double>(Tl_NearestInt((t - r) / s)) * s);
    const double g = view->quantizeFrameRate;
    if (g != 0) t = Tl_FrameStart(Tl_RoundFrame(t, g), g);
    return t;
}

void TrackView_SetSnapIndicator(CHvTrackView* view, int kind, int64_t position, int top, int bottom, int full) {
    SnapIndicator& s = view->snap;
    s.kind = kind;
    s.position = position;
    s.color = Prefs().snapColors[ColorSlot(kind)];
    s.top = full ? 0 : top;
    s.bottom = full ? 0 : bottom;
    s.fullHeight = full;
    if (kind != s.shownKind || position != s.shownPosition) {
        s.shownKind = kind;
        s.shownPosition = position;
        TrackView_Invalidate(view, 0);
        view->snapPaintPending = 1;
    }
}

void TrackView_ClearSnapIndicator(CHvTrackView* view) {
    SnapIndicator& s = view->snap;
    s.kind = 0;
    if (s.shownKind != 0 || s.shownPosition != s.position) {
        s.shownKind = 0;
        s.shownPosition = s.position;
        TrackView_Invalidate(view, 0);
        view->snapPaintPending = 1;
    }
}

int TrackView_SnapToCursor(CHvTrackView* view, int64_t* t) {
    if (Playing(view) || !InWindow(view, view->cursor, *t)) return 0;
    return Snapped(view, t, view->cursor, SNAP_CURSOR, nullptr);
}

int TrackView_SnapToSelection(CHvTrackView* view, int64_t* t) {
    if (InWindow(view, view->cursor, *t)) return Snapped(view, t, view->cursor, SNAP_SELECTION, nullptr);
    const int64_t other = view->cursor + view->selectionLength;
    if (view->selectionLength != 0 && InWindow(view, other, *t)) return Snapped(view, t, other, SNAP_SELECTION, nullptr);
    return 0;
}

int TrackView_SnapToLoopRegion(CHvTrackView* view, int64_t* t) {
    if (Prefs().slaveLoopToSelection >= 2 || view->selectionLength != 0 || !(view->flagsA & TVF_LOOPPLAY)) return 0;
    if (InWindow(view, view->loopStart, *t)) return Snapped(view, t, view->loopStart, SNAP_LOOP, nullptr);
    const int64_t end = view->loopStart + view->loopLength;
    if (InWindow(view, end, *t)) return Snapped(view, t, end, SNAP_LOOP, nullptr);
    return 0;
}

int TrackView_SnapToDragOrigin(CHvTrackView* view, int64_t* t) {
    if (view->dragMode != 4 || (Playing(view) && view->cursor >= 0)) return 0;
    const int64_t origin = view->pressTime - view->grabOffset;
    if (!InWindow(view, origin, *t)) return 0;
    return Snapped(view, t, origin, SNAP_DRAGORIGIN, nullptr);
}

int TrackView_SnapToGrid(CHvTrackView* view, int64_t* t) {
    if (!Prefs().snapToGrid) return 0;
    const int64_t g = TrackView_GridTime(view, *t);
    if (!InWindow(view, g, *t)) return 0;
    return Snapped(view, t, g, SNAP_GRID, nullptr);
}

int TrackView_SnapToMarkers(CHvTrackView* view, int64_t* t) {
    if (!Prefs().snapToMarkers) return 0;
    const struct {
        int64_t from;
        int n;
    } probes[3] = {{*t, -1}, {*t, 1}, {*t - 1, 1}};
    for (const auto& p : probes) {
        int index = -1;
        const int64_t target = TrackView_StepMarkerPosition(view, p.from, p.n, &index);
        if (index >= 0 && InWindow(view, target, *t)) {
            const int kind = static_cast<const int32_t*>(HvList_GetItem(&view->positionList, index))[2];
            return Snapped(view, t, target, kind, nullptr);
        }
    }
    return 0;
}

int TrackView_SnapToEventEdges(CHvTrackView* view, int64_t* t, HVEVENT* event, uint32_t flags) {
    const int64_t T = Prefs().defaultTransitionSize;
    const int64_t start = event->start, end = event->start + event->length;
    if ((flags & 0x01) && InWindow(view, start, *t)) return Snapped(view, t, start, SNAP_EVENTSTART, event->track);
    if ((flags & 0x03) == 0x03 && T < event->length && InWindow(view, start + T, *t))
        return Snapped(view, t, start + T, SNAP_EVENTSTARTFADE, event->track);
    if ((flags & 0x10) && InWindow(view, end, *t)) return Snapped(view, t, end, SNAP_EVENTEND, event->track);
    if ((flags & 0x30) == 0x30 && event->length > T && InWindow(view, end - T, *t))
        return Snapped(view, t, end - T, SNAP_EVENTENDFADE, event->track);
    return 0;
}

int TrackView_SnapToTrackEvents(CHvTrackView* view, int64_t* t, HVTRACK* track, HVEVENT* excluded, uint32_t flags) {
    if (!track) return 0;
    const int count = Track_GetEventCount(track);
    const int64_t hi = *t + view->snapDistance;
    for (int i = 0; i < count; ++i) {
        HVEVENT* event = Track_GetEvent(track, i);
        if (!event) continue;
        if (event->start > hi) break;
        if (event == excluded || (!excluded && Moving(event))) continue;
        if (TrackView_SnapToEventEdges(view, t, event, flags)) return 1;
    }
    return 0;
}

int TrackView_SnapToAllEvents(CHvTrackView* view, int64_t* t, HVTRACK* track, HVEVENT* excluded, uint32_t flags) {
    if (!Prefs().snapToAllEvents || !view->project) return 0;
    const int n = Project_GetTrackCount(view->project);
    int m = 0;
    if (track) {
        m = track->index;
    } else {
        int first = -1, last = -1;
        const RECT& area = TrackView_AreaRect(view);
        for (int i = 0; i < n; ++i) {
            HVTRACK* tr = Project_GetTrack(view->project, i);
            if (tr && tr->row.height > 0 && tr->row.top + tr->row.height > area.top && tr->row.top < area.bottom) {
                if (first < 0) first = i;
                last = i;
            }
        }
        m = first >= 0 ? (first + last) / 2 : 0;
        if (m < 0) m = 0;
    }
    const int probes = 2 * std::max(m, n - m) + 1;
    for (int k = 0; k < probes; ++k) {
        const int index = m + ((k & 1) ? (k + 1) / 2 : -(k / 2));
        if (index < 0 || index >= n) continue;
        if (TrackView_SnapToTrackEvents(view, t, Project_GetTrack(view->project, index), excluded, flags)) return 1;
    }
    return 0;
}

int64_t TrackView_SnapTime(CHvTrackView* view, int request, int64_t t, HVTRACK* track) {
    TrackView_ClearSnapIndicator(view);
    if (Wanted(request)) {
        if (!TrackView_SnapToCursor(view, &t) && !TrackView_SnapToSelection(view, &t) &&
            !TrackView_SnapToLoopRegion(view, &t) && !TrackView_SnapToMarkers(view, &t) &&
            !TrackView_SnapToAllEvents(view, &t, track, nullptr, 0x11))
            TrackView_SnapToGrid(view, &t);
    }
    return TrackView_QuantizeToFrames(view, t);
}

int64_t TrackView_SnapTimeAnyTrack(CHvTrackView* view, int request, int64_t t) {
    TrackView_ClearSnapIndicator(view);
    return TrackView_SnapTime(view, request, t, nullptr);
}

int64_t TrackView_SnapTimeForEvent(CHvTrackView* view, int request, const void*, int64_t t) {
    TrackView_ClearSnapIndicator(view);
    if (Wanted(request)) {
        if (!TrackView_SnapToLoopRegion(view, &t) && !TrackView_SnapToMarkers(view, &t) &&
            !TrackView_SnapToAllEvents(view, &t, nullptr, nullptr, 0x11))
            TrackView_SnapToGrid(view, &t);
    }
    return TrackView_QuantizeToFrames(view, t);
}

int64_t TrackView_SnapEventMove(CHvTrackView* view, int request, HVEVENT* dragged, HVEVENT* first, HVEVENT* last,
                                int64_t s) {
    TrackView_ClearSnapIndicator(view);
    if (!dragged) return s;
    if (!first) first = dragged;
    if (!last) last = dragged;
    if (Wanted(request)) {
        const int64_t P[4] = {s + dragged->anchorOffset, s + dragged->anchorOffset + first->start - dragged->start,
                              s + dragged->length, s + last->start + last->length - dragged->start};
        HVTRACK* tracks[4] = {dragged->track, first->track, dragged->track, last->track};
        int64_t q[4];
        auto attempt = [&](auto&& source) -> bool {
            for (int i = 0; i < 4; ++i) {
                q[i] = P[i];
                if (source(i, &q[i])) {
                    s = s + (q[i] - P[i]);
                    return true;
                }
            }
            return false;
        };
        bool done = attempt([&](int, int64_t* t) { return TrackView_SnapToCursor(view, t); }) ||
                    attempt([&](int, int64_t* t) { return TrackView_SnapToSelection(view, t); }) ||
                    attempt([&](int, int64_t* t) { return TrackView_SnapToLoopRegion(view, t); }) ||
                    attempt([&](int, int64_t* t) { return TrackView_SnapToMarkers(view, t); }) ||
                    attempt([&](int i, int64_t* t) {
                        return TrackView_SnapToTrackEvents(view, t, tracks[i], nullptr, i < 2 ? 0x30 : 0x03);
                    }) ||
                    attempt([&](int i, int64_t* t) { return TrackView_SnapToAllEvents(view, t, tracks[i], nullptr, 0x11); });
        if (!done) {
            for (int i = 0; i < 2 && !done; ++i) {
                int64_t t = P[i];
                if (TrackView_SnapToGrid(view, &t)) {
                    s += t - P[i];
                    done = true;
                }
            }
        }
    }
    return QuantizeIfFlagged(view, s);
}

static int64_t SnapTrimEdge(CHvTrackView* view, int request, HVEVENT* event, int64_t t, bool start) {
    TrackView_ClearSnapIndicator(view);
    if (Wanted(request)) {
        HVTRACK* track = event ? event->track : nullptr;
        const uint32_t firstFlags = start ? 0x30 : 0x03, secondFlags = start ? 0x03 : 0x30;
        if (!TrackView_SnapToCursor(view, &t) && !TrackView_SnapToSelection(view, &t) &&
            !TrackView_SnapToLoopRegion(view, &t) && !TrackView_SnapToMarkers(view, &t) &&
            !(view->dragMode != 28 && TrackView_SnapToTrackEvents(view, &t, track, event, firstFlags)) &&
            !TrackView_SnapToTrackEvents(view, &t, track, event, secondFlags) &&
            !TrackView_SnapToAllEvents(view, &t, track, event, view->dragMode == 28 ? 0x01 : 0x11))
            TrackView_SnapToGrid(view, &t);
    }
    return QuantizeIfFlagged(view, t);
}

int64_t TrackView_SnapTrimStart(CHvTrackView* view, int request, int, HVEVENT* event, int64_t start) {
    return SnapTrimEdge(view, request, event, start, true);
}

int64_t TrackView_SnapTrimEnd(CHvTrackView* view, int request, int, HVEVENT* event, int64_t end) {
    return SnapTrimEdge(view, request, event, end, false);
}

int64_t TrackView_SnapRange(CHvTrackView* view, int request, HVTRACK* track, int64_t start, int64_t length) {
    TrackView_ClearSnapIndicator(view);
    if (Wanted(request)) {
        int64_t s = start, e = start + length;
        auto onStart = [&](int r) {
            if (r) start = s;
            return r != 0;
        };
        auto onEnd = [&](int r) {
            if (r) start = e - length;
            return r != 0;
        };
        s = start;
        e = start + length;
        if (!(onStart(TrackView_SnapToCursor(view, &s)) || onStart(TrackView_SnapToDragOrigin(view, &s)) ||
              onEnd(TrackView_SnapToCursor(view, &e)) || onStart(TrackView_SnapToSelection(view, &s)) ||
              onEnd(TrackView_SnapToSelection(view, &e)) || onStart(TrackView_SnapToLoopRegion(view, &s)) ||
              onEnd(TrackView_SnapToLoopRegion(view, &e)) || onStart(TrackView_SnapToMarkers(view, &s)) ||
              onEnd(TrackView_SnapToMarkers(view, &e)) ||
              (track && onStart(TrackView_SnapToTrackEvents(view, &s, track, reinterpret_cast<HVEVENT*>(1), 0x30))) ||
              (track && onEnd(TrackView_SnapToTrackEvents(view, &e, track, reinterpret_cast<HVEVENT*>(1), 0x03))) ||
              onStart(TrackView_SnapToAllEvents(view, &s, nullptr, reinterpret_cast<HVEVENT*>(1), 0x11)) ||
              onEnd(TrackView_SnapToAllEvents(view, &e, nullptr, reinterpret_cast<HVEVENT*>(1), 0x11))))
            onStart(TrackView_SnapToGrid(view, &s));
    }
    return TrackView_QuantizeToFrames(view, start);
}

int64_t TrackView_SnapEventPoint(CHvTrackView* view, int request, int64_t t, HVEVENT* event) {
    TrackView_ClearSnapIndicator(view);
    if (Wanted(request)) {
        if (!TrackView_SnapToCursor(view, &t) && !TrackView_SnapToSelection(view, &t) &&
            !TrackView_SnapToLoopRegion(view, &t) && !TrackView_SnapToMarkers(view, &t) &&
            !TrackView_SnapToTrackEvents(view, &t, event ? event->track : nullptr, event, 0x11) &&
            !TrackView_SnapToAllEvents(view, &t, nullptr, event, 0x11))
            TrackView_SnapToGrid(view, &t);
    }
    return QuantizeIfFlagged(view, t);
}
