// The panes of a track view: layout, hit testing, invalidation by area mask, painting with off-screen
// composition and the back buffer, edit tools, the mouse cursor shape, context menus and tooltips.
#include "timeline/view/tvview.h"

#include "timeline/tlservices.h"

#include "dialogs/appprefs.h"

#include "hvcore/hvuifont.h"

#include <commctrl.h>

#include <algorithm>

namespace {

// Layout order of the panes; pane 0 takes what is left.
constexpr int kLayoutOrder[] = {1, 16, 8, 9, 2, 3, 5, 10, 11, 12, 4, 6, 15, 14};

wchar_t g_trackingTip[80];

void InvalidatePane(CHvTrackView* view, int index) {
    const TrackViewPane& p = view->paneRecords[index];
    if (p.height > 0 && p.width > 0) InvalidateRect(view->window, &p.rect, FALSE);
}

bool TrackAreaVisible(HDC dc, const CHvTrackView* view) {
    const RECT& r = TrackView_AreaRect(view);
    return RectVisible(dc, &r) != 0;
}

} // namespace

void TrackView_OnSize(CHvTrackView* view, UINT type, int width, int height) {
    if ((width == 0 && height == 0) || type == SIZE_MINIMIZED) return;
    view->clientWidth = width;
    view->clientHeight = height;
    view->clientRect = {0, 0, width, height};
    RECT remaining = view->clientRect;
    for (int index : kLayoutOrder) {
        TrackViewPane* pane = view->panes[index];
        if (pane->ops->layout) pane->ops->layout(view, pane, &remaining);
        pane->rect.right = pane->rect.left + pane->width;
        pane->rect.bottom = pane->rect.top + pane->height;
    }
    TrackViewPane* area = view->panes[0];
    area->rect = remaining;
    area->width = std::max<int>(1, remaining.right - remaining.left);
    area->height = std::max<int>(1, remaining.bottom - remaining.top);
    if (area->ops->layout) {
        RECT r = remaining;
        area->ops->layout(view, area, &r);
        area->rect = remaining;
        area->width = std::max<int>(1, remaining.right - remaining.left);
        area->height = std::max<int>(1, remaining.bottom - remaining.top);
    }
    const int oldWidth = view->mappingWidth;
    view->mappingWidth = std::max(1, area->width - view->rightMargin);
    const int oldHeight = view->vmappingHeight;
    view->vmappingHeight = std::max(1, area->height - view->vmargin);
    if (oldWidth != 0 && oldWidth != view->mappingWidth && view->visibleLength > 0) {
        const bool whole = view->visibleStart == 0 && view->visibleLength >= view->timelineLength;
        int64_t length = whole ? view->timelineLength
                               : static_cast<int64_t>(static_cast<double>(view->visibleLength) *
                                                      view->mappingWidth / oldWidth);
        TrackView_SetVisibleRange(view, view->visibleStart, length, 1);
    }
    if (oldHeight != view->vmappingHeight)
        TrackView_SetVerticalRange(view, view->vposition, view->paneRecords[0].height, 5);
    view->timePerPixel = static_cast<double>(view->visibleLength) / view->mappingWidth;
    view->vratio = static_cast<double>(view->vvisibleHeight) / view->vmappingHeight;
    view->backLayoutChanged = 1;
    if (view->window && GetFocus() == view->window) {
        const bool shown = view->flagsA & TVF_CARET;
        TrackView_HideCaret(view);
        DestroyCaret();
        TrackView_CreateCaret(view);
        if (shown) TrackView_RestartCaretBlink(view);
    }
}

uint32_t TrackView_HitTestPoint(CHvTrackView* view, POINT point) {
    for (int i = 0; i < TRACKVIEW_PANES; ++i) {
        TrackViewPane* pane = view->panes[i];
        if (!PtInRect(&pane->rect, point)) continue;
        uint32_t code = pane->id;
        if (pane->ops->hitTest && !(pane->flags & TVPANEF_DISABLED)) return code | pane->ops->hitTest(view, pane, point, i);
    }
    return 0;
}

void TrackView_HitTest(CHvTrackView* view, POINT point) {
    if (!(view->flagsB & TVFB_HITSTALE) && point.x == view->hitPoint.x && point.y == view->hitPoint.y) return;
    view->flagsA &= ~TVF_TIPWANTED;
    const uint32_t previous = view->hitCode;
    view->hitCode = 0;
    for (int i = 0; i < TRACKVIEW_PANES; ++i) {
        TrackViewPane* pane = view->panes[i];
        if (!PtInRect(&pane->rect, point)) continue;
        view->hitCode = pane->id;
        if (pane->ops->hitTest && !(pane->flags & TVPANEF_DISABLED)) {
            view->hitCode |= pane->ops->hitTest(view, pane, point, i);
            break;
        }
    }
    (void)previous;
    view->flagsB &= ~TVFB_HITSTALE;
    view->hitPoint = point;
    TrackView_SyncHoverTip(view);
}

uint32_t TrackView_RefreshHitTest(CHvTrackView* view) {
    view->flagsB |= TVFB_HITSTALE;
    if (!view->window) return view->hitCode;
    if (GetCapture() == view->window) {
        uint32_t index = (view->hitCode >> 16) & 0x1F;
        if (index < TRACKVIEW_PANES) {
            TrackViewPane* pane = view->panes[index];
            view->hitCode = pane->id | (pane->ops->hitTest ? pane->ops->hitTest(view, pane, view->hitPoint, index) : 0);
            view->flagsB &= ~TVFB_HITSTALE;
        }
        TrackView_SyncHoverTip(view);
        return view->hitCode;
    }
    POINT pt;
    GetCursorPos(&pt);
    RECT rect;
    GetWindowRect(view->window, &rect);
    if (PtInRect(&rect, pt)) {
        ScreenToClient(view->window, &pt);
        if (pt.x >= 0 && pt.y >= 0) TrackView_HitTest(view, pt);
    }
    return view->hitCode;
}

uint32_t TrackView_GetHitCode(CHvTrackView* view) {
    if (view->window && GetCapture() != view->window) TrackView_RefreshHitTest(view);
    return view->hitCode;
}

void TrackView_Invalidate(CHvTrackView* view, uint32_t mask) {
    if (!view) return;
    view->flagsB |= TVFB_HITSTALE;
    if (!view->window) return;
    if ((mask & 0xFFFF) == 0x7FFF) {
        InvalidateRect(view->window, nullptr, FALSE);
    } else {
        if (!(mask & 0x8000)) {
            InvalidatePane(view, TVPANE_TRACKAREA);
            InvalidatePane(view, TVPANE_BUSTRACKS);
        }
        if (mask & 0x1)
            for (int i : {4, 10, 11, 12, 13}) InvalidatePane(view, i);
        if (mask & 0x2) InvalidatePane(view, 5);
        if (mask & 0x4) InvalidatePane(view, TVPANE_RULER);
        if (mask & 0x8) InvalidatePane(view, TVPANE_BUSTRACKS);
        if (mask & 0x200) InvalidatePane(view, 16);
        if (mask & 0x400) InvalidatePane(view, TVPANE_TRANSPORT);
        if (mask & 0x800) InvalidatePane(view, 9);
        if (mask & 0x1000) InvalidatePane(view, TVPANE_TRACKLIST);
        if (mask & 0x2000) {
            InvalidatePane(view, TVPANE_VSCROLL);
            InvalidatePane(view, TVPANE_BUSVSCROLL);
        }
        if (mask & 0x4000) InvalidatePane(view, TVPANE_HSCROLL);
    }
    view->backLayoutChanged = 1;
    if (mask & 0x100000) UpdateWindow(view->window);
}

void TrackView_InvalidateRect(CHvTrackView* view, const RECT* rect) {
    if (!view || !view->window) return;
    view->backLayoutChanged = 1;
    InvalidateRect(view->window, rect, FALSE);
}

void TrackView_Redraw(CHvTrackView* view, int now) {
    TrackView_Invalidate(view, now ? 0x107FFF : 0x7FFF);
}

void TrackView_PaintTrackArea(CHvTrackView* view, HDC dc, const RECT* clip) {
    HGDIOBJ oldFont = SelectObject(dc, view->font ? view->font : HvGetUIFont(100));
    if (view->freezeCount <= 0) {
        TrackViewPane* area = view->panes[0];
        if (area->ops->paint) area->ops->paint(view, area, dc, clip);
    }
    const RECT& r = TrackView_AreaRect(view);
    if ((view->flagsA & TVF_PLAYING) && view->playLineX >= r.left && view->playLineX < r.right)
        PatBlt(dc, view->playLineX, r.top, 1, r.bottom - r.top, DSTINVERT);
    SelectObject(dc, oldFont);
}

void TrackView_PaintPanes(CHvTrackView* view, HDC dc, const RECT* clip) {
    for (int i = 1; i < TRACKVIEW_PANES; ++i) {
        TrackViewPane* pane = view->panes[i];
        if (pane->height <= 0 || !pane->ops->paint) continue;
        RECT r;
        if (!IntersectRect(&r, &pane->rect, clip)) continue;
        int saved = SaveDC(dc);
        IntersectClipRect(dc, pane->rect.left, pane->rect.top, pane->rect.right, pane->rect.bottom);
        RECT box;
        if (GetClipBox(dc, &box) != NULLREGION) pane->ops->paint(view, pane, dc, &box);
        RestoreDC(dc, saved);
    }
}

void TrackView_Paint(CHvTrackView* view, HDC dc, const RECT* paintRect, int offscreen) {
    if (view->visibleLength == 0) return;
    RECT clip;
    if (GetClipBox(dc, &clip) == ERROR) return;
    if (paintRect && !IsRectEmpty(paintRect)) IntersectRect(&clip, &clip, paintRect);
    if (IsRectEmpty(&clip)) return;
    // The selection's pixels.
    view->selectionX = TrackView_TimeToX(view, view->cursor);
    view->selectionWidth = 0;
    if (view->selectionLength != 0) {
        const int64_t lo = std::min(view->cursor, view->cursor + view->selectionLength);
        const int64_t hi = std::max(view->cursor, view->cursor + view->selectionLength);
        const RECT& a = TrackView_AreaRect(view);
        int left = std::max<int>(a.left, TrackView_TimeToX(view, lo));
        int right = std::min<int>(a.right, TrackView_TimeToXCeil(view, hi + 1));
        view->selectionX = left;
        view->selectionWidth = std::max(0, right - left);
    }
    const bool areaVisible = TrackAreaVisible(dc, view);
    if (view->freezeCount > 0) {
        if (!view->backDC) return;
        BitBlt(dc, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, view->backDC, clip.left,
               clip.top, SRCCOPY);
        if (areaVisible) TrackView_PaintTrackArea(view, dc, &clip);
        return;
    }
    if (view->backDC && view->backMode == 5) {
        RECT all = view->clientRect;
        TrackView_PaintTrackArea(view, view->backDC, &all);
        TrackView_PaintPanes(view, view->backDC, &all);
        BitBlt(dc, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, view->backDC, clip.left,
               clip.top, SRCCOPY);
        return;
    }
    if (AppPrefs_Get()->paintTrackviewDirect) offscreen = 0;
    HDC target = dc;
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    const int left = clip.left & ~7, top = clip.top & ~7;
    if (offscreen) {
        memory = CreateCompatibleDC(dc);
        if (memory) bitmap = CreateCompatibleBitmap(dc, clip.right - left, clip.bottom - top);
        if (bitmap) {
            oldBitmap = SelectObject(memory, bitmap);
            SetWindowOrgEx(memory, left, top, nullptr);
            target = memory;
            view->offscreenDC = memory;
        } else if (memory) {
            DeleteDC(memory);
            memory = nullptr;
        }
    }
    if (areaVisible) {
        const RECT& a = TrackView_AreaRect(view);
        RECT box;
        IntersectRect(&box, &a, &clip);
        int saved = SaveDC(target);
        IntersectClipRect(target, a.left, a.top, a.right, a.bottom);
        TrackView_PaintTrackArea(view, target, &box);
        RestoreDC(target, saved);
    }
    TrackView_PaintPanes(view, target, &clip);
    view->dropFeedback = 0;
    if (memory) {
        view->offscreenDC = nullptr;
        BitBlt(dc, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, memory, clip.left, clip.top,
               SRCCOPY);
        SelectObject(memory, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
}

void TrackView_CreateBackBuffer(CHvTrackView* view, int mode) {
    if (!view->window) return;
    RECT covered = mode == 5 ? view->clientRect : TrackView_AreaRect(view);
    const int w = std::max<int>(1, covered.right), h = std::max<int>(1, covered.bottom);
    if (view->backDC && view->backWidth == w && view->backHeight == h && view->backMode == mode) return;
    HDC screen = GetDC(view->window);
    if (!view->backDC) view->backDC = CreateCompatibleDC(screen);
    HBITMAP bitmap = view->backDC ? CreateCompatibleBitmap(screen, w, h) : nullptr;
    ReleaseDC(view->window, screen);
    if (!bitmap) {
        if (view->backDC) DeleteDC(view->backDC);
        view->backDC = nullptr;
        return;
    }
    HGDIOBJ old = SelectObject(view->backDC, bitmap);
    if (view->backOldBitmap)
        DeleteObject(old);
    else
        view->backOldBitmap = static_cast<HBITMAP>(old);
    PatBlt(view->backDC, 0, 0, w, h, BLACKNESS);
    SelectObject(view->backDC, view->font ? view->font : HvGetUIFont(100));
    view->backWidth = w;
    view->backHeight = h;
    view->backMode = mode;
    view->backLayoutChanged = 1;
}

void TrackView_FreeBackBuffer(CHvTrackView* view) {
    view->backMode = 0;
    if (!view->backDC) return;
    HGDIOBJ bitmap = SelectObject(view->backDC, view->backOldBitmap);
    if (bitmap && bitmap != view->backOldBitmap) DeleteObject(bitmap);
    DeleteDC(view->backDC);
    view->backDC = nullptr;
    view->backOldBitmap = nullptr;
    view->backWidth = view->backHeight = 0;
}

void TrackView_BeginBufferedPaint(CHvTrackView* view) {
    if (view->freezeCount == 0) {
        TrackView_Detach(view);
        TrackView_CreateBackBuffer(view, 5);
        if (view->window) RedrawWindow(view->window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    ++view->freezeCount;
}

void TrackView_EndBufferedPaint(CHvTrackView* view) {
    if (view->freezeCount <= 0) return;
    if (--view->freezeCount == 0) {
        TrackView_FreeBackBuffer(view);
        TrackView_Invalidate(view, 0x7FFF);
    }
}

void TrackView_SetEditTool(CHvTrackView* view, int index) {
    if (index < 0 || index >= TRACKVIEW_TOOLS || !view->toolTables[index]) return;
    if (index != view->editTool) {
        TrackViewPane* area = view->panes[0];
        if (area->ops->toolSwitch) area->ops->toolSwitch(view, area, 1, index);
        view->editTool = index;
        area->ops = view->toolTables[index];
        if (area->ops->toolSwitch) area->ops->toolSwitch(view, area, 2, index);
        if (!view->window || GetCapture() != view->window) {
            TrackView_RefreshHitTest(view);
            if (view->mouseMode != 24) TrackView_SetCursorShapeFromHit(view);
        }
    }
    view->toolReturn = -1;
}

void TrackView_CycleEditTool(CHvTrackView* view, int forward) {
    int position = view->editTool <= 3 ? view->editTool : 4;
    int next;
    if (forward)
        next = position >= 3 ? 0 : position + 1;
    else
        next = position == 0 ? 3 : position - 1;
    TrackView_SetEditTool(view, next);
    Tl_RaiseUpdate(TLUPD_TIMELINE);
}

void TrackView_SetCursorShapeFromHit(CHvTrackView* view) {
    UINT id = 0x7F00;
    uint32_t index = (view->hitCode >> 16) & 0x1F;
    if (index < TRACKVIEW_PANES) {
        TrackViewPane* pane = view->panes[index];
        if (pane->ops->cursor) id = pane->ops->cursor(view, pane, view->hitCode, static_cast<int>(index));
    }
    HCURSOR cursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(id ? id : 0x7F00));
    if (!cursor) cursor = LoadCursorW(nullptr, IDC_ARROW);
    if (cursor != GetCursor()) SetCursor(cursor);
}

int TrackView_OnSetCursor(CHvTrackView* view, HWND window, UINT hitTest) {
    if (hitTest != HTCLIENT || view->mouseMode == 24) return 0;
    if (window == view->window)
        TrackView_SetCursorShapeFromHit(view);
    else
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return 1;
}

void TrackView_ShowContextMenu(CHvTrackView* view, POINT client, uint32_t hitCode, int byMouse) {
    POINT screen = client;
    if (view->window) ClientToScreen(view->window, &screen);
    view->contextHitCode = hitCode;
    view->contextFlags = byMouse ? 1 : 0;
    view->contextPoint = client;
    uint32_t index = (hitCode >> 16) & 0x1F;
    if (index < TRACKVIEW_PANES && view->panes[index]->ops->message)
        view->panes[index]->ops->message(view, view->panes[index], WM_CONTEXTMENU,
                                         reinterpret_cast<WPARAM>(view->window), MAKELPARAM(screen.x, screen.y));
    view->contextHitCode = 0;
}

void TrackView_CreateTooltip(CHvTrackView* view) {
    view->flagsA &= ~TVF_TIPACTIVE;
    if (!view->window) return;
    view->tooltip = CreateWindowExW(WS_EX_NOPARENTNOTIFY, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, view->window, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    if (!view->tooltip) return;
    TOOLINFOW ti = {};
    ti.cbSize = sizeof ti;
    ti.hwnd = view->window;
    ti.uId = 1;
    ti.hinst = GetModuleHandleW(nullptr);
    ti.lpszText = view->tipText;
    SendMessageW(view->tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(view->tooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 60000);
    SendMessageW(view->tooltip, TTM_ACTIVATE, FALSE, 0);
    SendMessageW(view->tooltip, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
}

void TrackView_ShowTip(CHvTrackView* view, POINT client, const wchar_t* text, const RECT* hot) {
    if (!view->tooltip) return;
    POINT screen = client;
    ClientToScreen(view->window, &screen);
    lstrcpynW(g_trackingTip, text ? text : L"", 80);
    TOOLINFOW ti = {};
    ti.cbSize = sizeof ti;
    ti.hwnd = view->window;
    ti.uId = 2;
    ti.hinst = GetModuleHandleW(nullptr);
    ti.lpszText = g_trackingTip;
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
    ti.rect = TrackView_AreaRect(view);
    if (!SendMessageW(view->tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti)))
        SendMessageW(view->tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    view->flagsA |= TVF_TIPACTIVE;
    SendMessageW(view->tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x, screen.y + 20));
    SendMessageW(view->tooltip, TTM_ACTIVATE, TRUE, 0);
    SendMessageW(view->tooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    if (hot) {
        view->tipHotRect = *hot;
        SetTimer(view->window, 3, 200, nullptr);
    }
}

void TrackView_HideTip(CHvTrackView* view) {
    if (!view->tooltip) return;
    TOOLINFOW ti = {};
    ti.cbSize = sizeof ti;
    ti.hwnd = view->window;
    ti.uId = 2;
    SendMessageW(view->tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(view->tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    KillTimer(view->window, 3);
}

void TrackView_SyncHoverTip(CHvTrackView* view) {
    if (!view->tooltip) return;
    const bool active = view->flagsA & TVF_TIPACTIVE, wanted = view->flagsA & TVF_TIPWANTED;
    if (active != wanted) {
        view->flagsA = wanted ? (view->flagsA | TVF_TIPACTIVE) : (view->flagsA & ~TVF_TIPACTIVE);
        SendMessageW(view->tooltip, TTM_ACTIVATE, wanted, 0);
        if (!wanted) TrackView_HideTip(view);
    }
    if (wanted && (view->flagsA & TVF_TIPCHANGED)) {
        TOOLINFOW ti = {};
        ti.cbSize = sizeof ti;
        ti.hwnd = view->window;
        ti.uId = 1;
        ti.hinst = GetModuleHandleW(nullptr);
        ti.lpszText = view->tipText;
        uint32_t index = (view->hitCode >> 16) & 0x1F;
        ti.rect = index < TRACKVIEW_PANES ? view->panes[index]->rect : TrackView_AreaRect(view);
        SendMessageW(view->tooltip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
        SendMessageW(view->tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    view->flagsA &= ~TVF_TIPCHANGED;
}
