// The row handlers: drawing of names and values, and the in-place editing of text, numbers, choices and
// colours.
#include "rizu/controls/hvpchandlers.h"
#include "rizu/controls/hvpcdraw.h"

#include "hvcore/hvprintf.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr UINT_PTR kEditSubclass = 0x48565045; // the text editor's subclass id

// Text colour of a value or name cell; the cell background is filled.
COLORREF CellColors(CHvPropertyCtl* ctl, HDC dc, const RECT& rect, bool selected, bool focused, bool group) {
    const HVPROPCOLORS& c = ctl->GetColors();
    COLORREF back = group ? c.groupBack : c.window;
    COLORREF text = group ? c.groupText : c.text;
    if (selected) {
        back = focused ? c.selBack : c.selInactiveBack;
        text = focused ? c.selText : c.selInactiveText;
    }
    HvPropertyCtl_FillRect(dc, rect, back);
    return text;
}

} // namespace

// ---- style handler ----

void CHvPropertyCtlStyleHandler::Attach(CHvPropertyCtl* ctl, HVPROPITEM* item) {
    m_pCtl = ctl;
    m_pItem = item;
    m_fSkinColors = ctl ? ctl->UsesColorScheme() : 0;
}

int CHvPropertyCtlStyleHandler::Measure(HDC) {
    return m_pCtl ? m_pCtl->GetRowHeight() : 20;
}

void CHvPropertyCtlStyleHandler::Draw(HDC dc, const RECT& rect, bool selected, bool focused) {
    const bool group = HvPropertyCtl_IsGroup(m_pItem);
    COLORREF text = CellColors(m_pCtl, dc, rect, selected, focused, group);
    if (m_pItem && (m_pItem->state & HVPI_DISABLED) && !(selected && focused))
        text = m_pCtl->GetColors().disabledText;
    SetTextColor(dc, text);
    HGDIOBJ old = SelectObject(dc, group ? m_pCtl->GetBoldFont() : m_pCtl->GetFont());
    RECT r = {rect.left + 4, rect.top, rect.right - 2, rect.bottom};
    const wchar_t* label = m_caption.IsEmpty() ? (m_pItem ? static_cast<const wchar_t*>(m_pItem->label) : L"")
                                               : static_cast<const wchar_t*>(m_caption);
    DrawText(dc, label, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
    m_fDirty = 0;
}

int CHvPropertyCtlStyleHandler::DrawText(HDC dc, const wchar_t* text, int length, RECT* rect, UINT format) {
    return ::DrawTextW(dc, text ? text : L"", length, rect, format);
}

void CHvPropertyCtlStyleHandler::DrawCaption(HDC dc, const RECT& rect) {
    RECT r = rect;
    DrawText(dc, m_caption, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// ---- control handler base ----

void CHvPropertyCtlControlHandler::Attach(CHvPropertyCtl* ctl, HVPROPITEM* item) {
    m_pCtl = ctl;
    m_pItem = item;
    m_fSkinColors = ctl ? ctl->UsesColorScheme() : 0;
}

void CHvPropertyCtlControlHandler::Detach() {
    m_pCtl = nullptr;
    m_pItem = nullptr;
}

void CHvPropertyCtlControlHandler::DrawValue(HDC dc, const RECT& rect, bool selected, bool focused) {
    if (!m_pCtl) return;
    SetTextColor(dc, CellColors(m_pCtl, dc, rect, selected, focused, false));
    CHvString text;
    GetValueText(&text);
    RECT r = {rect.left + 4, rect.top, rect.right - 2, rect.bottom};
    ::DrawTextW(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

LRESULT CHvPropertyCtlControlHandler::Forward(int code, int kind) {
    return m_pCtl ? m_pCtl->NotifyParent(code, m_pItem, kind) : 0;
}

// ---- text handler ----

CHvPCCH_Default::~CHvPCCH_Default() {
    if (m_hwndEdit) {
        RemoveWindowSubclass(m_hwndEdit, EditProc, kEditSubclass);
        DestroyWindow(m_hwndEdit);
    }
}

bool CHvPCCH_Default::MayEdit() const {
    return m_pCtl && m_pItem && !(m_pItem->state & (HVPI_DISABLED | HVPI_HIDDEN));
}

void CHvPCCH_Default::SetValueText(const wchar_t* text, int style) {
    m_strValue = text ? text : L"";
    m_nDisplayStyle = style;
    m_dwFlags &= ~HVPCCH_F_MIXED;
    if (m_hwndEdit && GetFocus() != m_hwndEdit) SetWindowTextW(m_hwndEdit, m_strValue);
    if (m_pCtl) m_pCtl->InvalidateItem(m_pItem);
}

void CHvPCCH_Default::PlaceEditor(const RECT& rect) {
    m_rcRow = rect;
    if (m_hwndEdit) {
        const int h = m_pCtl->GetRowHeight() - 8;
        const int top = rect.top + std::max(0, static_cast<int>(rect.bottom - rect.top) - h) / 2;
        MoveWindow(m_hwndEdit, rect.left + 4, top, std::max(0, static_cast<int>(rect.right - rect.left) - 6),
                   h, TRUE);
    }
}

COLORREF CHvPCCH_Default::PrepareCell(HDC dc, const RECT& rect, bool selected, bool focused) {
    COLORREF text = CellColors(m_pCtl, dc, rect, selected, focused, false);
    const HVPROPCOLORS& c = m_pCtl->GetColors();
    if (!(selected && focused)) {
        if (m_pItem && (m_pItem->state & HVPI_DISABLED))
            text = c.disabledText;
        else if (m_nDisplayStyle == HVPCCH_STYLE_DEFAULTMARK)
            text = c.defaultText;
    }
    SetTextColor(dc, text);
    return text;
}

void CHvPCCH_Default::DrawValue(HDC dc, const RECT& rect, bool selected, bool focused) {
    PrepareCell(dc, rect, selected, focused);
    if ((m_dwFlags & HVPCCH_F_MIXED) && m_nColorIndex == 0xFFFF) return;
    RECT r = {rect.left + 4, rect.top, rect.right - 2, rect.bottom};
    const UINT ellipsis = (m_dwFlags & HVPCCH_F_PATHELLIPSIS) ? DT_PATH_ELLIPSIS : DT_END_ELLIPSIS;
    ::DrawTextW(dc, m_strValue, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | ellipsis);
}

int CHvPCCH_Default::GetOverflowWidth(HDC dc, const RECT& rect) {
    SIZE size = {};
    GetTextExtentPoint32W(dc, m_strValue, m_strValue.GetLength(), &size);
    const int room = rect.right - rect.left - 6;
    return size.cx > room ? size.cx - room : 0;
}

int CHvPCCH_Default::OnMouse(UINT message, POINT) {
    if (message != WM_LBUTTONDOWN || !m_pCtl) return 0;
    m_dwFlags |= HVPCCH_F_CLICKED;
    PostMessageW(m_pCtl->m_hWnd, HVPC_MSG_SELECT, 0, reinterpret_cast<LPARAM>(m_pItem));
    return 1;
}

bool CHvPCCH_Default::HasFocus() {
    HWND focus = GetFocus();
    return focus && focus == m_hwndEdit;
}

LRESULT CALLBACK CHvPCCH_Default::EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR data) {
    auto* self = reinterpret_cast<CHvPCCH_Default*>(data);
    HWND grid = GetParent(hwnd);
    switch (message) {
        case WM_GETDLGCODE:
            return DLGC_WANTALLKEYS | DefSubclassProc(hwnd, message, wParam, lParam);
        case WM_KEYDOWN:
            switch (wParam) {
                case VK_RETURN:
                    PostMessageW(grid, HVPC_MSG_EDITDONE, 0, 0);
                    return 0;
                case VK_ESCAPE:
                    self->m_fCancelled = true;
                    PostMessageW(grid, HVPC_MSG_EDITDONE, 1, 0);
                    return 0;
                case VK_TAB:
                    PostMessageW(grid, HVPC_MSG_EDITDONE, 0, GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
                    return 0;
                case VK_UP:
                case VK_DOWN:
                    // Leave the row: commit, then move as the grid does.
                    PostMessageW(grid, HVPC_MSG_EDITDONE, 0, 0);
                    PostMessageW(grid, WM_KEYDOWN, wParam, lParam);
                    return 0;
                default:
                    break;
            }
            break;
        case WM_CHAR:
            if (wParam == L'\r' || wParam == 27 || wParam == L'\t') return 0;
            break;
        default:
            break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

bool CHvPCCH_Default::OpenEditor(bool open) {
    if (!open) return m_hwndEdit == nullptr;
    if (m_hwndEdit) return true;
    if (!MayEdit()) return false;
    m_fCancelled = false;
    m_hwndEdit = CreateWindowExW(0, WC_EDITW,
                                 (m_dwFlags & HVPCCH_F_MIXED) ? L"" : static_cast<const wchar_t*>(m_strValue),
                                 WS_CHILD | ES_AUTOHSCROLL | ES_LEFT, 0, 0, 0, 0, m_pCtl->m_hWnd,
                                 reinterpret_cast<HMENU>(0x7F00), GetModuleHandleW(nullptr), nullptr);
    if (!m_hwndEdit) return false;
    SendMessageW(m_hwndEdit, WM_SETFONT, reinterpret_cast<WPARAM>(m_pCtl->GetFont()), 0);
    SetWindowSubclass(m_hwndEdit, EditProc, kEditSubclass, reinterpret_cast<DWORD_PTR>(this));
    PlaceEditor(m_rcRow);
    ShowWindow(m_hwndEdit, SW_SHOW);
    SendMessageW(m_hwndEdit, EM_SETSEL, 0, -1);
    SetFocus(m_hwndEdit);
    return true;
}

void CHvPCCH_Default::CloseEditor(bool cancel) {
    HWND edit = m_hwndEdit;
    if (!edit) return;
    m_hwndEdit = nullptr;
    if (!cancel && !m_fCancelled) {
        wchar_t text[261] = {};
        GetWindowTextW(edit, text, 261);
        const bool changed = (m_dwFlags & HVPCCH_F_MIXED) ? text[0] != 0 : lstrcmpW(text, m_strValue) != 0;
        if (changed) {
            m_strValue = text;
            m_dwFlags &= ~HVPCCH_F_MIXED;
            m_nDisplayStyle = HVPCCH_STYLE_NORMAL;
            if (m_pCtl) m_pCtl->OnItemChanged(m_pItem, HVPC_CHANGE_ENDEDIT);
        }
    }
    RemoveWindowSubclass(edit, EditProc, kEditSubclass);
    DestroyWindow(edit);
}

int CHvPCCH_Default::HandleEditNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message != WM_COMMAND || !m_hwndEdit || reinterpret_cast<HWND>(lParam) != m_hwndEdit) return 0;
    if (HIWORD(wParam) == EN_KILLFOCUS)
        PostMessageW(m_pCtl->m_hWnd, HVPC_MSG_EDITDONE, 0, HVPC_EDITDONE_FOCUSLOST);
    *result = 0;
    return 1;
}

// ---- numeric handler ----

CHvPCCH_Double::CHvPCCH_Double() {
    m_strFormat = L"$1.3f";
}

CHvPCCH_Double::~CHvPCCH_Double() {
    delete m_pDlg;
}

void CHvPCCH_Double::ShowValue() {
    wchar_t text[128];
    HvCchPrintF(text, 128, nullptr,
                m_strFormat.IsEmpty() ? L"$1.3f" : static_cast<const wchar_t*>(m_strFormat), m_value);
    m_strValue = text;
    m_dwFlags &= ~HVPCCH_F_MIXED;
}

void CHvPCCH_Double::SetValue(double value, int single, int updateEditor) {
    if (single) {
        m_value = value;
        ShowValue();
    } else if (!(m_dwFlags & HVPCCH_F_MIXED) && std::fabs(value - m_value) > m_fineStep / 2) {
        m_dwFlags |= HVPCCH_F_MIXED;
        m_strValue.Empty();
    }
    if (updateEditor && m_pDlg) m_pDlg->SetValue(value);
    if (m_pCtl) m_pCtl->InvalidateItem(m_pItem);
}

void CHvPCCH_Double::SetRange(double minimum, double maximum, double resetValue, double scale,
                              double fineStep, double step, double coarseStep, int style,
                              const wchar_t* format) {
    m_minimum = minimum;
    m_maximum = maximum;
    m_reset = resetValue;
    m_scale = scale;
    m_fineStep = fineStep;
    m_step = step;
    m_coarseStep = coarseStep;
    m_nEditorStyle = style;
    if (format) m_strFormat = format;
    if (!(m_dwFlags & HVPCCH_F_MIXED)) ShowValue();
}

void CHvPCCH_Double::DrawValue(HDC dc, const RECT& rect, bool selected, bool focused) {
    CHvPCCH_Default::DrawValue(dc, rect, selected, focused);
}

bool CHvPCCH_Double::OpenEditor(bool open) {
    if (!open) return m_pDlg == nullptr;
    if (m_pDlg) return true;
    if (!m_pCtl || !m_pItem || (m_pItem->state & (HVPI_HIDDEN | HVPI_DISABLED))) return false;
    auto* dlg = new (std::nothrow) CHvPCCHDlg_Double;
    if (!dlg) return false;
    HRESULT hr = dlg->Create(m_pCtl, this, m_rcRow, m_minimum, m_maximum, m_reset, m_scale, m_fineStep,
                             m_step, m_coarseStep, m_nEditorStyle, m_strFormat, m_value, IsMixed());
    if (FAILED(hr)) {
        delete dlg;
        return false;
    }
    m_pDlg = dlg;
    SetFocus(dlg->GetEdit());
    return true;
}

bool CHvPCCH_Double::IsEditorBusy() {
    return m_pDlg && (m_pDlg->m_dwFlags & HVPCCHDLG_F_BUSY);
}

bool CHvPCCH_Double::HasFocus() {
    HWND focus = GetFocus();
    return focus && m_pDlg && m_pDlg->Owns(focus);
}

void CHvPCCH_Double::OnEditorCallback(int code) {
    if (!m_pDlg) return;
    m_value = m_pDlg->GetValue();
    ShowValue();
    if (m_pCtl) m_pCtl->OnItemChanged(m_pItem, code);
}

void CHvPCCH_Double::CloseEditor(bool cancel) {
    CHvPCCHDlg_Double* dlg = m_pDlg;
    if (!dlg) return;
    if (!cancel && dlg->Commit()) OnEditorCallback(HVPC_CHANGE_COMMIT);
    m_pDlg = nullptr;
    delete dlg;
}

int CHvPCCH_Double::HandleEditNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (!m_pDlg) return 0;
    int change = -1;
    if (!m_pDlg->HandleMessage(message, wParam, lParam, result, &change)) return 0;
    if (change >= 0) OnEditorCallback(change);
    return 1;
}

bool CHvPCCH_Double::OnKey(UINT) {
    return false;
}

void CHvPCCH_Double::PlaceEditor(const RECT& rect) {
    m_rcRow = rect;
    if (m_pDlg) m_pDlg->Place(rect);
}

// ---- list handler ----

CHvPCCH_List::CHvPCCH_List() = default;

CHvPCCH_List::~CHvPCCH_List() {
    delete m_pDlg;
}

void CHvPCCH_List::Attach(CHvPropertyCtl* ctl, HVPROPITEM* item) {
    CHvPCCH_Default::Attach(ctl, item);
    m_nChoices = 0;
    SetChoices(item ? static_cast<const wchar_t*>(item->choices) : L"");
}

void CHvPCCH_List::SetChoices(const wchar_t* text) {
    m_strChoices = text ? text : L"";
    m_nChoices = 0;
    const wchar_t* p = m_strChoices;
    while (*p) {
        const wchar_t* end = wcschr(p, L'\n');
        ++m_nChoices;
        if (!end) break;
        p = end + 1;
    }
}

CHvString CHvPCCH_List::GetChoice(int index) const {
    if (index < 0 || index >= m_nChoices) return CHvString();
    const wchar_t* p = m_strChoices;
    for (int i = 0; i < index; ++i) p = wcschr(p, L'\n') + 1;
    const wchar_t* end = wcschr(p, L'\n');
    int length = end ? static_cast<int>(end - p) : static_cast<int>(wcslen(p));
    if (length > 0 && p[length - 1] == L'\r') --length;
    return CHvString(p, length);
}

void CHvPCCH_List::SetSelection(int index, int single) {
    if (single) {
        m_nSelection = index;
        m_strValue = GetChoice(index);
        m_dwFlags &= ~HVPCCH_F_MIXED;
    } else if (index != m_nSelection) {
        m_dwFlags |= HVPCCH_F_MIXED;
        m_strValue.Empty();
    }
    if (m_pCtl) m_pCtl->InvalidateItem(m_pItem);
}

void CHvPCCH_List::DrawValue(HDC dc, const RECT& rect, bool selected, bool focused) {
    CHvPCCH_Default::DrawValue(dc, rect, selected, focused);
    if (!selected || !MayEdit()) return;
    // The current row shows its drop-down button.
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    RECT button = {rect.right - w, rect.top, rect.right, rect.bottom};
    const HVPROPCOLORS& c = m_pCtl->GetColors();
    HvPropertyCtl_FillRect(dc, button, c.gutter);
    HvPropertyCtl_DrawDropArrow(dc, button, c.text);
}

void CHvPCCH_List::Step(int delta, int kind) {
    if (m_nChoices <= 0) return;
    const int next = IsMixed() ? 0 : ((m_nSelection + delta) % m_nChoices + m_nChoices) % m_nChoices;
    SetSelection(next, 1);
    if (m_pDlg) SendMessageW(m_pDlg->GetCombo(), CB_SETCURSEL, next, 0);
    if (m_pCtl) m_pCtl->OnItemChanged(m_pItem, kind);
}

int CHvPCCH_List::OnMouse(UINT message, POINT pt) {
    if (message == WM_LBUTTONDOWN) m_nMark |= 2;
    if (message == WM_LBUTTONDBLCLK && MayEdit()) {
        Step(1, HVPC_CHANGE_ENDEDIT);
        return 1;
    }
    return CHvPCCH_Default::OnMouse(message, pt);
}

bool CHvPCCH_List::OpenEditor(bool open) {
    if (!open) {
        CloseEditor(false);
        return true;
    }
    if (m_pDlg) return true;
    if (!MayEdit()) return false;
    auto* dlg = new (std::nothrow) CHvPCCHDlg_List;
    if (!dlg) return false;
    if (FAILED(dlg->Create(m_pCtl, this, m_rcRow, *this, true))) {
        delete dlg;
        return false;
    }
    m_pDlg = dlg;
    return true;
}

bool CHvPCCH_List::IsEditorBusy() {
    return m_pDlg && (m_pDlg->m_dwFlags & 0x4);
}

bool CHvPCCH_List::HasFocus() {
    HWND focus = GetFocus();
    return focus && m_pDlg && m_pDlg->Owns(focus);
}

void CHvPCCH_List::OnEditorCallback(int code) {
    if (!m_pDlg) return;
    const int chosen = m_pDlg->GetSelection();
    if (chosen < 0 || (chosen == m_nSelection && !IsMixed())) return;
    SetSelection(chosen, 1);
    if (m_pCtl) m_pCtl->OnItemChanged(m_pItem, code);
}

void CHvPCCH_List::CloseEditor(bool cancel) {
    CHvPCCHDlg_List* dlg = m_pDlg;
    if (!dlg) return;
    if (!cancel) OnEditorCallback(HVPC_CHANGE_COMMIT);
    m_pDlg = nullptr;
    delete dlg;
}

int CHvPCCH_List::HandleEditNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (!m_pDlg || message != WM_COMMAND || reinterpret_cast<HWND>(lParam) != m_pDlg->GetCombo()) return 0;
    *result = 0;
    switch (HIWORD(wParam)) {
        case CBN_SELENDOK:
            OnEditorCallback(HVPC_CHANGE_COMMIT);
            break;
        case CBN_SELCHANGE:
            if (!SendMessageW(m_pDlg->GetCombo(), CB_GETDROPPEDSTATE, 0, 0))
                OnEditorCallback(HVPC_CHANGE_COMMIT);
            break;
        case CBN_CLOSEUP:
            if (GetFocus()) PostMessageW(m_pCtl->m_hWnd, HVPC_MSG_EDITDONE, 0, 0);
            break;
        case CBN_KILLFOCUS:
            PostMessageW(m_pCtl->m_hWnd, HVPC_MSG_EDITDONE, 0, HVPC_EDITDONE_FOCUSLOST);
            break;
        default:
            break;
    }
    return 1;
}

bool CHvPCCH_List::OnKey(UINT vk) {
    // Space steps through the choices without opening the list.
    if (vk != VK_SPACE || !MayEdit()) return false;
    Step(1, HVPC_CHANGE_COMMIT);
    return true;
}

// ---- colour handler ----

CHvPCCH_Color::CHvPCCH_Color() = default;

CHvPCCH_Color::~CHvPCCH_Color() {
    // A picker still running belongs to the frame of OpenEditor below this call: it is ended, and freed there.
    if (m_pGone) {
        *m_pGone = true;
        if (m_pDlg) m_pDlg->Close(true);
        return;
    }
    delete m_pDlg;
}

void CHvPCCH_Color::SetValue(const tHVDIBPIXEL& color, int show) {
    if (show) {
        m_color = color;
        m_dwFlags &= ~HVPCCH_F_MIXED;
    } else {
        const bool differs = std::fabs(color.b - m_color.b) > 1e-6f ||
                             std::fabs(color.g - m_color.g) > 1e-6f ||
                             std::fabs(color.r - m_color.r) > 1e-6f || std::fabs(color.a - m_color.a) > 1e-6f;
        if (differs) m_dwFlags |= HVPCCH_F_MIXED;
    }
    const tHVRGBA b = HvPropertyCtl_ToBytes(m_color);
    wchar_t text[64];
    if (b.a == 255)
        HvCchPrintF(text, 64, nullptr, L"%d, %d, %d", b.r, b.g, b.b);
    else
        HvCchPrintF(text, 64, nullptr, L"%d, %d, %d, %d", b.r, b.g, b.b, b.a);
    m_strValue = (m_dwFlags & HVPCCH_F_MIXED) ? L"" : text;
    if (show && m_pDlg) m_pDlg->SetColor(m_color);
    if (m_pCtl) m_pCtl->InvalidateItem(m_pItem);
}

void CHvPCCH_Color::DrawValue(HDC dc, const RECT& rect, bool selected, bool focused) {
    PrepareCell(dc, rect, selected, focused);
    const int h = rect.bottom - rect.top;
    const int side = std::max(8, h - 8);
    RECT swatch = {rect.left + 4, rect.top + (h - side) / 2, rect.left + 4 + side * 3 / 2,
                   rect.top + (h - side) / 2 + side};
    const HVPROPCOLORS& c = m_pCtl->GetColors();
    if (IsMixed()) {
        HvPropertyCtl_FillRect(dc, swatch, c.window);
        HvPropertyCtl_FrameRect(dc, swatch, c.disabledText);
        return;
    }
    HvPropertyCtl_DrawSwatch(dc, swatch, HvPropertyCtl_ToBytes(m_color), c.text);
    RECT text = {swatch.right + 6, rect.top, rect.right - 2, rect.bottom};
    ::DrawTextW(dc, m_strValue, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (selected && MayEdit()) {
        const int w = GetSystemMetrics(SM_CXVSCROLL);
        RECT button = {rect.right - w, rect.top, rect.right, rect.bottom};
        HvPropertyCtl_FillRect(dc, button, c.gutter);
        RECT dots = button;
        SetTextColor(dc, c.text);
        ::DrawTextW(dc, L"...", 3, &dots, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    }
}

int CHvPCCH_Color::OnMouse(UINT message, POINT pt) {
    return CHvPCCH_Default::OnMouse(message, pt);
}

bool CHvPCCH_Color::OpenEditor(bool open) {
    if (!open) return m_pDlg == nullptr;
    if (m_pDlg || !MayEdit()) return false;
    auto* dlg = new (std::nothrow) CHvPCCHDlg_Color;
    if (!dlg) return false;
    m_pDlg = dlg;
    bool gone = false;
    m_pGone = &gone;
    tHVDIBPIXEL color = m_color;
    const HRESULT hr = dlg->Run(m_pCtl, &color);
    delete dlg;
    if (gone) return false;
    m_pGone = nullptr;
    m_pDlg = nullptr;
    if (hr == S_OK) {
        m_color = color;
        OnEditorCallback(HVPC_CHANGE_COMMIT);
    }
    // The picker has closed: no editor stays open in the row.
    return false;
}

void CHvPCCH_Color::OnEditorCallback(int code) {
    SetValue(m_color, 1);
    if (m_pCtl) m_pCtl->OnItemChanged(m_pItem, code);
}

bool CHvPCCH_Color::IsEditorBusy() {
    return m_pDlg && (m_pDlg->m_dwFlags & 0x10);
}

bool CHvPCCH_Color::HasFocus() {
    HWND focus = GetFocus();
    return focus && m_pDlg && m_pDlg->Owns(focus);
}

void CHvPCCH_Color::CloseEditor(bool cancel) {
    if (m_pDlg) m_pDlg->Close(cancel);
}

// ---- factories ----

CHvPropertyCtlStyleHandler* HvPropertyCtl_NewStyleHandler() {
    return new (std::nothrow) CHvPropertyCtlStyleHandler;
}

CHvPropertyCtlControlHandler* HvPCCH_NewDefault() {
    return new (std::nothrow) CHvPCCH_Default;
}

CHvPropertyCtlControlHandler* HvPCCH_NewDouble() {
    return new (std::nothrow) CHvPCCH_Double;
}

CHvPropertyCtlControlHandler* HvPCCH_NewList() {
    return new (std::nothrow) CHvPCCH_List;
}

CHvPropertyCtlControlHandler* HvPCCH_NewColor() {
    auto* handler = new (std::nothrow) CHvPCCH_Color;
    if (handler) handler->SetValue(handler->m_color, 1);
    return handler;
}
