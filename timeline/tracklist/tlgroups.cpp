// Track groups in the track list: the band and lane geometry of a strip, their painting and hit test, the
// group bar clicks, and the commands that create, dissolve, collapse and expand groups.
#include "timeline/tracklist/tlgroups.h"
#include "timeline/tracklist/tracklist.h"
#include "timeline/tracklist/trackheader.h"

#include "timeline/tlservices.h"
#include "timeline/trackgroups.h"
#include "timeline/view/tvrows.h"
#include "timeline/view/tvview.h"

#include "hvcore/hverror.h"
#include "hvcore/hvlang.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/projectlock.h"
#include "project/track.h"
#include "project/tracklist.h"
#include "project/trackmutesolo.h"

#include <algorithm>
#include <utility>

namespace tlgroups {

enum : uint32_t {
    kOpGroupName = 28,
    kOpCreateGroup = 29,
    kOpRemoveFromGroup = 30,
};
// The part of a track the undo log saves for its texts and marks.
constexpr int kPartTrackHeader = 13;

const wchar_t* Text(UINT id) {
    const wchar_t* t = HvGetString(HvLang_GetCurrent(), id);
    return t ? t : L"";
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The parts of a group head's band: the collapse button at its left, the group mute and solo squares at its
// right, and the group name box between them (dropped, like either square, when the band is too narrow).
struct BandParts {
    RECT collapse, name, mute, solo;
};

BandParts PartsOf(const RECT& band) {
    BandParts parts = {};
    const int side = std::max<int>(0, std::min<int>(band.bottom - band.top - 6, 16));
    const int top = band.top + (band.bottom - band.top - side) / 2;
    parts.collapse = {band.left + 4, top, band.left + 4 + side, top + side};
    parts.name = {parts.collapse.right + 4, band.top + 3, band.right - 2 * side - 11, band.bottom - 3};
    if (parts.name.right - parts.name.left < 3 * 8) parts.name = {parts.collapse.right + 4, top, parts.collapse.right + 4, top};
    parts.solo = {band.right - 3 - side, top, band.right - 3, top + side};
    parts.mute = {parts.solo.left - 4 - side, top, parts.solo.left - 4, top + side};
    const int floor = parts.name.left + side;
    if (parts.mute.left < floor) parts.mute.right = parts.mute.left;
    if (parts.solo.left < floor) parts.solo.right = parts.solo.left;
    return parts;
}

RECT HeadBand(CHvTrackView* view, HVTRACK* track) {
    RECT band;
    TrackGroup_GetLaneRects(view, track, track->index, track->row.top + track->row.height, &band, nullptr, nullptr);
    return band;
}

// A membership change moves rows and strips: relay everything out and redraw. Tracks that left a group lost
// their group mute and solo, so what is heard is worked out again.
void Changed(CHvTrackView* view) {
    Project_UpdateSoloSilence(view->project);
    TrackList_MarkRelayout(view);
    TrackView_InvalidateHitTest(view);
    TrackView_Relayout(view);
    TrackView_Invalidate(view, 0x7FFF);
    if (view->project) Project_SetDirty(view->project, HVDIRTY_ROWLAYOUT);
}

// One undo step around an operation: recorded only when it succeeded.
HRESULT Step(CHvTrackView* view, uint32_t op, UINT nameId, HRESULT (*run)(HVPROJECT*, CHvTrackView*, int)) {
    Tl_UndoBegin(view->project, op, Text(nameId));
    const HRESULT hr = run(view->project, view, 1);
    if (hr == S_OK) Tl_UndoMarkModified(view->project);
    Tl_UndoEnd(view->project, 0);
    if (hr == S_OK) {
        Changed(view);
        if (view->window) PostMessageW(view->window, WM_COMMAND, 32367, 0);
    }
    return hr;
}

HRESULT MakeGroup(HVPROJECT* project, CHvTrackView* view, int saveUndo) {
    return TrackGroup_MakeFromSelection(project, view, saveUndo, nullptr);
}

} // namespace tlgroups

void TrackGroup_GetLaneRects(CHvTrackView* view, HVTRACK* track, int index, int bottom, RECT* band, RECT* lane,
                             RECT* area) {
    HVTRACKLISTPANE* p = TrackList_GetPane(view);
    RECT r = {};
    if (p && track) r = {p->headerArea.left, track->row.top, p->headerArea.right - 2, bottom};
    RECT b = {r.left, r.top, r.right, r.top};
    RECT l = {r.left, r.top, r.left, r.bottom};
    RECT a = r;
    const uint32_t state = TrackGroup_GetState(view, track, index);
    if ((state & (TGS_COLLAPSED | TGS_HEAD)) == TGS_COLLAPSED || (track && (track->flags & TLTRACK_HIDDEN))) {
        a.bottom = a.top;
    } else if (state & TGS_GROUPED) {
        const int width = TrackView_GroupLaneWidth();
        if (state & TGS_HEAD) {
            b.bottom = std::min<LONG>(r.bottom, b.top + TrackView_GroupBandHeight());
            a.top = l.top = b.bottom;
            if (state & TGS_COLLAPSED) {
                a.bottom = a.top;
            } else {
                a.left += width;
                l.right += width;
            }
        } else {
            a.left += width;
            l.right += width;
        }
    }
    if (band) *band = b;
    if (lane) *lane = l;
    if (area) *area = a;
}

int TrackGroup_HitTest(CHvTrackView* view, HVTRACK* track, POINT point, RECT* hot) {
    RECT band, lane;
    TrackGroup_GetLaneRects(view, track, track->index, track->row.top + track->row.height, &band, &lane, nullptr);
    if (PtInRect(&band, point)) {
        const tlgroups::BandParts parts = tlgroups::PartsOf(band);
        const std::pair<const RECT*, int> order[] = {{&parts.collapse, TLPART_GROUPCOLLAPSE},
                                                     {&parts.name, TLPART_GROUPNAME},
                                                     {&parts.mute, TLPART_GROUPMUTE},
                                                     {&parts.solo, TLPART_GROUPSOLO}};
        for (const auto& [rect, part] : order) {
            if (PtInRect(rect, point)) {
                *hot = *rect;
                return part;
            }
        }
        *hot = band;
        return TLPART_GROUPBAR;
    }
    if (PtInRect(&lane, point)) {
        *hot = lane;
        return TLPART_GROUPLANE;
    }
    return TLPART_NONE;
}

void TrackGroup_Paint(CHvTrackView* view, HDC dc, HVTRACK* track) {
    RECT band, lane;
    TrackGroup_GetLaneRects(view, track, track->index, track->row.top + track->row.height, &band, &lane, nullptr);
    const bool selected = track->flags & HVTRACK_F_GROUPSELECTED;
    const COLORREF colour = TrackHeader_TrackColour(track);
    if (lane.right > lane.left) {
        tlgroups::Fill(dc, lane, RGB(40, 40, 44));
        RECT bar = {lane.left + 2, lane.top, lane.left + std::max<LONG>(4, (lane.right - lane.left) / 3), lane.bottom};
        tlgroups::Fill(dc, bar, selected ? RGB(220, 220, 230) : colour);
    }
    if (band.bottom <= band.top) return;
    RECT fill = band;
    fill.bottom -= 1;
    tlgroups::Fill(dc, fill, selected ? RGB(88, 88, 104) : RGB(66, 66, 76));
    const tlgroups::BandParts parts = tlgroups::PartsOf(band);
    const RECT& button = parts.collapse;
    FrameRect(dc, &button, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    // Plus while collapsed (a click expands), minus while expanded.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(220, 220, 220));
    HGDIOBJ old = SelectObject(dc, pen);
    const int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
    const int half = std::max<int>(1, (button.right - button.left) / 2 - 3);
    MoveToEx(dc, cx - half, cy, nullptr);
    LineTo(dc, cx + half + 1, cy);
    if (track->flags & HVTRACK_F_GROUPCOLLAPSED) {
        MoveToEx(dc, cx, cy - half, nullptr);
        LineTo(dc, cx, cy + half + 1);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
    // The pressed look follows the button the left button went down on while the pointer stays over it.
    HVTRACKLISTPANE* p = TrackList_GetPane(view);
    const bool hotHere = p && p->hotTrack == track->index;
    const int pressed = hotHere ? static_cast<int>(p->pressedCode & 0xFFFF) : 0;
    TrackHeader_DrawButton(dc, parts.mute, L"M", (track->flags & HVTRACK_F_GROUPMUTE) != 0,
                           pressed == TLPART_GROUPMUTE, RGB(235, 170, 60));
    TrackHeader_DrawButton(dc, parts.solo, L"S", (track->flags & HVTRACK_F_GROUPSOLO) != 0,
                           pressed == TLPART_GROUPSOLO, RGB(240, 220, 80));
    if (parts.name.right <= parts.name.left) return;
    RECT box = parts.name;
    InflateRect(&box, 1, 1);
    tlgroups::Fill(dc, box, selected ? RGB(52, 52, 64) : RGB(40, 40, 46));
    FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    RECT name = parts.name;
    name.left += 3;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(235, 235, 235));
    const wchar_t* text = track->description && track->description[0] ? track->description : nullptr;
    if (text)
        DrawTextW(dc, text, -1, &name, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

RECT TrackGroup_GetBandPart(CHvTrackView* view, HVTRACK* head, int part) {
    if (!view || !head) return {};
    const tlgroups::BandParts parts = tlgroups::PartsOf(tlgroups::HeadBand(view, head));
    switch (part) {
        case TLPART_GROUPCOLLAPSE: return parts.collapse;
        case TLPART_GROUPNAME: return parts.name;
        case TLPART_GROUPMUTE: return parts.mute;
        case TLPART_GROUPSOLO: return parts.solo;
        default: return {};
    }
}

int TrackHeader_RenameGroup(CHvTrackView* view, HVTRACK* track) {
    if (!view || !view->project || !track) return 1;
    HVTRACK* head = TrackGroup_FindHead(view, track, track->index);
    if (!head) return 1;
    RECT rect = TrackGroup_GetBandPart(view, head, TLPART_GROUPNAME);
    if (rect.right <= rect.left) rect = tlgroups::HeadBand(view, head);
    if (rect.right <= rect.left || rect.bottom <= rect.top) return 1;
    // The box keeps the name readable over a narrow band: never under 200 pixels.
    rect.left += 4;
    rect.right = std::max<LONG>(rect.right - 4, rect.left + 200);
    wchar_t text[1024];
    lstrcpynW(text, head->description ? head->description : L"", 1024);
    if (const int cancelled = TrackList_EditInPlace(view->window, &rect, text, 1024)) return cancelled;
    const wchar_t* old = head->description ? head->description : L"";
    if (lstrcmpW(text, old) == 0) return 0;
    Tl_UndoBegin(view->project, tlgroups::kOpGroupName, tlgroups::Text(17878));
    Tl_UndoSaveTrack(view->project, head, tlgroups::kPartTrackHeader);
    const HRESULT hr = Project_SetTrackDescription(view->project, head, text[0] ? text : nullptr);
    if (hr == S_OK) Tl_UndoMarkModified(view->project);
    Tl_UndoEnd(view->project, 0);
    TrackView_Invalidate(view, 0x7FFF);
    return hr;
}

int TrackGroup_ToggleMuteSolo(CHvTrackView* view, HVTRACK* track, int solo, int allGroups) {
    if (!view || !view->project || !track) return 1;
    const HRESULT hr = solo ? Project_ToggleGroupSolo(view->project, track, allGroups)
                            : Project_ToggleGroupMute(view->project, track, allGroups);
    if (hr != S_OK) return FAILED(hr) ? hr : 1;
    TrackView_InvalidateHitTest(view);
    TrackView_Invalidate(view, 0x7FFF);
    return 0;
}

int TrackGroup_ShowMenu(CHvTrackView* view, TrackViewPane* pane, HVTRACK* track, POINT screen) {
    HMENU menu = view ? TrackList_LoadPopupMenu(637, 0) : nullptr;
    if (!menu) return E_UNEXPECTED;
    TrackGroup_PrepareMenu(view, menu);
    if (track) {
        CheckMenuItem(menu, 2267, MF_BYCOMMAND | ((track->flags & HVTRACK_F_GROUPMUTE) ? MF_CHECKED : MF_UNCHECKED));
        CheckMenuItem(menu, 2268, MF_BYCOMMAND | ((track->flags & HVTRACK_F_GROUPSOLO) ? MF_CHECKED : MF_UNCHECKED));
    }
    const int command = static_cast<int>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0, view->window, nullptr));
    DestroyMenu(menu);
    if (!command) return 1;
    return TrackHeader_OnMessage(view, pane, command, track ? track->flags : 0, track);
}

void TrackGroup_OnBarClick(CHvTrackView* view, int shift, int ctrl) {
    HVTRACKLISTPANE* p = TrackList_GetPane(view);
    HVTRACK* hot = p && view->project && p->hotTrack >= 0 ? Project_GetTrack(view->project, p->hotTrack) : nullptr;
    if (p) p->dragState = 1;
    if (!hot) return;
    const int head = TrackGroup_GetHeadIndex(view, hot, hot->index);
    const int last = TrackGroup_GetLastIndex(view, hot, hot->index);
    if (head < 0 || last < 0) return;
    bool all = true;
    for (int i = head; i <= last; ++i) all = all && (Project_GetTrack(view->project, i)->flags & TLTRACK_SELECTED);
    if (ctrl) {
        const bool off = !shift && all && (hot->flags & HVTRACK_F_GROUPSELECTED);
        TrackList_SelectRange(view, head, last, shift ? 1 : 0, 0, off ? 0 : 1);
        TrackGroup_SetSelected(view, hot, hot->index, off ? 0 : 1, 0);
    } else if (shift) {
        const int target = view->anchorTrack <= head ? last : head;
        TrackList_ExtendSelection(view, target, 0);
        view->currentTrack = target;
        TrackGroup_SetSelected(view, hot, hot->index, 1, 0);
    } else {
        TrackList_SelectRange(view, head, last, 0, all ? 0 : 1, 1);
        TrackGroup_SetSelected(view, hot, hot->index, 1, 0);
    }
    TrackList_InvalidatePane(view);
}

HRESULT TrackGroup_OnCreateGroup(HVPROJECT* project, CHvTrackView* view) {
    if (!project || !view) return E_UNEXPECTED;
    const HRESULT hr = tlgroups::Step(view, tlgroups::kOpCreateGroup, 17879, tlgroups::MakeGroup);
    if (hr == TRACKGROUP_E_NOTADJACENT) HvErrorHandler_DetailsAddString(hr, L"%ls", tlgroups::Text(2272));
    return hr;
}

HRESULT TrackGroup_OnRemoveFromGroup(HVPROJECT* project, CHvTrackView* view) {
    if (!project || !view) return E_UNEXPECTED;
    return tlgroups::Step(view, tlgroups::kOpRemoveFromGroup, 17880, TrackGroup_RemoveSelectedTracks);
}

int TrackGroup_CollapseSelected(CHvTrackView* view, int collapse) {
    if (!view || !view->project) return 1;
    bool changed = false;
    {
        ProjectLockHold hold(view->project, 1);
        const int n = Project_GetTrackCount(view->project);
        for (int i = 0; i < n; ++i) {
            HVTRACK* t = Project_GetTrack(view->project, i);
            if (!(t->flags & TLTRACK_SELECTED)) continue;
            const uint32_t state = TrackGroup_GetState(view, t, i);
            if (!(state & TGS_GROUPED) || ((state & TGS_COLLAPSED) != 0) == (collapse != 0)) continue;
            changed |= SUCCEEDED(TrackGroup_SetCollapsed(view, t, 1, collapse));
        }
    }
    if (!changed) return 1;
    tlgroups::Changed(view);
    return 0;
}

int TrackGroup_ToggleCollapsed(CHvTrackView* view, HVTRACK* track) {
    if (!view || !view->project || !track) return 1;
    HRESULT hr;
    {
        ProjectLockHold hold(view->project, 1);
        hr = TrackGroup_SetCollapsed(view, track, 0, 0);
    }
    if (FAILED(hr)) return 1;
    tlgroups::Changed(view);
    return 0;
}

void TrackGroup_PrepareMenu(CHvTrackView* view, HMENU menu) {
    int selected = 0, grouped = 0, collapsed = 0;
    const int n = view && view->project ? Project_GetTrackCount(view->project) : 0;
    for (int i = 0; i < n; ++i) {
        HVTRACK* t = Project_GetTrack(view->project, i);
        if (!(t->flags & TLTRACK_SELECTED)) continue;
        ++selected;
        const uint32_t state = TrackGroup_GetState(view, t, i);
        if (state & TGS_GROUPED) ++grouped;
        if ((state & TGS_GROUPED) && (state & TGS_COLLAPSED)) ++collapsed;
    }
    auto enable = [menu](UINT id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    enable(2260, selected >= 2);
    enable(2261, grouped > 0);
    for (UINT id : {2266u, 2267u, 2268u}) enable(id, grouped > 0);
    enable(2264, grouped > collapsed);
    enable(2265, collapsed > 0);
}
