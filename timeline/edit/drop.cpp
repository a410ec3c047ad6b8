#include "timeline/edit/drop.h"

#include "timeline/edit/ripple.h"
#include "timeline/edit/selection.h"
#include "timeline/edit/snap.h"
#include "timeline/paint/trackarea.h"
#include "timeline/tlservices.h"
#include "timeline/view/tvrows.h"
#include "timeline/view/tvview.h"

#include "dialogs/appprefs.h"
#include "hvcore/hvmem.h"
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "project/events.h"
#include "project/projectaccess.h"
#include "project/projectlock.h"
#include "project/takes.h"
#include "project/track.h"
#include "project/tracklist.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kUndoDrop = 1145;
constexpr int kKindOrder[2] = {MEDIASTREAM_VIDEO, MEDIASTREAM_AUDIO};

bool Accepts(const HVTRACK* track, int kind) {
    return track && (track->mediaType == kind || track->mediaType == 0);
}

int64_t StillLength(CHvTrackView* view) {
    const int64_t still = AppPrefs_Get()->ntDefVideoStillLength;
    return TrackView_QuantizeToFrames(view, still > 0 ? still : 5 * 10000000LL);
}

void DrawGhosts(CHvTrackView* view, HDC dc) {
    const DropOp* op = view->dropOp;
    if (!op || op->dropKind == 0) return;
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
    for (int i = 0; i < op->count; ++i) {
        const DropOpItem& item = op->items[i];
        if (!(item.flags & 8) || (item.flags & 0x40) || IsRectEmpty(&item.ghost)) continue;
        RECT r = item.ghost;
        FrameRect(dc, &r, brush);
        InflateRect(&r, -1, -1);
        FrameRect(dc, &r, brush);
    }
    DeleteObject(brush);
}

} // namespace

DropOp* DropOp_CreateFromList(CHvTrackView* view, const wchar_t* const* paths, int count) {
    HVPROJECT* project = view->project;
    if (!project || !paths || count <= 0) return nullptr;
    std::vector<DropOpItem> items;
    for (int f = 0; f < count; ++f) {
        HVMEDIA* media = nullptr;
        HRESULT hr = MediaPool_AddMedia(Project_GetMediaPool(project), paths[f], nullptr, &media, 0, nullptr, 0);
        if (FAILED(hr) || !media) continue;
        for (int kind : kKindOrder) {
            for (int n = 0;; ++n) {
                HVMEDIASTREAM* stream = HVMEDIA::FindNthStreamOfType(media, kind, n);
                if (!stream) break;
                DropOpItem item = {};
                item.flags = 8;
                item.fileIndex = f;
                item.kind = kind;
                item.streamIndex = n;
                item.length = stream->length > 0 ? stream->length : (kind == MEDIASTREAM_VIDEO ? StillLength(view) : 0);
                item.targetIndex = -1;
                item.media = media;
                if (item.length > 0) items.push_back(item);
            }
        }
    }
    if (items.empty()) return nullptr;
    auto* op = static_cast<DropOp*>(HvMem_AllocZ(sizeof(DropOp) + sizeof(DropOpItem) * items.size()));
    if (!op) return nullptr;
    op->count = static_cast<int>(items.size());
    std::copy(items.begin(), items.end(), op->items);
    op->dragOffset = std::min(TrackView_DurationToPixels(view, op->items[0].length) / 2, 64);
    return op;
}

void DropOp_Free(DropOp* op) {
    HvMem_Free(op);
}

int DropOp_PlaceAcrossTime(CHvTrackView* view, DropOp* op, int d, int64_t time) {
    HVPROJECT* project = view->project;
    const int tracks = Project_GetTrackCount(project);
    // The files follow one another from the drop time.
    int64_t t = std::max<int64_t>(0, time);
    for (int i = 0; i < op->count;) {
        const int file = op->items[i].fileIndex;
        int64_t longest = 0;
        int j = i;
        for (; j < op->count && op->items[j].fileIndex == file; ++j) {
            op->items[j].start = t;
            longest = std::max(longest, op->items[j].length);
        }
        t = TrackView_QuantizeToFrames(view, t + longest);
        i = j;
    }
    // Each kind takes one target: the track under the pointer when it takes the kind, else the nearest one in
    // the kind's direction (video up, audio down), else a new track there.
    int g = std::clamp(d, 0, tracks);
    int newTracks = 0;
    int placed = 0;
    for (int kind : kKindOrder) {
        int target = -1;
        HVTRACK* track = nullptr;
        bool any = false;
        for (int i = 0; i < op->count; ++i) any |= op->items[i].kind == kind;
        if (!any) continue;
        HVTRACK* at = g < tracks ? Project_GetTrack(project, g) : nullptr;
        if (Accepts(at, kind)) {
            target = g;
            track = at;
        } else if (kind == MEDIASTREAM_VIDEO) {
            target = g; // a new video track goes above the track under the pointer
        } else {
            int k = g + 1;
            HVTRACK* below = k < tracks ? Project_GetTrack(project, k) : nullptr;
            if (Accepts(below, kind)) {
                target = k;
                track = below;
            } else {
                target = std::min(k, tracks + newTracks);
            }
        }
        if (!track) ++newTracks;
        for (int i = 0; i < op->count; ++i) {
            DropOpItem& item = op->items[i];
            if (item.kind != kind) continue;
            item.targetIndex = target;
            item.targetTrack = track;
            int top, height;
            if (track) {
                top = track->row.top + 3;
                height = track->row.height - 4;
            } else {
                const RECT& area = TrackView_AreaRect(view);
                top = std::max<int>(area.top, TrackView_RowsBottom(view)) + 3;
                height = AppPrefs_Get()->defaultAudioTrackHeight - 4;
            }
            item.ghost = {TrackView_TimeToX(view, item.start), top,
                          std::max(TrackView_TimeToX(view, item.start) + 1, TrackView_TimeToX(view, item.start + item.length)),
                          top + height};
            ++placed;
        }
        if (track && kind == MEDIASTREAM_VIDEO) g = target + 1;
    }
    return placed;
}

HRESULT DropOp_Drop(CHvTrackView* view, DropOp* op) {
    HVPROJECT* project = view->project;
    if (!project || !op) return 1;
    Tl_UndoBegin(project, kUndoDrop, L"DropOpDrop");
    HRESULT hr = S_OK;
    // Tracks: a new track per target index that has none, made from the last index down so indexes hold.
    for (int i = 0; i < op->count; ++i) {
        DropOpItem& item = op->items[i];
        if (!(item.flags & 8) || item.targetIndex < 0 || item.targetTrack) continue;
        HVTRACK* track = nullptr;
        hr = Project_InsertTrack(&track, project, item.kind, std::min(item.targetIndex, Project_GetTrackCount(project)),
                                 nullptr, 0);
        if (FAILED(hr)) {
            item.flags |= 0x40;
            continue;
        }
        Tl_UndoSaveTrack(project, track, 11);
        for (int j = i; j < op->count; ++j) {
            DropOpItem& other = op->items[j];
            if (other.targetTrack) continue;
            if (other.targetIndex == item.targetIndex && other.kind == item.kind)
                other.targetTrack = track;
            else if (other.targetIndex >= item.targetIndex)
                ++other.targetIndex;
        }
    }
    TrackView_ClearEventSelection(view);
    int64_t earliest = INT64_MAX, latest = 0;
    std::vector<HVEVENT*> made;
    for (int i = 0; i < op->count; ++i) {
        DropOpItem& item = op->items[i];
        if (!(item.flags & 8) || (item.flags & 0x40) || !item.targetTrack) continue;
        Tl_UndoSaveTrack(project, item.targetTrack, 1);
        HVEVENT* event = nullptr;
        hr = Project_InsertNewEvent(&event, project, item.targetTrack, item.kind, item.start, nullptr, item.length);
        if (FAILED(hr) || !event) {
            item.flags |= 0x40;
            continue;
        }
        int64_t length = item.length;
        Event_SetStartAndLength(event, nullptr, &length, 0, nullptr, 0, 0);
        HVTAKE templ = {};
        templ.tag = HVTAKE_KIND;
        templ.length = item.length;
        templ.streamIndex = item.streamIndex;
        hr = Project_AddTake(project, event, item.media, &templ, 0, 1);
        if (FAILED(hr)) continue;
        item.event = event;
        made.push_back(event);
        TrackView_AddEventToSelection(view, event);
        earliest = std::min(earliest, event->start);
        latest = std::max(latest, event->start + event->length);
    }
    // The events of one file form a group.
    for (int i = 0; i < op->count;) {
        const int file = op->items[i].fileIndex;
        tHVLIST* members = nullptr;
        int n = 0, j = i;
        for (; j < op->count && op->items[j].fileIndex == file; ++j)
            if (op->items[j].event) ++n;
        if (n > 1) {
            members = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
            if (members && SUCCEEDED(HvList_CreateExZ(members, 8, 4, 4, HVLIST_F_ZEROFILL, nullptr, 0, nullptr))) {
                Tl_UndoSaveEventGroups(project);
                for (int k = i; k < j; ++k)
                    if (HVEVENT* e = op->items[k].event) {
                        HvList_InsertList(members, -1, &e->id, 1);
                        ++e->groupCount;
                    }
                Project_AppendEventGroup(project, members, AppPrefs_Get()->defaultEventGroupFlags);
            }
        }
        i = j;
    }
    if (!made.empty()) {
        Project_SetPendingRipple(project, nullptr, earliest, earliest, latest - earliest, 1, 0, 1, -1);
        for (HVEVENT* e : made) Project_AddRippleEvent(project, e);
        Project_PostEditRippleIfPending(project);
        Tl_UndoMarkModified(project);
    }
    Tl_UndoEnd(project, 0);
    if (!made.empty() && latest > view->timelineLength) TrackView_SetProjectLength(view, latest + latest / 4);
    TrackView_Invalidate(view, 0x7FFF);
    Tl_RaiseUpdate(TLUPD_TIMELINE);
    return made.empty() ? 1 : S_OK;
}

int TrackView_OnMediaDrag(CHvTrackView* view, const wchar_t* const* paths, int count, POINT client, int notification) {
    g_TrackAreaDrawDropGhosts = DrawGhosts;
    const RECT& area = TrackView_AreaRect(view);
    if (client.x >= area.left - 4 && client.x < area.left) client.x = area.left;
    switch (notification) {
        case DROP_OVER: {
            if (Tl_IsRecording() || !view->project) return DROP_REFUSED;
            if (!AppPrefs_Get()->legacyRazPathBehavior && Project_IsUntitled(view->project)) return DROP_REFUSED;
            if (!view->dropOp) view->dropOp = DropOp_CreateFromList(view, paths, count);
            DropOp* op = view->dropOp;
            if (!op) return DROP_REFUSED;
            if (!PtInRect(&area, client)) {
                op->dropKind = 0;
                TrackView_Invalidate(view, 0);
                return DROP_REFUSED;
            }
            op->dropKind = 1;
            op->client = client;
            int64_t time = TrackView_XToTime(view, client.x - op->dragOffset);
            time = TrackView_SnapRange(view, GetKeyState(VK_SHIFT) < 0 ? 0 : 1, nullptr, time, op->items[0].length);
            op->dropTime = std::max<int64_t>(0, time);
            int row = TrackView_RowAt(view, client.y);
            if (row < 0) row = Project_GetTrackCount(view->project);
            const int placed = DropOp_PlaceAcrossTime(view, op, row, op->dropTime);
            TrackView_Invalidate(view, 0);
            return placed ? DROP_ACCEPTED : DROP_REFUSED;
        }
        case DROP_LEAVE:
            if (view->dropOp) DropOp_Free(view->dropOp);
            view->dropOp = nullptr;
            TrackView_ClearSnapIndicator(view);
            TrackView_Invalidate(view, 0);
            return DROP_REFUSED;
        case DROP_RELEASE:
        case DROP_RIGHT: {
            if (Tl_IsRecording()) return 0;
            if (!view->dropOp || view->dropOp->dropKind == 0)
                if (TrackView_OnMediaDrag(view, paths, count, client, DROP_OVER) == DROP_REFUSED) {
                    TrackView_OnMediaDrag(view, paths, count, client, DROP_LEAVE);
                    return 0;
                }
            HRESULT hr = DropOp_Drop(view, view->dropOp);
            TrackView_OnMediaDrag(view, paths, count, client, DROP_LEAVE);
            if (FAILED(hr)) Tl_ErrorBox(view->window, hr);
            return hr == S_OK ? 1 : 0;
        }
        default:
            return DROP_REFUSED;
    }
}
