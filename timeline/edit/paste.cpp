// Paste: the clip list goes into the project at the cursor, onto the tracks the paste mapper chooses
// relative to the focused track, creating the tracks that are missing; one undo step.
#include "timeline/edit/cliplist.h"
#include "timeline/edit/editops.h"

#include "timeline/edit/mapper.h"
#include "timeline/edit/ripple.h"
#include "timeline/edit/selection.h"
#include "timeline/tlservices.h"
#include "timeline/view/tvview.h"

#include "dialogs/prefs/prefs.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "project/eventprops.h"
#include "project/events.h"
#include "project/persist/paste_repeat_dialog.h"
#include "project/projectaccess.h"
#include "project/projectlock.h"
#include "project/takes.h"
#include "project/track.h"
#include "project/tracklist.h"

#include <algorithm>

namespace {

constexpr uint32_t kUndoPaste = 35;
constexpr HRESULT kTrackLimit = static_cast<HRESULT>(0x8004E014);

bool IsPiece(const void* item) {
    const int kind = ClipItem_Kind(item);
    return kind == CLIP_EVENTPIECE || kind == CLIP_ENVELOPEPIECE;
}

HRESULT EnsureTrack(CHvTrackView* view, const TrackMapping& map, int mediaType, HVTRACK** out) {
    HVPROJECT* project = view->project;
    if (map.exists) {
        *out = Project_GetTrack(project, map.index);
        if (*out) Tl_UndoSaveTrack(project, *out, 1);
        return *out ? S_OK : E_FAIL;
    }
    HVTRACK* track = nullptr;
    HRESULT hr = Project_InsertTrack(&track, project, mediaType, map.index, nullptr, 0);
    if (FAILED(hr)) return hr;
    Tl_UndoSaveTrack(project, track, 11);
    *out = track;
    return S_OK;
}

HRESULT AddTakes(HVPROJECT* project, HVEVENT* event, const ClipPiece* piece) {
    for (int t = piece->r.takeCount - 1; t >= 0; --t) {
        const ClipTake& c = piece->takes[t];
        HVMEDIA* media = c.media;
        if (media && Project_GetMediaPool(project) && c.pool != Project_GetMediaPool(project)) {
            HVMEDIA* pooled = nullptr;
            HRESULT hr = MediaPool_AddMedia(Project_GetMediaPool(project), media->path, nullptr, &pooled, 0, nullptr, 0);
            if ((FAILED(hr) && hr != HV_E_NOTFOUND) || !pooled) return FAILED(hr) ? hr : E_FAIL;
            media = pooled;
        }
        HVTAKE templ = {};
        templ.tag = HVTAKE_KIND;
        templ.offset = c.offset;
        templ.length = c.length;
        templ.streamIndex = c.streamIndex;
        templ.channelFirst = c.channelFirst;
        templ.channelCount = c.channelCount;
        templ.name = c.name;
        HRESULT hr = Project_AddTake(project, event, media, &templ, 0, t == piece->r.activeTake);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

} // namespace

// The core insertion: every piece of the list into the project at position P; new events are appended to
// out when given. Returns the end of what was pasted through outEnd.
HRESULT TrackView_InsertClipItems(CHvTrackView* view, tHVLIST* clip, tHVLIST* out, int64_t P, int64_t* outEnd,
                                  HVPasteEventMapper* mapper, int addToRipple) {
    if (!ClipList_Count(clip)) return 1;
    HVPROJECT* project = view->project;
    ClipList_Sort(clip);
    int64_t B = 0, length = 0;
    ClipList_GetSummary(clip, &B, nullptr, &length, nullptr, nullptr);
    Project_Lock(project, 1);
    // Groups of the copied set become new groups of the project.
    const int groupsBefore = project->eventGroups ? project->eventGroups->nItems : 0;
    int oldNumbers[64], newCount = 0;
    for (int i = 0; i < ClipList_Count(clip); ++i) {
        const void* item = ClipList_Item(clip, i);
        if (ClipItem_Kind(item) != CLIP_EVENTPIECE) continue;
        const int g = static_cast<const ClipPiece*>(item)->r.groupNumber;
        if (g < 0) continue;
        bool known = false;
        for (int k = 0; k < newCount; ++k) known |= oldNumbers[k] == g;
        if (!known && newCount < 64) oldNumbers[newCount++] = g;
    }
    if (newCount) {
        Tl_UndoSaveEventGroups(project);
        for (int k = 0; k < newCount; ++k) Project_AppendEventGroup(project, nullptr, g_AppPrefs.defaultEventGroupFlags);
    }
    HRESULT hr = S_OK;
    int64_t maxEnd = 0;
    for (int i = 0; i < ClipList_Count(clip) && SUCCEEDED(hr); ++i) {
        void* item = ClipList_Item(clip, i);
        if (ClipItem_Kind(item) != CLIP_EVENTPIECE) continue;
        auto* piece = static_cast<ClipPiece*>(item);
        TrackMapping map = {};
        mapper->MapTrack(piece->r.sourceTrack, piece->r.mediaType, Project_GetTrackCount(project),
                         piece->r.start + P - B, 0, &map);
        HVTRACK* track = nullptr;
        hr = EnsureTrack(view, map, piece->r.mediaType, &track);
        if (hr == kTrackLimit) {
            hr = 1;
            break;
        }
        if (FAILED(hr)) break;
        HVEVENT* event = nullptr;
        hr = Project_InsertNewEvent(&event, project, track, piece->r.mediaType, piece->r.start + P - B, piece->name,
                                    piece->r.length);
        if (FAILED(hr) || !event) break;
        int64_t length = piece->r.length;
        Event_SetStartAndLength(event, nullptr, &length, 0, nullptr, 0, 0);
        hr = AddTakes(project, event, piece);
        if (FAILED(hr)) break;
        Event_ApplyFlags(event, (piece->r.flags & ~(HVEVENT_F_LOCK | HVEVENT_F_POSITIONLOCK)) | HVEVENT_F_SELECTED,
                         0xFFFFFFFFu);
        event->flags2 &= ~(HVEVENT_F2_MOVEMARK | HVEVENT_F2_MOVEMARK2);
        if (piece->r.rate > 0) Event_SetPlaybackRate(event, piece->r.rate, 0);
        HVFADERECORD fades = piece->r.fades;
        fades.fadeFlags |= HVFADE_F_STARTMOVED | HVFADE_F_ENDMOVED;
        Event_SetFades(event, &fades);
        event->anchorOffset = piece->r.snapOffset;
        if (piece->r.cutEdges) Event_ApplyQuickFades(event, ((piece->r.cutEdges & 2) ? 1 : 0) | ((piece->r.cutEdges & 4) ? 2 : 0));
        if (piece->r.mediaType == 2) {
            void* graph = event->audio.fxGraph;
            event->audio = piece->audio;
            event->audio.fxGraph = graph;
        }
        if (piece->r.groupNumber >= 0) {
            for (int k = 0; k < newCount; ++k)
                if (oldNumbers[k] == piece->r.groupNumber && project->eventGroups) {
                    auto* group = static_cast<HVEVENTGROUP*>(HvList_GetItem(project->eventGroups, groupsBefore + k));
                    if (group) {
                        if (!group->members) {
                            group->members = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
                            if (group->members) HvList_CreateExZ(group->members, 8, 4, 4, HVLIST_F_ZEROFILL, nullptr, 0, nullptr);
                        }
                        if (group->members && SUCCEEDED(HvList_InsertList(group->members, -1, &event->id, 1)))
                            ++event->groupCount;
                    }
                }
        }
        maxEnd = std::max(maxEnd, event->start + event->length);
        if (addToRipple) Project_AddRippleEvent(project, event);
        if (out && !(event->flags & HVEVENT_F_COMPOSITED)) HvList_InsertList(out, -1, &event, 1);
    }
    // Groups that got fewer than two members are dropped again.
    if (newCount && project->eventGroups) {
        for (int k = newCount - 1; k >= 0; --k) {
            auto* group = static_cast<HVEVENTGROUP*>(HvList_GetItem(project->eventGroups, groupsBefore + k));
            if (group && (!group->members || group->members->nItems < 2)) {
                if (group->members && group->members->nItems == 1)
                    if (HVEVENT* lone = Project_FindEventById(project, *static_cast<int64_t*>(HvList_GetItem(group->members, 0))))
                        --lone->groupCount;
                if (group->members) {
                    HvList_Destroy(group->members);
                    HvMem_Free(group->members);
                }
                HvList_DeleteList(project->eventGroups, groupsBefore + k, 1, 0);
            }
        }
        Project_SetDirty(project, HVDIRTY_TRACKCONTENT);
    }
    if (outEnd) *outEnd = std::max(P + length, maxEnd);
    Project_Unlock(project, 1);
    TrackView_InvalidateHitTest(view);
    TrackView_Invalidate(view, 0);
    return hr;
}

namespace {

// The answers of the last Paste Repeat, offered again the next time.
struct PasteRepeatSettings {
    int count = 1;
    int64_t spacing = 10000000;
    int unit = 1;
    int endToEnd = 1;
    int maximum = 100;
};
PasteRepeatSettings g_pasteRepeat;

bool AskPasteRepeat(CHvTrackView* view, int* count, bool* even, int64_t* spacing) {
    PasteRepeatSettings& s = g_pasteRepeat;
    const PasteRepeatRuler ruler = {view->ruler.tempo, view->ruler.beatsPerMeasure, view->ruler.noteValue,
                                    view->ruler.frameRate};
    if (PasteRepeatDlg_Run(view->window, &s.count, &s.spacing, &s.endToEnd, &s.unit, s.maximum, ruler) != 0)
        return false;
    *count = s.count;
    *even = !s.endToEnd;
    *spacing = s.spacing;
    return true;
}

} // namespace

HRESULT TrackView_Paste(CHvTrackView* view, int insert, int repeat) {
    HVPROJECT* project = view->project;
    if (!project) return S_FALSE;
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    if (!prefs->legacyArvexPathBehaviorInEffect && Project_IsUntitled(project)) return S_FALSE;
    if (prefs->alwaysUseWindowsClipboard || (view->window && GetClipboardOwner() != view->window))
        TrackView_FetchClipboard(view);
    if (!ClipList_Count(&view->clipList)) return S_FALSE;
    int64_t L = 0;
    int lowest = 0;
    ClipList_GetSummary(&view->clipList, nullptr, &lowest, &L, nullptr, nullptr);
    int count = repeat < 1 ? 1 : repeat;
    bool even = false;
    int64_t spacing = 0;
    if (repeat < 1 && !AskPasteRepeat(view, &count, &even, &spacing)) return S_FALSE;
    TrackView_ClearEventSelection(view);
    Tl_UndoBegin(project, kUndoPaste);
    Tl_UndoSaveEventGroups(project);
    int64_t P = view->cursor;
    int T = view->currentTrack;
    if (T < 0 || T >= Project_GetTrackCount(project)) T = 0;
    ClipList_Sort(&view->clipList);
    const int64_t total = even ? static_cast<int64_t>(count * static_cast<double>(spacing) + 0.5) : count * L;
    const int64_t first = P;
    HVPasteEventMapper mapper(view);
    mapper.Init(project, lowest);
    if (insert)
        TrackView_SplitAllAt(view, P, total, 1);
    else
        Project_SetPendingRipple(project, nullptr, P, P, total, 1, 0, 1, -1);
    HRESULT hr = S_OK;
    for (int i = 0; i < count; ++i) {
        mapper.Begin(Project_GetTrackCount(project), T);
        int64_t end = P;
        hr = TrackView_InsertClipItems(view, &view->clipList, &view->selectedEvents, P, &end, &mapper, !insert);
        if (FAILED(hr)) break;
        P = even ? static_cast<int64_t>(first + (i + 1) * static_cast<double>(spacing) + 0.5) : end;
        if (P > view->timelineLength) TrackView_SetProjectLength(view, P);
        TrackView_SetCursorAndSelection(view, P, 0, 0);
        TrackView_ScrollToPosition(view, 15);
    }
    if (SUCCEEDED(hr)) {
        Project_PostEditRippleIfPending(project);
        Tl_UndoMarkModified(project);
    }
    Tl_UndoEnd(project, 0);
    for (int i = 0; i < view->selectedEvents.nItems; ++i)
        (*static_cast<HVEVENT**>(HvList_GetItem(&view->selectedEvents, i)))->flags |= HVEVENT_F_SELECTED;
    TrackView_InvalidateHitTest(view);
    Tl_RaiseUpdate(TLUPD_TIMELINE);
    if (FAILED(hr)) Tl_ErrorBox(view->window, hr);
    return hr;
}
