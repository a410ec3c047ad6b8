#include "timeline/paint/trackarea.h"

#include "timeline/paint/colors.h"
#include "timeline/paint/envelopelayer.h"
#include "timeline/paint/paintlist.h"
#include "timeline/tltime.h"
#include "timeline/view/tvview.h"

#include "dialogs/prefs/prefs.h"
#include "project/event.h"
#include "project/track.h"

#include <algorithm>

void (*g_TrackAreaDrawDropGhosts)(CHvTrackView* view, HDC dc) = nullptr;

namespace {

// The timeline's colour scheme entries.
constexpr COLORREF kTrackviewNonData = RGB(46, 46, 50);
constexpr COLORREF kEmptyTrack[2] = {RGB(60, 60, 66), RGB(66, 66, 72)};
constexpr COLORREF kEventBkAudio = RGB(72, 104, 150);
constexpr COLORREF kEventBkVideo = RGB(110, 84, 140);
constexpr COLORREF kEventBkSelected = RGB(170, 196, 236);
constexpr COLORREF kEventOutline = RGB(20, 20, 24);
constexpr COLORREF kEventOutlineSelected = RGB(255, 255, 255);
constexpr COLORREF kEventFadeLine = RGB(230, 230, 230);
constexpr COLORREF kHighlight = RGB(51, 153, 255);
constexpr COLORREF kLabelText = RGB(235, 235, 235);
constexpr COLORREF kEdgeEditMark = RGB(255, 170, 0);
constexpr int kEdgeMarkWidth = 3;

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
    if (right <= left || bottom <= top) return;
    SetBkColor(dc, color);
    RECT r = {left, top, right, bottom};
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// One call per frame: the frame brushes are made once per paint.
void FrameItem(HDC dc, const RECT& r, HBRUSH brush) {
    FrameRect(dc, &r, brush);
}

COLORREF EventBackground(const TrackPaintItem& item, const HVEVENT* event, int alpha) {
    COLORREF c = event->mediaType == 3 ? kEventBkVideo : kEventBkAudio;
    if (item.flags & TPI_SELECTED) c = HvColor_Blend(c, kEventBkSelected, 150);
    if (item.flags & TPI_DIMMED) c = HvColor_Dim(c);
    (void)alpha;
    return c;
}

void DrawFades(HDC dc, CHvTrackView* view, const TrackPaintItem& item, const HVEVENT* event, HPEN pen) {
    const int top = item.rect.top + 1, bottom = item.rect.bottom - 2;
    HGDIOBJ old = SelectObject(dc, pen);
    if (event->fades.fadeInLength > 0 && (item.flags & TPI_HASSTART)) {
        const int x0 = TrackView_TimeToX(view, event->start);
        const int x1 = TrackView_TimeToX(view, event->start + event->fades.fadeInLength);
        MoveToEx(dc, x0, bottom, nullptr);
        LineTo(dc, x1, top);
    }
    if (event->fades.fadeOutLength > 0 && (item.flags & TPI_HASEND)) {
        const int64_t end = event->start + event->length;
        const int x0 = TrackView_TimeToX(view, end - event->fades.fadeOutLength);
        const int x1 = TrackView_TimeToX(view, end);
        MoveToEx(dc, x0, top, nullptr);
        LineTo(dc, x1, bottom);
    }
    SelectObject(dc, old);
}

void DrawLabel(HDC dc, const TrackPaintItem& item, const HVEVENT* event) {
    if (!event->name || !event->name[0] || item.rect.right - item.rect.left < 24 ||
        item.rect.bottom - item.rect.top < 16)
        return;
    RECT r = {std::max<LONG>(item.rect.left + 3, 0), item.rect.top + 2, item.rect.right - 2, item.rect.bottom - 2};
    SetTextColor(dc, kLabelText);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, event->name, -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SetBkMode(dc, OPAQUE);
}

// The edge an edge edit trims: a bar inside the event at that edge, so the keys' target is seen.
void DrawEdgeEditMark(HDC dc, const CHvTrackView* view, const TrackPaintItem& item, const HVEVENT* event) {
    if (!view->edgeEditState || !event->id) return;
    for (int k = 0; k < 2; ++k) {
        if (view->edgeEventIds[k] != event->id) continue;
        const int x = TrackView_TimeToX(view, view->edgeEdges[k] ? event->start + event->length : event->start);
        const int left = view->edgeEdges[k] ? std::max<int>(item.rect.left, x - kEdgeMarkWidth) : x;
        const int right = view->edgeEdges[k] ? x : std::min<int>(item.rect.right, x + kEdgeMarkWidth);
        Fill(dc, left, item.rect.top, right, item.rect.bottom, kEdgeEditMark);
    }
}

} // namespace

void TrackArea_PaintEvents(CHvTrackView* view, HDC dc, const RECT* clip, TrackPaintList* list) {
    TrackView_HideCaret(view);
    list->flags &= ~0x200u;
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    // Empty area below the rows, tinted inside the time selection.
    if (list->rowsBottom < clip->bottom) {
        const int top = std::max<int>(list->rowsBottom, clip->top);
        Fill(dc, clip->left, top, clip->right, clip->bottom, kTrackviewNonData);
        if (view->selectionWidth > 0) {
            const int l = std::max<int>(clip->left, view->selectionX);
            const int r = std::min<int>(clip->right, view->selectionX + view->selectionWidth);
            Fill(dc, l, top, r, clip->bottom, HvColor_Blend(kTrackviewNonData, kHighlight, prefs->heavySelectionAlpha));
        }
    }
    list->pens[0] = CreatePen(PS_SOLID, 1, kEventFadeLine);
    list->pens[1] = CreatePen(PS_SOLID, 1, HvColor_Dim(kEventFadeLine));
    list->pens[2] = CreatePen(PS_SOLID, 2, RGB(255, 255, 255));
    list->pens[3] = CreatePen(PS_SOLID, 2, HvColor_Dim(RGB(255, 255, 255)));
    // Backgrounds of track rows and event bodies.
    for (int i = 0; i < list->itemCount; ++i) {
        const TrackPaintItem& item = list->items[i];
        if (item.flags & TPI_TRACKROW) {
            const auto* track = static_cast<const HVTRACK*>(item.object);
            const COLORREF row = kEmptyTrack[track->index & 1];
            const int l = std::max<int>(clip->left, item.rect.left), r = std::min<int>(clip->right, item.rect.right);
            Fill(dc, l, item.rect.top, r, item.rect.bottom, row);
            Fill(dc, l, item.rect.bottom, r, item.rect.bottom + 1, kTrackviewNonData);
            if (view->selectionWidth > 0) {
                const int sl = std::max(l, view->selectionX), sr = std::min(r, view->selectionX + view->selectionWidth);
                Fill(dc, sl, item.rect.top, sr, item.rect.bottom, HvColor_Blend(row, kHighlight, prefs->heavySelectionAlpha / 2));
            }
            continue;
        }
        const auto* event = static_cast<const HVEVENT*>(item.object);
        const COLORREF bk = EventBackground(item, event, prefs->heavySelectionAlpha);
        Fill(dc, item.rect.left, item.rect.top, item.rect.right, item.rect.bottom, bk);
        if ((item.flags & TPI_INTIMESEL) && item.highlightRight > item.highlightLeft)
            Fill(dc, item.highlightLeft, item.rect.top, item.highlightRight, item.rect.bottom,
                 HvColor_Blend(bk, kHighlight, prefs->heavySelectionAlpha));
    }
    TrackView_PaintGrid(view, dc, clip);
    TrackView_DrawMarkerLines(view, TVPANE_TRACKAREA, dc, clip);
    // Content, frames and handles.
    HBRUSH frames[2] = {CreateSolidBrush(kEventOutline), CreateSolidBrush(kEventOutlineSelected)};
    for (int i = 0; i < list->itemCount; ++i) {
        const TrackPaintItem& item = list->items[i];
        if (item.flags & TPI_TRACKROW) continue;
        const auto* event = static_cast<const HVEVENT*>(item.object);
        if (item.drawContent) item.drawContent(dc, clip, &item, list);
        const bool selected = item.flags & TPI_SELECTED;
        const int width = item.rect.right - item.rect.left;
        if (width > 3 && (event->fades.fadeInLength > 0 || event->fades.fadeOutLength > 0))
            DrawFades(dc, view, item, event, list->pens[(selected ? 2 : 0) + ((item.flags & TPI_DIMMED) ? 1 : 0)]);
        if (width > 2) FrameItem(dc, item.rect, frames[selected ? 1 : 0]);
        DrawEdgeEditMark(dc, view, item, event);
        DrawLabel(dc, item, event);
        if (item.flags & TPI_OFFLINE) Fill(dc, item.rect.left, item.rect.top, item.rect.right, item.rect.top + 3, RGB(200, 40, 40));
    }
    DeleteObject(frames[0]);
    DeleteObject(frames[1]);
    for (HPEN& pen : list->pens) {
        if (pen) DeleteObject(pen);
        pen = nullptr;
    }
    if (list->flags & 0x200)
        view->flagsB |= TVFB_FRAMESSKIPPED;
    else
        view->flagsB &= ~TVFB_FRAMESSKIPPED;
    if (view->snap.kind) TrackView_DrawSnapIndicator(view, dc, nullptr);
    TrackView_RestartCaretBlink(view);
}

void TrackArea_Paint(CHvTrackView* view, TrackViewPane* pane, HDC dc, const RECT* update) {
    RECT clip = pane->rect;
    if (update && !IntersectRect(&clip, &clip, update)) return;
    const COLORREF bk = GetBkColor(dc), text = GetTextColor(dc);
    const UINT align = SetTextAlign(dc, TA_LEFT | TA_TOP);
    TrackPaintList* list = TrackView_BuildPaintList(view, dc, &clip, view->paintList);
    view->paintList = list;
    if (!list) {
        Fill(dc, clip.left, clip.top, clip.right, clip.bottom, kTrackviewNonData);
    } else if (view->backDC && view->backDC != dc && view->backMode != 5) {
        if (view->backLayoutChanged || clip.left < view->backCached.left || clip.right > view->backCached.right) {
            TrackArea_PaintEvents(view, view->backDC, &clip, list);
            view->backLayoutChanged = 0;
            view->backCached = clip;
        }
        BitBlt(dc, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, view->backDC, clip.left,
               clip.top, SRCCOPY);
    } else {
        TrackArea_PaintEvents(view, dc, &clip, list);
    }
    // Envelopes stay out of the cached layer: a point drag repaints them without redrawing the events.
    if (list) TrackArea_PaintEnvelopes(view, dc, &clip);
    const int x = TrackView_TimeToX(view, view->cursor);
    if (x >= clip.left && x < clip.right) PatBlt(dc, x, clip.top, 1, clip.bottom - clip.top, BLACKNESS);
    if (view->dropOp && g_TrackAreaDrawDropGhosts) g_TrackAreaDrawDropGhosts(view, dc);
    if ((view->rubberFlags & 3) == 3 && !IsRectEmpty(&view->rubberRect)) TrackView_DrawRubberBand(view, dc);
    if (list) list->dc = nullptr;
    SetTextAlign(dc, align);
    SetTextColor(dc, text);
    SetBkColor(dc, bk);
}

void TrackView_DrawSnapIndicator(CHvTrackView* view, HDC dc, const RECT* rect) {
    const SnapIndicator& s = view->snap;
    if (!s.fullHeight && rect) return;
    const int x = TrackView_TimeToX(view, s.position);
    const RECT& area = TrackView_AreaRect(view);
    int top = s.top, bottom = s.bottom;
    if (s.fullHeight || top < 0) {
        top = rect ? rect->top : area.top;
        bottom = rect ? rect->bottom : area.bottom;
    }
    HDC scratch = CreateCompatibleDC(dc);
    HBITMAP pixel = scratch ? CreateCompatibleBitmap(dc, 1, 1) : nullptr;
    if (!pixel) {
        if (scratch) DeleteDC(scratch);
        return;
    }
    HGDIOBJ old = SelectObject(scratch, pixel);
    static const int kBase[4] = {128, 192, 128, 64};
    for (int i = 0; i < 4; ++i) {
        SetPixelV(scratch, 0, 0, i == 0 ? RGB(0, 0, 0) : s.color);
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(kBase[i]), 0};
        AlphaBlend(dc, x - i, top, 1, bottom - top, scratch, 0, 0, 1, 1, blend);
        if (i > 0) AlphaBlend(dc, x + i, top, 1, bottom - top, scratch, 0, 0, 1, 1, blend);
    }
    PatBlt(dc, x, top, 1, bottom - top, BLACKNESS);
    SelectObject(scratch, old);
    DeleteObject(pixel);
    DeleteDC(scratch);
}

void TrackView_DrawRubberBand(CHvTrackView* view, HDC dc) {
    if (!view->rubberPen) view->rubberPen = CreatePen(PS_DOT, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(dc, view->rubberPen);
    const int rop = SetROP2(dc, R2_XORPEN);
    const int mode = SetBkMode(dc, OPAQUE);
    const COLORREF bk = SetBkColor(dc, RGB(0, 0, 0));
    const RECT& r = view->rubberRect;
    POINT pts[5] = {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}, {r.left, r.top}};
    Polyline(dc, pts, 5);
    SetBkColor(dc, bk);
    SetBkMode(dc, mode);
    SetROP2(dc, rop);
    SelectObject(dc, oldPen);
}
