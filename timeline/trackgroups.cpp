// Track groups kept in marks on the tracks: the state queries, the mark changes that form, split and dissolve
// groups, and the operations on the selection.
#include "timeline/trackgroups.h"
#include "timeline/tlservices.h"
#include "timeline/trackview.h"

#include "hvcore/hvlist.h"
#include "hvcore/hvmem.h"
#include "project/projectaccess.h"
#include "project/project.h"
#include "project/projectlock.h"
#include "project/track.h"
#include "project/tracklist.h"
#include "project/trackmutesolo.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace trackgroups {

constexpr uint32_t kSelected = 0x10;
constexpr uint32_t kGroupMarks = HVTRACK_F_GROUPMEMBER | HVTRACK_F_GROUPCOLLAPSED | HVTRACK_F_GROUPSELECTED;
constexpr uint32_t kMuteSolo = HVTRACK_F_GROUPMUTE | HVTRACK_F_GROUPSOLO;
constexpr int kTrackHeaderPart = 13;
constexpr size_t kNameRoom = 1024;

int Count(tHVLIST* list) {
    return list ? list->nItems : 0;
}

HVTRACK* At(tHVLIST* list, int index) {
    return list && index >= 0 && index < list->nItems ? reinterpret_cast<HVTRACK**>(list->pItems)[index] : nullptr;
}

tHVLIST* ListOf(CHvTrackView* view) {
    return view && view->project ? Project_GetTrackList(view->project) : nullptr;
}

bool IsMember(HVTRACK* track) {
    return track && (track->flags & HVTRACK_F_GROUPMEMBER);
}

// The track's own position when the caller gives none.
int IndexOf(tHVLIST* list, HVTRACK* track, int index) {
    if (At(list, index) == track) return index;
    if (track && At(list, track->index) == track) return track->index;
    for (int i = 0; i < Count(list); ++i)
        if (At(list, i) == track) return i;
    return -1;
}

bool HasName(HVTRACK* track) {
    return track->description && track->description[0];
}

void ClearName(HVPROJECT* project, HVTRACK* track) {
    if (HasName(track)) Project_SetTrackDescription(project, track, nullptr);
}

// The track after a changed range: a member there loses its group when nothing above it is grouped any more.
void FixFollower(tHVLIST* list, int lastIndex) {
    HVTRACK* next = At(list, lastIndex + 1);
    if (!IsMember(next)) return;
    next->flags &= ~(HVTRACK_F_GROUPMEMBER | HVTRACK_F_GROUPCOLLAPSED);
    if (!IsMember(At(list, lastIndex + 2))) next->flags &= ~kMuteSolo;
}

// Until video tracks nest, a track's compositing family is the track alone.
void Family(int index, int* first, int* last) {
    *first = index;
    *last = index;
}

void DropMuteSoloOfUngrouped(tHVLIST* list) {
    for (int i = 0; i < Count(list); ++i)
        if (!(TrackList_GetGroupState(list, At(list, i), i) & TGS_GROUPED)) At(list, i)->flags &= ~kMuteSolo;
}

} // namespace trackgroups

uint32_t TrackList_GetGroupState(tHVLIST* list, HVTRACK* track, int index, uint32_t* out) {
    using namespace trackgroups;
    uint32_t state = 0;
    if (list && track) {
        const int i = IndexOf(list, track, index);
        HVTRACK* next = At(list, i + 1);
        if (track->flags & HVTRACK_F_GROUPMEMBER) {
            state |= TGS_GROUPED;
            if (!IsMember(next)) state |= TGS_LAST;
        } else if (IsMember(next)) {
            state |= TGS_GROUPED | TGS_HEAD;
        }
        if (track->flags & HVTRACK_F_GROUPCOLLAPSED) state |= TGS_COLLAPSED;
        if (track->flags & HVTRACK_F_GROUPSELECTED) state |= TGS_SELECTED;
        if (track->flags & HVTRACK_F_GROUPSOLO) state |= TGS_SOLO;
        if (track->flags & HVTRACK_F_GROUPMUTE) state |= TGS_MUTE;
    }
    if (out) *out = state;
    return state;
}

uint32_t TrackGroup_GetState(CHvTrackView* view, HVTRACK* track, int index, uint32_t* out) {
    return TrackList_GetGroupState(trackgroups::ListOf(view), track, index, out);
}

bool TrackList_IsTrackGrouped(tHVLIST* list, HVTRACK* track, int index) {
    return TrackList_GetGroupState(list, track, index) & TGS_GROUPED;
}

bool TrackList_IsGroupHead(tHVLIST* list, HVTRACK* track, int index) {
    return (TrackList_GetGroupState(list, track, index) & (TGS_GROUPED | TGS_HEAD)) == (TGS_GROUPED | TGS_HEAD);
}

bool TrackGroup_IsGrouped(CHvTrackView* view, HVTRACK* track, int index) {
    return TrackGroup_GetState(view, track, index) & TGS_GROUPED;
}

bool TrackGroup_IsHead(CHvTrackView* view, HVTRACK* track, int index) {
    return TrackList_IsGroupHead(trackgroups::ListOf(view), track, index);
}

bool TrackGroup_IsLast(CHvTrackView* view, HVTRACK* track, int index) {
    return (TrackGroup_GetState(view, track, index) & (TGS_GROUPED | TGS_LAST)) == (TGS_GROUPED | TGS_LAST);
}

bool TrackGroup_IsCollapsed(CHvTrackView* view, HVTRACK* track, int index) {
    return TrackGroup_GetState(view, track, index) & TGS_COLLAPSED;
}

bool TrackGroup_IsHiddenMember(CHvTrackView* view, HVTRACK* track, int index) {
    return (TrackGroup_GetState(view, track, index) & (TGS_COLLAPSED | TGS_HEAD)) == TGS_COLLAPSED;
}

int TrackList_GetGroupHeadIndex(tHVLIST* list, HVTRACK* track, int index) {
    using namespace trackgroups;
    int i = IndexOf(list, track, index);
    if (i < 0 || !TrackList_IsTrackGrouped(list, track, i)) return -1;
    while (i >= 0 && IsMember(At(list, i))) --i;
    return i;
}

int TrackList_GetGroupLastIndex(tHVLIST* list, HVTRACK* track, int index) {
    using namespace trackgroups;
    int i = IndexOf(list, track, index);
    if (i < 0 || !TrackList_IsTrackGrouped(list, track, i) || TrackList_GetGroupHeadIndex(list, track, i) < 0)
        return -1;
    while (IsMember(At(list, i + 1))) ++i;
    return i;
}

int TrackGroup_GetHeadIndex(CHvTrackView* view, HVTRACK* track, int index) {
    return TrackList_GetGroupHeadIndex(trackgroups::ListOf(view), track, index);
}

int TrackGroup_GetLastIndex(CHvTrackView* view, HVTRACK* track, int index) {
    return TrackList_GetGroupLastIndex(trackgroups::ListOf(view), track, index);
}

HVTRACK* TrackGroup_FindHead(CHvTrackView* view, HVTRACK* track, int index) {
    return trackgroups::At(trackgroups::ListOf(view), TrackGroup_GetHeadIndex(view, track, index));
}

HVTRACK* TrackGroup_FindLast(CHvTrackView* view, HVTRACK* track, int index) {
    return trackgroups::At(trackgroups::ListOf(view), TrackGroup_GetLastIndex(view, track, index));
}

HVTRACK* TrackGroup_GetNextMember(CHvTrackView* view, HVTRACK* track, int index) {
    using namespace trackgroups;
    tHVLIST* list = ListOf(view);
    const int i = IndexOf(list, track, index);
    const uint32_t state = TrackList_GetGroupState(list, track, i);
    if (!(state & TGS_GROUPED) || (state & TGS_LAST)) return nullptr;
    HVTRACK* next = At(list, i + 1);
    return IsMember(next) ? next : nullptr;
}

HRESULT TrackGroup_SetMembers(CHvTrackView* view, int headIndex, int lastIndex, int sourceIndex) {
    using namespace trackgroups;
    tHVLIST* list = ListOf(view);
    if (headIndex < 0 || lastIndex >= Count(list) || headIndex >= lastIndex) return E_INVALIDARG;
    HVTRACK* source = At(list, sourceIndex < 0 ? headIndex : sourceIndex);
    const uint32_t muteSolo = source ? source->flags & kMuteSolo : 0;
    HVTRACK* head = At(list, headIndex);
    head->flags = (head->flags & ~(HVTRACK_F_GROUPMEMBER | HVTRACK_F_GROUPCOLLAPSED | kMuteSolo)) | muteSolo;
    const uint32_t selected = head->flags & HVTRACK_F_GROUPSELECTED;
    for (int i = headIndex + 1; i <= lastIndex; ++i) {
        HVTRACK* t = At(list, i);
        t->flags = (t->flags & ~(HVTRACK_F_GROUPCOLLAPSED | HVTRACK_F_GROUPSELECTED | kMuteSolo)) |
                   HVTRACK_F_GROUPMEMBER | muteSolo | selected;
        ClearName(view->project, t);
    }
    FixFollower(list, lastIndex);
    return S_OK;
}

HRESULT TrackGroup_ClearMembers(CHvTrackView* view, int firstIndex, int lastIndex) {
    using namespace trackgroups;
    tHVLIST* list = ListOf(view);
    if (firstIndex < 0 || lastIndex >= Count(list) || firstIndex >= lastIndex) return E_INVALIDARG;
    for (int i = firstIndex; i <= lastIndex; ++i) {
        HVTRACK* t = At(list, i);
        t->flags &= ~(kGroupMarks | kMuteSolo);
        ClearName(view->project, t);
    }
    FixFollower(list, lastIndex);
    return S_OK;
}

void TrackGroup_RemoveTrack(CHvTrackView* view, HVTRACK* track, int index) {
    using namespace trackgroups;
    tHVLIST* list = ListOf(view);
    const int i = IndexOf(list, track, index);
    if (i < 0) return;
    int first, last;
    Family(i, &first, &last);
    if (first == last) {
        const bool head = TrackList_IsGroupHead(list, track, i);
        if (head || IsMember(track)) {
            track->flags &= ~kGroupMarks;
            if (HVTRACK* next = At(list, i + 1); IsMember(next)) next->flags &= ~kGroupMarks;
        }
    } else {
        if (HVTRACK* after = At(list, last + 1); IsMember(after)) after->flags &= ~kGroupMarks;
        for (int f = first; f <= last; ++f) At(list, f)->flags &= ~kGroupMarks;
    }
    DropMuteSoloOfUngrouped(list);
}

HRESULT TrackGroup_SetCollapsed(CHvTrackView* view, HVTRACK* track, int explicitValue, int value) {
    const uint32_t state = TrackGroup_GetState(view, track, -1);
    if (!(state & TGS_GROUPED)) return E_UNEXPECTED;
    const bool collapse = explicitValue ? (value & 1) != 0 : !(state & TGS_COLLAPSED);
    for (HVTRACK* t = TrackGroup_FindHead(view, track, -1); t; t = TrackGroup_GetNextMember(view, t, -1)) {
        if (collapse) {
            t->flags |= HVTRACK_F_GROUPCOLLAPSED;
            if (t->rowRecord) t->rowRecord->flags |= TGROW_COLLAPSED;
        } else {
            t->flags &= ~HVTRACK_F_GROUPCOLLAPSED;
            if (t->rowRecord) t->rowRecord->flags &= ~TGROW_COLLAPSED;
        }
    }
    return S_OK;
}

void TrackList_SetGroupSelected(tHVLIST* list, HVTRACK* track, int index, int value, int all) {
    using namespace trackgroups;
    const int head = TrackList_GetGroupHeadIndex(list, track, index);
    const int last = TrackList_GetGroupLastIndex(list, track, index);
    if (head < 0 || last < 0) return;
    for (int i = head; i <= last && i < Count(list); ++i) {
        HVTRACK* t = At(list, i);
        const bool has = (t->flags & HVTRACK_F_GROUPSELECTED) != 0;
        if (has == (value != 0) && !all) break;
        if (value)
            t->flags |= HVTRACK_F_GROUPSELECTED;
        else
            t->flags &= ~HVTRACK_F_GROUPSELECTED;
    }
}

void TrackGroup_SetSelected(CHvTrackView* view, HVTRACK* track, int index, int value, int all) {
    TrackList_SetGroupSelected(trackgroups::ListOf(view), track, index, value, all);
}

HRESULT TrackGroup_RefreshHeaderMarks(CHvTrackView* view) {
    using namespace trackgroups;
    if (!view) return E_INVALIDARG;
    tHVLIST* list = ListOf(view);
    for (int i = 0; i < Count(list); ++i) {
        HVTRACK* t = At(list, i);
        if (!t->rowRecord) continue;
        const uint32_t state = TrackList_GetGroupState(list, t, i);
        t->rowRecord->flags = (t->rowRecord->flags & ~0x1e0) | static_cast<int32_t>((state & 0xf) << 5);
    }
    return S_OK;
}

HRESULT TrackGroup_Create(HVPROJECT* project, CHvTrackView* view, int headIndex, int lastIndex, int sourceIndex) {
    if (!project || !view) return E_POINTER;
    ProjectLockHold hold(project, 1);
    const HRESULT hr = TrackGroup_SetMembers(view, headIndex, lastIndex, sourceIndex);
    if (SUCCEEDED(hr)) TrackGroup_RefreshHeaderMarks(view);
    return hr;
}

HRESULT TrackGroup_Dissolve(HVPROJECT* project, CHvTrackView* view, int firstIndex, int lastIndex) {
    if (!project || !view) return E_POINTER;
    ProjectLockHold hold(project, 1);
    const HRESULT hr = TrackGroup_ClearMembers(view, firstIndex, lastIndex);
    if (SUCCEEDED(hr)) TrackGroup_RefreshHeaderMarks(view);
    return hr;
}

HRESULT TrackGroup_RemoveTrackLocked(HVPROJECT* project, CHvTrackView* view, HVTRACK* track, int index) {
    if (!project || !view || !track) return E_POINTER;
    ProjectLockHold hold(project, 1);
    if (TrackGroup_IsGrouped(view, track, index)) TrackGroup_RemoveTrack(view, track, index);
    return TrackGroup_RefreshHeaderMarks(view);
}

HRESULT TrackGroup_RemoveSelectedTracks(HVPROJECT* project, CHvTrackView* view, int saveUndo) {
    using namespace trackgroups;
    if (!project || !view) return E_POINTER;
    tHVLIST* list = ListOf(view);
    struct Range {
        int head, last;
    };
    std::vector<Range> groups;
    for (int i = 0; i < Count(list);) {
        HVTRACK* t = At(list, i);
        if (!TrackList_IsGroupHead(list, t, i)) {
            ++i;
            continue;
        }
        const int last = TrackList_GetGroupLastIndex(list, t, i);
        bool any = false;
        for (int j = i; j <= last; ++j) any = any || (At(list, j)->flags & kSelected);
        if (any) groups.push_back({i, last});
        i = last + 1;
    }
    if (saveUndo) {
        if (groups.empty()) return 1;
        for (const Range& g : groups)
            for (int j = g.head; j <= g.last; ++j) Tl_UndoSaveTrack(project, At(list, j), kTrackHeaderPart);
    }
    ProjectLockHold hold(project, 1);
    for (const Range& g : groups) {
        HVTRACK* head = At(list, g.head);
        std::wstring name = HasName(head) ? std::wstring(head->description).substr(0, kNameRoom) : std::wstring();
        ClearName(project, head);
        for (int j = g.head; j <= g.last; ++j)
            if (At(list, j)->flags & kSelected) TrackGroup_RemoveTrack(view, At(list, j), j);
        if (name.empty()) continue;
        for (int j = g.head; j <= g.last; ++j) {
            if (TrackList_IsGroupHead(list, At(list, j), j)) {
                Project_SetTrackDescription(project, At(list, j), name.c_str());
                break;
            }
        }
    }
    TrackGroup_RefreshHeaderMarks(view);
    return S_OK;
}

HRESULT TrackGroup_MakeFromSelection(HVPROJECT* project, CHvTrackView* view, int saveUndo, HVTRACK** outHead) {
    using namespace trackgroups;
    if (outHead) *outHead = nullptr;
    if (!project || !view) return E_POINTER;
    tHVLIST* list = ListOf(view);
    // A: the selected tracks with their families; B: A and every track of a group a selected track is in.
    std::vector<int> grouping, affected;
    int source = -1;
    for (int i = 0; i < Count(list); ++i) {
        HVTRACK* t = At(list, i);
        if (!(t->flags & kSelected)) continue;
        int first, last;
        Family(i, &first, &last);
        for (int f = first; f <= last; ++f) grouping.push_back(f), affected.push_back(f);
        const int head = TrackList_GetGroupHeadIndex(list, t, i);
        if (head >= 0) {
            if (source < 0) source = head;
            for (int j = head, l = TrackList_GetGroupLastIndex(list, t, i); j <= l; ++j) affected.push_back(j);
        }
    }
    for (std::vector<int>* v : {&grouping, &affected}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    if (grouping.size() < 2 || grouping.back() - grouping.front() + 1 != static_cast<int>(grouping.size()))
        return TRACKGROUP_E_NOTADJACENT;
    ProjectLockHold hold(project, 1);
    if (saveUndo)
        for (int j = affected.front(); j <= affected.back(); ++j)
            Tl_UndoSaveTrack(project, At(list, j), kTrackHeaderPart);
    const int newHead = grouping.front(), newLast = grouping.back();
    std::wstring kept;
    bool keptAny = false;
    for (int i = affected.front(); i <= affected.back();) {
        HVTRACK* t = At(list, i);
        if (!TrackList_IsGroupHead(list, t, i)) {
            ++i;
            continue;
        }
        const int head = i, last = TrackList_GetGroupLastIndex(list, t, i);
        i = last + 1;
        if (last < newHead || head > newLast) continue;
        // The old group's tracks outside the new group: a rest of two or more stays a group.
        int above = 0, below = 0, q = -1;
        for (int j = head; j <= last; ++j) {
            if (j < newHead) ++above;
            if (j > newLast) {
                if (q < 0) q = j;
                ++below;
            }
        }
        HVTRACK* oldHead = At(list, head);
        if (above >= 2) continue;
        if (below >= 2) {
            if (HasName(oldHead)) {
                std::wstring name = oldHead->description;
                Project_SetTrackDescription(project, oldHead, nullptr);
                Project_SetTrackDescription(project, At(list, q), name.c_str());
            }
            continue;
        }
        if (!keptAny && HasName(oldHead)) {
            kept = std::wstring(oldHead->description).substr(0, kNameRoom);
            keptAny = true;
        }
        ClearName(project, oldHead);
    }
    if (!kept.empty()) Project_SetTrackDescription(project, At(list, newHead), kept.c_str());
    HVTRACK* headTrack = At(list, newHead);
    HRESULT hr = TrackGroup_SetMembers(view, newHead, newLast, source);
    if (SUCCEEDED(hr)) {
        for (int j = newHead; j <= newLast; ++j) {
            HVTRACK* t = At(list, j);
            if (t->flags & HVTRACK_F_GROUPSELECTED) break;
            t->flags |= HVTRACK_F_GROUPSELECTED;
        }
        // An old head left alone above the new group keeps no group mute or solo.
        DropMuteSoloOfUngrouped(list);
        TrackGroup_RefreshHeaderMarks(view);
        Tl_UndoMarkModified(project);
        if (outHead) *outHead = headTrack;
    }
    return hr;
}

// ---- group mute and solo -------------------------------------------------------------------------------------

namespace trackgroups {

// Sets or clears a group mark on every track of the group that holds index, and answers its last index.
int MarkGroup(tHVLIST* list, int index, uint32_t bit, bool on) {
    HVTRACK* track = At(list, index);
    const int head = TrackList_GetGroupHeadIndex(list, track, index);
    const int last = TrackList_GetGroupLastIndex(list, track, index);
    if (head < 0 || last < head) return index;
    for (int i = head; i <= last; ++i) Track_SetStateFlags(At(list, i), on ? bit : 0, bit);
    return last;
}

// Applies the mark to the track's group and, when that group is selected as a whole, to every other selected
// group; or to every group of the project with allGroups.
HRESULT SetGroupBit(HVPROJECT* project, HVTRACK* track, uint32_t bit, bool on, bool allGroups) {
    tHVLIST* list = project ? Project_GetTrackList(project) : nullptr;
    if (!list || !track) return E_INVALIDARG;
    const int index = IndexOf(list, track, track->index);
    if (index < 0 || !TrackList_IsTrackGrouped(list, track, index)) return S_FALSE;
    const int first = TrackList_GetGroupHeadIndex(list, track, index);
    const int last = MarkGroup(list, index, bit, on);
    const bool selected = (track->flags & HVTRACK_F_GROUPSELECTED) != 0;
    if (allGroups || selected) {
        for (int i = 0; i < Count(list); ++i) {
            if (i >= first && i <= last) continue;
            HVTRACK* t = At(list, i);
            if (!TrackList_IsTrackGrouped(list, t, i)) continue;
            if (!allGroups && !(t->flags & HVTRACK_F_GROUPSELECTED)) continue;
            i = MarkGroup(list, i, bit, on);
        }
    }
    Project_UpdateSoloSilence(project);
    Project_SetDirty(project, HVDIRTY_MUTESOLO);
    return S_OK;
}

} // namespace trackgroups

HRESULT Project_SetGroupMute(HVPROJECT* project, HVTRACK* track, int on) {
    return trackgroups::SetGroupBit(project, track, HVTRACK_F_GROUPMUTE, on != 0, false);
}

HRESULT Project_SetGroupSolo(HVPROJECT* project, HVTRACK* track, int on) {
    return trackgroups::SetGroupBit(project, track, HVTRACK_F_GROUPSOLO, on != 0, false);
}

HRESULT Project_ToggleGroupMute(HVPROJECT* project, HVTRACK* track, int allGroups) {
    if (!track) return E_INVALIDARG;
    return trackgroups::SetGroupBit(project, track, HVTRACK_F_GROUPMUTE, !(track->flags & HVTRACK_F_GROUPMUTE),
                                    allGroups != 0);
}

HRESULT Project_ToggleGroupSolo(HVPROJECT* project, HVTRACK* track, int allGroups) {
    if (!track) return E_INVALIDARG;
    return trackgroups::SetGroupBit(project, track, HVTRACK_F_GROUPSOLO, !(track->flags & HVTRACK_F_GROUPSOLO),
                                    allGroups != 0);
}
