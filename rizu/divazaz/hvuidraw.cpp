#include "rizu/divazaz/hvuidraw.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace {

// The dotted-frame brush: a one-pixel checkerboard, made once and kept for the process.
struct DottedBrush {
    HBRUSH brush = nullptr;
    ~DottedBrush() {
        if (brush) DeleteObject(brush);
    }
    HBRUSH Get() {
        if (brush) return brush;
        const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
        HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
        if (!pattern) return nullptr;
        brush = CreatePatternBrush(pattern);
        DeleteObject(pattern);
        return brush;
    }
};
DottedBrush g_dotted;

void FillSolid(HDC hdc, const RECT& r, COLORREF color) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    SetBkColor(hdc, color);
    ExtTextOutW(hdc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// The four pieces of the band between two rectangles.
void FramePieces(const RECT& o, const RECT& i, RECT pieces[4]) {
    pieces[0] = {o.left, o.top, o.right, i.top};
    pieces[1] = {o.left, i.bottom, o.right, o.bottom};
    pieces[2] = {o.left, i.top, i.left, i.bottom};
    pieces[3] = {i.right, i.top, o.right, i.bottom};
}

} // namespace

COLORREF HvUI_BlendColor(COLORREF a, COLORREF b, int weight) {
    weight &= 0xFF;
    COLORREF out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        const int t = weight * (cb - ca) + 128;
        const int c = std::clamp(ca + ((t + (t >> 8)) >> 8), 0, 255);
        out |= static_cast<COLORREF>(c) << shift;
    }
    return out;
}

void HvUI_DrawRoundCorner(HDC hdc, const RECT* square, POINT centre, double r, COLORREF inside, COLORREF outside) {
    if (!hdc || !square || r < 0 || IsRectEmpty(square)) return;
    const COLORREF background = GetBkColor(hdc);
    for (int y = square->top; y < square->bottom; ++y) {
        int runStart = square->left;
        int runKind = -1; // 0 inside, 1 outside
        auto flush = [&](int end) {
            if (runKind >= 0 && end > runStart) FillSolid(hdc, {runStart, y, end, y + 1}, runKind ? outside : inside);
        };
        for (int x = square->left; x < square->right; ++x) {
            const double dx = x - centre.x, dy = y - centre.y;
            const double e = std::sqrt(dx * dx + dy * dy);
            const int kind = e <= r - 1 ? 0 : e >= r ? 1 : 2;
            if (kind == runKind) continue;
            flush(x);
            runStart = x;
            runKind = kind;
            if (kind == 2) {
                SetPixel(hdc, x, y, HvUI_BlendColor(outside, inside, static_cast<int>((r - e) * 255)));
                runKind = -1;
                runStart = x + 1;
            }
        }
        flush(square->right);
    }
    SetBkColor(hdc, background);
}

void HvUI_DrawRoundCorners(HDC hdc, const RECT& rect, double radius, COLORREF inside, COLORREF outside,
                           uint32_t corners) {
    const int r = static_cast<int>(radius);
    if (r <= 0) return;
    struct Corner {
        uint32_t flag;
        RECT square;
        POINT centre;
    } all[] = {
        {HVUI_CORNER_TOPLEFT, {rect.left, rect.top, rect.left + r, rect.top + r}, {rect.left + r - 1, rect.top + r - 1}},
        {HVUI_CORNER_TOPRIGHT, {rect.right - r, rect.top, rect.right, rect.top + r}, {rect.right - r, rect.top + r - 1}},
        {HVUI_CORNER_BOTTOMLEFT, {rect.left, rect.bottom - r, rect.left + r, rect.bottom}, {rect.left + r - 1, rect.bottom - r}},
        {HVUI_CORNER_BOTTOMRIGHT, {rect.right - r, rect.bottom - r, rect.right, rect.bottom}, {rect.right - r, rect.bottom - r}},
    };
    for (const Corner& c : all)
        if (corners & c.flag) HvUI_DrawRoundCorner(hdc, &c.square, c.centre, radius, inside, outside);
}

void HvUI_FillRoundRect(HDC hdc, const RECT& rect, double radius, COLORREF inside, COLORREF outside,
                        uint32_t corners, BOOL fillCentre) {
    const int r = static_cast<int>(radius);
    if (!hdc || r <= 0) return;
    const COLORREF background = GetBkColor(hdc);
    HvUI_DrawRoundCorners(hdc, rect, radius, inside, outside, corners);
    const RECT squares[4] = {{rect.left, rect.top, rect.left + r, rect.top + r},
                             {rect.right - r, rect.top, rect.right, rect.top + r},
                             {rect.left, rect.bottom - r, rect.left + r, rect.bottom},
                             {rect.right - r, rect.bottom - r, rect.right, rect.bottom}};
    for (int i = 0; i < 4; ++i)
        if (!(corners & (1u << i))) FillSolid(hdc, squares[i], inside);
    FillSolid(hdc, {rect.left + r, rect.top, rect.right - r, rect.top + r}, inside);
    FillSolid(hdc, {rect.left + r, rect.bottom - r, rect.right - r, rect.bottom}, inside);
    FillSolid(hdc, {rect.left, rect.top + r, rect.left + r, rect.bottom - r}, inside);
    FillSolid(hdc, {rect.right - r, rect.top + r, rect.right, rect.bottom - r}, inside);
    if (fillCentre) FillSolid(hdc, {rect.left + r, rect.top + r, rect.right - r, rect.bottom - r}, inside);
    SetBkColor(hdc, background);
}

void HvUI_FillFrame(HDC hdc, const RECT& outer, const RECT& inner, BOOL usePatBlt, DWORD rop) {
    RECT pieces[4];
    FramePieces(outer, inner, pieces);
    for (const RECT& p : pieces) {
        if (p.right <= p.left || p.bottom <= p.top) continue;
        if (usePatBlt)
            PatBlt(hdc, p.left, p.top, p.right - p.left, p.bottom - p.top, rop);
        else
            ExtTextOutW(hdc, 0, 0, ETO_OPAQUE, &p, nullptr, 0, nullptr);
    }
}

HRESULT HvUI_FillFrameStyled(HDC hdc, const RECT* outer, const RECT* inner, int style, const void* data) {
    if (!hdc || !outer || !inner) return E_INVALIDARG;
    const auto* colors = static_cast<const COLORREF*>(data);
    HBRUSH brush = nullptr;
    bool owned = true;
    RECT band = *inner;
    IHvUIFrameProvider* provider = nullptr;
    switch (style) {
        case 0:
            brush = CreateSolidBrush(colors ? colors[0] : RGB(0, 0, 0));
            break;
        case 1:
            brush = CreateHatchBrush(HS_DIAGCROSS, colors ? colors[0] : RGB(0, 0, 0));
            SetBkColor(hdc, colors ? colors[1] : RGB(255, 255, 255));
            break;
        case 2:
            provider = const_cast<IHvUIFrameProvider*>(static_cast<const IHvUIFrameProvider*>(data));
            if (provider && (brush = provider->GetBrush(*inner)) != nullptr) {
                owned = false;
                SetBrushOrgEx(hdc, inner->left, inner->top, nullptr);
                if (!IsRectEmpty(inner)) band = {inner->left - 8, inner->top - 8, inner->right + 16, inner->bottom + 16};
            } else if (!provider) {
                brush = GetSysColorBrush(COLOR_BTNFACE);
                owned = false;
            }
            break;
        default:
            return E_INVALIDARG;
    }
    if (brush) {
        RECT pieces[4];
        FramePieces(*outer, band, pieces);
        for (const RECT& p : pieces)
            if (p.right > p.left && p.bottom > p.top) FillRect(hdc, &p, brush);
        if (owned) DeleteObject(brush);
    }
    if (provider && !IsRectEmpty(inner)) provider->DrawInner(hdc, *outer, *inner);
    return S_OK;
}

HRESULT HvUI_DrawDottedFrame(HDC hdc, const RECT* rect) {
    if (!hdc || !rect) return E_INVALIDARG;
    if (GetMapMode(hdc) != MM_TEXT) return E_NOTIMPL;
    if (IsRectEmpty(rect)) return 0x0004E001;
    HBRUSH brush = g_dotted.Get();
    if (!brush) return E_FAIL;
    const int saved = SaveDC(hdc);
    SelectObject(hdc, brush);
    SetBrushOrgEx(hdc, rect->left & 1, rect->top & 1, nullptr);
    if (rect->right - rect->left > 2 && rect->bottom - rect->top > 2)
        ExcludeClipRect(hdc, rect->left + 1, rect->top + 1, rect->right - 1, rect->bottom - 1);
    SetTextColor(hdc, RGB(0, 0, 0));
    SetBkColor(hdc, RGB(255, 255, 255));
    PatBlt(hdc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, PATINVERT);
    RestoreDC(hdc, saved);
    return S_OK;
}

void HvUI_DrawTextAlongBand(HDC hdc, const RECT& clip, const HVLONGRECT& longBand, const wchar_t* text,
                            COLORREF textColor, COLORREF backColor, BOOL centreSingle, BOOL bottomAligned) {
    if (!hdc || !text || !text[0] || !GetCurrentObject(hdc, OBJ_FONT)) return;
    const int length = static_cast<int>(wcslen(text));
    SIZE extent = {};
    GetTextExtentPoint32W(hdc, text, length, &extent);
    HVLONGRECT band = {longBand.left + 3, longBand.top + 1, longBand.right - 3, longBand.bottom - 1};
    const int64_t bandWidth = band.right - band.left;
    if (extent.cx <= 0 || bandWidth <= 0) return;
    const COLORREF oldText = SetTextColor(hdc, textColor);
    const COLORREF oldBack = SetBkColor(hdc, backColor);
    RECT c = {std::max<LONG>(clip.left, static_cast<LONG>(std::max<int64_t>(band.left, INT32_MIN))), static_cast<LONG>(band.top),
              std::min<LONG>(clip.right, static_cast<LONG>(std::min<int64_t>(band.right, INT32_MAX))), static_cast<LONG>(band.bottom)};
    if (c.right < c.left) c.right = c.left;
    const int64_t clipWidth = std::max<int64_t>(clip.right - clip.left - 20, 1);
    int n = 0;
    while ((int64_t{1} << (n + 1)) <= 2 * bandWidth / clipWidth && n < 60) ++n;
    while (n > 0 && (int64_t{1} << n) + 1 > bandWidth / (extent.cx + 10)) --n;
    const int64_t count = n ? (int64_t{1} << n) + 1 : 1;
    for (int64_t i = 0; i < count; ++i) {
        int64_t x;
        if (count == 1)
            x = centreSingle ? band.left + (bandWidth - extent.cx) / 2 : band.left;
        else
            x = band.left + std::llround(static_cast<double>(bandWidth) * i / (count - 1)) -
                std::llround(static_cast<double>(extent.cx) * i / (count - 1));
        if (x + extent.cx < c.left || x > c.right) continue; // only copies that can show
        if (bottomAligned) {
            const UINT align = SetTextAlign(hdc, TA_BOTTOM);
            const int y = static_cast<int>((band.top + band.bottom + extent.cy) / 2);
            ExtTextOutW(hdc, static_cast<int>(x), y, ETO_CLIPPED, &c, text, static_cast<UINT>(length), nullptr);
            SetTextAlign(hdc, align);
        } else {
            RECT r = {static_cast<LONG>(x), static_cast<LONG>(band.top), c.right, static_cast<LONG>(band.bottom)};
            DrawTextExW(hdc, const_cast<wchar_t*>(text), length, &r, DT_WORDBREAK, nullptr);
        }
    }
    SetTextColor(hdc, oldText);
    SetBkColor(hdc, oldBack);
}

BOOL HvUI_NcRaisedBorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_NCCALCSIZE && wParam) {
        RECT& r = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0];
        InflateRect(&r, -1, -1);
        if (result) *result = 0;
        return TRUE;
    }
    if (message == WM_NCPAINT) {
        HDC dc = GetWindowDC(hwnd);
        RECT w;
        GetWindowRect(hwnd, &w);
        OffsetRect(&w, -w.left, -w.top);
        DrawEdge(dc, &w, BDR_RAISEDINNER, BF_RECT);
        ReleaseDC(hwnd, dc);
        if (result) *result = 0;
        return TRUE;
    }
    return FALSE;
}

namespace {

// The window DC with the client area excluded, and the window rectangle relative to the window.
HDC NonClientDC(HWND hwnd, RECT* window) {
    HDC dc = GetWindowDC(hwnd);
    GetWindowRect(hwnd, window);
    RECT client;
    GetClientRect(hwnd, &client);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    OffsetRect(&client, -window->left, -window->top);
    OffsetRect(window, -window->left, -window->top);
    ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    return dc;
}

} // namespace

BOOL HvUI_NcColorBorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result, COLORREF color,
                        int width, uint32_t flags) {
    if (width <= 0 || !(flags & 0xF0)) return FALSE;
    if (message == WM_NCCALCSIZE && wParam) {
        RECT& r = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0];
        if (flags & HVUI_SIDE_LEFT) r.left += width;
        if (flags & HVUI_SIDE_TOP) r.top += width;
        if (flags & HVUI_SIDE_RIGHT) r.right -= width;
        if (flags & HVUI_SIDE_BOTTOM) r.bottom -= width;
        if (result) *result = 0;
        return TRUE;
    }
    if (message == WM_NCPAINT) {
        RECT w;
        HDC dc = NonClientDC(hwnd, &w);
        HBRUSH brush = CreateSolidBrush(color == static_cast<COLORREF>(-1) ? GetSysColor(COLOR_ACTIVEBORDER) : color);
        FillRect(dc, &w, brush);
        DeleteObject(brush);
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        if (flags & HVUI_CORNER_TOPLEFT) SetPixel(dc, w.left, w.top, face);
        if (flags & HVUI_CORNER_TOPRIGHT) SetPixel(dc, w.right - 1, w.top, face);
        if (flags & HVUI_CORNER_BOTTOMLEFT) SetPixel(dc, w.left, w.bottom - 1, face);
        if (flags & HVUI_CORNER_BOTTOMRIGHT) SetPixel(dc, w.right - 1, w.bottom - 1, face);
        ReleaseDC(hwnd, dc);
        if (result) *result = 0;
        return TRUE;
    }
    return FALSE;
}

BOOL HvUI_NcRoundBorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result, COLORREF border,
                        COLORREF background, double radius, uint32_t corners) {
    const int r = static_cast<int>(radius);
    if (message != WM_NCPAINT && !(message == WM_NCCALCSIZE && wParam)) return FALSE;
    if (result) *result = 0;
    if (r < 1) return TRUE;
    if (message == WM_NCCALCSIZE) {
        InflateRect(&reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0], -r, -r);
        return TRUE;
    }
    RECT w;
    HDC dc = NonClientDC(hwnd, &w);
    HvUI_FillRoundRect(dc, w, radius, border, background, corners, FALSE);
    ReleaseDC(hwnd, dc);
    return TRUE;
}

BOOL HvUI_InflateLongRect(HVLONGRECT* r, int64_t dx, int64_t dy) {
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}

BOOL HvUI_LongRectToRect(const HVLONGRECT& in, RECT* out) {
    out->left = static_cast<LONG>(in.left);
    out->top = static_cast<LONG>(in.top);
    out->right = static_cast<LONG>(in.right);
    out->bottom = static_cast<LONG>(in.bottom);
    for (int64_t v : {in.left, in.top, in.right, in.bottom})
        if (v < INT32_MIN || v > INT32_MAX) return FALSE;
    return TRUE;
}

void HvUI_IntersectLongRect(RECT* out, const HVLONGRECT& a, const RECT& b) {
    const int64_t l = std::max<int64_t>(a.left, b.left), t = std::max<int64_t>(a.top, b.top);
    const int64_t r = std::min<int64_t>(a.right, b.right), bo = std::min<int64_t>(a.bottom, b.bottom);
    if (r <= l || bo <= t) {
        SetRectEmpty(out);
        return;
    }
    *out = {static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r), static_cast<LONG>(bo)};
}

POINT HvUI_RectCenter(const RECT& r) {
    return {r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
}

BOOL HvUI_IsRectCenterOnScreen(const RECT& r) {
    return MonitorFromPoint(HvUI_RectCenter(r), MONITOR_DEFAULTTONULL) != nullptr;
}

void HvUI_RectToScreen(HWND hwnd, RECT* r) {
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(r), 2);
}

UINT HvUI_StateToFrameControlFlags(uint32_t state) {
    UINT flags = 0;
    if (state & 1) flags |= DFCS_PUSHED;
    if (state & 2) flags |= DFCS_HOT;
    if (state & 4) flags |= DFCS_INACTIVE;
    return flags;
}
