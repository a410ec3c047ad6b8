#include "rizu/controls/hvuibinders.h"

#include "hvcore/hvnumtext.h"
#include "hvcore/hvprintf.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

// ---- CHvUIControlHandler ----

CHvUIControlHandler::~CHvUIControlHandler() {
    for (int i = 0; i < GetCount(); ++i) delete GetAt(i);
    HvList_Destroy(&m_list);
}

CHvUIControl* CHvUIControlHandler::GetAt(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return *static_cast<CHvUIControl**>(HvList_GetItem(&m_list, index));
}

CHvUIControl* CHvUIControlHandler::Find(UINT id) const {
    for (int i = 0; i < GetCount(); ++i)
        if (GetAt(i)->OwnsId(id)) return GetAt(i);
    return nullptr;
}

HRESULT CHvUIControlHandler::Add(CHvUIControl* binder) {
    if (!binder) return E_OUTOFMEMORY;
    HRESULT hr = S_OK;
    if (!HvList_IsListFast(&m_list)) hr = HvList_CreateExZ(&m_list, sizeof(CHvUIControl*), -1, -1, 8, nullptr, 0, nullptr);
    if (SUCCEEDED(hr)) {
        // Sorted by control id; equal ids after each other.
        int index = GetCount();
        while (index > 0 && GetAt(index - 1)->GetId() > binder->GetId()) --index;
        hr = HvList_InsertList(&m_list, index, &binder, 1);
    }
    if (FAILED(hr)) delete binder;
    return hr;
}

int CHvUIControlHandler::HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message != WM_NOTIFY && message != WM_COMMAND && message != WM_HSCROLL && message != WM_VSCROLL) return 0;
    for (int i = 0; i < GetCount(); ++i) {
        CHvUIControl* binder = GetAt(i);
        LRESULT answer = 0;
        int change = 0;
        if (!binder->HandleMessage(dialog, message, wParam, lParam, &answer, &change)) continue;
        if (change) OnControlChanged(binder->GetId(), change);
        if (result) *result = answer;
        return 1;
    }
    return 0;
}

void CHvUIControlHandler::UpdateAll(HWND dialog, BOOL initial) {
    HDWP batch = nullptr;
    for (int i = 0; i < GetCount(); ++i) {
        CHvUIControl* binder = GetAt(i);
        binder->UpdateControl(dialog, initial);
        for (int w = 0; w < binder->GetWindowCount(); ++w) {
            HWND window = binder->GetWindow(dialog, w);
            if (!window) continue;
            if (binder->m_dwFlags & HVUIC_F_SETENABLED) EnableWindow(window, (binder->m_dwFlags & HVUIC_F_ENABLED) != 0);
            if (binder->m_dwFlags & HVUIC_F_SETVISIBLE) {
                if (!batch) batch = BeginDeferWindowPos(4);
                if (batch)
                    batch = DeferWindowPos(batch, window, nullptr, 0, 0, 0, 0,
                                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                                               ((binder->m_dwFlags & HVUIC_F_VISIBLE) ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
            }
        }
    }
    if (batch) EndDeferWindowPos(batch);
}

void CHvUIControlHandler::ShowAll(HWND dialog, BOOL show) {
    if (!dialog || !GetCount()) return;
    HDWP batch = BeginDeferWindowPos(GetCount() * 2);
    for (int i = 0; batch && i < GetCount(); ++i) {
        CHvUIControl* binder = GetAt(i);
        for (int w = 0; batch && w < binder->GetWindowCount(); ++w)
            if (HWND window = binder->GetWindow(dialog, w))
                batch = DeferWindowPos(batch, window, nullptr, 0, 0, 0, 0,
                                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE |
                                           (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
    if (batch) EndDeferWindowPos(batch);
}

// ---- CHvUINumberEditControl ----

void CHvUINumberEditControl::Init(double minimum, double maximum, double defaultValue, double tolerance, int textLimit,
                                  const wchar_t* format, BOOL allowEmpty, BOOL trackModify) {
    m_minimum = minimum;
    m_maximum = maximum;
    m_default = defaultValue;
    m_tolerance = tolerance;
    m_nTextLimit = textLimit;
    m_strFormat = format && *format ? format : L"%g";
    m_fAllowEmpty = allowEmpty;
    m_fTrackModify = trackModify;
}

CHvString CHvUINumberEditControl::Format(double value) const {
    wchar_t format[32];
    const wchar_t* used = m_strFormat;
    if (lstrcmpW(m_strFormat, L"WholeNumber") == 0) {
        // As many decimals as the tolerance resolves, less the trailing zeros of this value.
        int decimals = 0;
        for (double step = 1.0; step > m_tolerance && decimals < 15; step /= 10) ++decimals;
        if (m_tolerance <= 0) decimals = 6;
        long long scaled = std::llround(std::fabs(value) * std::pow(10.0, decimals) + 1.5e-8);
        while (decimals > 0 && scaled % 10 == 0) {
            scaled /= 10;
            --decimals;
        }
        HvCchPrintF(format, 32, nullptr, L"%%1.%df", decimals);
        used = format;
    }
    wchar_t text[128];
    HvCchPrintF(text, 128, nullptr, used, value);
    return CHvString(text);
}

void CHvUINumberEditControl::SetValue(double value) {
    m_value = value;
    m_fEmpty = 0;
    m_strShown = Format(value);
    SetIndeterminate(0);
}

BOOL CHvUINumberEditControl::ReadControl(HWND dialog) {
    HWND edit = m_nId ? GetDlgItem(dialog, m_nId) : nullptr;
    if (!edit) return FALSE;
    wchar_t text[261] = {};
    GetWindowTextW(edit, text, 261);
    if (!text[0] && m_fAllowEmpty) {
        if (m_fEmpty) return FALSE;
        SetEmpty();
        return TRUE;
    }
    if (!text[0] && IsIndeterminate()) return FALSE;
    const bool wasEmpty = m_fEmpty != 0;
    if (!IsIndeterminate() && !wasEmpty && (lstrcmpW(text, m_strShown) == 0 || lstrcmpW(text, Format(m_value)) == 0))
        return FALSE;
    const double read = HvTextToDoubleTokenEx(text, IsIndeterminate() ? 0 : m_value, m_minimum, m_maximum);
    const bool wasIndeterminate = IsIndeterminate();
    SetIndeterminate(0);
    if (wasIndeterminate || wasEmpty || std::fabs(read - m_value) > m_tolerance / 2) {
        SetValue(read);
        return TRUE;
    }
    UpdateControl(dialog, FALSE);
    return FALSE;
}

void CHvUINumberEditControl::UpdateControl(HWND dialog, BOOL initial) {
    HWND edit = m_nId ? GetDlgItem(dialog, m_nId) : nullptr;
    if (!edit) return;
    if (initial && m_nTextLimit > 0) SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(m_nTextLimit), 0);
    wchar_t current[261] = {};
    GetWindowTextW(edit, current, 261);
    if (IsIndeterminate() || m_fEmpty) {
        if (current[0]) SetWindowTextW(edit, L"");
        m_strShown.Empty();
        return;
    }
    m_strShown = Format(m_value);
    if (lstrcmpW(current, m_strShown) != 0) SetWindowTextW(edit, m_strShown);
}

int CHvUINumberEditControl::HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM, LRESULT* result,
                                          int* change) {
    *change = HVUIC_CHANGE_NONE;
    if (message != WM_COMMAND || LOWORD(wParam) != m_nId) return 0;
    if (result) *result = 0;
    HWND edit = GetDlgItem(dialog, m_nId);
    switch (HIWORD(wParam)) {
        case EN_SETFOCUS:
            if (m_fTrackModify) SendMessageW(edit, EM_SETMODIFY, FALSE, 0);
            return 1;
        case EN_KILLFOCUS:
            if (ReadControl(dialog)) {
                *change = HVUIC_CHANGE_COMMITTED;
                UpdateControl(dialog, FALSE);
            } else if (m_fTrackModify && !SendMessageW(edit, EM_GETMODIFY, 0, 0)) {
                *change = HVUIC_CHANGE_LEFT;
            }
            return 1;
        default:
            return 1;
    }
}

// ---- CHvUIStringEditControl ----

HRESULT CHvUIStringEditControl::SetCapacity(int characters, BOOL live, BOOL trackModify) {
    m_fLive = live;
    m_fTrackModify = trackModify;
    if (characters <= 0) {
        m_value.clear();
        m_shown.clear();
        return S_OK;
    }
    try {
        std::vector<wchar_t> value(static_cast<size_t>(characters), 0);
        std::vector<wchar_t> shown(static_cast<size_t>(characters), 0);
        // Keep as much of the old texts as fits.
        if (!m_value.empty()) lstrcpynW(value.data(), m_value.data(), characters);
        if (!m_shown.empty()) lstrcpynW(shown.data(), m_shown.data(), characters);
        m_value.swap(value);
        m_shown.swap(shown);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void CHvUIStringEditControl::SetText(const wchar_t* text) {
    if (!m_value.empty()) lstrcpynW(m_value.data(), text ? text : L"", static_cast<int>(m_value.size()));
    SetIndeterminate(0);
}

BOOL CHvUIStringEditControl::GetText(wchar_t* buffer, int size) const {
    if (!buffer || m_value.empty() || size < static_cast<int>(m_value.size())) return FALSE;
    lstrcpynW(buffer, m_value.data(), size);
    return TRUE;
}

BOOL CHvUIStringEditControl::ReadControl(HWND dialog) {
    HWND edit = m_nId ? GetDlgItem(dialog, m_nId) : nullptr;
    if (!edit || m_value.empty()) return FALSE;
    std::vector<wchar_t> text(m_value.size(), 0);
    GetWindowTextW(edit, text.data(), static_cast<int>(text.size()));
    if (IsIndeterminate() && !text[0]) return FALSE;
    const bool changed = IsIndeterminate() || lstrcmpW(text.data(), m_value.data()) != 0;
    SetIndeterminate(0);
    if (changed) m_value = text;
    return changed;
}

void CHvUIStringEditControl::UpdateControl(HWND dialog, BOOL initial) {
    HWND edit = m_nId ? GetDlgItem(dialog, m_nId) : nullptr;
    if (!edit || m_value.empty()) return;
    if (initial) SendMessageW(edit, EM_LIMITTEXT, m_value.size() - 1, 0);
    const wchar_t* text = IsIndeterminate() ? L"" : m_value.data();
    m_fSetting = 1;
    wchar_t current[1024] = {};
    GetWindowTextW(edit, current, 1024);
    if (lstrcmpW(current, text) != 0) SetWindowTextW(edit, text);
    m_fSetting = 0;
    lstrcpynW(m_shown.data(), text, static_cast<int>(m_shown.size()));
}

int CHvUIStringEditControl::HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM, LRESULT* result,
                                          int* change) {
    *change = HVUIC_CHANGE_NONE;
    if (message != WM_COMMAND || LOWORD(wParam) != m_nId) return 0;
    if (result) *result = 0;
    HWND edit = GetDlgItem(dialog, m_nId);
    switch (HIWORD(wParam)) {
        case EN_SETFOCUS:
            m_fTyping = 0;
            if (m_fTrackModify) SendMessageW(edit, EM_SETMODIFY, FALSE, 0);
            return 1;
        case EN_KILLFOCUS:
            if (ReadControl(dialog) || m_fTyping)
                *change = HVUIC_CHANGE_COMMITTED;
            else if (m_fTrackModify && !SendMessageW(edit, EM_GETMODIFY, 0, 0))
                *change = HVUIC_CHANGE_LEFT;
            m_fTyping = 0;
            return 1;
        case EN_CHANGE:
            if (m_fSetting || !m_fLive) return 1;
            if (ReadControl(dialog)) {
                m_fTyping = 1;
                *change = HVUIC_CHANGE_EDITING;
            }
            return 1;
        default:
            return 1;
    }
}

// ---- CHvUICheckBoxControl ----

void CHvUICheckBoxControl::UpdateControl(HWND dialog, BOOL initial) {
    HWND box = m_nId ? GetDlgItem(dialog, m_nId) : nullptr;
    if (!box) return;
    SendMessageW(box, BM_SETSTYLE, m_fThreeState ? BS_AUTO3STATE : BS_AUTOCHECKBOX, initial);
    SendMessageW(box, BM_SETCHECK,
                 IsIndeterminate() ? BST_INDETERMINATE : (m_fChecked ? BST_CHECKED : BST_UNCHECKED), 0);
}

int CHvUICheckBoxControl::HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM, LRESULT* result,
                                        int* change) {
    *change = HVUIC_CHANGE_NONE;
    if (message != WM_COMMAND || LOWORD(wParam) != m_nId) return 0;
    if (result) *result = 0;
    if (HIWORD(wParam) == BN_CLICKED) {
        const LRESULT state = SendDlgItemMessageW(dialog, m_nId, BM_GETCHECK, 0, 0);
        m_fChecked = state == BST_CHECKED;
        SetIndeterminate(m_fThreeState && state == BST_INDETERMINATE ? 1 : 0);
        *change = HVUIC_CHANGE_COMMITTED;
    }
    return 1;
}

// ---- CHvUIComboControl ----

void CHvUIComboControl::SetItemList(const wchar_t* text) {
    m_items.clear();
    while (text && *text) {
        const wchar_t* end = wcschr(text, L'\n');
        const size_t n = end ? static_cast<size_t>(end - text) : wcslen(text);
        Item item = {};
        lstrcpynW(item.szText, text, static_cast<int>(std::min<size_t>(n + 1, 260)));
        item.nData = static_cast<int32_t>(m_items.size());
        item.nImage = -1;
        m_items.push_back(item);
        text = end ? end + 1 : nullptr;
    }
    m_fItemsChanged = 1;
}

void CHvUIComboControl::SetSelection(int index, HWND dialog) {
    m_nSelection = index;
    m_fSelectionSet = 1;
    SetIndeterminate(0);
    if (dialog && m_nId) SendDlgItemMessageW(dialog, m_nId, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

BOOL CHvUIComboControl::SelectByData(HWND dialog, int data) {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].nData == data) {
            SetSelection(static_cast<int>(i), dialog);
            return TRUE;
        }
    return FALSE;
}

void CHvUIComboControl::UpdateControl(HWND dialog, BOOL) {
    HWND combo = m_nId ? GetDlgItem(dialog, m_nId) : nullptr;
    if (!combo) return;
    if (m_fItemsChanged) {
        bool same = SendMessageW(combo, CB_GETCOUNT, 0, 0) == static_cast<LRESULT>(m_items.size());
        for (size_t i = 0; same && i < m_items.size(); ++i) {
            wchar_t text[260] = {};
            if (SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) < 260) SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            same = lstrcmpW(text, m_items[i].szText) == 0 &&
                   SendMessageW(combo, CB_GETITEMDATA, i, 0) == m_items[i].nData;
        }
        if (!same) {
            SendMessageW(combo, CB_RESETCONTENT, 0, 0);
            for (const Item& item : m_items) {
                const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.szText));
                if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), item.nData);
            }
        }
        m_fItemsChanged = 0;
    }
    const int count = static_cast<int>(m_items.size());
    m_nSelection = count ? std::clamp(m_nSelection, 0, count - 1) : 0;
    const int wanted = IsIndeterminate() || !count ? -1 : m_nSelection;
    if (SendMessageW(combo, CB_GETCURSEL, 0, 0) != wanted) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(wanted), 0);
}

int CHvUIComboControl::HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM, LRESULT* result,
                                     int* change) {
    *change = HVUIC_CHANGE_NONE;
    if (message != WM_COMMAND || LOWORD(wParam) != m_nId) return 0;
    if (result) *result = 0;
    if (HIWORD(wParam) == CBN_SELCHANGE) {
        const LRESULT selection = SendDlgItemMessageW(dialog, m_nId, CB_GETCURSEL, 0, 0);
        if (selection >= 0) {
            m_nSelection = static_cast<int>(selection);
            m_fSelectionSet = 1;
            SetIndeterminate(0);
            *change = HVUIC_CHANGE_COMMITTED;
        }
    }
    return 1;
}
