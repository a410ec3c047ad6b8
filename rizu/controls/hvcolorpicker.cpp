#include "rizu/controls/hvcolorpicker.h"
#include "rizu/controls/hvpcdraw.h"

#include "rizu/divazaz/hvexec.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <new>

namespace {

constexpr int kMargin = 12;
constexpr int kField = 200;
constexpr int kStrip = 20;

HINSTANCE PickerInstance() {
    CHvApp* app = HvGetApp();
    return app && app->GetInstance() ? app->GetInstance() : GetModuleHandleW(nullptr);
}

void HsvToRgb(double h, double s, double v, BYTE* r, BYTE* g, BYTE* b) {
    h = std::fmod(std::max(h, 0.0), 360.0) / 60.0;
    const int sector = static_cast<int>(h);
    const double f = h - sector;
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double rr, gg, bb;
    switch (sector) {
        case 0:
            rr = v, gg = t, bb = p;
            break;
        case 1:
            rr = q, gg = v, bb = p;
            break;
        case 2:
            rr = p, gg = v, bb = t;
            break;
        case 3:
            rr = p, gg = q, bb = v;
            break;
        case 4:
            rr = t, gg = p, bb = v;
            break;
        default:
            rr = v, gg = p, bb = q;
            break;
    }
    *r = static_cast<BYTE>(std::lround(rr * 255));
    *g = static_cast<BYTE>(std::lround(gg * 255));
    *b = static_cast<BYTE>(std::lround(bb * 255));
}

void RgbToHsv(BYTE r8, BYTE g8, BYTE b8, double* h, double* s, double* v) {
    const double r = r8 / 255.0, g = g8 / 255.0, b = b8 / 255.0;
    const double high = std::max({r, g, b}), low = std::min({r, g, b}), d = high - low;
    *v = high;
    *s = high > 0 ? d / high : 0;
    if (d <= 0) return; // grey: the hue stays as it was
    double hue;
    if (high == r)
        hue = std::fmod((g - b) / d, 6.0);
    else if (high == g)
        hue = (b - r) / d + 2;
    else
        hue = (r - g) / d + 4;
    hue *= 60;
    *h = hue < 0 ? hue + 360 : hue;
}

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h,
           UINT id, HFONT font) {
    HWND hwnd =
        CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), PickerInstance(), nullptr);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    return hwnd;
}

HRESULT RegisterPickerClass() {
    WNDCLASSW existing;
    if (GetClassInfoW(PickerInstance(), HVCOLORPICKER_CLASS, &existing)) return S_OK;
    WNDCLASSW wc = {};
    wc.style = CS_DBLCLKS;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hInstance = PickerInstance();
    wc.lpszClassName = HVCOLORPICKER_CLASS;
    return CHvWnd::RegisterClass(&wc);
}

} // namespace

CHvColorPicker::~CHvColorPicker() {
    if (m_hWnd) DestroyWindow(m_hWnd);
    if (m_hField) DeleteObject(m_hField);
    if (m_hFont) DeleteObject(m_hFont);
}

HRESULT CHvColorPicker::Create(HWND owner, const POINT* anchor, tHVRGBA color, DWORD flags) {
    HRESULT hr = RegisterPickerClass();
    if (FAILED(hr)) return hr;
    m_hwndOwner = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    m_dwFlags = flags;
    m_color = m_original = color;
    if (!(flags & HVCP_F_ALPHA)) m_color.a = m_original.a = 255;
    RgbToHsv(color.r, color.g, color.b, &m_h, &m_s, &m_v);
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    m_hFont = CreateFontIndirectW(&metrics.lfMessageFont);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    RECT frame = {0, 0, kMargin + kField + 10 + kStrip + 16 + 150 + kMargin,
                  kMargin + kField + 12 + 26 + kMargin};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    POINT at = anchor ? *anchor : POINT{0, 0};
    if (!anchor) {
        RECT area;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        at = {(area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2};
    }
    // Keep the window on the monitor of the anchor.
    MONITORINFO monitor = {sizeof monitor};
    GetMonitorInfoW(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &monitor);
    at.x = std::clamp<LONG>(at.x, monitor.rcWork.left,
                            std::max<LONG>(monitor.rcWork.left, monitor.rcWork.right - w));
    at.y = std::clamp<LONG>(at.y, monitor.rcWork.top,
                            std::max<LONG>(monitor.rcWork.top, monitor.rcWork.bottom - h));
    hr = CHvWnd::Create(WS_EX_DLGMODALFRAME, HVCOLORPICKER_CLASS, L"Color", style, at.x, at.y, w, h,
                        m_hwndOwner, nullptr);
    if (FAILED(hr)) return hr;
    Layout();
    UpdateEdits();
    return S_OK;
}

void CHvColorPicker::Layout() {
    m_rcField = {kMargin, kMargin, kMargin + kField, kMargin + kField};
    m_rcHue = {m_rcField.right + 10, kMargin, m_rcField.right + 10 + kStrip, kMargin + kField};
    const int x = m_rcHue.right + 16;
    m_rcNew = {x, kMargin, x + 70, kMargin + 28};
    m_rcOld = {x, kMargin + 28, x + 70, kMargin + 56};
    int y = kMargin + 70;
    const struct {
        const wchar_t* label;
        UINT id;
    } rows[] = {
        {L"Red", HVCP_ID_RED}, {L"Green", HVCP_ID_GREEN}, {L"Blue", HVCP_ID_BLUE}, {L"Alpha", HVCP_ID_ALPHA}};
    for (const auto& row : rows) {
        if (row.id == HVCP_ID_ALPHA && !(m_dwFlags & HVCP_F_ALPHA)) continue;
        Child(m_hWnd, WC_STATICW, row.label, SS_LEFT, x, y + 3, 44, 18, 0xFFFF, m_hFont);
        HWND edit = Child(m_hWnd, WC_EDITW, L"", WS_BORDER | WS_TABSTOP | ES_NUMBER, x + 48, y, 50, 22,
                          row.id, m_hFont);
        SendMessageW(edit, EM_LIMITTEXT, 3, 0);
        y += 26;
    }
    Child(m_hWnd, WC_STATICW, L"Hex", SS_LEFT, x, y + 3, 44, 18, 0xFFFF, m_hFont);
    HWND hex = Child(m_hWnd, WC_EDITW, L"", WS_BORDER | WS_TABSTOP, x + 48, y, 80, 22, HVCP_ID_HEX, m_hFont);
    SendMessageW(hex, EM_LIMITTEXT, 9, 0);
    RECT client;
    GetClientRect(m_hWnd, &client);
    const int by = client.bottom - kMargin - 26;
    Child(m_hWnd, WC_BUTTONW, L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, client.right - kMargin - 166, by, 80, 26,
          IDOK, m_hFont);
    Child(m_hWnd, WC_BUTTONW, L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, client.right - kMargin - 80, by, 80, 26,
          IDCANCEL, m_hFont);
}

void CHvColorPicker::RebuildField() {
    if (m_hField && m_fieldHue == m_h) return;
    if (m_hField) DeleteObject(m_hField);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kField, -kField, 1, 32, BI_RGB};
    void* bits = nullptr;
    m_hField = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_fieldHue = m_h;
    if (!m_hField) return;
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int y = 0; y < kField; ++y)
        for (int x = 0; x < kField; ++x) {
            BYTE r, g, b;
            HsvToRgb(m_h, x / double(kField - 1), 1 - y / double(kField - 1), &r, &g, &b);
            pixels[y * kField + x] = (r << 16) | (g << 8) | b;
        }
}

void CHvColorPicker::Paint(HDC dc) {
    RebuildField();
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, m_hField);
    BitBlt(dc, m_rcField.left, m_rcField.top, kField, kField, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    // The strip's surroundings, where the hue marker was drawn before.
    HvPropertyCtl_FillRect(dc, {m_rcHue.left - 8, m_rcHue.top - 6, m_rcHue.right + 8, m_rcHue.bottom + 6},
                           GetSysColor(COLOR_BTNFACE));
    // The hue strip: red at the top and the bottom.
    for (int y = 0; y < kField; ++y) {
        BYTE r, g, b;
        HsvToRgb((1 - y / double(kField - 1)) * 359.999, 1, 1, &r, &g, &b);
        HvPropertyCtl_FillRect(dc, {m_rcHue.left, m_rcHue.top + y, m_rcHue.right, m_rcHue.top + y + 1},
                               RGB(r, g, b));
    }
    const COLORREF frame = GetSysColor(COLOR_BTNSHADOW);
    RECT f = m_rcField, hue = m_rcHue;
    InflateRect(&f, 1, 1);
    InflateRect(&hue, 1, 1);
    HvPropertyCtl_FrameRect(dc, f, frame);
    HvPropertyCtl_FrameRect(dc, hue, frame);
    // The marker of the chosen saturation and value: a ring readable on light and dark colours.
    const int mx = m_rcField.left + static_cast<int>(std::lround(m_s * (kField - 1)));
    const int my = m_rcField.top + static_cast<int>(std::lround((1 - m_v) * (kField - 1)));
    HRGN clip = CreateRectRgnIndirect(&m_rcField);
    SelectClipRgn(dc, clip);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HPEN dark = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HPEN light = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(dc, dark);
    Ellipse(dc, mx - 6, my - 6, mx + 7, my + 7);
    SelectObject(dc, light);
    Ellipse(dc, mx - 5, my - 5, mx + 6, my + 6);
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
    // The hue marker: two arrows beside the strip.
    const int hy = m_rcHue.top + static_cast<int>(std::lround((1 - m_h / 360.0) * (kField - 1)));
    SelectObject(dc, dark);
    HBRUSH fill = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
    SelectObject(dc, fill);
    const POINT left[3] = {{m_rcHue.left - 6, hy - 4}, {m_rcHue.left - 6, hy + 4}, {m_rcHue.left - 2, hy}};
    const POINT right[3] = {
        {m_rcHue.right + 5, hy - 4}, {m_rcHue.right + 5, hy + 4}, {m_rcHue.right + 1, hy}};
    Polygon(dc, left, 3);
    Polygon(dc, right, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(fill);
    DeleteObject(dark);
    DeleteObject(light);
    // New above old.
    HvPropertyCtl_DrawSwatch(dc, {m_rcNew.left, m_rcNew.top, m_rcNew.right, m_rcNew.bottom + 1}, m_color,
                             frame);
    HvPropertyCtl_DrawSwatch(dc, m_rcOld, m_original, frame);
}

void CHvColorPicker::UpdateEdits() {
    m_fUpdatingEdits = true;
    SetDlgItemInt(m_hWnd, HVCP_ID_RED, m_color.r, FALSE);
    SetDlgItemInt(m_hWnd, HVCP_ID_GREEN, m_color.g, FALSE);
    SetDlgItemInt(m_hWnd, HVCP_ID_BLUE, m_color.b, FALSE);
    if (m_dwFlags & HVCP_F_ALPHA) SetDlgItemInt(m_hWnd, HVCP_ID_ALPHA, m_color.a, FALSE);
    wchar_t hex[16];
    swprintf(hex, 16, L"#%02X%02X%02X", m_color.r, m_color.g, m_color.b);
    SetDlgItemTextW(m_hWnd, HVCP_ID_HEX, hex);
    m_fUpdatingEdits = false;
}

void CHvColorPicker::UpdateFromHSV(bool edits) {
    BYTE r, g, b;
    HsvToRgb(m_h, m_s, m_v, &r, &g, &b);
    m_color.r = r;
    m_color.g = g;
    m_color.b = b;
    if (edits) UpdateEdits();
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CHvColorPicker::SetColor(tHVRGBA color) {
    if (!(m_dwFlags & HVCP_F_ALPHA)) color.a = 255;
    m_color = color;
    RgbToHsv(color.r, color.g, color.b, &m_h, &m_s, &m_v);
    if (m_hWnd) {
        UpdateEdits();
        InvalidateRect(m_hWnd, nullptr, FALSE);
    }
}

void CHvColorPicker::SetHSV(double h, double s, double v) {
    m_h = std::clamp(h, 0.0, 360.0);
    m_s = std::clamp(s, 0.0, 1.0);
    m_v = std::clamp(v, 0.0, 1.0);
    UpdateFromHSV(true);
}

void CHvColorPicker::OnEditChanged(UINT id) {
    if (m_fUpdatingEdits) return;
    if (id == HVCP_ID_HEX) {
        wchar_t text[16] = {};
        GetDlgItemTextW(m_hWnd, HVCP_ID_HEX, text, 16);
        const wchar_t* p = text[0] == L'#' ? text + 1 : text;
        if (wcslen(p) != 6 || wcsspn(p, L"0123456789abcdefABCDEF") != 6) return;
        const unsigned long value = wcstoul(p, nullptr, 16);
        tHVRGBA color = m_color;
        color.r = static_cast<BYTE>(value >> 16);
        color.g = static_cast<BYTE>(value >> 8);
        color.b = static_cast<BYTE>(value);
        m_color = color;
        RgbToHsv(color.r, color.g, color.b, &m_h, &m_s, &m_v);
        m_fUpdatingEdits = true;
        SetDlgItemInt(m_hWnd, HVCP_ID_RED, color.r, FALSE);
        SetDlgItemInt(m_hWnd, HVCP_ID_GREEN, color.g, FALSE);
        SetDlgItemInt(m_hWnd, HVCP_ID_BLUE, color.b, FALSE);
        m_fUpdatingEdits = false;
    } else {
        BOOL ok = FALSE;
        const UINT value = GetDlgItemInt(m_hWnd, id, &ok, FALSE);
        if (!ok) return;
        const BYTE byte = static_cast<BYTE>(std::min(value, 255u));
        if (value > 255) {
            m_fUpdatingEdits = true;
            SetDlgItemInt(m_hWnd, id, 255, FALSE);
            m_fUpdatingEdits = false;
        }
        if (id == HVCP_ID_RED) m_color.r = byte;
        if (id == HVCP_ID_GREEN) m_color.g = byte;
        if (id == HVCP_ID_BLUE) m_color.b = byte;
        if (id == HVCP_ID_ALPHA) m_color.a = byte;
        RgbToHsv(m_color.r, m_color.g, m_color.b, &m_h, &m_s, &m_v);
        wchar_t hex[16];
        swprintf(hex, 16, L"#%02X%02X%02X", m_color.r, m_color.g, m_color.b);
        m_fUpdatingEdits = true;
        SetDlgItemTextW(m_hWnd, HVCP_ID_HEX, hex);
        m_fUpdatingEdits = false;
    }
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CHvColorPicker::TrackMouse(POINT pt) {
    if (m_nTracking == 1) {
        m_s = std::clamp((pt.x - m_rcField.left) / double(kField - 1), 0.0, 1.0);
        m_v = 1 - std::clamp((pt.y - m_rcField.top) / double(kField - 1), 0.0, 1.0);
    } else if (m_nTracking == 2) {
        m_h = (1 - std::clamp((pt.y - m_rcHue.top) / double(kField - 1), 0.0, 1.0)) * 360.0;
        if (m_h >= 360.0) m_h = 0;
    }
    UpdateFromHSV(true);
}

void CHvColorPicker::End(int result) {
    m_nResult = result;
    if (result != IDOK) m_color = m_original;
    if (m_hWnd) ShowWindow(m_hWnd, SW_HIDE);
}

LRESULT CHvColorPicker::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(hwnd, &client);
            HvPropertyCtl_FillRect(reinterpret_cast<HDC>(wParam), client, GetSysColor(COLOR_BTNFACE));
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            Paint(dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN: {
            const POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            RECT hue = m_rcHue;
            InflateRect(&hue, 6, 0);
            m_nTracking = PtInRect(&m_rcField, pt) ? 1 : PtInRect(&hue, pt) ? 2 : 0;
            if (m_nTracking) {
                SetCapture(hwnd);
                TrackMouse(pt);
            }
            return 0;
        }
        case WM_MOUSEMOVE:
            if (m_nTracking) TrackMouse({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_LBUTTONUP:
            if (m_nTracking) {
                m_nTracking = 0;
                ReleaseCapture();
            }
            return 0;
        case WM_CAPTURECHANGED:
            m_nTracking = 0;
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                End(LOWORD(wParam));
                return 0;
            }
            if (HIWORD(wParam) == EN_CHANGE) OnEditChanged(LOWORD(wParam));
            return 0;
        case DM_GETDEFID:
            return MAKELRESULT(IDOK, DC_HASDEFID);
        case WM_CLOSE:
            End(IDCANCEL);
            return 0;
        default:
            break;
    }
    return CHvWnd::WindowProc(hwnd, message, wParam, lParam);
}

HRESULT CHvColorPicker::Run() {
    if (!m_hWnd) return E_UNEXPECTED;
    HWND owner = m_hwndOwner;
    const BOOL ownerEnabled = owner && IsWindowEnabled(owner);
    ShowWindow(m_hWnd, SW_SHOW);
    if (owner) EnableWindow(owner, FALSE);
    SetFocus(GetDlgItem(m_hWnd, HVCP_ID_RED));
    SendDlgItemMessageW(m_hWnd, HVCP_ID_RED, EM_SETSEL, 0, -1);
    MSG msg;
    m_nResult = 0;
    while (!m_nResult && m_hWnd) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
            End(IDCANCEL);
            break;
        }
        if (!IsDialogMessageW(m_hWnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (owner && ownerEnabled) EnableWindow(owner, TRUE);
    if (m_hWnd) DestroyWindow(m_hWnd);
    if (owner) SetActiveWindow(owner);
    return m_nResult == IDOK ? S_OK : S_FALSE;
}

HRESULT CHvColorPicker::Pick(HWND owner, const POINT* anchor, tHVRGBA* color, DWORD flags) {
    if (!color) return E_POINTER;
    auto* picker = new (std::nothrow) CHvColorPicker;
    if (!picker) return E_OUTOFMEMORY;
    HRESULT hr = picker->Create(owner, anchor, *color, flags);
    if (SUCCEEDED(hr)) hr = picker->Run();
    if (hr == S_OK) *color = picker->GetColor();
    delete picker;
    return hr;
}
