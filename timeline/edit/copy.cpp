// Copy and cut: the selected events, or everything under the time selection, become pieces of the clip list,
// which is then published on the Windows clipboard.
#include "timeline/edit/cliplist.h"
#include "timeline/edit/editops.h"

#include "timeline/edit/selection.h"
#include "timeline/tlservices.h"
#include "timeline/view/tvview.h"

#include "hvcore/hvmem.h"
#include "media/mpool/mediapool.h"
#include "project/events.h"
#include "project/projectaccess.h"
#include "project/projectlock.h"
#include "project/takes.h"
#include "project/track.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t kWholeTimeline = 0x2000000000000000LL;
constexpr uint32_t kUndoCut = 33;

int GroupNumber(HVPROJECT* project, const HVEVENT* event) {
    int index = -1;
    Project_FindGroupOfEvent(project, event, &index);
    return index >= 0 ? index + 1 : -1;
}

} // namespace

HRESULT ClipList_AddEventPieces(HVPROJECT* project, const tHVLIST* events, tHVLIST* clip, int64_t R, int64_t N) {
    for (int i = 0; i < events->nItems; ++i) {
        HVEVENT* e = *static_cast<HVEVENT**>(HvList_GetItem(events, i));
        if (!e) continue;
        const int64_t end = e->start + e->length;
        if (end <= R || e->start >= R + N) continue;
        const int64_t m = R - e->start;
        const int64_t kept = std::min(e->length, m + N);
        const int64_t cut = std::max<int64_t>(m, 0);
        const int takes = e->takes ? e->takes->nItems : (e->activeTake ? 1 : 0);
        ClipPiece* piece = ClipPiece_New(takes, e->name);
        if (!piece) {
            ClipList_Free(clip);
            return E_OUTOFMEMORY;
        }
        ClipPieceRecord& r = piece->r;
        r.kind = CLIP_EVENTPIECE;
        r.mediaType = e->mediaType;
        r.groupNumber = GroupNumber(project, e);
        r.sourceTrack = e->track ? e->track->index : 0;
        r.flags = e->flags;
        r.cutEdges = (e->start < R ? 2 : 0) | (R + N < end ? 4 : 0);
        r.start = e->start + cut;
        r.length = kept - cut;
        r.rate = e->playbackRate;
        r.fades = e->fades;
        r.activeTake = Event_GetActiveTakeIndex(e);
        for (int t = 0; t < takes; ++t) {
            const HVTAKE* take = e->takes ? *static_cast<HVTAKE**>(HvList_GetItem(e->takes, t)) : e->activeTake;
            ClipTake& c = piece->takes[r.takeCount++];
            c.offset = take->offset + cut;
            c.length = std::min(take->length - cut, r.length);
            c.media = take->media;
            c.streamIndex = take->streamIndex;
            c.channelFirst = take->channelFirst;
            c.channelCount = take->channelCount;
            if (take->name) {
                const int n = lstrlenW(take->name);
                c.name = static_cast<wchar_t*>(HvMem_AllocZ((n + 1) * sizeof(wchar_t)));
                if (c.name) std::memcpy(c.name, take->name, n * sizeof(wchar_t));
            }
            if (c.media) {
                c.pool = Project_GetMediaPool(project);
                if (MediaPool_AddRefMedia(c.pool, c.media, 1) < 0) {
                    c.pool = MediaPool_GetGlobal();
                    if (MediaPool_AddRefMedia(c.pool, c.media, 1) < 0) c.pool = nullptr;
                }
            }
        }
        int64_t snap = e->anchorOffset - cut;
        r.snapOffset = snap >= 0 && snap < r.length ? snap : 0;
        int64_t f = r.fades.fadeInLength;
        if (f) r.fades.fadeInLength = std::max<int64_t>(0, std::min(r.length, f - cut));
        int64_t g = r.fades.fadeOutLength;
        if (g) {
            g = g + (kept - e->length);
            r.fades.fadeOutLength = std::max<int64_t>(0, std::min(r.length - r.fades.fadeInLength, g));
        }
        if (e->mediaType == 2) {
            piece->audio = e->audio;
            piece->audio.fxGraph = nullptr;
        } else if (e->mediaType == 3) {
            piece->video = e->video;
            for (void*& chain : piece->video.fxChains) chain = nullptr;
            piece->video.motion = piece->video.panCrop = piece->video.keptReader = nullptr;
            HvEnvelopeSet_Init(&piece->video.transitionIn, nullptr);
            HvEnvelopeSet_Init(&piece->video.transitionOut, nullptr);
        }
        if (FAILED(ClipList_Append(clip, piece))) {
            ClipPiece_Free(piece);
            return E_FAIL;
        }
    }
    return S_OK;
}

HRESULT TrackView_Copy(CHvTrackView* view, int withGroups) {
    if (!TrackView_CanCopy(view)) return 1;
    int64_t R, N;
    TrackView_GetSelectionRange(view, &R, &N);
    const bool useRange = N != 0;
    if (!useRange) {
        if (TrackView_GetSelectedEventCount(view) == 0) return 0;
        R = 0;
        N = kWholeTimeline;
    }
    ClipList_Free(&view->clipList);
    const bool opened = view->window && OpenClipboard(view->window);
    if (opened) EmptyClipboard();
    HVPROJECT* project = view->project;
    Project_Lock(project, 0);
    HRESULT hr = S_OK;
    if (TrackView_GetSelectedEventCount(view) > 0) {
        tHVLIST* list = withGroups ? TrackView_SelectionWithGroupMembers(view, &view->selectedEvents) : nullptr;
        hr = ClipList_AddEventPieces(project, list ? list : &view->selectedEvents, &view->clipList, R, N);
        if (list) {
            HvList_Destroy(list);
            HvMem_Free(list);
        }
    } else {
        const int n = Project_GetTrackCount(project);
        for (int t = 0; t < n && SUCCEEDED(hr); ++t) {
            HVTRACK* track = Project_GetTrack(project, t);
            if (track && track->events) hr = ClipList_AddEventPieces(project, track->events, &view->clipList, R, N);
        }
    }
    Project_Unlock(project, 0);
    if (SUCCEEDED(hr)) hr = ClipList_AddHeader(&view->clipList, useRange, R, N);
    if (opened) {
        if (SUCCEEDED(hr))
            TrackView_PublishClipList(view);
        else
            CloseClipboard();
    }
    TrackView_InvalidateHitTest(view);
    Tl_RaiseUpdate(TLUPD_TIMELINE);
    if (FAILED(hr)) Tl_ErrorBox(view->window, hr);
    return hr;
}

HRESULT TrackView_Cut(CHvTrackView* view, int withGroups) {
    if (!TrackView_CanCopy(view)) return S_FALSE;
    HRESULT hr = TrackView_Copy(view, 0);
    if (FAILED(hr)) return hr;
    if (view->selectionLength != 0) {
        int64_t start, length;
        TrackView_GetSelectionRange(view, &start, &length);
        hr = TrackView_DeleteTimeRange(view, start, length, kUndoCut);
    } else {
        Tl_UndoBegin(view->project, kUndoCut);
        tHVLIST* list = TrackView_SelectionWithGroupMembers(view, &view->selectedEvents);
        if (!withGroups && list) {
            // Without the group argument only the selection itself is cut.
            HvList_DeleteList(list, 0, list->nItems, 0);
            for (int i = 0; i < view->selectedEvents.nItems; ++i)
                HvList_InsertList(list, -1, HvList_GetItem(&view->selectedEvents, i), 1);
        }
        hr = list ? TrackView_DeleteEvents(view, list) : E_OUTOFMEMORY;
        if (list) {
            HvList_Destroy(list);
            HvMem_Free(list);
        }
        Tl_UndoMarkModified(view->project);
        Tl_UndoEnd(view->project, 0);
    }
    TrackView_InvalidateHitTest(view);
    Tl_RaiseUpdate(TLUPD_TIMELINE);
    return hr;
}
