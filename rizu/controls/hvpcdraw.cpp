#include "rizu/controls/hvpcdraw.h"

#include <algorithm>
#include <cmath>

COLORREF HvPropertyCtl_Blend(COLORREF a, COLORREF b, int percentB) {
    auto mix = [&](int ca, int cb) { return (ca * (100 - percentB) + cb * percentB + 50) / 100; };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
               mix(GetBValue(a), GetBValue(b)));
}

void HvPropertyCtl_DefaultColors(bool colorScheme, HVPROPCOLORS* c) {
    if (colorScheme) {
        *c = {RGB(45, 45, 48),    RGB(230, 230, 230), RGB(37, 37, 38),    RGB(51, 51, 55),
              RGB(240, 240, 240), RGB(63, 63, 70),    RGB(0, 122, 204),   RGB(255, 255, 255),
              RGB(63, 63, 70),    RGB(230, 230, 230), RGB(120, 120, 120), RGB(150, 150, 150)};
        return;
    }
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    c->window = window;
    c->text = GetSysColor(COLOR_WINDOWTEXT);
    c->gutter = HvPropertyCtl_Blend(window, face, 100);
    c->groupBack = HvPropertyCtl_Blend(window, face, 100);
    c->groupText = GetSysColor(COLOR_WINDOWTEXT);
    c->grid = HvPropertyCtl_Blend(window, face, 100);
    c->selBack = GetSysColor(COLOR_HIGHLIGHT);
    c->selText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    c->selInactiveBack = HvPropertyCtl_Blend(face, GetSysColor(COLOR_BTNSHADOW), 25);
    c->selInactiveText = GetSysColor(COLOR_WINDOWTEXT);
    c->disabledText = GetSysColor(COLOR_GRAYTEXT);
    c->defaultText = HvPropertyCtl_Blend(GetSysColor(COLOR_WINDOWTEXT), window, 45);
}

void HvPropertyCtl_FillRect(HDC dc, const RECT& rect, COLORREF color) {
    const COLORREF old = SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

void HvPropertyCtl_FrameRect(HDC dc, const RECT& r, COLORREF color) {
    HvPropertyCtl_FillRect(dc, {r.left, r.top, r.right, r.top + 1}, color);
    HvPropertyCtl_FillRect(dc, {r.left, r.bottom - 1, r.right, r.bottom}, color);
    HvPropertyCtl_FillRect(dc, {r.left, r.top, r.left + 1, r.bottom}, color);
    HvPropertyCtl_FillRect(dc, {r.right - 1, r.top, r.right, r.bottom}, color);
}

namespace {

void Triangle(HDC dc, const POINT* points, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, points, 3);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

} // namespace

void HvPropertyCtl_DrawExpandGlyph(HDC dc, const RECT& r, bool expanded, COLORREF color) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    if (expanded) {
        const POINT p[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
        Triangle(dc, p, color);
    } else {
        const POINT p[3] = {{cx - 2, cy - 4}, {cx - 2, cy + 4}, {cx + 2, cy}};
        Triangle(dc, p, color);
    }
}

void HvPropertyCtl_DrawDropArrow(HDC dc, const RECT& r, COLORREF color) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const POINT p[3] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
    Triangle(dc, p, color);
}

void HvPropertyCtl_DrawSwatch(HDC dc, const RECT& r, tHVRGBA color, COLORREF frame) {
    RECT inner = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    // Checkerboard under a translucent colour, blended by hand so that any DC shows it.
    const int cell = 4;
    for (int y = inner.top; y < inner.bottom; y += cell)
        for (int x = inner.left; x < inner.right; x += cell) {
            const bool dark = (((x - inner.left) / cell) + ((y - inner.top) / cell)) & 1;
            const int back = dark ? 153 : 255;
            auto over = [&](int c) { return (c * color.a + back * (255 - color.a) + 127) / 255; };
            RECT cellRect = {x, y, std::min<LONG>(x + cell, inner.right),
                             std::min<LONG>(y + cell, inner.bottom)};
            HvPropertyCtl_FillRect(dc, cellRect, RGB(over(color.r), over(color.g), over(color.b)));
        }
    HvPropertyCtl_FrameRect(dc, r, frame);
}

tHVRGBA HvPropertyCtl_ToBytes(const tHVDIBPIXEL& c) {
    auto byte = [](float v) {
        return static_cast<BYTE>(std::lround(std::clamp(static_cast<double>(v), 0.0, 1.0) * 255.0));
    };
    tHVRGBA out;
    out.b = byte(c.b);
    out.g = byte(c.g);
    out.r = byte(c.r);
    out.a = byte(c.a);
    return out;
}

tHVDIBPIXEL HvPropertyCtl_ToFloats(tHVRGBA c) {
    return {c.b / 255.0f, c.g / 255.0f, c.r / 255.0f, c.a / 255.0f};
}
