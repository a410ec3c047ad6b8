// Mouse input of the track list: the hit test that turns a point into a part code with its track and tooltip,
// the routing of messages to the header objects, press tracking of the header buttons, the splitter, the
// selection clicks and the context menus.
#include "timeline/tracklist/tracklist.h"
#include "timeline/tracklist/trackheader.h"
#include "timeline/tracklist/tlgroups.h"
#include "timeline/tracklist/tlheights.h"

#include "timeline/view/tvrows.h"
#include "timeline/view/tvview.h"

#include "project/projectaccess.h"
#include "project/track.h"

#include <algorithm>

namespace tlinput {

bool IsButton(int part) {
    return part >= 192 && part <= 255;
}

HVTRACK* HotTrack(CHvTrackView* view, HVTRACKLISTPANE* p) {
    return p && view->project && p->hotTrack >= 0 ? Project_GetTrack(view->project, p->hotTrack) : nullptr;
}

void RepaintHot(CHvTrackView* view, HVTRACKLISTPANE* p) {
    if (p->hotRect.right > p->hotRect.left) TrackView_InvalidateRect(view, &p->hotRect);
}

} // namespace tlinput

uint32_t TrackList_HitTest(CHvTrackView* view, TrackViewPane* pane, POINT point, int) {
    HVTRACKLISTPANE* p = TrackList_GetPane(view);
    if (!p) return 0;
    p->hotTrack = -2;
    SetRectEmpty(&p->hotRect);
    const bool wasTip = view->flagsA & TVF_TIPWANTED;
    view->flagsA &= ~TVF_TIPWANTED;
    const int right = pane->rect.left + pane->width;
    if (point.x >= right - 5) {
        p->hotRect = {right - 5, pane->rect.top, right, pane->rect.top + pane->height};
        return TLPART_SPLITTER;
    }
    const int row = TrackView_RowAt(view, point.y);
    if (row < 0) return TLPART_NONE;
    HVTRACK* track = Project_GetTrack(view->project, row);
    if (!track) return TLPART_NONE;
    p->hotTrack = row;
    if (const int group = TrackGroup_HitTest(view, track, point, &p->hotRect)) return static_cast<uint32_t>(group);
    const RECT strip = TrackList_GetStripRect(view, track);
    if (point.y >= strip.bottom - 3) {
        p->hotRect = {strip.left, strip.bottom - 3, strip.right, strip.bottom};
        return TLPART_HEIGHTEDGE;
    }
    HvTrackLeftHeader* header = TrackHeader_FromTrack(track);
    if (!header) {
        p->hotRect = strip;
        return TLPART_EXTRA;
    }
    const wchar_t* tip = nullptr;
    const int part = header->HitTest(view, track, point, &p->hotRect, &tip);
    if (tip && *tip) {
        if (!wasTip || lstrcmpW(view->tipText, tip) != 0) view->flagsA |= TVF_TIPCHANGED;
        lstrcpynW(view->tipText, tip, 256);
        view->flagsA |= TVF_TIPWANTED;
    }
    return static_cast<uint32_t>(part);
}

LRESULT TrackList_OnMessage(CHvTrackView* view, TrackViewPane* pane, UINT message, WPARAM wParam, LPARAM lParam) {
    HVTRACKLISTPANE* p = TrackList_GetPane(view);
    if (!p) return 0;
    // A header whose widget holds the mouse keeps the gesture until the release.
    if (p->dragHeader && message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
        auto* header = static_cast<HvTrackLeftHeader*>(p->dragHeader);
        if (message == WM_LBUTTONUP || GetCapture() != view->window) p->dragHeader = nullptr;
        return header->OnMessage(view, pane, message, wParam, lParam);
    }
    if (message == WM_CANCELMODE && p->dragHeader) {
        auto* header = static_cast<HvTrackLeftHeader*>(p->dragHeader);
        p->dragHeader = nullptr;
        return header->OnMessage(view, pane, WM_LBUTTONUP, 0, 0);
    }
    HVTRACK* hot = tlinput::HotTrack(view, p);
    if (hot && hot->mediaType == 2 && p->dragState == 0) {
        if (HvTrackLeftHeader* header = TrackHeader_FromTrack(hot)) {
            const LRESULT r = header->OnMessage(view, pane, message, wParam, lParam);
            if (message == WM_LBUTTONDOWN && GetCapture() == view->window && p->dragState == 0) p->dragHeader = header;
            return r;
        }
    }
    return TrackList_HandleMessage(view, pane, message, wParam, lParam);
}

LRESULT TrackList_HandleMessage(CHvTrackView* view, TrackViewPane* pane, UINT message, WPARAM wParam, LPARAM lParam) {
    HVTRACKLISTPANE* p = TrackList_GetPane(view);
    if (!p) return 0;
    const POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    const int part = static_cast<int>(view->hitCode & 0xFFFF);
    HVTRACK* hot = tlinput::HotTrack(view, p);
    switch (message) {
        case WM_CANCELMODE:
            if (p->dragState == 14) TrackList_SetWidth(view, p->savedWidth, 1);
            if (p->dragState == 15 && p->heightTrack) TrackView_RestoreTrackHeight(view, p->heightTrack, p->savedTrackHeight);
            p->heightTrack = nullptr;
            p->dragState = 0;
            p->pressedCode = 0;
            if (GetCapture() == view->window) ReleaseCapture();
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (p->dragState != 0) return 0;
            const bool dbl = message == WM_LBUTTONDBLCLK;
            if (dbl) view->flagsA |= TVF_DOUBLECLICK;
            else view->flagsA &= ~TVF_DOUBLECLICK;
            view->pressPoint = pt;
            p->pressX = pt.x;
            if (part == TLPART_SPLITTER) {
                if (dbl) {
                    TrackList_SetHidden(view, !TrackList_Settings()->columnHidden);
                    return 0;
                }
                p->dragState = 1;
                p->savedWidth = p->columnWidth;
            } else if (part == TLPART_HEIGHTEDGE && hot) {
                p->dragState = 1;
                p->heightTrack = hot;
                p->pressY = pt.y;
                p->pressRowHeight = hot->row.height;
                p->savedTrackHeight = hot->height;
            } else if (part >= TLPART_GROUPBAR && part <= TLPART_GROUPNAME) {
                TrackGroup_OnBarClick(view, (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0);
            } else if (tlinput::IsButton(part)) {
                TrackList_SelectOnClick(view, static_cast<uint32_t>(wParam));
                p->dragState = 3;
                p->pressedCode = view->hitCode;
                tlinput::RepaintHot(view, p);
            } else {
                if (hot) TrackList_SelectOnClick(view, static_cast<uint32_t>(wParam));
                p->dragState = 1;
            }
            SetCapture(view->window);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (GetCapture() != view->window) return 0;
            if (p->dragState == 1 && part == TLPART_SPLITTER) {
                if (std::abs(pt.x - p->pressX) > GetSystemMetrics(SM_CXDRAG) / 2) p->dragState = 14;
            }
            if (p->dragState == 1 && p->heightTrack) {
                if (std::abs(pt.y - p->pressY) > GetSystemMetrics(SM_CYDRAG) / 2) p->dragState = 15;
            }
            if (p->dragState == 15) {
                TrackView_SetTrackHeightFromY(view, p->heightTrack, pt.y, 1);
            } else if (p->dragState == 14) {
                TrackList_SetWidth(view, p->savedWidth + pt.x - p->pressX, 0);
            } else if (p->dragState == 3) {
                const bool inside = PtInRect(&p->hotRect, pt) != FALSE;
                const uint32_t code = inside ? view->hitCode : 0;
                if (code != p->pressedCode) {
                    p->pressedCode = code;
                    tlinput::RepaintHot(view, p);
                }
            }
            return 0;
        case WM_LBUTTONUP: {
            const int state = p->dragState;
            p->dragState = 0;
            if (GetCapture() == view->window) ReleaseCapture();
            HVTRACK* resized = p->heightTrack;
            p->heightTrack = nullptr;
            if (state == 15 && resized) {
                p->heightTrack = resized;
                TrackView_DragTrackHeights(view, pt.y);
                p->heightTrack = nullptr;
            } else if (state == 14) {
                TrackList_SetWidth(view, p->savedWidth + pt.x - p->pressX, 1);
            } else if (state == 3) {
                const uint32_t pressed = p->pressedCode;
                p->pressedCode = 0;
                tlinput::RepaintHot(view, p);
                TrackView_InvalidateHitTest(view);
                if (pressed && hot) TrackHeader_OnMessage(view, pane, static_cast<int>(pressed & 0xFFFF), 0, hot);
            } else if (state == 1 && (view->flagsA & TVF_DOUBLECLICK) && hot) {
                if (part == TLPART_NAME || part == TLPART_GROUPNAME) TrackHeader_OnMessage(view, pane, part, 0, hot);
            } else if (state == 1 && hot && !(wParam & (MK_CONTROL | MK_SHIFT)) && part >= TLPART_GROUPBAR &&
                       part <= TLPART_GROUPNAME) {
                // The press selected the group; a plain release keeps it selected as a whole.
            } else if (state == 1 && hot && !(wParam & (MK_CONTROL | MK_SHIFT)) && part != TLPART_HEIGHTEDGE) {
                TrackList_SelectOnly(view, hot);
                view->anchorTrack = hot->index;
            }
            return 0;
        }
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            if (p->dragState != 0 || (wParam & MK_LBUTTON)) return 0;
            p->dragState = 1;
            view->pressPoint = pt;
            view->flagsA &= ~TVF_DOUBLECLICK;
            SetCapture(view->window);
            if (hot && !(hot->flags & TLTRACK_SELECTED)) TrackView_SetCurrentTrack(view, hot->index, 4, 0);
            return 0;
        case WM_RBUTTONUP:
            if ((wParam & MK_LBUTTON) || GetCapture() != view->window) return 0;
            ReleaseCapture();
            if (p->dragState == 1) {
                p->dragState = 0;
                TrackView_ShowContextMenu(view, pt, 0x10000u | static_cast<uint32_t>(part), 1);
            }
            p->dragState = 0;
            return 0;
        case WM_CONTEXTMENU: {
            HVTRACK* track = (view->contextFlags & 1) ? hot : nullptr;
            POINT screen = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            // A right click on a group's band or lane offers what acts on the group.
            if (track && part >= TLPART_GROUPBAR && part <= TLPART_GROUPSOLO) {
                TrackGroup_ShowMenu(view, pane, track, screen);
                return 0;
            }
            if (!(view->contextFlags & 1)) {
                track = view->project ? Project_GetTrack(view->project, view->currentTrack) : nullptr;
                RECT strip = TrackList_GetStripRect(view, track);
                screen = track ? POINT{p->headerArea.left + 2, strip.top + 2}
                               : POINT{pane->rect.left + 10, pane->rect.top + 10};
                ClientToScreen(view->window, &screen);
            }
            if (track && track->mediaType == 2) {
                if (HvTrackLeftHeader* header = TrackHeader_FromTrack(track)) {
                    p->contextTrack = track;
                    p->contextScreen = screen;
                    header->ShowContextMenu(view, pane);
                    p->contextTrack = nullptr;
                    return 0;
                }
            }
            TrackList_ShowPopup(view, pane, track, screen);
            return 0;
        }
        default:
            return 0;
    }
}

LRESULT TrackList_OnCommand(CHvTrackView*, TrackViewPane*, UINT query, WPARAM, LPARAM) {
    // A press in the column leaves the keyboard focus with the track area, whose keys edit the timeline.
    if (query == TVQ_FOCUSPANE) return 0;
    return 0;
}
