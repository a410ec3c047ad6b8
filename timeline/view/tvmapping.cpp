// Time mapping, grid, zoom levels, the visible range with its scroll optimisation, scrolling, the timeline
// length, the vertical range and the view's animation timers.
#include "timeline/view/tvview.h"

#include "timeline/tlservices.h"
#include "timeline/tltime.h"

#include "dialogs/prefs/prefs.h"
#include "project/projectaccess.h"
#include "project/videoformat.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kMinTimePerPixel = 11;
constexpr int64_t kMaxLength = int64_t(1) << 62;
constexpr UINT_PTR kTimerGrow = 8, kTimerAnimate = 9, kTimerPulse = 11;

int ClampX(int64_t x) {
    return static_cast<int>(std::clamp<int64_t>(x, -16384, 16383));
}

int64_t ZoomFactorTimes2(int level) {
    if (level < 0) return 4;
    return (2 + (level % 2)) * (int64_t(1) << (level / 2)) * 2;
}

} // namespace

int TrackView_TimeToX(const CHvTrackView* view, int64_t t) {
    if (view->visibleLength == 0) return -1;
    const double v = static_cast<double>(t - view->visibleStart) * view->mappingWidth / view->visibleLength;
    return ClampX(Tl_NearestInt(std::clamp(v, -1e9, 1e9)) + TrackView_AreaRect(view).left);
}

int TrackView_TimeToXCeil(const CHvTrackView* view, int64_t t) {
    if (view->visibleLength == 0) return -1;
    const double v = static_cast<double>(t - view->visibleStart) * view->mappingWidth / view->visibleLength;
    return ClampX(Tl_CeilRound(std::clamp(v, -1e9, 1e9)) + TrackView_AreaRect(view).left);
}

int64_t TrackView_XToTime(const CHvTrackView* view, int x) {
    return view->visibleStart +
           Tl_NearestInt(static_cast<double>(x - TrackView_AreaRect(view).left) * view->visibleLength /
                         view->mappingWidth);
}

int64_t TrackView_PixelsToDuration(const CHvTrackView* view, int pixels) {
    return Tl_NearestInt(static_cast<double>(view->visibleLength) * pixels / view->mappingWidth);
}

int TrackView_DurationToPixels(const CHvTrackView* view, int64_t d) {
    if (view->visibleLength == 0) return 0;
    return static_cast<int>(Tl_NearestInt(static_cast<double>(view->mappingWidth) * d / view->visibleLength));
}

double TrackView_GetFrameDuration(const CHvTrackView* view) {
    double rate = 0;
    if (view && view->project) rate = Project_GetFrameRate(view->project, Project_GetVideoFormatIndex(view->project, 0));
    return rate > 0 ? 10000000.0 / rate : 1.0;
}

double TrackView_GetNoteLength(const CHvTrackView* view, int code) {
    const double tempo = view->ruler.tempo > 0 ? view->ruler.tempo : 120.0;
    const double beat = 6e8 / tempo;
    const double whole = (view->ruler.noteValue ? view->ruler.noteValue : 4) * beat;
    switch (code) {
        case -4: return whole / 4;
        case -8: return whole / 8;
        case -16: return whole / 16;
        case -32: return whole / 32;
        case -5: return whole / 6;
        case -9: return whole / 12;
        case -17: return whole / 24;
        case -33: return whole / 48;
        case -2: return (view->ruler.beatsPerMeasure ? view->ruler.beatsPerMeasure : 4) * beat;
        default: return 1.0;
    }
}

double TrackView_GetGridInterval(const CHvTrackView* view, int64_t setting) {
    if (setting > 0) return static_cast<double>(setting);
    if (setting == -1) return TrackView_GetFrameDuration(view);
    if (setting != 0) return TrackView_GetNoteLength(view, static_cast<int>(setting));
    return view->customGridInterval > 1 ? view->customGridInterval : 1.0;
}

void TrackView_ApplyGridSetting(CHvTrackView* view, int64_t setting) {
    view->frameDuration = TrackView_GetFrameDuration(view);
    view->gridInterval = TrackView_GetGridInterval(view, g_AppPrefs.snapToGrid ? setting : 1);
    view->quantizeFrameRate = 0;
    TrackView_Invalidate(view, 0x7FFF);
}

static int64_t QuantizeByRate(const CHvTrackView* view, int64_t t) {
    if (view->quantizeFrameRate == 0) return t;
    return Tl_FrameStart(Tl_RoundFrame(t, view->quantizeFrameRate), view->quantizeFrameRate);
}

int64_t TrackView_SnapToGrid(const CHvTrackView* view, int64_t t) {
    const double g = view->gridInterval;
    if (g != 0) {
        const int64_t o = view->ruler.offset;
        t = o + Tl_NearestInt(static_cast<double>(Tl_NearestInt((t - o) / g)) * g);
    }
    return QuantizeByRate(view, t);
}

int64_t TrackView_SnapToGridForward(const CHvTrackView* view, int64_t t) {
    const double g = view->gridInterval;
    if (g != 0) {
        const int64_t o = view->ruler.offset;
        t = o + Tl_NearestInt(static_cast<double>(Tl_CeilRound((t - o) / g)) * g);
    }
    return QuantizeByRate(view, t);
}

int64_t TrackView_SnapToGridBackward(const CHvTrackView* view, int64_t t) {
    const double g = view->gridInterval;
    if (g != 0) {
        const int64_t o = view->ruler.offset;
        const int64_t line = static_cast<int64_t>(std::nearbyint((t - o) / g - 0.499999985));
        t = o + Tl_NearestInt(static_cast<double>(line) * g);
    }
    return QuantizeByRate(view, t);
}

int64_t TrackView_SnapToGridWithin(const CHvTrackView* view, int64_t t) {
    const int64_t snapped = TrackView_SnapToGrid(view, t);
    return std::llabs(snapped - t) <= view->snapDistance ? snapped : t;
}

void TrackView_PaintGrid(CHvTrackView* view, HDC dc, const RECT* rect) {
    if (view->mappingWidth <= 0 || view->visibleLength <= 0) return;
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    const double d = view->gridInterval > 1 ? view->gridInterval : TrackView_GetGridInterval(view, prefs->gridSpacing);
    double b = d;
    if (b <= 1) {
        // The ruler's own grid: one line per second at usual zoom levels, widened to stay visible.
        b = 10000000.0;
    }
    const double tpp = view->timePerPixel > 0 ? view->timePerPixel : 1;
    if (prefs->minimumVisibleGrid > b / tpp) b = (std::trunc(prefs->minimumVisibleGrid * tpp / b) + 1) * b;
    if (b / tpp < 4) return;
    const bool solid = prefs->enableSnapping && prefs->snapToGrid;
    HBRUSH brush = CreateSolidBrush(solid ? RGB(92, 92, 100) : RGB(70, 70, 78));
    HGDIOBJ old = SelectObject(dc, brush);
    const double origin = static_cast<double>(view->ruler.offset);
    const double base = origin - std::trunc(origin / b) * b;
    const int64_t first = static_cast<int64_t>(std::trunc(view->visibleStart / b));
    const int64_t count = static_cast<int64_t>(std::trunc(view->visibleLength / b)) + 3;
    for (int64_t i = first; i < first + count; ++i) {
        const int x = TrackView_TimeToX(view, static_cast<int64_t>(base + i * b + 0.5));
        if (x < rect->left || x >= rect->right) continue;
        PatBlt(dc, x, rect->top, 1, rect->bottom - rect->top, PATCOPY);
    }
    SelectObject(dc, old);
    DeleteObject(brush);
}

void TrackView_SetVisibleRange(CHvTrackView* view, int64_t start, int64_t length, uint32_t flags) {
    start = std::max<int64_t>(0, start);
    const int64_t w = view->mappingWidth;
    if (view->timelineLength < 1) {
        start = 0;
        length = 0;
    } else {
        length = std::max<int64_t>(0, length);
        if (length < w * kMinTimePerPixel)
            length = w * kMinTimePerPixel;
        else
            length = std::min(view->timelineLength, length);
        if (flags & 8) {
            if (view->timelineLength < start + length / 4) start = std::max<int64_t>(0, view->timelineLength - length / 4);
        } else if (view->timelineLength < start + length) {
            start = std::max<int64_t>(0, view->timelineLength - length);
        }
    }
    if (flags & 1) {
        if (length != view->visibleLength) view->flagsA &= ~TVF_NOTMOVED;
    } else {
        TrackView_Detach(view);
    }
    if ((flags & 2) && start == view->visibleStart && length == view->visibleLength) {
        TrackView_RestartCaretBlink(view);
        return;
    }
    if (view->host && view->host->visibleRangeFilter) view->host->visibleRangeFilter(view, &start, &length);
    view->maxZoomLevel = TrackView_GetZoomLevelForLength(view, view->timelineLength);
    view->zoomLevel = TrackView_GetZoomLevelForLength(view, length);
    view->backLayoutChanged = 1;
    uint32_t mask = 0x41FF;
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    if (view->window && !(view->flagsA & TVF_NOSCROLLWINDOW) && prefs->useScrollWindowEx &&
        length == view->visibleLength && length != 0 && std::llabs(start - view->visibleStart) <= length &&
        view->freezeCount == 0 && !view->backDC) {
        const int64_t oldPx = Tl_NearestInt(static_cast<double>(view->visibleStart) * w / length);
        const int64_t newPx = Tl_NearestInt(static_cast<double>(start) * w / length);
        const int d = static_cast<int>(oldPx - newPx);
        const TrackViewPane& area = view->paneRecords[0];
        if (d != 0 && std::abs(d) < area.width * 9 / 10) {
            RECT scroll = area.rect;
            ScrollWindowEx(view->window, d, 0, &scroll, &scroll, nullptr, nullptr, SW_INVALIDATE);
            view->scrollPhase = ((view->scrollPhase + d) % 4096 + 4096) % 4096;
            if (view->playLineX != -32767) {
                view->playLineX += d;
                if (view->playLineX < area.rect.left || view->playLineX >= area.rect.right) view->playLineX = -32767;
            }
            view->selectionX += d;
            mask = 0xC1FF;
        }
    }
    view->visibleStart = start;
    view->visibleLength = length;
    view->timePerPixel = static_cast<double>(length) / w;
    view->snapDistance = Tl_NearestInt(static_cast<double>(prefs->snapWidthInPixels) * length / w);
    TrackView_RestartCaretBlink(view);
    TrackView_Invalidate(view, mask);
}

void TrackView_ScrollToPosition(CHvTrackView* view, int mode) {
    const int64_t p = TrackView_GetPosition(view);
    const int64_t S = view->visibleStart, L = view->visibleLength;
    if (L == 0) return;
    if (mode == 15) {
        if (p >= S && p <= S + L - 1) return;
        const int64_t start = p < S ? std::max<int64_t>(0, p - L / 10) : p + L / 10 - L;
        TrackView_SetVisibleRange(view, start, L, 2);
        return;
    }
    const int64_t m = (mode & 4) ? L / 10 : 0;
    int64_t start;
    if (mode & 1)
        start = p - m;
    else if (mode & 2)
        start = p + m - L;
    else
        start = p - L / 2;
    TrackView_SetVisibleRange(view, std::max<int64_t>(0, start), L, 3);
}

void TrackView_ShowPosition(CHvTrackView* view, int centre) {
    TrackView_ScrollToPosition(view, centre ? 0 : 15);
}

void TrackView_FollowPlayPosition(CHvTrackView* view) {
    view->flagsA &= ~TVF_DETACHED;
    TrackView_ScrollToPosition(view, 0);
}

int TrackView_ScrollBy(CHvTrackView* view, int64_t dt, int dy) {
    int changed = 0;
    if (dt != 0) {
        int64_t start = view->visibleStart + dt;
        if (dt < 0 && -dt >= view->visibleStart) start = 0;
        const bool pastEnd = view->paneRecords[0].flags & TVPANEF_PASTEND;
        if (!pastEnd) start = std::min(start, std::max<int64_t>(0, view->timelineLength - view->visibleLength));
        if (start != view->visibleStart) {
            TrackView_SetVisibleRange(view, start, view->visibleLength, pastEnd ? 8 : 0);
            changed = 1;
        }
    }
    if (dy != 0) {
        int position = std::max(0, view->vposition + dy);
        position = std::min(position, std::max(0, view->vmaxPosition));
        if (position != view->vposition) {
            TrackView_SetVerticalRangeVia(view, position, view->vvisibleHeight, 0);
            changed = 1;
        }
    }
    return changed;
}

int TrackView_ScrollByPixels(CHvTrackView* view, int dx, int dy) {
    int64_t dt = 0;
    if (view->visibleLength && view->mappingWidth)
        dt = std::llround(static_cast<double>(view->visibleLength) * dx / view->mappingWidth);
    int rows = 0;
    if (view->vvisibleHeight && view->vmappingHeight) {
        const int64_t product = static_cast<int64_t>(view->vvisibleHeight) * dy;
        const int64_t half = view->vmappingHeight / 2;
        rows = static_cast<int>((product + (product < 0 ? -half : half)) / view->vmappingHeight);
    }
    return dt || rows ? TrackView_ScrollBy(view, dt, rows) : 0;
}

void TrackView_SetProjectLength(CHvTrackView* view, int64_t length) {
    length = std::clamp<int64_t>(length, 0, kMaxLength);
    if (length == view->timelineLength) return;
    const int64_t old = view->timelineLength;
    int64_t start = view->visibleStart, visible = view->visibleLength;
    if (length != 0 && !(visible > 0 && old >= visible)) {
        start = 0;
        visible = length;
    }
    view->timelineLength = length;
    TrackView_SetVisibleRange(view, start, visible, (view->paneRecords[0].flags & TVPANEF_PASTEND) ? 9 : 1);
}

int64_t TrackView_GetLevelLength(const CHvTrackView* view, int level) {
    const int64_t length = ZoomFactorTimes2(level) * view->mappingWidth * kMinTimePerPixel / 4;
    return std::min(view->timelineLength, length);
}

int TrackView_GetZoomLevelForLength(const CHvTrackView* view, int64_t t) {
    const double units = static_cast<double>(view->mappingWidth) * kMinTimePerPixel;
    int64_t c = static_cast<int64_t>(std::trunc(t / units * 2 + 0.5));
    if (c < 2) return 0;
    int i = 0;
    while (c > 3) {
        c /= 2;
        i += 2;
    }
    if (c > 2) ++i;
    if (t == view->timelineLength && ZoomFactorTimes2(i) * view->mappingWidth * kMinTimePerPixel / 4 < t) ++i;
    return i;
}

static void ZoomToLevel(CHvTrackView* view, int level) {
    int64_t length = ZoomFactorTimes2(level) * view->mappingWidth * kMinTimePerPixel / 4;
    length = std::min(view->timelineLength, length);
    length = std::max<int64_t>(length, view->paneRecords[0].width);
    const int64_t position = TrackView_GetPosition(view);
    TrackView_SetVisibleRange(view, std::max<int64_t>(0, position - length / 2), length, 1);
    TrackView_ScrollToPosition(view, 0);
}

int TrackView_ZoomBy(CHvTrackView* view, int horizontal, int vertical) {
    int changed = 0;
    if (horizontal) {
        int level;
        if (static_cast<uint32_t>(horizontal) == 0x80000001u)
            level = view->maxZoomLevel;
        else if (horizontal == 0x7FFFFFFF)
            level = 0;
        else
            level = std::clamp(view->zoomLevel + horizontal, 0, view->maxZoomLevel);
        if (level != view->zoomLevel) {
            view->zoomLevel = level;
            int64_t length = std::min(view->timelineLength,
                                      ZoomFactorTimes2(level) * view->mappingWidth * kMinTimePerPixel / 4);
            length = std::max<int64_t>(view->paneRecords[0].width, length);
            const int64_t position = TrackView_GetPosition(view);
            TrackView_SetVisibleRange(view,
                                      std::min(std::max<int64_t>(0, position - length / 2), view->timelineLength),
                                      length, 1);
            changed = 1;
        }
    }
    (void)vertical;
    return changed;
}

void TrackView_ZoomStep(CHvTrackView* view, int in, int shift, int ctrl, int alt) {
    if (shift && !ctrl) {
        if (view->host && view->host->vzoomStep)
            view->host->vzoomStep(view, in ? -1 : 1);
        else
            TrackView_ZoomBy(view, 0, in ? -1 : 1);
        return;
    }
    int64_t length;
    const int64_t w = view->mappingWidth;
    if (ctrl) {
        if (view->selectionLength != 0 && TrackView_ZoomToSelection(view)) return;
        if (in) {
            length = w * 58049;
            if (view->visibleLength < length * 11 / 10) length = w * kMinTimePerPixel;
        } else {
            length = view->timelineLength;
        }
    } else {
        if (in && alt && !(view->flagsB & TVFB_FRAMESSKIPPED)) return;
        const int level = std::max(0, view->zoomLevel + (in ? -1 : 1));
        length = ZoomFactorTimes2(level) * w * kMinTimePerPixel / 4;
    }
    length = std::max<int64_t>(length, w);
    const int64_t position = TrackView_GetPosition(view);
    TrackView_SetVisibleRange(view, std::max<int64_t>(0, position - length / 2), length, 1);
    TrackView_ScrollToPosition(view, 0);
}

int TrackView_ZoomToSelection(CHvTrackView* view) {
    if (view->paneRecords[TVPANE_HSCROLL].flags & TVPANEF_DISABLED) return 0;
    int64_t start, length;
    TrackView_GetSelectionRange(view, &start, &length);
    if (length <= 0) return 0;
    const int64_t area = view->paneRecords[0].width;
    start = std::max<int64_t>(0, start - (area - view->mappingWidth) * length / view->mappingWidth / 2);
    if (start == view->visibleStart && length == view->visibleLength) return 0;
    TrackView_SetVisibleRange(view, start, length, 1);
    return 1;
}

LRESULT TrackView_OnWheel(CHvTrackView* view, HWND, UINT, WPARAM wParam, LPARAM lParam) {
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    if (delta == 0) return 0;
    const int notches = std::abs(delta) >= 120 ? std::abs(delta) / 120 : 1;
    const bool forward = delta >= 0;
    const UINT keys = GET_KEYSTATE_WPARAM(wParam);
    bool ctrl = keys & MK_CONTROL;
    if (ctrl && g_AppPrefs.supportKeyboardZoomSlider && GetKeyState(VK_CONTROL) >= 0) ctrl = false;
    const bool shift = keys & MK_SHIFT;
    (void)lParam;
    const int64_t L = view->visibleLength;
    if (shift && ctrl) {
        // One jog step per notch: a trim of a running edge edit, a nudge of the cursor, or a playback rate step.
        if (g_TrackViewJog)
            for (int i = 0; i < notches; ++i) g_TrackViewJog(view, 1, forward, 0, 0, 0, GetKeyState(VK_MENU) < 0);
        return 0;
    }
    if (shift) {
        TrackView_ScrollBy(view, (forward ? -1 : 1) * notches * (L - 9 * L / 10), 0);
        return 0;
    }
    if (ctrl) {
        TrackView_ScrollBy(view, 0, (forward ? -1 : 1) * notches * std::max(1, view->vlineStep ? view->vlineStep : 24));
        return 0;
    }
    if (view->paneRecords[TVPANE_HSCROLL].flags & TVPANEF_DISABLED) return 0;
    const int level = std::max(0, view->zoomLevel + (forward ? -notches : notches));
    ZoomToLevel(view, level);
    return 0;
}

void TrackView_SetVerticalRange(CHvTrackView* view, int position, int height, uint32_t flags) {
    if (flags & 4) view->vvisibleHeight = height;
    const int C = view->contentHeight;
    int h = view->paneRecords[0].height, p = 0;
    if (C > 0) {
        if (height >= h) h = std::min(C, height);
        p = std::max(0, position);
        if (p + h > C) p = std::max(0, C - h);
    } else {
        h = view->paneRecords[0].height;
    }
    view->vposition = p;
    view->vvisibleHeight = h;
    view->vmaxPosition = std::max(0, C - h);
    view->vratio = static_cast<double>(h) / std::max(1, view->vmappingHeight);
    view->backLayoutChanged = 1;
    TrackView_RestartCaretBlink(view);
    TrackView_Invalidate(view, 0x7800);
}

void TrackView_SetVerticalRangeVia(CHvTrackView* view, int position, int height, uint32_t flags) {
    position = std::max(0, position);
    height = std::max(0, height);
    if (view->host && view->host->vrangeSet)
        view->host->vrangeSet(view, position, height, flags);
    else
        TrackView_SetVerticalRange(view, position, height, flags);
}

void TrackView_SetContentHeight(CHvTrackView* view, int height) {
    height = std::clamp(height, 0, 0x70000000);
    if (height == view->contentHeight) return;
    view->contentHeight = height;
    TrackView_SetVerticalRangeVia(view, view->vposition, view->paneRecords[0].height, 1);
}

void TrackView_OnAnimationTimer(CHvTrackView* view, UINT_PTR id) {
    if (id == kTimerGrow) {
        view->lengthGrowStep = std::max(view->lengthGrowStep, (view->timelineLength - view->visibleLength) / 5);
        const int64_t length = std::max<int64_t>(view->mappingWidth, view->visibleLength + view->lengthGrowStep);
        TrackView_SetVisibleRange(view, view->visibleStart, length, 1);
        if (length >= view->timelineLength) {
            view->flagsB &= ~TVFB_GROWTIMER;
            KillTimer(view->window, kTimerGrow);
        }
    } else if (id == kTimerAnimate || id == kTimerPulse) {
        KillTimer(view->window, id);
    }
}
