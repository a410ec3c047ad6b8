#include "audio/envelope_draw.h"

#include "audio/envelope_edit.h"
#include "audio/envelope_eval.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kHitRadius = 5;
constexpr int kGdiLimitLow = -8192, kGdiLimitHigh = 8191;

int RoundHalfUp(double v) {
    return int(std::floor(v + 0.5));
}

int ViewWidth(const tHVENVELOPESET* set) {
    return set->viewRect[2] - set->viewRect[0];
}

tHVENVELOPE_PT* Points(const tHVENVELOPE* envelope) {
    return HvEnvelope_Points(envelope);
}

// The drawn y of a segment from (x0, y0) to (x1, y1) at x, truncated as the line hit test measures it.
int CurveY(int curve, int x, int x0, int y0, int x1, int y1) {
    const double dx = double(x1 - x0), dy = double(y1 - y0);
    const double h = (x - x0) / dx;
    switch (curve) {
        case kHvCurveHold:
            return y0;
        case kHvCurveFast: {
            const double r = (x - x1) / dx;
            return int(y1 - r * r * dy);
        }
        case kHvCurveSmooth:
            return int(y0 + (3 * h * h - 2 * h * h * h) * dy);
        case kHvCurveSharp:
            return int(y0 + (4 * h * h * h - 6 * h * h + 3 * h) * dy);
        case kHvCurveSlow:
            return int(y0 + h * h * dy);
        default:
            return int(y0 + dy / dx * (x - x0));
    }
}

} // namespace

int HvEnvelopeSet_ValueToPixel(const tHVENVELOPESET* set, const tHVENVELOPE* envelope, double value) {
    const int h = set->viewRect[3] - set->viewRect[1] - 2;
    const double range = double(envelope->maximum) - envelope->minimum;
    if (h <= 0 || range == 0.0) return set->viewRect[1];
    return set->viewRect[3] - RoundHalfUp(h / range * (value - envelope->minimum)) - 1;
}

void HvEnvelopeSet_PixelToPoint(const tHVENVELOPESET* set, const tHVENVELOPE* envelope, POINT pixel,
                                tHVENVELOPE_PT* point) {
    *point = tHVENVELOPE_PT{};
    const int width = ViewWidth(set);
    const int64_t timeline =
        width <= 0 ? set->viewStart
                   : set->viewStart + ((pixel.x - set->viewRect[0]) * set->viewSpan + width / 2) / width;
    point->time = HvEnvelopeSet_TimelineToLocal(set, timeline);
    const int h = set->viewRect[3] - set->viewRect[1] - 2;
    const double range = double(envelope->maximum) - envelope->minimum;
    double v = h <= 0 ? envelope->minimum : (set->viewRect[3] - pixel.y - 1) * range / h + envelope->minimum;
    if (envelope->type > 300 && envelope->type <= 400) {
        const int kind = envelope->paramDataType;
        if (kind == 0 || kind == 2 || kind == 3) v = std::floor(v + 0.5);
        if (kind == 2)
            v = v > (double(envelope->minimum) + envelope->maximum) / 2 ? envelope->maximum
                                                                        : envelope->minimum;
    }
    point->value = float(std::clamp(v, double(envelope->minimum), double(envelope->maximum)));
}

int64_t HvEnvelopeSet_PixelsToTime(const tHVENVELOPESET* set, int pixels) {
    const int width = ViewWidth(set);
    return width <= 0 ? 0 : (set->viewSpan * pixels + width / 2) / width;
}

int HvEnvelopeSet_PointToPixel(const tHVENVELOPESET* set, const tHVENVELOPE* envelope, int index,
                               POINT* pixel, int clampToLength) {
    const int count = HvEnvelope_PointCount(envelope);
    if (count <= 0) {
        *pixel = POINT{set->viewRect[0], set->viewRect[3] - 1};
        return pixel->y;
    }
    index = std::clamp(index, 0, count - 1);
    const tHVENVELOPE_PT& p = Points(envelope)[index];
    int64_t time = p.time;
    if (clampToLength && set->ownerLength > 0) time = std::min(time, set->ownerLength);
    double value = p.value;
    // GDI draws within 16-bit coordinates: a point far outside the view stands at the limit with the value
    // its segment has there, so the visible part of the line keeps its slope.
    const int64_t lowTime = HvEnvelopeSet_TimelineToLocal(
        set, set->viewStart + HvEnvelopeSet_PixelsToTime(set, kGdiLimitLow - set->viewRect[0]));
    const int64_t highTime = HvEnvelopeSet_TimelineToLocal(
        set, set->viewStart + HvEnvelopeSet_PixelsToTime(set, kGdiLimitHigh - set->viewRect[0]));
    if (ViewWidth(set) > 0 && time < lowTime) {
        value = HvEnvelope_SegmentValue(envelope, index, lowTime);
        time = lowTime;
    } else if (ViewWidth(set) > 0 && time > highTime && index > 0) {
        value = HvEnvelope_SegmentValue(envelope, index - 1, highTime);
        time = highTime;
    }
    pixel->x = std::clamp(HvEnvelopeSet_TimeToPixel(set, time), kGdiLimitLow, kGdiLimitHigh);
    pixel->y = HvEnvelopeSet_ValueToPixel(set, envelope, value);
    return pixel->y;
}

int HvEnvelopeSet_HitPoint(const tHVENVELOPESET* set, const tHVENVELOPE* envelope, POINT pixel,
                           POINT* offset) {
    const int count = HvEnvelope_PointCount(envelope);
    for (int i = 0; i < count; ++i) {
        POINT at;
        HvEnvelopeSet_PointToPixel(set, envelope, i, &at, 1);
        if (at.x >= pixel.x - kHitRadius && at.x < pixel.x + kHitRadius && at.y >= pixel.y - kHitRadius &&
            at.y < pixel.y + kHitRadius) {
            if (offset) *offset = POINT{at.x - pixel.x, at.y - pixel.y};
            return i;
        }
    }
    return -1;
}

int HvEnvelopeSet_HitLine(const tHVENVELOPESET* set, const tHVENVELOPE* envelope, POINT pixel, int* segment,
                          int* offset) {
    const int count = HvEnvelope_PointCount(envelope);
    if (count <= 0) return 0;
    POINT last;
    HvEnvelopeSet_PointToPixel(set, envelope, count - 1, &last, 1);
    if (pixel.x >= last.x) {
        if (std::abs(pixel.y - last.y) > kHitRadius) return 0;
        if (segment) *segment = count - 1;
        if (offset) *offset = last.y - pixel.y;
        return 1;
    }
    const tHVENVELOPE_PT* p = Points(envelope);
    const int64_t viewLocal = HvEnvelopeSet_TimelineToLocal(set, set->viewStart);
    POINT a{}, b{};
    int i = 1;
    for (; i < count; ++i) {
        if (p[i].time < viewLocal) continue;
        HvEnvelopeSet_PointToPixel(set, envelope, i, &b, 1);
        if (b.x > pixel.x) break;
    }
    if (i >= count) return 0;
    HvEnvelopeSet_PointToPixel(set, envelope, i - 1, &a, 1);
    if (pixel.x - kHitRadius < a.x) return 0;
    int y;
    if (b.x == a.x) {
        if (pixel.y < std::min(a.y, b.y) - kHitRadius || pixel.y > std::max(a.y, b.y) + kHitRadius) return 0;
        y = pixel.y;
    } else {
        y = CurveY(p[i - 1].curve, pixel.x, a.x, a.y, b.x, b.y);
        if (std::abs(y - pixel.y) > kHitRadius) return 0;
    }
    if (segment) *segment = i - 1;
    if (offset) *offset = y - pixel.y;
    return 1;
}

int HvEnvelopeSet_HitSelectedSpan(const tHVENVELOPESET* set, const tHVENVELOPE* envelope, int x) {
    if (!set->selectionCount || HvEnvelopeSet_GetSelectedEnvelope(set) != envelope) return 0;
    POINT first, last;
    HvEnvelopeSet_PointToPixel(set, envelope, set->selectionStart, &first, 1);
    HvEnvelopeSet_PointToPixel(set, envelope, set->selectionStart + set->selectionCount - 1, &last, 1);
    return x >= first.x && x <= last.x;
}

int HvEnvelopeSet_HitEnvelope(const tHVENVELOPESET* set, const tHVENVELOPE* envelope, POINT pixel) {
    if (!envelope || (envelope->flags & HVENVELOPE_F_HIDDEN)) return HVENVHIT_NONE;
    const int point = HvEnvelopeSet_HitPoint(set, envelope, pixel, nullptr);
    if (point >= 0)
        return HvEnvelope_IsPointSelected(point, envelope, set) ? HVENVHIT_SELECTED : HVENVHIT_POINT;
    if (pixel.x < set->viewRect[2] && HvEnvelopeSet_HitLine(set, envelope, pixel, nullptr, nullptr))
        return HvEnvelopeSet_HitSelectedSpan(set, envelope, pixel.x) ? HVENVHIT_SELECTED : HVENVHIT_LINE;
    return HVENVHIT_NONE;
}

int HvEnvelopeSet_HitTest(tHVENVELOPESET* set, POINT pixel, int index) {
    if (ViewWidth(set) <= 0) return HVENVHIT_NONE;
    const int first = index < 0 ? set->selectedEnvelope : index;
    int hit = HvEnvelopeSet_HitEnvelope(set, HvEnvelopeSet_GetAt(set, first), pixel);
    if (hit) {
        set->hotEnvelope = first;
        return hit;
    }
    if (index < 0) {
        const int count = HvEnvelopeSet_GetCount(set);
        for (int i = 0; i < count; ++i) {
            if (i == first) continue;
            hit = HvEnvelopeSet_HitEnvelope(set, HvEnvelopeSet_GetAt(set, i), pixel);
            if (hit) {
                set->hotEnvelope = i;
                return hit;
            }
        }
    }
    set->hotEnvelope = set->selectedEnvelope;
    return HVENVHIT_NONE;
}

int HvEnvelope_ColorIndex(int type) {
    if (type == 1 || type == 96 || type == 97 || type == 101) return 1;
    if (type >= 3 && type <= 28) return (type - 3) % 4 + 6;
    if (type >= 64 && type <= 95) return (type - 64) % 4 + 2;
    if (type >= 301 && type <= 400) return (type - 301) % 10 + 10;
    switch (type) {
        case 29:
            return 20;
        case 30:
            return 21;
        case 31:
            return 26;
        case 32:
            return 23;
        case 33:
            return 24;
        case 200:
            return 25;
        case 202:
            return 22;
        default:
            return 0;
    }
}

COLORREF HvEnvelope_Color(int index, bool ownerSelected) {
    // Volume blue, pan red, busses and sends in greens and ambers, effect parameters in a wheel of hues,
    // video envelopes in their own hues; an owner drawn as selected lightens its envelopes' lines.
    static const COLORREF kColors[27] = {
        RGB(0, 70, 220),   RGB(220, 40, 40), RGB(0, 150, 60),  RGB(170, 120, 0),  RGB(0, 140, 140),
        RGB(120, 60, 170), RGB(0, 120, 200), RGB(200, 90, 0),  RGB(90, 140, 0),   RGB(160, 0, 120),
        RGB(200, 0, 0),    RGB(0, 160, 0),   RGB(0, 0, 200),   RGB(180, 140, 0),  RGB(0, 150, 170),
        RGB(170, 0, 170),  RGB(220, 110, 0), RGB(60, 120, 60), RGB(90, 90, 200),  RGB(150, 70, 40),
        RGB(0, 90, 200),   RGB(110, 0, 160), RGB(0, 130, 90),  RGB(190, 60, 110), RGB(80, 80, 80),
        RGB(120, 100, 0),  RGB(200, 0, 60)};
    const COLORREF c = kColors[std::clamp(index, 0, 26)];
    if (!ownerSelected) return c;
    return RGB(std::min(255, GetRValue(c) + 50), std::min(255, GetGValue(c) + 50),
               std::min(255, GetBValue(c) + 50));
}

namespace {

void DrawSegment(HDC dc, int curve, POINT a, POINT b) {
    if (curve == kHvCurveHold) {
        LineTo(dc, b.x, a.y);
        LineTo(dc, b.x, b.y);
        return;
    }
    if (curve == kHvCurveLinear || b.x - a.x < 3) {
        LineTo(dc, b.x, b.y);
        return;
    }
    // A curve as a polyline of two-pixel steps along its own shape.
    std::vector<POINT> line;
    for (int x = a.x + 2; x < b.x; x += 2)
        line.push_back(POINT{
            x, a.y + RoundHalfUp(HvEnvelope_CurveShape(curve, double(x - a.x) / (b.x - a.x)) * (b.y - a.y))});
    line.push_back(b);
    PolylineTo(dc, line.data(), DWORD(line.size()));
}

void DrawHandle(HDC dc, POINT at, int size, COLORREF colour, bool selected, const RECT& clip) {
    RECT box{at.x - size / 2, at.y - size / 2, at.x - size / 2 + size, at.y - size / 2 + size};
    RECT shown;
    if (!IntersectRect(&shown, &box, &clip)) return;
    HBRUSH edge = CreateSolidBrush(selected ? RGB(0, 0, 0) : colour);
    HBRUSH fill = CreateSolidBrush(selected ? RGB(255, 255, 0) : RGB(255, 255, 255));
    FillRect(dc, &shown, edge);
    RECT inner{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    if (IntersectRect(&shown, &inner, &clip)) FillRect(dc, &shown, fill);
    DeleteObject(edge);
    DeleteObject(fill);
}

void DrawEnvelope(tHVENVELOPESET* set, tHVENVELOPE* envelope, HDC dc, const RECT& clip, int width,
                  COLORREF colour, int dy, bool handles) {
    const int count = HvEnvelope_PointCount(envelope);
    if (count <= 0) return;
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    const tHVENVELOPE_PT* p = Points(envelope);
    const int64_t viewEnd = HvEnvelopeSet_TimelineToLocal(set, set->viewStart + set->viewSpan);
    std::vector<int> drawn;
    POINT a;
    HvEnvelopeSet_PointToPixel(set, envelope, 0, &a, 1);
    a.y += dy;
    MoveToEx(dc, a.x, a.y, nullptr);
    int i = 0;
    for (; i + 1 < count; ++i) {
        POINT b;
        HvEnvelopeSet_PointToPixel(set, envelope, i + 1, &b, 1);
        b.y += dy;
        if (b.x >= clip.left) {
            DrawSegment(dc, p[i].curve, a, b);
            drawn.push_back(i);
        } else {
            MoveToEx(dc, b.x, b.y, nullptr);
        }
        a = b;
        if (p[i + 1].time >= viewEnd) break;
    }
    if (i + 1 >= count) {
        LineTo(dc, clip.right, a.y);
        drawn.push_back(count - 1);
    } else {
        drawn.push_back(i + 1);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
    if (!handles) return;
    const RECT view{set->viewRect[0], set->viewRect[1], set->viewRect[2], set->viewRect[3]};
    RECT handleClip;
    IntersectRect(&handleClip, &view, &clip);
    for (int k : drawn) {
        POINT at;
        HvEnvelopeSet_PointToPixel(set, envelope, k, &at, 1);
        if (at.x + 4 < clip.left) continue;
        DrawHandle(dc, at, width == 2 ? 8 : 6, colour, HvEnvelope_IsPointSelected(k, envelope, set) != 0,
                   handleClip);
    }
}

} // namespace

void HvEnvelopeSet_Draw(tHVENVELOPESET* set, HDC dc, void* view, const RECT* viewRect, int64_t viewStart,
                        int64_t viewSpan, const RECT* update, int ownerSelected) {
    const int count = HvEnvelopeSet_GetCount(set);
    if (count <= 0) return;
    set->view = view;
    set->viewRect[0] = viewRect->left, set->viewRect[1] = viewRect->top;
    set->viewRect[2] = viewRect->right, set->viewRect[3] = viewRect->bottom;
    set->viewStart = viewStart;
    set->viewSpan = viewSpan;
    RECT clip = update ? *update : *viewRect;
    InflateRect(&clip, kHitRadius, 0);
    if (!IntersectRect(&clip, &clip, viewRect)) return;
    // The selected envelope is drawn last, over the others.
    std::vector<int> order;
    for (int i = 0; i < count; ++i)
        if (i != set->selectedEnvelope) order.push_back(i);
    if (set->selectedEnvelope >= 0 && set->selectedEnvelope < count) order.push_back(set->selectedEnvelope);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, viewRect->left, viewRect->top, viewRect->right, viewRect->bottom);
    for (int i : order) {
        tHVENVELOPE* envelope = HvEnvelopeSet_GetAt(set, i);
        if (!envelope || !envelope->working || (envelope->flags & HVENVELOPE_F_HIDDEN)) continue;
        const bool selected = i == set->selectedEnvelope;
        DrawEnvelope(set, envelope, dc, clip, selected ? 2 : 1,
                     HvEnvelope_Color(HvEnvelope_ColorIndex(envelope->type), ownerSelected != 0), 0, true);
    }
    RestoreDC(dc, saved);
}
