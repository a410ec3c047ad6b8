#include "rizu/controls/hvuicontrol.h"
#include "rizu/controls/hvcolorpicker.h"
#include "rizu/controls/hvpcdraw.h"

#include "hvcore/hvnumtext.h"
#include "hvcore/hvprintf.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

// ---- CHvUIControl ----

int CHvUIControl::HandleMessage(HWND, UINT, WPARAM, LPARAM, LRESULT*, int* change) {
    if (change) *change = HVUIC_CHANGE_NONE;
    return 0;
}

// ---- CHvUIEditSpinControl ----

CHvUIEditSpinControl::CHvUIEditSpinControl(UINT editId, UINT spinId, double value)
    : CHvUIControl(editId), m_nSpinId(spinId) {
    m_strFormat = L"%g";
    SetValue(value);
}

CHvUIEditSpinControl::~CHvUIEditSpinControl() {
    m_strFormat.Empty();
    m_strShown.Empty();
    m_strRead.Empty();
}

void CHvUIEditSpinControl::Init(double minimum, double maximum, double defaultValue, double scale,
                                double tolerance, double lineStep, double pageStep, int textLimit,
                                const wchar_t* format, BOOL live) {
    m_minimum = minimum;
    m_maximum = maximum;
    m_default = defaultValue;
    m_scale = scale;
    m_tolerance = tolerance;
    m_lineStep = lineStep;
    m_pageStep = pageStep;
    m_nTextLimit = textLimit;
    m_strFormat = format && *format ? format : L"%g";
    m_fLive = live;
}

CHvString CHvUIEditSpinControl::Format(double value) const {
    wchar_t text[128];
    HvCchPrintF(text, 128, nullptr, m_strFormat, value);
    return CHvString(text);
}

void CHvUIEditSpinControl::SetValue(double value) {
    m_value = value;
    m_strShown = Format(value);
    SetIndeterminate(0);
}

BOOL CHvUIEditSpinControl::ReadControl(HWND dialog) {
    if (!m_nId) return FALSE;
    HWND edit = GetDlgItem(dialog, m_nId);
    if (!edit) return FALSE;
    wchar_t text[261] = {};
    GetWindowTextW(edit, text, 261);
    if (IsIndeterminate() && !text[0]) return FALSE;
    if (!IsIndeterminate() && (lstrcmpW(text, m_strShown) == 0 || lstrcmpW(text, Format(m_value)) == 0))
        return FALSE;
    m_strRead = text;
    const double read =
        HvTextToDoubleTokenEx(text, IsIndeterminate() ? m_default : m_value, m_minimum, m_maximum);
    const bool wasIndeterminate = IsIndeterminate();
    SetIndeterminate(0);
    if (wasIndeterminate || std::fabs(read - m_value) > m_tolerance / 2) {
        SetValue(read);
        UpdateControl(dialog, FALSE);
        return TRUE;
    }
    UpdateControl(dialog, FALSE);
    return FALSE;
}

BOOL CHvUIEditSpinControl::Step(HWND dialog, int steps, BOOL page) {
    const double from = IsIndeterminate() ? m_default : m_value;
    double next = from + steps * (page ? m_pageStep : m_lineStep);
    next = std::clamp(next, std::min(m_minimum, m_maximum), std::max(m_minimum, m_maximum));
    if (!IsIndeterminate() && std::fabs(next - m_value) <= m_tolerance / 2) return FALSE;
    SetValue(next);
    UpdateControl(dialog, FALSE);
    m_fScrolling = TRUE;
    return TRUE;
}

void CHvUIEditSpinControl::UpdateControl(HWND dialog, BOOL initial) {
    if (!m_nId) return;
    if (HWND spin = m_nSpinId ? GetDlgItem(dialog, m_nSpinId) : nullptr) {
        InvalidateRect(spin, nullptr, FALSE);
    }
    HWND edit = GetDlgItem(dialog, m_nId);
    if (!edit) return;
    if (!initial && !m_strRead.IsEmpty() && lstrcmpiW(m_strRead, m_strShown) == 0) return;
    m_fSettingText = TRUE;
    if (IsIndeterminate()) {
        m_strShown.Empty();
        SetWindowTextW(edit, L"");
    } else {
        m_strShown = Format(m_value);
        SetWindowTextW(edit, m_strShown);
    }
    m_fSettingText = FALSE;
    m_strRead.Empty();
    if (initial && m_nTextLimit > 0) SendMessageW(edit, EM_LIMITTEXT, m_nTextLimit, 0);
}

int CHvUIEditSpinControl::HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                                        LRESULT* result, int* change) {
    *change = HVUIC_CHANGE_NONE;
    if (message == WM_COMMAND && LOWORD(wParam) == m_nId) {
        switch (HIWORD(wParam)) {
            case EN_SETFOCUS:
                m_fTyping = FALSE;
                break;
            case EN_KILLFOCUS:
                if (ReadControl(dialog) || m_fTyping) *change = HVUIC_CHANGE_COMMITTED;
                m_fTyping = FALSE;
                break;
            case EN_CHANGE:
                if (m_fSettingText) break;
                m_fTyping = TRUE;
                if (m_fLive) {
                    wchar_t text[261] = {};
                    GetDlgItemTextW(dialog, m_nId, text, 261);
                    const double read = HvTextToDoubleTokenEx(text, IsIndeterminate() ? m_default : m_value,
                                                              m_minimum, m_maximum);
                    m_value = read;
                    m_strShown = text;
                    SetIndeterminate(0);
                    *change = HVUIC_CHANGE_EDITING;
                }
                break;
            default:
                break;
        }
        if (result) *result = 0;
        return 1;
    }
    if (!m_nSpinId) return 0;
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->idFrom != m_nSpinId || header->code != static_cast<UINT>(UDN_DELTAPOS)) return 0;
        auto* delta = reinterpret_cast<NMUPDOWN*>(lParam);
        // A step first commits what was typed.
        const BOOL typed = ReadControl(dialog);
        if (Step(dialog, delta->iDelta, GetKeyState(VK_SHIFT) < 0) || typed) {
            m_fScrolling = TRUE;
            *change = HVUIC_CHANGE_EDITING;
        }
        if (result) *result = 1; // the spinner keeps its own position
        return 1;
    }
    if ((message == WM_VSCROLL || message == WM_HSCROLL) &&
        GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == static_cast<int>(m_nSpinId)) {
        const int code = LOWORD(wParam);
        if ((code == SB_THUMBPOSITION || code == SB_ENDSCROLL) && m_fScrolling) {
            m_fScrolling = FALSE;
            *change = HVUIC_CHANGE_COMMITTED;
        }
        if (result) *result = 0;
        return 1;
    }
    return 0;
}

// ---- CHvUIColorControl ----

void CHvUIColorControl::UpdateControl(HWND dialog, BOOL) {
    if (HWND button = GetDlgItem(dialog, m_nId)) InvalidateRect(button, nullptr, FALSE);
}

int CHvUIColorControl::HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                                     int* change) {
    if (CHvUIControl::HandleMessage(dialog, message, wParam, lParam, result, change)) return 1;
    if (message == WM_DRAWITEM && wParam == m_nId) {
        auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        RECT r = draw->rcItem;
        const bool pushed = (draw->itemState & ODS_SELECTED) != 0;
        DrawFrameControl(draw->hDC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
        InflateRect(&r, -4, -4);
        if (pushed) OffsetRect(&r, 1, 1);
        if (IsIndeterminate())
            HvPropertyCtl_FrameRect(draw->hDC, r, GetSysColor(COLOR_GRAYTEXT));
        else
            HvPropertyCtl_DrawSwatch(draw->hDC, r, m_color, GetSysColor(COLOR_BTNTEXT));
        if (draw->itemState & ODS_FOCUS) {
            RECT focus = draw->rcItem;
            InflateRect(&focus, -2, -2);
            DrawFocusRect(draw->hDC, &focus);
        }
        if (result) *result = TRUE;
        return 1;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == m_nId && HIWORD(wParam) == BN_CLICKED) {
        HWND button = GetDlgItem(dialog, m_nId);
        RECT r = {};
        if (button) GetWindowRect(button, &r);
        const POINT anchor = {r.left, r.bottom};
        tHVRGBA color = m_color;
        if (CHvColorPicker::Pick(dialog, button ? &anchor : nullptr, &color, m_fAlpha ? HVCP_F_ALPHA : 0) ==
            S_OK) {
            SetColor(color);
            UpdateControl(dialog, FALSE);
            *change = HVUIC_CHANGE_COMMITTED;
        }
        if (result) *result = 0;
        return 1;
    }
    return 0;
}
