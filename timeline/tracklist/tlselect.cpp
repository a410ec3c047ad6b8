// Track selection (the selected mark on each track) and the current track of the view, with the anchor from
// which range selections extend.
#include "timeline/tracklist/tracklist.h"
#include "timeline/tracklist/trackheader.h"

#include "timeline/tlservices.h"
#include "timeline/trackgroups.h"
#include "timeline/view/tvview.h"

#include "project/projectaccess.h"
#include "project/track.h"
#include "project/tracklist.h"

#include <algorithm>

namespace tlselect {

int Count(CHvTrackView* view) {
    return view && view->project ? Project_GetTrackCount(view->project) : 0;
}

HVTRACK* At(CHvTrackView* view, int i) {
    return Project_GetTrack(view->project, i);
}

bool Selected(const HVTRACK* t) {
    return t && (t->flags & TLTRACK_SELECTED);
}

// Sets the mark; true when it changed.
bool Mark(HVTRACK* t, bool on) {
    if (!t || Selected(t) == on) return false;
    // A track leaving the selection takes its group's whole-group mark with it.
    Track_SetStateFlags(t, on ? TLTRACK_SELECTED : 0, on ? TLTRACK_SELECTED : TLTRACK_SELECTED | HVTRACK_F_GROUPSELECTED);
    return true;
}

void Changed(CHvTrackView* view) {
    Timeline_Services().raiseUpdate(2, 0x1000);
    TrackList_InvalidatePane(view);
}

} // namespace tlselect

void TrackList_ClearSelection(CHvTrackView* view) {
    bool changed = false;
    for (int i = 0; i < tlselect::Count(view); ++i) changed |= tlselect::Mark(tlselect::At(view, i), false);
    if (changed) tlselect::Changed(view);
}

void TrackList_SelectOnly(CHvTrackView* view, HVTRACK* track) {
    bool changed = false;
    for (int i = 0; i < tlselect::Count(view); ++i) {
        HVTRACK* t = tlselect::At(view, i);
        changed |= tlselect::Mark(t, t == track);
    }
    if (changed) tlselect::Changed(view);
}

void TrackList_SelectAll(CHvTrackView* view) {
    bool changed = false;
    for (int i = 0; i < tlselect::Count(view); ++i) changed |= tlselect::Mark(tlselect::At(view, i), true);
    if (changed) tlselect::Changed(view);
}

int TrackList_CountSelected(CHvTrackView* view) {
    int n = 0;
    for (int i = 0; i < tlselect::Count(view); ++i) n += tlselect::Selected(tlselect::At(view, i)) ? 1 : 0;
    return n;
}

void TrackList_ExtendSelection(CHvTrackView* view, int index, int keep) {
    const int count = tlselect::Count(view);
    if (count == 0) return;
    if (index < 0 || index >= count) index = count - 1;
    int anchor = view->anchorTrack;
    if (anchor < 0 || anchor >= count) anchor = index;
    const int first = std::min(index, anchor), last = std::max(index, anchor);
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        const bool inside = i >= first && i <= last;
        if (inside) changed |= tlselect::Mark(tlselect::At(view, i), true);
        else if (!keep) changed |= tlselect::Mark(tlselect::At(view, i), false);
    }
    if (changed) tlselect::Changed(view);
}

void TrackList_SelectRange(CHvTrackView* view, int first, int last, int include, int clear, int select) {
    const int count = tlselect::Count(view);
    if (count == 0) return;
    first = std::clamp(first, 0, count - 1);
    last = std::clamp(last, 0, count - 1);
    const int a = view->currentTrack >= 0 && view->currentTrack < count ? view->currentTrack : first;
    bool changed = false;
    if (clear)
        for (int i = 0; i < count; ++i) changed |= tlselect::Mark(tlselect::At(view, i), false);
    if (include) {
        for (int i = std::min(first, a); i <= std::max(a, last); ++i) changed |= tlselect::Mark(tlselect::At(view, i), true);
    } else {
        for (int i = first; i <= last; ++i) changed |= tlselect::Mark(tlselect::At(view, i), select != 0);
    }
    if (view->anchorTrack != first) {
        view->anchorTrack = first;
        changed = true;
    }
    if (first != view->currentTrack) {
        view->currentTrack = first;
        Timeline_Services().raiseUpdate(2, 0x400);
        changed = true;
    }
    if (changed) tlselect::Changed(view);
}

void TrackView_SetCurrentTrack(CHvTrackView* view, int index, int mode, int scroll) {
    const int count = tlselect::Count(view);
    if (count == 0) {
        if (view) view->currentTrack = -1;
        return;
    }
    index = std::clamp(index, 0, count - 1);
    HVTRACK* track = tlselect::At(view, index);
    if (mode == 0) {
        TrackList_SelectOnly(view, track);
        view->anchorTrack = index;
    } else if (mode & 1) {
        TrackList_ExtendSelection(view, index, mode & 2);
    } else if (mode & 2) {
        tlselect::Mark(track, !tlselect::Selected(track));
        tlselect::Changed(view);
        view->anchorTrack = index;
    } else {
        if (!tlselect::Selected(track)) TrackList_SelectOnly(view, track);
        view->anchorTrack = index;
    }
    if (index != view->currentTrack) {
        const bool caret = view->window && GetFocus() == view->window && view->focusPane == TVPANE_TRACKLIST;
        if (caret) TrackView_HideCaret(view);
        view->currentTrack = index;
        Timeline_Services().raiseUpdate(2, 0x400);
        TrackList_InvalidatePane(view);
        // The track area shows the current track's row too.
        TrackView_Invalidate(view, 0x1000);
        if (caret) {
            TrackView_CreateCaret(view);
            TrackView_RestartCaretBlink(view);
        }
    }
    (void)scroll;
}

void TrackList_SelectOnClick(CHvTrackView* view, uint32_t keys) {
    HVTRACKLISTPANE* p = TrackList_GetPane(view);
    if (!p || p->hotTrack < 0) return;
    const int hot = p->hotTrack;
    if (keys & MK_CONTROL)
        TrackView_SetCurrentTrack(view, hot, (keys & MK_SHIFT) ? 3 : 2, 0);
    else
        TrackView_SetCurrentTrack(view, hot, (keys & MK_SHIFT) ? 1 : 4, 0);
}

void TrackList_RepairIndices(CHvTrackView* view) {
    const int count = tlselect::Count(view);
    if (count == 0) {
        view->currentTrack = -1;
        view->anchorTrack = -1;
        return;
    }
    view->currentTrack = std::clamp(view->currentTrack, 0, count - 1);
    if (view->anchorTrack >= count) view->anchorTrack = count - 1;
}
