// The edit cursor, its signed selection, the loop region and its link to the selection, the selection
// history, and the keyboard movements of the cursor.
#include "timeline/view/tvview.h"

#include "timeline/tlservices.h"
#include "timeline/tltime.h"

#include "dialogs/appprefs.h"
#include "project/project.h"
#include "project/projectaccess.h"

#include <algorithm>

namespace {

int64_t Quantize(CHvTrackView* view, int64_t t) {
    return g_TrackViewQuantize ? g_TrackViewQuantize(view, t) : t;
}

int64_t ClampToTimeline(const CHvTrackView* view, int64_t t) {
    return std::clamp<int64_t>(t, 0, std::max<int64_t>(0, view->timelineLength));
}

// Repaints only the strips of the track area whose selection changed.
void InvalidateSelectionChange(CHvTrackView* view, int64_t oldCursor, int64_t oldLength) {
    const RECT& area = TrackView_AreaRect(view);
    auto span = [&](int64_t cursor, int64_t length, int* left, int* right) {
        const int64_t lo = std::min(cursor, cursor + length), hi = std::max(cursor, cursor + length);
        *left = std::max<int>(area.left, TrackView_TimeToX(view, lo));
        *right = std::min<int>(area.right, std::max(*left + 1, TrackView_TimeToXCeil(view, hi + 1)));
    };
    int l0, r0, l1, r1;
    span(oldCursor, oldLength, &l0, &r0);
    span(view->cursor, view->selectionLength, &l1, &r1);
    RECT strip = {std::min(l0, l1) - 1, area.top, std::max(r0, r1) + 1, area.bottom};
    if (l0 == l1) strip = {std::min(r0, r1) - 1, area.top, std::max(r0, r1) + 1, area.bottom};
    else if (r0 == r1) strip = {std::min(l0, l1) - 1, area.top, std::max(l0, l1) + 1, area.bottom};
    TrackView_InvalidateRect(view, &strip);
}

} // namespace

void TrackView_SetCursorAndSelection(CHvTrackView* view, int64_t start, int64_t length, uint32_t flags) {
    if (!view) return;
    const tHVAPPPREFS* prefs = AppPrefs_Get();
    const int linkMode = prefs->slaveLoopToSelection;
    if (linkMode)
        flags |= 0x20;
    else
        flags &= ~0x20u;
    if (flags & 0x10) {
        const int64_t anchor = ClampToTimeline(view, view->cursor + view->selectionLength);
        length = anchor - ClampToTimeline(view, start);
    }
    start = ClampToTimeline(view, start);
    length = ClampToTimeline(view, start + length) - start;
    if (view->host && view->host->selectionFilter) {
        view->host->selectionFilter(view, &start, &length, TrackView_GetMain());
        start = ClampToTimeline(view, start);
        length = ClampToTimeline(view, start + length) - start;
    }
    const bool unchanged = start == view->cursor && length == view->selectionLength;
    if (unchanged && !TrackView_IsPlaying(view)) {
        if (view->host && view->host->selectionSet && !(view->flagsA & TVF_CURSORDRAG))
            view->host->selectionSet(view, flags, length);
        return;
    }
    const bool hadCaret = view->window && GetFocus() == view->window && (view->focusPane == 0 || view->focusPane == 15) &&
                          TrackView_HideCaret(view);
    if (!(flags & 0x40)) {
        if (flags & 0x80) {
            if (view->history.newEntry) {
                view->history.newEntry = 0;
                TrackView_PushSelectionHistory(view, 0);
            }
        } else {
            view->history.newEntry = 1;
            TrackView_PushSelectionHistory(view, 1);
        }
    }
    const int64_t oldCursor = view->cursor, oldLength = view->selectionLength;
    view->cursor = start;
    view->selectionLength = length;
    if (!unchanged && view->host && view->host->selectionSet) view->host->selectionSet(view, flags, length);
    if ((flags & 0x20) && (length != 0 || linkMode == 2))
        TrackView_SetLoopRegionFromSelection(view, start, length, oldLength == 0 && linkMode < 2);
    if (TrackView_IsPlaying(view) && view->transport && view->transport->locate) {
        if (flags & 0x1) {
            if (!((flags & 0x2) && (view->flagsA & TVF_DETACHED))) {
                view->flagsA = (view->flagsA & ~TVF_DETACHED) | TVF_CATCHUP;
                view->transport->locate(view, start);
            }
        } else if (!(flags & 0x400)) {
            view->flagsA |= TVF_DETACHED;
            view->transport->locate(view, -1);
        }
    }
    if (hadCaret && (!TrackView_IsPlaying(view) || (view->flagsA & TVF_DETACHED))) TrackView_RestartCaretBlink(view);
    if (!unchanged) {
        InvalidateSelectionChange(view, oldCursor, oldLength);
        TrackView_Invalidate(view, 0x8604);
        Tl_RaiseUpdate(TLUPD_TIMELINE);
        if (view == TrackView_GetMain() && view->project) Project_SetDirty(view->project, 0x20000000);
    } else {
        TrackView_Invalidate(view, 0x600 | 0x8000);
    }
}

void TrackView_SetCursor(CHvTrackView* view, int64_t time, uint32_t flags) {
    if ((flags & 8) && AppPrefs_Get()->snapCursorToGrid) time = TrackView_SnapToGridWithin(view, time);
    TrackView_SetCursorAndSelection(view, time, 0, flags & ~8u);
}

void TrackView_SetCursorAt(CHvTrackView* view, int64_t time, uint32_t flags) {
    TrackView_SetCursor(view, time, flags);
}

void TrackView_SetSelectionRange(CHvTrackView* view, int64_t start, int64_t length) {
    TrackView_SetCursorAndSelection(view, start, length, 0x21);
}

int64_t TrackView_GetCursor(const CHvTrackView* view) {
    return view ? view->cursor : 0;
}

void TrackView_GetSelection(const CHvTrackView* view, int64_t* cursor, int64_t* length) {
    if (cursor) *cursor = view->cursor;
    if (length) *length = view->selectionLength;
}

void TrackView_GetSelectionRange(const CHvTrackView* view, int64_t* start, int64_t* length) {
    int64_t s = std::min(view->cursor, view->cursor + view->selectionLength);
    int64_t l = std::llabs(view->selectionLength);
    if (s < 0) {
        l += s;
        s = 0;
    }
    if (l < 0) l = 0;
    if (start) *start = s;
    if (length) *length = l;
}

int TrackView_SetLoopRegion(CHvTrackView* view, int64_t start, int64_t length) {
    const int64_t s = std::min(start, start + length), l = std::llabs(length);
    if (s == view->loopStart && l == view->loopLength) return static_cast<int>(l);
    view->loopStart = s;
    view->loopLength = l;
    if (view->host && view->host->loopChanged) view->host->loopChanged(view, 0, length, 0);
    TrackView_Invalidate(view, 0x605);
    return 0;
}

int TrackView_SetLoopRegionFromSelection(CHvTrackView* view, int64_t start, int64_t length, int withArea) {
    const int64_t s = std::min(start, start + length), l = std::llabs(length);
    if (s == view->loopStart && l == view->loopLength) return static_cast<int>(l);
    view->loopStart = s;
    view->loopLength = l;
    if (view->host && view->host->loopChanged) view->host->loopChanged(view, 0, length, withArea);
    TrackView_Invalidate(view, withArea ? 0x605 : 0x8605);
    return 0;
}

void TrackView_ToggleLoopPlayback(CHvTrackView* view) {
    if (!view) return;
    view->flagsA ^= TVF_LOOPPLAY;
    if (view->host && view->host->loopChanged) view->host->loopChanged(view, 1, view->loopLength, 0);
    TrackView_Invalidate(view, 0x7FFF);
}

void TrackView_PushSelectionHistory(CHvTrackView* view, int makeCurrent) {
    SelectionHistory& h = view->history;
    if (view->selectionLength == 0) return;
    for (int i = 0; i < h.count; ++i)
        if (h.start[i] == view->cursor && h.length[i] == view->selectionLength) return;
    h.count = std::min(h.count + 1, 5);
    if (makeCurrent) h.index = h.next;
    h.start[h.next] = view->cursor;
    h.length[h.next] = view->selectionLength;
    h.next = (h.next + 1) % 5;
}

void TrackView_ClearSelectionHistory(CHvTrackView* view) {
    view->history.count = view->history.index = view->history.next = view->history.newEntry = 0;
}

void TrackView_RecallSelection(CHvTrackView* view) {
    SelectionHistory& h = view->history;
    if (h.count == 0) return;
    int b, m;
    if (h.newEntry) {
        m = std::min(h.count + 1, 5);
        b = (h.index + 1) % m;
        if (h.count < 5 && b == h.count)
            b = b - 1;
        else if (b == h.next)
            b = (b + m - 1) % m;
    } else {
        b = h.index;
        m = h.count;
    }
    h.index = (b + m - 1) % m;
    if (h.length[b] != 0) TrackView_SetCursorAndSelection(view, h.start[b], h.length[b], 0xA1);
}

void TrackView_KeepCursorInView(CHvTrackView* view) {
    const int64_t S = view->visibleStart, L = view->visibleLength, c = view->cursor;
    if (L == 0) return;
    if (c < S)
        TrackView_SetVisibleRange(view, std::max<int64_t>(0, c - L / 10), L, 2);
    else if (c > S + L - 1)
        TrackView_SetVisibleRange(view, c + L / 10 - L, L, 2);
}

void TrackView_SnapStepToFrames(CHvTrackView* view, int64_t* position, int64_t* step) {
    const double rate = view->frameDuration > 1 ? 10000000.0 / view->frameDuration : 0;
    if (rate <= 0) return;
    const int64_t frames = static_cast<int64_t>(std::floor(*position * 1e-7 * rate + 0.00001));
    *position = static_cast<int64_t>(std::floor(frames * 1e7 / rate + 0.00001));
    const int64_t stepFrames = std::max<int64_t>(1, static_cast<int64_t>(std::floor(*step * 1e-7 * rate + 0.00001)));
    *step = static_cast<int64_t>(std::floor(stepFrames * 1e7 / rate + 0.00001));
}

void TrackView_NudgeCursor(CHvTrackView* view, int n, int extend, int byFrames) {
    if (n == 0) return;
    if (TrackView_IsPlaying(view) && TrackView_IsAttached(view)) {
        if (!(view->flagsA & TVF_NUDGEHELD)) {
            view->flagsA |= TVF_NUDGEHELD;
            if (view->transport && view->transport->nudge) view->transport->nudge(view, n > 0, extend, byFrames);
        }
        return;
    }
    int64_t position = view->cursor;
    int64_t step = Tl_NearestInt(static_cast<double>(view->visibleLength) / view->mappingWidth);
    if (byFrames || AppPrefs_Get()->quantizeToFrames) {
        if (byFrames) step = static_cast<int64_t>(view->frameDuration);
        TrackView_SnapStepToFrames(view, &position, &step);
    }
    int64_t target = Quantize(view, position + n * std::max<int64_t>(step, 1));
    target = ClampToTimeline(view, target);
    TrackView_SetCursorAndSelection(view, target, 0, extend ? 0x10 : 0);
    TrackView_KeepCursorInView(view);
}

void TrackView_GoToStartOrEnd(CHvTrackView* view, int n, int extend, int wholeProject) {
    int64_t target;
    int64_t length = 0;
    uint32_t flags = extend ? 0x11 : 0x1;
    if (wholeProject) {
        target = n < 0 ? 0 : (view->project ? Project_GetLength(view->project) : view->timelineLength);
    } else if (view->selectionLength != 0 && !extend) {
        const int64_t lo = std::min(view->cursor, view->cursor + view->selectionLength);
        const int64_t hi = std::max(view->cursor, view->cursor + view->selectionLength);
        target = n < 0 ? lo : hi;
        length = (n < 0 ? hi : lo) - target;
        TrackView_SetCursorAndSelection(view, Quantize(view, target), length, 0x1);
        TrackView_KeepCursorInView(view);
        return;
    } else if (TrackView_IsLoopPlayback(view) && view->loopLength > 0) {
        target = n < 0 ? view->loopStart : view->loopStart + view->loopLength;
    } else {
        target = n < 0 ? view->visibleStart : view->visibleStart + view->visibleLength - 1;
    }
    TrackView_SetCursorAndSelection(view, Quantize(view, target), 0, flags);
    TrackView_KeepCursorInView(view);
}

void TrackView_JogCursor(CHvTrackView* view, int n, int extend, int movePlay) {
    int64_t base = view->cursor;
    if (TrackView_IsPlaying(view) && TrackView_IsAttached(view) && view->transport && view->transport->jogBase)
        base = view->transport->jogBase(view);
    int64_t target;
    if (view->gridInterval <= 1) {
        target = base + view->visibleLength * n / 1000;
    } else if (n == 0) {
        target = base;
    } else {
        const int64_t moved = base + TrackView_PixelsToDuration(view, n / 10);
        target = n > 0 ? TrackView_SnapToGridForward(view, moved) : TrackView_SnapToGridBackward(view, moved);
    }
    int64_t q = Quantize(view, target);
    if (q == base && n != 0) q = Quantize(view, base + (n > 0 ? 1 : -1) * static_cast<int64_t>(view->frameDuration));
    TrackView_SetCursorAndSelection(view, ClampToTimeline(view, q), 0, (extend ? 0x10 : 0) | (movePlay ? 0x1 : 0));
    TrackView_KeepCursorInView(view);
}

void TrackView_SwapCursorEnds(CHvTrackView* view) {
    if (view->selectionLength != 0)
        TrackView_SetCursorAndSelection(view, view->cursor + view->selectionLength, -view->selectionLength, 0x1);
    TrackView_KeepCursorInView(view);
}
