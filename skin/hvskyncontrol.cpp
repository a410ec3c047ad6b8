#include "skin/hvskyncontrol.h"

#include "hvcore/hvuifont.h"

namespace hvskyncontrol {

const wchar_t* ThemeClassName(int themeClass) {
    switch (themeClass) {
        case HVSKYN_THEME_BUTTON: return L"BUTTON";
        case HVSKYN_THEME_TOOLBAR: return L"TOOLBAR";
        case HVSKYN_THEME_TAB: return L"TAB";
        case HVSKYN_THEME_TRACKBAR: return L"TRACKBAR";
        case HVSKYN_THEME_TREEVIEW: return L"TREEVIEW";
        case HVSKYN_THEME_SCROLLBAR: return L"SCROLLBAR";
        case HVSKYN_THEME_COMBOBOX: return L"COMBOBOX";
        default: return nullptr;
    }
}

// The styles' own drawing, when they are active and know the class; false lets the classic look draw.
bool PaintThemed(CHvWSkynManager* manager, HWND window, HDC dc, int themeClass, int part, int state,
                 const RECT& rect) {
    tXPTHEME* theme = manager ? manager->GetThemeData() : nullptr;
    const wchar_t* name = ThemeClassName(themeClass);
    if (!theme || !theme->fActive || !name || !theme->pfnOpenThemeData || !theme->pfnDrawThemeBackground)
        return false;
    HVTHEME data = theme->pfnOpenThemeData(window, name);
    if (!data) return false;
    const HRESULT hr = theme->pfnDrawThemeBackground(data, dc, part, state, &rect, nullptr);
    if (theme->pfnCloseThemeData) theme->pfnCloseThemeData(data);
    return SUCCEEDED(hr);
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The checked look of classic buttons: the face dithered with the highlight colour.
void FillChecked(HDC dc, const RECT& r, bool hot) {
    if (hot) {
        FillSolid(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT));
        return;
    }
    static const WORD kDither[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kDither);
    HBRUSH brush = CreatePatternBrush(pattern);
    const COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
    const COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    FillRect(dc, &r, brush);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    DeleteObject(brush);
    DeleteObject(pattern);
}

bool IsSeparator(int themeClass, int part) {
    return themeClass == HVSKYN_THEME_TOOLBAR && (part == 5 || part == 6);
}

} // namespace hvskyncontrol

CHvWSkynElementThemeControl::CHvWSkynElementThemeControl(int id, const wchar_t* name, int themeClass, int part,
                                                         SIZE preferred)
    : CHvWSkynElementControl(id, name), m_class(themeClass), m_part(part), m_preferred(preferred) {}

int CHvWSkynElementThemeControl::HighestState(int themeClass, int part) {
    switch (themeClass) {
        case 1:
            return part == 1 ? 5 : part == 2 ? 8 : part == 3 ? 12 : part == 4 ? 2 : 0;
        case 3: return part >= 1 && part <= 6 ? 6 : 0;
        case 6: return part >= 1 && part <= 3 ? 3 : part == 4 ? 2 : 0;
        case 8: return part >= 1 && part <= 8 ? 5 : 0;
        case 9: return part == 1 ? 1 : part == 3 ? 5 : 0;
        case 11: return part == 1 ? 5 : part == 2 ? 2 : 0;
        case 13: return part == 1 ? 20 : part >= 2 && part <= 9 ? 4 : part == 10 ? 2 : 0;
        case 15: return part == 1 ? 4 : 0;
        default: return 0;
    }
}

bool CHvWSkynElementThemeControl::HasState(int, int state) const {
    return state >= 1 && state <= HighestState(m_class, m_part);
}

void CHvWSkynElementThemeControl::PaintClassic(HDC dc, int state, const RECT& rect) const {
    RECT r = rect;
    if (hvskyncontrol::IsSeparator(m_class, m_part)) {
        // An etched line across the middle: vertical between buttons of a horizontal bar, else horizontal.
        if (m_part == 5) {
            const int x = (r.left + r.right) / 2 - 1;
            r.left = x;
            r.right = x + 2;
            DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT);
        } else {
            const int y = (r.top + r.bottom) / 2 - 1;
            r.top = y;
            r.bottom = y + 2;
            DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
        }
        return;
    }
    if (m_class == HVSKYN_THEME_TOOLBAR) {
        // Flat tool buttons: normal and disabled show the bar; hot rises; pressed and checked sink.
        switch (state) {
            case HVSKYN_STATE_HOT: DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT); break;
            case HVSKYN_STATE_PRESSED: DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT); break;
            case HVSKYN_STATE_CHECKED:
            case HVSKYN_STATE_CHECKED_HOT: {
                RECT inner = r;
                InflateRect(&inner, -1, -1);
                hvskyncontrol::FillChecked(dc, inner, state == HVSKYN_STATE_CHECKED_HOT);
                DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
                break;
            }
            default: break;
        }
        return;
    }
    UINT flags = DFCS_BUTTONPUSH;
    if (state == HVSKYN_STATE_PRESSED) flags |= DFCS_PUSHED;
    if (state == HVSKYN_STATE_DISABLED) flags |= DFCS_INACTIVE;
    if (state == HVSKYN_STATE_CHECKED || state == HVSKYN_STATE_CHECKED_HOT) flags |= DFCS_CHECKED;
    if (state == HVSKYN_STATE_HOT || state == HVSKYN_STATE_CHECKED_HOT) flags |= DFCS_HOT;
    DrawFrameControl(dc, &r, DFC_BUTTON, flags);
}

HRESULT CHvWSkynElementThemeControl::PaintFill(CHvWSkynManager* manager, CHvWSkynPaintContext* context,
                                               int state, const RECT& rect) {
    if (!context || !context->GetDC()) return E_INVALIDARG;
    if (rect.right <= rect.left || rect.bottom <= rect.top) return S_OK;
    HDC dc = context->GetDC();
    if (!hvskyncontrol::PaintThemed(manager, context->GetWindow(), dc, m_class, m_part, state, rect))
        PaintClassic(dc, state, rect);
    return S_OK;
}

HRESULT CHvWSkynElementThemeControl::DrawText(CHvWSkynManager*, CHvWSkynPaintContext* context, int state,
                                              const wchar_t* text, const RECT& rect, int format) {
    if (!context || !context->GetDC() || !text) return E_INVALIDARG;
    HDC dc = context->GetDC();
    HGDIOBJ oldFont = SelectObject(dc, HvGetUIFont(100));
    const COLORREF oldColour =
        SetTextColor(dc, GetSysColor(state == HVSKYN_STATE_DISABLED ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    RECT r = rect;
    UINT dt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    dt |= format == 5 ? DT_CENTER : DT_LEFT;
    ::DrawTextW(dc, text, -1, &r, dt);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
    SelectObject(dc, oldFont);
    return S_OK;
}

HRESULT CHvWSkynElementThemeControl::GetContentRect(CHvWSkynManager* manager, int state, const RECT& in,
                                                    RECT* out) {
    if (!out) return E_POINTER;
    tXPTHEME* theme = manager ? manager->GetThemeData() : nullptr;
    const wchar_t* name = hvskyncontrol::ThemeClassName(m_class);
    if (theme && theme->fActive && name && theme->pfnOpenThemeData && theme->pfnGetThemeBackgroundContentRect) {
        if (HVTHEME data = theme->pfnOpenThemeData(nullptr, name)) {
            const HRESULT hr = theme->pfnGetThemeBackgroundContentRect(data, nullptr, m_part, state, &in, out);
            if (theme->pfnCloseThemeData) theme->pfnCloseThemeData(data);
            if (SUCCEEDED(hr)) return S_OK;
        }
    }
    // The classic edges take two pixels on every side.
    *out = in;
    InflateRect(out, -2, -2);
    if (out->right < out->left) out->right = out->left;
    if (out->bottom < out->top) out->bottom = out->top;
    return S_OK;
}

HRESULT CHvWSkynElementThemeControl::MeasureText(CHvWSkynManager*, int, const wchar_t* text, SIZE* out) {
    if (!out) return E_POINTER;
    *out = {};
    if (!text) return E_INVALIDARG;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, HvGetUIFont(100));
    RECT r = {0, 0, 0, 0};
    ::DrawTextW(dc, text, -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    out->cx = r.right - r.left;
    out->cy = r.bottom - r.top;
    return S_OK;
}

HRESULT CHvWSkynElementThemeControl::GetPreferredSize(int, SIZE* out) {
    if (!out) return E_POINTER;
    *out = m_preferred;
    return S_OK;
}
