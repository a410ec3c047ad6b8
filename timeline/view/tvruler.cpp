#include "timeline/view/tvruler.h"

#include "timeline/tlservices.h"
#include "timeline/view/tvview.h"

#include "dialogs/prefs/prefs.h"
#include "hvcore/hvlang.h"
#include "hvcore/hvtimetext.h"
#include "hvcore/hvuifont.h"
#include "project/currentproject.h"
#include "project/project.h"
#include "project/projectaccess.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The ruler's colours in the timeline's dark scheme, by the system colour each stands for.
constexpr COLORREF kFace = RGB(50, 50, 56);        // the fill
constexpr COLORREF kFrame = RGB(14, 14, 16);       // COLOR_WINDOWFRAME: the dark column of a tick
constexpr COLORREF kHilight = RGB(150, 150, 160);  // COLOR_3DHILIGHT: the light column of a tick
constexpr COLORREF kShadow = RGB(30, 30, 34);      // COLOR_BTNSHADOW
constexpr COLORREF kText = RGB(214, 214, 220);     // COLOR_BTNTEXT
constexpr COLORREF kGlyph = RGB(255, 255, 255);    // the cursor marker
constexpr COLORREF kGlyphScrub = RGB(255, 190, 60);

// The cursor marker glyph: a triangle standing on the ruler's lower edge.
constexpr int kGlyphWidth = 11, kGlyphHeight = 6;

// Flags A: a left press on the ruler is pending; moving then grab-scrolls.
constexpr uint32_t kPressPending = 0x400;
// Mouse modes of the ruler.
enum : uint32_t { kModeNone = 0, kModePressed = 1, kModeGrab = 4, kModeMarker = 18 };

// The kind of the current cursor-marker drag (0 the cursor follows, 1 with the scrub preview, 2 scrub) and
// the last cursor time a kind 1 drag set.
struct MarkerDrag {
    int kind = 0;
    int64_t lastCursor = -1;
};
MarkerDrag g_drag;

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
    if (right <= left || bottom <= top) return;
    const RECT r = {left, top, right, bottom};
    SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// A column of one pixel, drawn only where it lies within [left, right].
void Column(HDC dc, int x, int top, int height, COLORREF color, int left, int right) {
    if (x >= left && x <= right) Fill(dc, x, top, x + 1, top + height, color);
}

int SmallFontHeight() {
    SIZE size = {7, 13};
    HvGetUIFontSize(HVUIFONT_SMALL, &size);
    return size.cy;
}

bool KeyHeld(int key) {
    return GetKeyState(key) < 0;
}

int64_t RulerQuantize(CHvTrackView* view, int64_t t) {
    return g_TrackViewQuantize ? g_TrackViewQuantize(view, t) : t;
}

// Label width and interval of the scale for the rectangle: the shared first steps of the scale and the grid.
struct ScaleMetrics {
    int labelWidth;
    RulerInterval interval;
};

bool MeasureScale(CHvTrackView* view, HDC dc, int rectWidth, TimeRulerFormatter formatter, ScaleMetrics* out) {
    wchar_t text[HVTIMETEXT_MAX + 2];
    text[0] = L'(';
    int n = formatter(view, text + 1, view->timelineLength, 0);
    text[n + 1] = L')';
    SIZE size = {};
    GetTextExtentPoint32W(dc, text, n + 2, &size);
    if (rectWidth < size.cy + 2) return false;
    SIZE zero = {};
    GetTextExtentPoint32W(dc, L"0", 1, &zero);
    const int p = 2 * std::max<int>(1, zero.cx);
    out->labelWidth = p * ((p / 2 + size.cx) / p);
    const double spacing = out->labelWidth * 1.8 * view->visibleLength / std::max(1, view->mappingWidth);
    out->interval = TimeRuler_ChooseInterval(&view->ruler, spacing);
    return out->interval.interval > 0;
}

// The time of major tick i: the phase from the ruler offset, snapped to a whole frame of the tick rate.
int64_t TickTime(int64_t i, double interval, int64_t phase, double frameRate) {
    int64_t t = std::llround(i * interval + phase);
    if (frameRate != 0) {
        const double frame = std::round(t * 1e-7 * frameRate);
        t = static_cast<int64_t>(std::floor(frame * 1e7 / frameRate + 1e-5));
    }
    return t;
}

int64_t PhaseOf(int64_t offset, double interval) {
    const double k = std::round(offset / interval - 0.499999985);
    return offset - std::llround(k * interval);
}

void DrawLabel(HDC dc, int x, int y, int clipLeft, int clipRight, const wchar_t* text, int n) {
    if (clipRight <= clipLeft) return;
    const RECT r = {clipLeft, y - 64, clipRight, y + 64};
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &r, text, n, nullptr);
}

// The 3-pixel strip of the minor ticks of one major interval, copied at every major tick.
HBITMAP MakeMinorStrip(HDC dc, HDC* memory, int width, int divisions, double step, bool bottom) {
    *memory = CreateCompatibleDC(dc);
    if (!*memory) return nullptr;
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, 3);
    if (!bitmap) {
        DeleteDC(*memory);
        *memory = nullptr;
        return nullptr;
    }
    SelectObject(*memory, bitmap);
    Fill(*memory, 0, 0, width, 3, kFace);
    Fill(*memory, 0, bottom ? 0 : 2, width, bottom ? 1 : 3, bottom ? kHilight : kShadow);
    for (int i = 0; i < divisions; ++i) {
        const int x = static_cast<int>(std::lround(i * step));
        Fill(*memory, x, 0, x + 1, 3, kFrame);
        Fill(*memory, x + 1, 0, x + 2, 3, kHilight);
    }
    return bitmap;
}

void DrawMarker(CHvTrackView* view, TrackViewPane* pane, HDC dc) {
    const int x = TimeRuler_MarkerX(view);
    const int bottom = pane->rect.bottom;
    const POINT glyph[3] = {{x - kGlyphWidth / 2, bottom}, {x + kGlyphWidth / 2 + 1, bottom}, {x, bottom - kGlyphHeight}};
    const bool scrubbing = view->mouseMode == kModeMarker && g_drag.kind == 2;
    HBRUSH brush = CreateSolidBrush(scrubbing ? kGlyphScrub : kGlyph);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, glyph, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

void Layout(CHvTrackView*, TrackViewPane* pane, RECT* room) {
    if (pane->flags & RULERF_HIDDEN) {
        pane->rect = {room->left, room->top, room->right, room->top};
        pane->width = pane->height = 0;
        return;
    }
    int height = SmallFontHeight() + 6;
    if (room->bottom - room->top < height && (pane->flags & RULERF_SHRINKS)) height = 0;
    pane->width = std::max<int>(1, room->right - room->left);
    pane->height = height;
    pane->rect.left = room->left;
    pane->rect.right = room->left + pane->width;
    if (pane->flags & RULERF_BOTTOM) {
        pane->rect.bottom = room->bottom;
        pane->rect.top = room->bottom - height;
        room->bottom -= height;
    } else {
        pane->rect.top = room->top;
        pane->rect.bottom = room->top + height;
        room->top += height;
    }
}

uint32_t HitTest(CHvTrackView* view, TrackViewPane*, POINT point, int) {
    const int x = TimeRuler_MarkerX(view);
    const bool onMarker = point.x >= x - kGlyphWidth / 2 - 7 && point.x < x + kGlyphWidth / 2 + 8;
    if (onMarker || KeyHeld(VK_CONTROL) || KeyHeld(VK_MENU))
        return view->selectionLength < 0 ? RULER_HIT_HANDLE_REVERSED : RULER_HIT_HANDLE;
    return 0;
}

UINT GetCursorShape(CHvTrackView*, TrackViewPane*, uint32_t hitCode, int) {
    const uint32_t part = hitCode & 0xFFFF;
    if (part == RULER_HIT_HANDLE || part == RULER_HIT_HANDLE_REVERSED || KeyHeld(VK_CONTROL) || KeyHeld(VK_MENU))
        return 32644; // IDC_SIZEWE: the cursor marker moves sideways
    return 32649;     // IDC_HAND: grab the ruler to scroll
}

void Paint(CHvTrackView* view, TrackViewPane* pane, HDC dc, const RECT* clip) {
    if (pane->width <= 0 || pane->height <= 0 || (pane->flags & RULERF_HIDDEN)) return;
    RECT r = pane->rect;
    Fill(dc, r.left, r.top, r.right, r.bottom, kFace);
    Fill(dc, r.left, r.top, r.right, r.top + 1, kHilight);
    Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, kShadow);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    if (view->visibleLength > 0 && view->mappingWidth > 0) {
        HGDIOBJ oldFont = SelectObject(dc, HvGetUIFont(HVUIFONT_SMALL));
        const int64_t span = std::llround(static_cast<double>(view->paneRecords[TVPANE_TRACKAREA].width) *
                                          view->visibleLength / view->mappingWidth);
        TimeRuler_DrawScale(view, &r, view->visibleStart, span, pane->flags, dc, clip,
                            (pane->flags & RULERF_SAMPLES) ? TimeRuler_FormatSampleTime : TimeRuler_FormatTime);
        SelectObject(dc, oldFont);
        if ((pane->flags & RULERF_INVERTSELECTION) && view->selectionWidth > 0) {
            const int from = std::max<int>(view->selectionX, r.left);
            const int to = std::min<int>(r.right, view->selectionX + view->selectionWidth);
            if (to >= from) PatBlt(dc, from, r.top, to - from + 1, r.bottom - r.top, DSTINVERT);
        }
        if (pane->flags >= 0x10000000u) TrackView_DrawMarkerLines(view, TVPANE_RULER, dc, clip);
        DrawMarker(view, pane, dc);
    }
    // The ends of the strip read as raised.
    Fill(dc, r.left, r.top, r.left + 1, r.bottom, kHilight);
    Fill(dc, r.right - 1, r.top, r.right, r.bottom, kShadow);
    SetBkMode(dc, oldMode);
}

// ---- Mouse ----

void StopDrag(CHvTrackView* view) {
    view->flagsA &= ~kPressPending;
    view->mouseMode = kModeNone;
    g_drag.lastCursor = -1;
    TrackView_Invalidate(view, 0x7FFF);
}

void BeginMarkerDrag(CHvTrackView* view, int x, int kind) {
    view->mouseMode = kModeMarker;
    SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
    const int64_t t = std::max<int64_t>(0, TrackView_XToTime(view, x));
    // The transport's scrub is not available to the ruler: a scrub drag moves the cursor as a plain drag.
    g_drag.kind = view->project && kind == 1 ? 1 : 0;
    g_drag.lastCursor = -1;
    TrackView_SetCursorAndSelection(view, RulerQuantize(view, t), 0, g_drag.kind == 1 ? 0x200 : 0);
}

void DragMarker(CHvTrackView* view, int x) {
    const int64_t t = std::max<int64_t>(0, TrackView_XToTime(view, x));
    const int64_t q = RulerQuantize(view, t);
    if (g_drag.kind == 1) {
        if (q == g_drag.lastCursor) return;
        g_drag.lastCursor = q;
        TrackView_SetCursorAndSelection(view, q, 0, 0x200);
    } else {
        TrackView_SetCursorAndSelection(view, q, 0, 0);
    }
    if (view->window) UpdateWindow(view->window);
}

void DragScroll(CHvTrackView* view, TrackViewPane* pane, POINT point) {
    if (point.x < pane->rect.left || point.x > pane->rect.right) return;
    const int dx = std::clamp<int>(view->pressPoint.x - point.x, -16384, 16384);
    TrackView_ScrollByPixels(view, dx, 0);
    view->pressPoint = point;
}

int PreferredKind() {
    return g_AppPrefs.pauseScrub0Off1Dig2Analog;
}

void ShowFormatMenu(CHvTrackView* view, TrackViewPane* pane, POINT screen) {
    HMENU menu = TimeRuler_LoadFormatMenu(view);
    if (!menu) return;
    const UINT command = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0,
                                        view->window, nullptr);
    DestroyMenu(menu);
    if (command) TimeRuler_OnCommand(view, pane, command);
}

LRESULT OnMessage(CHvTrackView* view, TrackViewPane* pane, UINT message, WPARAM keys, LPARAM lParam) {
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const uint32_t part = view->hitCode & 0xFFFF;
    const bool captured = view->window && GetCapture() == view->window;
    switch (message) {
        case WM_CANCELMODE:
            if (captured) ReleaseCapture();
            StopDrag(view);
            return 0;
        case WM_CONTEXTMENU:
            ShowFormatMenu(view, pane, point);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (keys & MK_RBUTTON) return 0;
            view->flagsA |= kPressPending;
            view->pressPoint = point;
            view->mouseMode = kModePressed;
            if (view->window) SetCapture(view->window);
            const bool ctrl = keys & MK_CONTROL, alt = KeyHeld(VK_MENU);
            if (part != RULER_HIT_HANDLE && part != RULER_HIT_HANDLE_REVERSED && !ctrl && !alt) return 0;
            int kind = PreferredKind();
            if (ctrl && alt)
                kind = 0;
            else if (ctrl)
                kind = 1;
            else if (alt)
                kind = 2;
            BeginMarkerDrag(view, point.x, kind);
            return 0;
        }
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK: {
            if (keys & MK_LBUTTON) return 0;
            if (view->window) SetCapture(view->window);
            if (part == RULER_HIT_HANDLE || part == RULER_HIT_HANDLE_REVERSED) {
                const int kind = PreferredKind();
                BeginMarkerDrag(view, point.x, kind == 1 ? 2 : kind == 2 ? 1 : 0);
            }
            return 0;
        }
        case WM_MOUSEMOVE:
            if (!captured) return 0;
            if (view->mouseMode == kModePressed) {
                view->mouseMode = kModeGrab;
                TrackView_Invalidate(view, 0x7FFF);
            }
            if (view->mouseMode == kModeGrab && (view->flagsA & kPressPending))
                DragScroll(view, pane, point);
            else if (view->mouseMode == kModeMarker)
                DragMarker(view, point.x);
            return 0;
        case WM_LBUTTONUP:
            if (!captured) return 0;
            ReleaseCapture();
            StopDrag(view);
            return 0;
        case WM_RBUTTONUP:
            if ((keys & MK_LBUTTON) || !captured) return 0;
            ReleaseCapture();
            if (view->mouseMode == kModeMarker) {
                StopDrag(view);
                return 0;
            }
            TrackView_ShowContextMenu(view, point, view->hitCode, 1);
            return 0;
        default:
            return 0;
    }
}

// The main timeline's format is the application's and the project's.
void PublishFormat(CHvTrackView* view) {
    if (view != TrackView_GetMain()) return;
    HVTIMEDISPLAYSETTINGS* shown = HvApp_GetTimeDisplaySettings();
    shown->format = view->ruler.format;
    if (view->project) {
        HVPROJECT* project = view->project;
        std::memcpy(&project->timeFormat, &view->ruler, sizeof view->ruler);
        Project_SetDirty(project, HVDIRTY_RULER);
    }
    Tl_RaiseUpdate(0x80);
}

} // namespace

int TimeRuler_MarkerX(const CHvTrackView* view) {
    if (TrackView_IsPlaying(view) && view->playLineX >= -32766) return view->playLineX;
    return TrackView_TimeToX(view, view->cursor);
}

int TimeRuler_FormatTime(CHvTrackView* view, wchar_t* buffer, int64_t value, int detail) {
    return HvNanoTimeToText(buffer, reinterpret_cast<const HVTIMEDISPLAYSETTINGS*>(&view->ruler), value,
                            detail ? HVTIMETEXT_COARSE : 0);
}

int TimeRuler_FormatSampleTime(CHvTrackView* view, wchar_t* buffer, int64_t value, int detail) {
    const int64_t rate = view->ruler.sampleRate > 0 ? view->ruler.sampleRate : 48000;
    return TimeRuler_FormatTime(view, buffer, value * 10000000 / rate, detail);
}

void TimeRuler_DrawScale(CHvTrackView* view, const RECT* rect, int64_t start, int64_t span, uint32_t paneFlags,
                         HDC dc, const RECT* clip, TimeRulerFormatter formatter) {
    const int L = rect->left, R = rect->right, T = rect->top, B = rect->bottom;
    if (span < 1 || R - L < 1 || view->visibleLength <= 0) return;
    ScaleMetrics metrics;
    if (!MeasureScale(view, dc, R - L, formatter, &metrics)) return;
    const double I = metrics.interval.interval, F = metrics.interval.frameRate;
    const int W = metrics.labelWidth;
    const int64_t phase = PhaseOf(view->ruler.offset, I);
    const int64_t a = std::llround(start / I - 0.499999985);
    const int64_t c = std::llround(span / I + 0.499999985);
    const double pixelsPerTime = static_cast<double>(view->mappingWidth) / view->visibleLength;
    double step = 0;
    const int divisions = TimeRuler_MinorDivisions(I, metrics.interval.minor, pixelsPerTime, &step);
    const bool bottom = paneFlags & RULERF_BOTTOM;
    // Far enough in, one interval is wider than any screen: the strip never needs more than the ruler's width
    // past a tick.
    const int stripWidth = static_cast<int>(std::min<double>(I * pixelsPerTime - 1, (R - L) + 2.0 * (R - L)));
    HDC memory = nullptr;
    HBITMAP strip = stripWidth > 0 ? MakeMinorStrip(dc, &memory, stripWidth, divisions, step, bottom) : nullptr;
    SetTextAlign(dc, bottom ? TA_TOP | TA_LEFT : TA_BOTTOM | TA_LEFT);
    SetTextColor(dc, kText);
    const int tickTop = bottom ? T : B - 7, stripTop = bottom ? T : B - 3, labelY = bottom ? T + 4 : B - 3;
    const int clipRight = clip ? static_cast<int>(clip->right) : R;
    bool labelled = false;
    wchar_t text[HVTIMETEXT_MAX + 2];
    for (int64_t i = a - 1; i <= a + c + 1; ++i) {
        const int64_t t = TickTime(i, I, phase, F);
        const int x = TrackView_TimeToX(view, t);
        if (strip && x + stripWidth >= L && x <= R) {
            const int from = std::max(x, L), to = std::min(x + stripWidth, R);
            if (to > from) BitBlt(dc, from, stripTop, to - from, 3, memory, from - x, 0, SRCCOPY);
        }
        if (x < L || x > R || t < 0) continue;
        const int n = formatter(view, text, t, metrics.interval.detail);
        DrawLabel(dc, x + 2, labelY, x, std::min({x + W + 6, clipRight, R}), text, n);
        labelled = true;
        Column(dc, x, tickTop, 6, kFrame, L, R);
        Column(dc, x + 1, tickTop, 6, kHilight, L, R);
    }
    if (!labelled && a >= 0) {
        // Zoomed in between two ticks: the time of the tick before the view start, in parentheses.
        text[0] = L'(';
        const int n = formatter(view, text + 1, std::llround(a * I + phase), metrics.interval.detail);
        text[n + 1] = L')';
        DrawLabel(dc, L + 2, labelY, L, std::min(L + W + 6, clipRight), text, n + 2);
    }
    SetTextAlign(dc, TA_TOP | TA_LEFT);
    if (memory) DeleteDC(memory);
    if (strip) DeleteObject(strip);
}

void TimeRuler_PrepareFormatMenu(CHvTrackView* view, HMENU menu) {
    if (!menu) return;
    const bool cdTracks = view->project && Project_HasCDTracks(view->project);
    EnableMenuItem(menu, ID_RULER_FORMAT_FIRST + static_cast<UINT>(HVTIMEFORMAT_CDTIME), MF_BYCOMMAND | (cdTracks ? MF_ENABLED : MF_GRAYED));
    const int code = view->ruler.format;
    if (code >= 0 && code <= static_cast<int>(ID_RULER_FORMAT_LAST - ID_RULER_FORMAT_FIRST))
        CheckMenuRadioItem(menu, ID_RULER_FORMAT_FIRST, ID_RULER_FORMAT_LAST, ID_RULER_FORMAT_FIRST + code, MF_BYCOMMAND);
    // Only the trimmer's view chooses between the media's and the project's frame rate.
    const int count = GetMenuItemCount(menu);
    for (int i = count - 1; i >= 0; --i) {
        const UINT id = GetMenuItemID(menu, i);
        if (id == ID_RULER_MEDIARATE || id == ID_RULER_PROJECTRATE) {
            DeleteMenu(menu, i, MF_BYPOSITION);
            if (i > 0 && GetMenuItemID(menu, i - 1) == 0 && GetSubMenu(menu, i - 1) == nullptr) {
                DeleteMenu(menu, i - 1, MF_BYPOSITION);
                --i;
            }
        }
    }
}

HMENU TimeRuler_LoadFormatMenu(CHvTrackView* view) {
    HMENU bar = LoadMenuW(HvLang_GetModule(HvLang_GetCurrent()), MAKEINTRESOURCEW(IDM_RULER_FORMATS));
    if (!bar) return nullptr;
    HMENU menu = GetSubMenu(bar, 0);
    if (menu) RemoveMenu(bar, 0, MF_BYPOSITION);
    DestroyMenu(bar);
    if (!menu) return nullptr;
    TimeRuler_PrepareFormatMenu(view, menu);
    return menu;
}

int TimeRuler_OnCommand(CHvTrackView* view, TrackViewPane*, UINT command) {
    if (command >= ID_RULER_FORMAT_FIRST && command <= ID_RULER_FORMAT_LAST) {
        view->ruler.format = static_cast<int32_t>(command - ID_RULER_FORMAT_FIRST);
        TrackView_Relayout(view);
        TrackView_Invalidate(view, 0x7FFF);
        PublishFormat(view);
        return 1;
    }
    return 0;
}

const TrackViewPaneOps g_TimeRulerOps = {nullptr, Layout,  HitTest, OnMessage, Paint,
                                         GetCursorShape, nullptr, nullptr, nullptr, nullptr};
