// Hit testing of the track area: the row under the pointer, then the event body, its edges, its fade handles
// and level line, and the handles of the time selection; the cursor shape of each part.
#include "timeline/edit/normaltool.h"

#include "timeline/tltime.h"
#include "timeline/view/tvrows.h"
#include "timeline/view/tvview.h"

#include "dialogs/appprefs.h"
#include "project/event.h"
#include "project/events.h"
#include "project/projectaccess.h"
#include "project/track.h"

#include <algorithm>

namespace {

int64_t PixelsAsTime(const CHvTrackView* view, int pixels) {
    return Tl_NearestInt(static_cast<double>(view->visibleLength) * pixels / std::max(1, view->mappingWidth));
}

int LevelToY(const HVEVENT* event, int top, int bottom) {
    return static_cast<int>(Tl_NearestInt(bottom - 2 - (bottom - top - 2) * static_cast<double>(event->fades.gain)));
}

} // namespace

int Event_HitTestFadeHandles(CHvTrackView* view, HVEVENT* event, POINT point, int64_t t) {
    HVTRACK* track = event->track;
    if (!track) return 0;
    const int top = track->row.top + 2, bottom = track->row.top + track->row.height - 3;
    const int64_t d = PixelsAsTime(view, 5);
    const int64_t start = event->start, end = event->start + event->length;
    const int yl = LevelToY(event, top, bottom);
    const bool nearLevel = point.y >= yl - 5 && point.y <= yl + 5;
    const int64_t fadeInEnd = start + event->fades.fadeInLength, fadeOutStart = end - event->fades.fadeOutLength;
    if (event->fades.fadeInLength > 0) {
        if (std::llabs(t - fadeInEnd) <= d && point.y <= top + 8) return nearLevel ? 4 : 1;
    } else if (std::llabs(t - start) <= d && point.y >= top - 2 && point.y <= top + 6) {
        return 4;
    }
    if (event->fades.fadeOutLength > 0) {
        if (std::llabs(t - fadeOutStart) <= d && point.y <= top + 8) return nearLevel ? 5 : 3;
    } else if (std::llabs(t - end) <= d && point.y >= top - 2 && point.y <= top + 6) {
        return 5;
    }
    const tHVAPPPREFS* prefs = AppPrefs_Get();
    if (prefs->showXFadeMode < 2 || track->row.height <= prefs->minTrackHeightForEnvelopes) return 0;
    if (point.y < std::max(yl - 5, top - 2) || point.y > yl + 5) return 0;
    return 8;
}

uint32_t NormalTool_HitTestEvent(CHvTrackView* view, POINT point, int trackIndex, int64_t t) {
    HVTRACK* track = Project_GetTrack(view->project, trackIndex);
    if (!track) return HIT_ROW;
    const int count = Track_GetEventCount(track);
    const int64_t tolerance = PixelsAsTime(view, 4);
    HVEVENT* found = nullptr;
    int foundIndex = -1;
    // The last event under the pointer wins (later events lie on top), an edge zone before a body.
    uint32_t code = HIT_ROW;
    for (int i = 0; i < count; ++i) {
        HVEVENT* e = Track_GetEvent(track, i);
        if (e->start > t + tolerance) break;
        const int64_t end = e->start + e->length;
        if (end < t - tolerance) continue;
        const int L = TrackView_TimeToX(view, e->start), R = TrackView_TimeToXCeil(view, end);
        int zone = std::min(4, (R - L - 2) / 3);
        if (zone < 1) zone = -1;
        uint32_t c;
        if (point.x >= R - zone && point.x <= R + 4)
            c = HIT_RIGHTEDGE;
        else if (point.x >= L - 4 && point.x <= L + zone)
            c = HIT_LEFTEDGE;
        else if (t >= e->start && t < end)
            c = HIT_BODY;
        else
            continue;
        if (e->flags & HVEVENT_F_LOCK) c = HIT_LOCKED;
        if (c == HIT_BODY || c == HIT_LEFTEDGE || c == HIT_RIGHTEDGE) {
            const int fade = R - L > 12 ? Event_HitTestFadeHandles(view, e, point, t) : 0;
            if (fade && (c == HIT_BODY || fade == 4 || fade == 5)) c = 0x300 | static_cast<uint32_t>(fade);
        }
        if (c != HIT_BODY || code == HIT_ROW || code == HIT_BODY) {
            code = c;
            found = e;
            foundIndex = i;
        }
    }
    view->hit.event = found;
    view->hit.eventIndex = foundIndex;
    return code;
}

uint32_t NormalTool_HitTest(CHvTrackView* view, TrackViewPane*, POINT point, int) {
    const int64_t t = TrackView_XToTime(view, point.x);
    view->flagsB &= ~TVFB_NEARCURSOR;
    view->hit = {-1, nullptr, -1, nullptr};
    uint32_t code = HIT_OUTSIDE;
    const int row = view->project ? TrackView_RowAt(view, point.y) : -2;
    if (row >= 0) {
        view->hit.trackIndex = row;
        view->hit.track = Project_GetTrack(view->project, row);
        code = NormalTool_HitTestEvent(view, point, row, t);
    }
    const bool eventFound = view->hit.event != nullptr;
    if ((code == HIT_OUTSIDE || code == HIT_ROW || code == HIT_BODY || code == HIT_LOCKED) &&
        view->selectionLength != 0) {
        const int64_t tol = PixelsAsTime(view, 4);
        const int64_t lo = std::min(view->cursor, view->cursor + view->selectionLength);
        const int64_t hi = std::max(view->cursor, view->cursor + view->selectionLength);
        const int64_t handle = std::min(tol, (hi - lo) / 3);
        if (t >= lo - tol && t < hi + tol) {
            if (t < lo + handle)
                code = HIT_SELSTART;
            else if (t >= hi - handle)
                code = HIT_SELEND;
        }
    }
    if (!eventFound && std::llabs(t - view->cursor) <= PixelsAsTime(view, 4)) view->flagsB |= TVFB_NEARCURSOR;
    return code;
}

UINT NormalTool_GetCursor(CHvTrackView*, TrackViewPane*, uint32_t hitCode, int) {
    switch (hitCode & 0xFFFF) {
        case HIT_LEFTEDGE:
        case HIT_RIGHTEDGE:
        case HIT_SELSTART:
        case HIT_SELEND:
            return 32644; // IDC_SIZEWE
        case HIT_FADEIN:
        case HIT_FADEOUT:
        case HIT_FADEINLEVEL:
        case HIT_FADEOUTLEVEL:
            return 32646; // IDC_SIZEALL
        case HIT_LEVEL:
            return 32645; // IDC_SIZENS
        default:
            return 32512; // IDC_ARROW
    }
}
