#include "timeline/edit/markerbar.h"

#include "timeline/edit/barcommands.h"
#include "timeline/edit/snap.h"
#include "timeline/view/tvview.h"

#include "hvcore/hvuifont.h"
#include "project/persist/marker.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>

namespace {

constexpr int kLoopStrip = 4;
const COLORREF kMarkerColor = RGB(255, 136, 0), kRegionColor = RGB(60, 200, 90), kBarBack = RGB(44, 44, 50),
               kLabelColor = RGB(225, 225, 225), kLoopOn = RGB(220, 200, 60), kLoopOff = RGB(120, 120, 128);

SIZE FontSize() {
    SIZE size = {7, 13};
    HvGetUIFontSize(HVUIFONT_SMALL, &size);
    return size;
}

// Flags are wide enough for two digits.
int CellWidth() {
    return 2 * FontSize().cx + 5;
}

struct FlagHit {
    _hvmarker* marker;
    uint32_t code;
};

FlagHit FindFlag(CHvTrackView* view, TrackViewPane* pane, POINT point) {
    const tHVLIST* list = view->markerList;
    const int cell = CellWidth();
    const int flagBottom = pane->rect.top + FontSize().cy + 3;
    if (!list || point.y > flagBottom) return {nullptr, 0};
    // The last drawn flag lies on top: search from the end.
    for (int i = list ? list->nItems - 1 : -1; i >= 0; --i) {
        _hvmarker* m = MarkerList_Get(list, i);
        if (!m) continue;
        const int x = TrackView_TimeToX(view, m->position);
        if (point.x >= x && point.x < x + cell)
            return {m, (m->flags & HVMARKER_FLAG_REGION) ? MARKERBAR_HIT_REGIONSTART : MARKERBAR_HIT_MARKER};
        if (m->flags & HVMARKER_FLAG_REGION) {
            const int end = TrackView_TimeToX(view, m->position + m->length);
            if (point.x < end && point.x >= end - cell) return {m, MARKERBAR_HIT_REGIONEND};
        }
    }
    return {nullptr, 0};
}

// The flag of the press, for the click that a release without a move makes.
FlagHit g_pressed = {nullptr, 0};

int CreateDestroy(CHvTrackView* view, TrackViewPane* pane, int destroy) {
    if (!destroy) {
        pane->flags |= MARKERBAR_PANE_FLAGS;
        if (!view->markerList) TrackView_SetOwnMarkerList(view, nullptr, 0);
    } else {
        view->hotMarker = nullptr;
    }
    return 1;
}

void Layout(CHvTrackView*, TrackViewPane* pane, RECT* remaining) {
    const int height = FontSize().cy + 11;
    pane->rect.left = remaining->left;
    pane->rect.top = remaining->top;
    pane->width = std::max<int>(1, remaining->right - remaining->left);
    pane->height = height;
    remaining->top += height;
}

uint32_t HitTest(CHvTrackView* view, TrackViewPane* pane, POINT point, int) {
    const FlagHit hit = FindFlag(view, pane, point);
    view->hotMarker = hit.marker;
    if (hit.marker) return hit.code;
    if (point.y >= pane->rect.bottom - kLoopStrip - 2 && view->loopLength > 0) {
        const int a = TrackView_TimeToX(view, view->loopStart), b = TrackView_TimeToX(view, view->loopStart + view->loopLength);
        if (point.x >= a && point.x <= b) return MARKERBAR_HIT_LOOP;
    }
    return MARKERBAR_HIT_NONE;
}

int MenuPartOf(uint32_t code) {
    switch (code & 0xFFFF) {
        case MARKERBAR_HIT_LOOP:
            return BARMENU_LOOPSTRIP;
        case MARKERBAR_HIT_MARKER:
            return BARMENU_MARKER;
        case MARKERBAR_HIT_REGIONSTART:
            return BARMENU_REGIONSTART;
        case MARKERBAR_HIT_REGIONEND:
            return BARMENU_REGIONEND;
        default:
            return BARMENU_MARKERBAR;
    }
}

void ShowMenu(CHvTrackView* view, POINT screen) {
    POINT client = screen;
    ScreenToClient(view->window, &client);
    const uint32_t code = HitTest(view, view->panes[TVPANE_MARKERBAR], client, TVPANE_MARKERBAR);
    _hvmarker* item = view->hotMarker;
    HMENU menu = MarkerBar_LoadMenu(view, TVPANE_MARKERBAR, MenuPartOf(code), item);
    if (!menu) return;
    const UINT command = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0,
                                        view->window, nullptr);
    DestroyMenu(menu);
    if (command) TimelineBar_OnCommand(view, TVPANE_MARKERBAR, command, &client, item);
}

LRESULT OnMessage(CHvTrackView* view, TrackViewPane* pane, UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
        case WM_LBUTTONDOWN: {
            const FlagHit hit = FindFlag(view, pane, point);
            if (hit.marker) {
                // A press on a flag may become a drag; a release without a move is a click.
                view->pressPoint = point;
                view->mouseMode = 1;
                g_pressed = {hit.marker, hit.code};
                if (view->window) SetCapture(view->window);
                MarkerBar_BeginMarkerDrag(view, pane, hit.marker, point.x, hit.code == MARKERBAR_HIT_REGIONEND);
                return 0;
            }
            TrackView_SetCursor(view, TrackView_QuantizeToFrames(view, std::max<int64_t>(0, TrackView_XToTime(view, point.x))), 0x1);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (!MarkerBar_IsDragging()) return 0;
            if (view->mouseMode == 1 && std::abs(point.x - view->pressPoint.x) > view->dragThresholdX)
                view->mouseMode = 4;
            if (view->mouseMode == 4) {
                MarkerBar_OnDragMove(view, pane, static_cast<uint32_t>(wParam), point.x);
                if (view->window) UpdateWindow(view->window);
            }
            return 0;
        case WM_LBUTTONUP: {
            if (!MarkerBar_IsDragging()) return 0;
            const bool clicked = view->mouseMode == 1;
            MarkerBar_EndDrag(view, 0);
            view->mouseMode = 0;
            if (view->window && GetCapture() == view->window) ReleaseCapture();
            if (clicked && g_pressed.marker) {
                const _hvmarker* m = g_pressed.marker;
                TrackView_SetCursor(view, g_pressed.code == MARKERBAR_HIT_REGIONEND ? m->position + m->length : m->position,
                                    0x1);
            }
            g_pressed = {};
            return 0;
        }
        case WM_CANCELMODE:
            if (MarkerBar_IsDragging()) MarkerBar_EndDrag(view, 1);
            view->mouseMode = 0;
            g_pressed = {};
            if (view->window && GetCapture() == view->window) ReleaseCapture();
            return 0;
        case WM_LBUTTONDBLCLK: {
            const FlagHit hit = FindFlag(view, pane, point);
            if (hit.marker && (hit.marker->flags & HVMARKER_FLAG_REGION))
                TimelineBar_OnCommand(view, TVPANE_MARKERBAR, ID_BAR_SELECTREGION, &point, hit.marker);
            return 0;
        }
        case WM_RBUTTONUP:
            TrackView_ShowContextMenu(view, point, view->hitCode, 1);
            return 0;
        case WM_CONTEXTMENU:
            ShowMenu(view, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        default:
            return 0;
    }
}

void Fill(HDC dc, const RECT& r, COLORREF color) {
    SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void DrawFlag(HDC dc, int x, int top, int cell, int height, COLORREF color, int number, bool pointsLeft) {
    const RECT flag = pointsLeft ? RECT{x - cell, top, x, top + height} : RECT{x, top, x + cell, top + height};
    Fill(dc, flag, color);
    if (number > 0) {
        wchar_t digits[4];
        swprintf(digits, 4, L"%d", number);
        SetTextColor(dc, RGB(0, 0, 0));
        RECT text = flag;
        DrawTextW(dc, digits, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void Paint(CHvTrackView* view, TrackViewPane* pane, HDC dc, const RECT* clip) {
    RECT r = pane->rect;
    if (r.right <= r.left || r.bottom <= r.top) return;
    Fill(dc, r, kBarBack);
    const SIZE font = FontSize();
    const int cell = CellWidth(), flagTop = r.top + 1, flagHeight = font.cy + 2;
    HGDIOBJ oldFont = SelectObject(dc, HvGetUIFont(HVUIFONT_SMALL));
    SetBkMode(dc, TRANSPARENT);
    // The loop region along the bottom.
    if (view->loopLength > 0) {
        RECT loop = {TrackView_TimeToX(view, view->loopStart), r.bottom - kLoopStrip,
                     TrackView_TimeToX(view, view->loopStart + view->loopLength), r.bottom};
        Fill(dc, loop, TrackView_IsLoopPlayback(view) ? kLoopOn : kLoopOff);
    }
    const tHVLIST* list = view->markerList;
    for (int i = 0; list && i < list->nItems; ++i) {
        const _hvmarker* m = MarkerList_Get(list, i);
        if (!m) continue;
        const bool region = m->flags & HVMARKER_FLAG_REGION;
        const COLORREF color = region ? kRegionColor : kMarkerColor;
        const int x = TrackView_TimeToX(view, m->position);
        int room = r.right - x - cell;
        if (region) {
            const int end = TrackView_TimeToX(view, m->position + m->length);
            room = end - x - 2 * cell;
            if (end >= clip->left && end - cell <= clip->right) {
                DrawFlag(dc, end, flagTop, cell, flagHeight, color, m->number, true);
                Fill(dc, RECT{end - 1, flagTop, end, r.bottom}, color);
            }
            Fill(dc, RECT{x, r.bottom - kLoopStrip - 2, end, r.bottom - kLoopStrip - 1}, color);
        }
        if (x + cell < clip->left || x > clip->right) continue;
        DrawFlag(dc, x, flagTop, cell, flagHeight, color, m->number, false);
        Fill(dc, RECT{x, flagTop, x + 1, r.bottom}, color);
        if (m->name[0] && room > 4) {
            SetTextColor(dc, kLabelColor);
            RECT label = {x + cell + 3, flagTop, x + cell + 3 + room, flagTop + flagHeight};
            DrawTextW(dc, m->name, -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
    }
    const int cx = TrackView_TimeToX(view, view->cursor);
    PatBlt(dc, cx, r.top, 1, r.bottom - r.top, DSTINVERT);
    SetBkMode(dc, OPAQUE);
    SelectObject(dc, oldFont);
}

} // namespace

const TrackViewPaneOps g_MarkerBarOps = {CreateDestroy, Layout, HitTest, OnMessage, Paint,
                                         nullptr,       nullptr, nullptr, nullptr, nullptr};
