#include "rizu/divazaz/hvtoolbar.h"
#include "rizu/divazaz/hvcmdset.h"
#include "rizu/divazaz/hvexec.h"
#include "rizu/divazaz/hvframewnd.h"

#include "hvcore/hvmetric.h"
#include "hvcore/hvresult.h"
#include "hvcore/hvtheme.h"
#include "skin/hvskyn.h"

#include <cwchar>

namespace {

constexpr int kTextRoom = 258;
constexpr int kMaxLayoutBytes = 2047;

CHvApp* App() {
    return HvGetApp();
}

bool IsSeparator(const TBBUTTON& b) {
    return (b.fsStyle & BTNS_SEP) != 0;
}

} // namespace

CHvToolBar::CHvToolBar(DWORD hostFlags) : m_dwHostFlags(hostFlags) {
    ClearSkinIds();
}

CHvToolBar::~CHvToolBar() = default;

void CHvToolBar::ClearSkinIds() {
    for (int32_t& id : m_skin.ids) id = -1;
}

void CHvToolBar::SetDefaultSkinIds() {
    for (int i = 0; i < 8; ++i) m_skin.ids[i] = 1137 + i;
    m_skin.ids[8] = m_skin.ids[9] = m_skin.ids[10] = -1;
}

bool CHvToolBar::HasSkinnedButtons() const {
    for (int i = 0; i < 8; ++i)
        if (m_skin.ids[i] == -1) return false;
    return true;
}

bool CHvToolBar::HasSkinnedIcons() const {
    return m_skin.ids[8] != -1 && m_skin.ids[9] != -1 && m_skin.ids[10] != -1;
}

bool CHvToolBar::GetButtonText(wchar_t* text, int size, int command) {
    if (!text || size <= 0) return false;
    text[0] = 0;
    CHvApp* app = App();
    if (!app) return false;
    app->GetStringLine(static_cast<UINT>(command), text, size);
    return text[0] != 0;
}

HRESULT CHvToolBar::CreateControl() {
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CCS_NOPARENTALIGN | CCS_NORESIZE;
    if (m_dwHostFlags & HVTB_TABSTOP) style |= WS_GROUP | WS_TABSTOP;
    CHvActivationScope scope;
    m_hwndToolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, style, 0, 0, 0, 0, m_hWnd, nullptr,
                                    App() ? App()->GetInstance() : nullptr, nullptr);
    if (!m_hwndToolbar) return HV_E_THREADCREATE;
    SendMessageW(m_hwndToolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    return S_OK;
}

void CHvToolBar::SetButtonTexts(const TBBUTTON* buttons, int count) {
    for (int i = 0; i < count; ++i) {
        const INT_PTR string = buttons[i].iString;
        if (string == 0 || string == -1) continue;
        wchar_t text[kTextRoom] = L"";
        if (string < 0x10000) {
            if (CHvApp* app = App()) lstrcpynW(text, HvGetString(app->GetLanguage(), static_cast<UINT>(string)), kTextRoom);
        } else {
            lstrcpynW(text, reinterpret_cast<const wchar_t*>(string), kTextRoom);
        }
        TBBUTTONINFOW info = {};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_TEXT | TBIF_BYINDEX;
        info.pszText = text;
        SendMessageW(m_hwndToolbar, TB_SETBUTTONINFOW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info));
    }
}

HRESULT CHvToolBar::Setup(DWORD style, DWORD exStyle, const TBBUTTON* buttons, int count, HIMAGELIST normal,
                          HIMAGELIST hot, HIMAGELIST disabled) {
    if (!m_hwndToolbar) return E_UNEXPECTED;
    SetWindowLongW(m_hwndToolbar, GWL_STYLE, GetWindowLongW(m_hwndToolbar, GWL_STYLE) | static_cast<LONG>(style));
    if (exStyle) SendMessageW(m_hwndToolbar, TB_SETEXTENDEDSTYLE, 0, static_cast<LPARAM>(exStyle));
    SetImageLists(disabled, hot, normal);
    if (count > 0 && buttons) {
        std::vector<TBBUTTON> copy(buttons, buttons + count);
        for (TBBUTTON& b : copy) b.iString = 0;
        SendMessageW(m_hwndToolbar, TB_ADDBUTTONSW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(copy.data()));
        SetButtonTexts(buttons, count);
    }
    if (HWND tips = reinterpret_cast<HWND>(SendMessageW(m_hwndToolbar, TB_GETTOOLTIPS, 0, 0)))
        SetWindowLongW(tips, GWL_STYLE, GetWindowLongW(tips, GWL_STYLE) | TTS_ALWAYSTIP);
    if (style & TBSTYLE_TRANSPARENT) m_fTransparent = 1;
    return S_OK;
}

HRESULT CHvToolBar::Create(HWND parent, DWORD style, DWORD exStyle, int id, const TBBUTTON* buttons, int count,
                           HIMAGELIST normal, HIMAGELIST hot, HIMAGELIST disabled) {
    CHvApp* app = App();
    if (!app) return E_UNEXPECTED;
    DWORD hostStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    DWORD hostExStyle = 0;
    if ((m_dwHostFlags & HVTB_TABSTOP) && count > 0) {
        hostStyle |= WS_GROUP | WS_TABSTOP;
        hostExStyle |= WS_EX_CONTROLPARENT;
    }
    HRESULT hr = CHvWnd::Create(hostExStyle, app->GetStaticClassName(), L"", hostStyle, 0, 0, 0, 0, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
    if (FAILED(hr)) return hr;
    if (!m_hwndToolbar) return HV_E_THREADCREATE;
    return Setup(style, exStyle, buttons, count, normal, hot, disabled);
}

HRESULT CHvToolBar::CreateWithIcons(HWND parent, DWORD style, DWORD exStyle, int id, const TBBUTTON* buttons,
                                    int count, int normalElement, int hotElement, int disabledElement) {
    m_skin.ids[8] = normalElement;
    m_skin.ids[9] = hotElement;
    m_skin.ids[10] = disabledElement;
    // The skin engine offers no image lists of its elements yet: the buttons show their texts.
    return Create(parent, style, exStyle, id, buttons, count, nullptr, nullptr, nullptr);
}

HRESULT CHvToolBar::CreateFromDescription(HWND parent, int id, const HvToolbarDescription* description) {
    if (!description) return E_POINTER;
    return CreateWithIcons(parent, description->dwStyle, description->dwExStyle, id, description->pButtons,
                           description->nButtons, description->nNormalIcons, description->nHotIcons,
                           description->nDisabledIcons);
}

int CHvToolBar::GetButtonCount() const {
    return m_hwndToolbar ? static_cast<int>(SendMessageW(m_hwndToolbar, TB_BUTTONCOUNT, 0, 0)) : 0;
}

int CHvToolBar::GetCommandAt(int index) const {
    if (!m_hwndToolbar) return 0;
    TBBUTTON b = {};
    if (!SendMessageW(m_hwndToolbar, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b))) return 0;
    return b.idCommand;
}

int CHvToolBar::CommandToIndex(int command) const {
    return m_hwndToolbar ? static_cast<int>(SendMessageW(m_hwndToolbar, TB_COMMANDTOINDEX, static_cast<WPARAM>(command), 0))
                         : -1;
}

DWORD CHvToolBar::GetButtonState(int command) const {
    if (!m_hwndToolbar || !HasButton(command)) return 0;
    TBBUTTONINFOW info = {};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_STATE;
    if (SendMessageW(m_hwndToolbar, TB_GETBUTTONINFOW, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&info)) < 0)
        return 0;
    return info.fsState;
}

void CHvToolBar::SetButtonState(int command, DWORD state) {
    if (!m_hwndToolbar) return;
    TBBUTTONINFOW info = {};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_STATE;
    info.fsState = static_cast<BYTE>(state);
    SendMessageW(m_hwndToolbar, TB_SETBUTTONINFOW, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&info));
}

void CHvToolBar::EnableButton(int command, bool enable) {
    if (!m_hwndToolbar || !HasButton(command)) return;
    DWORD state = GetButtonState(command);
    state = enable ? (state | TBSTATE_ENABLED) : (state & ~static_cast<DWORD>(TBSTATE_ENABLED));
    SetButtonState(command, state);
}

void CHvToolBar::EnableAllButtons(bool enable) {
    for (int i = 0; i < GetButtonCount(); ++i) EnableButton(GetCommandAt(i), enable);
}

void CHvToolBar::SetButtonInfo(int command, const TBBUTTONINFOW* info) {
    if (m_hwndToolbar && info)
        SendMessageW(m_hwndToolbar, TB_SETBUTTONINFOW, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(info));
}

void CHvToolBar::SetCommandIdAt(int index, int command) {
    if (m_hwndToolbar) SendMessageW(m_hwndToolbar, TB_SETCMDID, static_cast<WPARAM>(index), static_cast<LPARAM>(command));
}

void CHvToolBar::ChangeCommandId(int command, int newCommand) {
    const int index = CommandToIndex(command);
    if (index >= 0) SetCommandIdAt(index, newCommand);
}

HRESULT CHvToolBar::GetButtonRect(int command, RECT* rect) const {
    if (!rect) return E_POINTER;
    *rect = {};
    const int index = CommandToIndex(command);
    if (index < 0 || !SendMessageW(m_hwndToolbar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)) ||
        IsRectEmpty(rect))
        return E_INVALIDARG;
    return S_OK;
}

void CHvToolBar::SetImageLists(HIMAGELIST disabled, HIMAGELIST hot, HIMAGELIST normal) {
    if (!m_hwndToolbar) return;
    SendMessageW(m_hwndToolbar, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(disabled));
    SendMessageW(m_hwndToolbar, TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(hot));
    SendMessageW(m_hwndToolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(normal));
}

LRESULT CHvToolBar::SendToolbarMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return m_hwndToolbar ? SendMessageW(m_hwndToolbar, message, wParam, lParam) : 0;
}

void CHvToolBar::Customize() {
    if (m_hwndToolbar) SendMessageW(m_hwndToolbar, TB_CUSTOMIZE, 0, 0);
}

HRESULT CHvToolBar::DeleteButtons(const int* ids, int count, bool tidy) {
    if (!ids || count <= 0) return E_INVALIDARG;
    if (!m_hwndToolbar) return E_UNEXPECTED;
    for (int i = 0; i < count; ++i) {
        const int index = CommandToIndex(ids[i]);
        if (index >= 0) SendMessageW(m_hwndToolbar, TB_DELETEBUTTON, static_cast<WPARAM>(index), 0);
    }
    if (tidy) RemoveExtraSeparators();
    return S_OK;
}

void CHvToolBar::RemoveExtraSeparators() {
    if (!m_hwndToolbar) return;
    bool previousSeparator = true; // a separator at the start goes
    for (int i = 0; i < GetButtonCount();) {
        TBBUTTON b = {};
        SendMessageW(m_hwndToolbar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
        const bool separator = IsSeparator(b);
        if (separator && previousSeparator) {
            SendMessageW(m_hwndToolbar, TB_DELETEBUTTON, static_cast<WPARAM>(i), 0);
            continue;
        }
        previousSeparator = separator;
        ++i;
    }
    const int last = GetButtonCount() - 1;
    if (last >= 0) {
        TBBUTTON b = {};
        SendMessageW(m_hwndToolbar, TB_GETBUTTON, static_cast<WPARAM>(last), reinterpret_cast<LPARAM>(&b));
        if (IsSeparator(b)) SendMessageW(m_hwndToolbar, TB_DELETEBUTTON, static_cast<WPARAM>(last), 0);
    }
}

void CHvToolBar::Measure(SIZE* size) const {
    if (!size) return;
    *size = {};
    for (int i = 0; i < GetButtonCount(); ++i) {
        RECT r = {};
        if (!SendMessageW(m_hwndToolbar, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r))) continue;
        size->cx += r.right - r.left;
        if (r.bottom - r.top > size->cy) size->cy = r.bottom - r.top;
    }
}

int CHvToolBar::GetButtonsHeight() const {
    SIZE size;
    Measure(&size);
    return size.cy;
}

void CHvToolBar::Layout() {
    if (!m_hWnd || !m_hwndToolbar) return;
    RECT client;
    GetClientRect(m_hWnd, &client);
    int top = 0, height = client.bottom;
    if (m_dwHostFlags & HVTB_CENTER) {
        height = GetButtonsHeight();
        top = (client.bottom - height) / 2;
    }
    SetWindowPos(m_hwndToolbar, nullptr, 0, top, client.right, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

HRESULT CHvToolBar::Rebuild() {
    if (!m_hwndToolbar) return E_UNEXPECTED;
    HWND old = m_hwndToolbar;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(old, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(SendMessageW(old, TB_GETEXTENDEDSTYLE, 0, 0));
    auto normal = reinterpret_cast<HIMAGELIST>(SendMessageW(old, TB_GETIMAGELIST, 0, 0));
    auto hot = reinterpret_cast<HIMAGELIST>(SendMessageW(old, TB_GETHOTIMAGELIST, 0, 0));
    auto disabled = reinterpret_cast<HIMAGELIST>(SendMessageW(old, TB_GETDISABLEDIMAGELIST, 0, 0));
    const int count = static_cast<int>(SendMessageW(old, TB_BUTTONCOUNT, 0, 0));
    std::vector<TBBUTTON> buttons(static_cast<size_t>(count));
    std::vector<std::wstring> texts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        SendMessageW(old, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&buttons[i]));
        wchar_t text[kTextRoom] = L"";
        TBBUTTONINFOW info = {};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_TEXT | TBIF_BYINDEX;
        info.pszText = text;
        info.cchText = kTextRoom;
        if (SendMessageW(old, TB_GETBUTTONINFOW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info)) >= 0)
            texts[i] = text;
        buttons[i].iString = texts[i].empty() ? 0 : reinterpret_cast<INT_PTR>(texts[i].c_str());
    }
    m_hwndToolbar = nullptr;
    HRESULT hr = CreateControl();
    if (FAILED(hr)) {
        m_hwndToolbar = old;
        return hr;
    }
    // The texts were read out of the old control; setting them copies them into the new one.
    hr = Setup(style & ~static_cast<DWORD>(WS_VISIBLE), exStyle, buttons.data(), count, normal, hot, disabled);
    SendMessageW(old, TB_SETIMAGELIST, 0, 0);
    SendMessageW(old, TB_SETHOTIMAGELIST, 0, 0);
    SendMessageW(old, TB_SETDISABLEDIMAGELIST, 0, 0);
    DestroyWindow(old);
    Layout();
    return hr;
}

bool CHvToolBar::GetButtonInfo(int command, TBBUTTONINFOW* info, wchar_t* text) const {
    *info = {};
    info->cbSize = sizeof *info;
    info->dwMask = TBIF_STATE | TBIF_STYLE | TBIF_IMAGE | TBIF_TEXT;
    info->pszText = text;
    info->cchText = kTextRoom + 1;
    return SendMessageW(m_hwndToolbar, TB_GETBUTTONINFOW, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(info)) >= 0;
}

LRESULT CHvToolBar::DrawClassicItem(NMTBCUSTOMDRAW* draw) {
    HWND tb = m_hwndToolbar;
    auto disabledList = reinterpret_cast<HIMAGELIST>(SendMessageW(tb, TB_GETDISABLEDIMAGELIST, 0, 0));
    const int command = static_cast<int>(draw->nmcd.dwItemSpec);
    TBBUTTONINFOW info;
    wchar_t text[kTextRoom + 2] = L"";
    if (!disabledList || !GetButtonInfo(command, &info, text)) return CDRF_DODEFAULT;
    const bool disabled = !(info.fsState & TBSTATE_ENABLED) || !IsWindowEnabled(tb);
    if ((info.fsState & TBSTATE_HIDDEN) || !disabled) return CDRF_DODEFAULT;
    const size_t length = std::wcslen(text);
    const bool showText = (info.fsStyle & BTNS_SHOWTEXT) && length >= 1 && length <= kTextRoom;
    const bool wholeDropDown = (info.fsStyle & BTNS_WHOLEDROPDOWN) != 0;
    if (!showText && !((info.fsStyle & BTNS_SHOWTEXT) == 0 && wholeDropDown)) return CDRF_DODEFAULT;
    HDC dc = draw->nmcd.hdc;
    RECT rc;
    SendMessageW(tb, TB_GETRECT, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&rc));
    int a = GetSystemMetrics(SM_CYVSCROLL) / 2 - 5;
    if (GetSystemMetrics(SM_CYVSCROLL) / 2 < 9) a = 3;
    int left = rc.left;
    bool hadImage = false;
    if (info.iImage >= 0 && info.iImage != I_IMAGENONE) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(disabledList, &cx, &cy);
        int x = left + (HvOSVersionOK(6, 0) ? 3 : 5);
        if (wholeDropDown && !showText) x = left + (rc.right - rc.left - 2 * a - cx - 7) / 2;
        ImageList_Draw(disabledList, info.iImage, dc, x, rc.top + (rc.bottom - rc.top - cy) / 2, ILD_TRANSPARENT);
        left += cx + 3;
        hadImage = true;
    }
    if (showText) {
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(tb, WM_GETFONT, 0, 0)));
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        SetBkMode(dc, draw->nStringBkMode ? draw->nStringBkMode : TRANSPARENT);
        RECT textRect = rc;
        textRect.left = left + (hadImage ? 4 : 2);
        DrawTextW(dc, text, -1, &textRect, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
        SelectObject(dc, old);
    }
    const DWORD exStyle = static_cast<DWORD>(SendMessageW(tb, TB_GETEXTENDEDSTYLE, 0, 0));
    if (wholeDropDown && (exStyle & TBSTYLE_EX_DRAWDDARROWS)) {
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
        HGDIOBJ old = SelectObject(dc, pen);
        const int width = 2 * a - 1;
        int x = rc.right - width - 4;
        for (int row = 0, y = rc.bottom - a - 9; row < a && y <= rc.bottom - 10; ++row, ++y) {
            MoveToEx(dc, x + row, y, nullptr);
            LineTo(dc, x + row + (width - 2 * row), y);
        }
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    return CDRF_SKIPDEFAULT;
}

int CHvToolBar::SkinStateFromItemState(UINT itemState) {
    if (itemState & (CDIS_DISABLED | CDIS_GRAYED)) return 4;
    if (itemState & CDIS_SELECTED) return 3;
    const UINT hotChecked = itemState & (CDIS_HOT | CDIS_CHECKED);
    if (hotChecked == (CDIS_HOT | CDIS_CHECKED)) return 6;
    if (itemState & CDIS_CHECKED) return 5;
    if (itemState & CDIS_HOT) return 2;
    return 1;
}

LRESULT CHvToolBar::DrawSkinnedItem(NMTBCUSTOMDRAW* draw) {
    CHvApp* app = HvGetApp();
    CHvWSkynManager* skins = app ? app->GetSkinManager() : nullptr;
    if (!skins) return DrawClassicItem(draw);
    HWND tb = m_hwndToolbar;
    const int command = static_cast<int>(draw->nmcd.dwItemSpec);
    TBBUTTONINFOW info;
    wchar_t text[kTextRoom + 2] = L"";
    if (!GetButtonInfo(command, &info, text)) return CDRF_DODEFAULT;
    RECT rc = draw->nmcd.rc;
    CHvWSkynLegacyPaintContext context(draw->nmcd.hdc, rc);
    const int state = SkinStateFromItemState(draw->nmcd.uItemState);
    const int* ids = m_skin.ids;
    int background = ids[0];
    if (info.fsStyle & BTNS_SEP)
        background = ids[3];
    else if (info.fsStyle & BTNS_WHOLEDROPDOWN)
        background = ids[1];
    else if (info.fsStyle & BTNS_DROPDOWN)
        background = ids[5];
    if ((info.fsStyle & BTNS_DROPDOWN) && !(info.fsStyle & BTNS_SEP)) {
        RECT arrow = rc;
        arrow.left = rc.right - GetSystemMetrics(SM_CXSMSIZE);
        skins->PaintControlElement(m_hWnd, &context, ids[6], m_nDropped == command ? 3 : state, &arrow, 1, 0);
        rc.right = arrow.left;
    }
    skins->PaintControlElement(m_hWnd, &context, background, state, &rc, 1, 0);
    if (info.fsStyle & BTNS_SEP) return CDRF_SKIPDEFAULT;
    if (info.fsStyle & BTNS_WHOLEDROPDOWN) {
        SIZE arrowSize = {};
        RECT arrow = rc;
        skins->GetControlSize(ids[2], state, &arrowSize);
        arrow.left = rc.right - arrowSize.cx;
        skins->PaintControlElement(m_hWnd, &context, ids[2], state, &arrow, 1, 0);
        rc.right = arrow.left;
    }
    RECT content;
    skins->GetContentRect(background, state, &rc, &content);
    // The icon set of the state: a skin image set when one is named, else the control's own list.
    const int set = (state == 1 || state == 5) ? 8 : state == 4 ? 10 : 9;
    HIMAGELIST icons = ids[set] != -1 ? skins->GetImageList(ids[set]) : nullptr;
    if (!icons) {
        const UINT ask = set == 8 ? TB_GETIMAGELIST : set == 10 ? TB_GETDISABLEDIMAGELIST : TB_GETHOTIMAGELIST;
        icons = reinterpret_cast<HIMAGELIST>(SendMessageW(tb, ask, 0, 0));
        if (!icons) icons = reinterpret_cast<HIMAGELIST>(SendMessageW(tb, TB_GETIMAGELIST, 0, 0));
    }
    int iconW = 0, iconH = 0;
    const bool hasIcon = icons && info.iImage >= 0 && info.iImage != I_IMAGENONE &&
                         ImageList_GetIconSize(icons, &iconW, &iconH) && iconW > 0;
    const DWORD exStyle = static_cast<DWORD>(SendMessageW(tb, TB_GETEXTENDEDSTYLE, 0, 0));
    SIZE textSize = {};
    const bool hasText = (info.fsStyle & BTNS_SHOWTEXT) && (exStyle & TBSTYLE_EX_MIXEDBUTTONS) && text[0] &&
                         SUCCEEDED(skins->MeasureControlText(background, state, text, &textSize));
    const int gap = hasIcon && hasText ? skins->GetMetric(ids[7]) : 0;
    int total = (hasIcon ? iconW : 0) + gap + (hasText ? textSize.cx : 0);
    const int room = content.right - content.left;
    if (total > room) total = room;
    int x = content.left + (room - total) / 2;
    int dx = 0, dy = 0;
    if (state == 3) skins->GetPressedOffset2(&dx, &dy);
    if (hasIcon) {
        ImageList_Draw(icons, info.iImage, draw->nmcd.hdc, x + dx,
                       content.top + (content.bottom - content.top - iconH) / 2 + dy, ILD_TRANSPARENT);
        x += iconW + gap;
    }
    if (hasText) {
        RECT textRect = {x + dx, content.top + dy, content.left + (room + total) / 2 + dx, content.bottom + dy};
        skins->DrawElementText(&context, background, state, text, &textRect, 4, nullptr);
    }
    return CDRF_SKIPDEFAULT;
}

LRESULT CHvToolBar::OnCustomDraw(NMTBCUSTOMDRAW* draw) {
    switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            return HasSkinnedButtons() ? DrawSkinnedItem(draw) : DrawClassicItem(draw);
        default:
            return 0;
    }
}

LRESULT CHvToolBar::OnNotify(NMHDR* header, bool* handled) {
    *handled = false;
    if (!header) return 0;
    switch (header->code) {
        case TBN_DROPDOWN: {
            auto* nm = reinterpret_cast<NMTOOLBARW*>(header);
            RECT r = {};
            SendMessageW(m_hwndToolbar, TB_GETRECT, static_cast<WPARAM>(nm->iItem), reinterpret_cast<LPARAM>(&r));
            MapWindowPoints(m_hwndToolbar, nullptr, reinterpret_cast<POINT*>(&r), 2);
            m_nDropped = nm->iItem;
            const LRESULT answer = OnDropDown(&r, nm->iItem);
            m_nDropped = -1;
            if (answer == 1) return 0;
            *handled = true;
            return answer;
        }
        case TTN_GETDISPINFOW: {
            auto* nm = reinterpret_cast<NMTTDISPINFOW*>(header);
            if (GetButtonText(nm->szText, 80, static_cast<int>(header->idFrom))) {
                *handled = true;
                return 0;
            }
            return 0;
        }
        case NM_CUSTOMDRAW:
            if (header->hwndFrom != m_hwndToolbar) return 0;
            *handled = true;
            return OnCustomDraw(reinterpret_cast<NMTBCUSTOMDRAW*>(header));
        default:
            break;
    }
    if (!m_customisable) return 0;
    switch (header->code) {
        case TBN_BEGINADJUST:
            SaveLayout();
            m_hSavedDisabled = reinterpret_cast<HIMAGELIST>(SendMessageW(m_hwndToolbar, TB_GETDISABLEDIMAGELIST, 0, 0));
            SendMessageW(m_hwndToolbar, TB_SETDISABLEDIMAGELIST, 0, SendMessageW(m_hwndToolbar, TB_GETIMAGELIST, 0, 0));
            m_fCustomising = 1;
            *handled = true;
            return 0;
        case TBN_QUERYINSERT:
        case TBN_QUERYDELETE:
            *handled = true;
            return m_fCustomising ? TRUE : FALSE;
        case TBN_GETBUTTONINFOW: {
            auto* nm = reinterpret_cast<NMTOOLBARW*>(header);
            *handled = true;
            if (nm->iItem < 0 || nm->iItem >= static_cast<int>(m_catalogue.size())) return FALSE;
            nm->tbButton = m_catalogue[static_cast<size_t>(nm->iItem)];
            nm->tbButton.iString = 0;
            if (nm->pszText && nm->cchText > 0) GetButtonText(nm->pszText, nm->cchText, nm->tbButton.idCommand);
            return TRUE;
        }
        case TBN_RESET:
            ApplyLayout(m_defaultLayout.data(), static_cast<int>(m_defaultLayout.size()));
            Layout();
            if (CHvApp* app = App()) SendMessageW(app->GetMainWnd(), WM_FW_EXECUTECOMMAND, 1, 0);
            *handled = true;
            return 0;
        case TBN_TOOLBARCHANGE:
            Layout();
            if (CHvApp* app = App()) SendMessageW(app->GetMainWnd(), WM_FW_EXECUTECOMMAND, 1, 0);
            if (!m_fCustomising) SaveLayout();
            *handled = true;
            return 0;
        case TBN_ENDADJUST:
            Layout();
            if (CHvApp* app = App()) SendMessageW(app->GetMainWnd(), WM_FW_EXECUTECOMMAND, 1, 0);
            SaveLayout();
            m_fCustomising = 0;
            SendMessageW(m_hwndToolbar, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(m_hSavedDisabled));
            Rebuild();
            Layout();
            InvalidateRect(m_hWnd, nullptr, TRUE);
            *handled = true;
            return 0;
        default:
            return 0;
    }
}

LRESULT CHvToolBar::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return SUCCEEDED(CreateControl()) ? 0 : -1;
        case WM_DESTROY:
            if (m_hwndToolbar) {
                SendMessageW(m_hwndToolbar, TB_SETIMAGELIST, 0, 0);
                SendMessageW(m_hwndToolbar, TB_SETHOTIMAGELIST, 0, 0);
                SendMessageW(m_hwndToolbar, TB_SETDISABLEDIMAGELIST, 0, 0);
                DestroyWindow(m_hwndToolbar);
                m_hwndToolbar = nullptr;
            }
            m_fTransparent = 0;
            break;
        case WM_SIZE:
            Layout();
            return 0;
        case WM_SETFOCUS:
            if ((m_dwHostFlags & HVTB_TABSTOP) && m_hwndToolbar) SetFocus(m_hwndToolbar);
            return 0;
        case WM_ENABLE:
            if (m_hwndToolbar) EnableWindow(m_hwndToolbar, static_cast<BOOL>(wParam));
            return 0;
        case WM_ERASEBKGND: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            RECT client;
            GetClientRect(hwnd, &client);
            HBRUSH brush = reinterpret_cast<HBRUSH>(
                SendMessageW(GetParent(hwnd), WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
            if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
            HGDIOBJ old = SelectObject(dc, brush);
            PatBlt(dc, 0, 0, client.right, client.bottom, PATCOPY);
            SelectObject(dc, old);
            return 1;
        }
        case WM_SYSCOLORCHANGE:
        case WM_WININICHANGE:
            if (m_hwndToolbar && !m_fCustomising) Rebuild();
            return 0;
        case WM_NOTIFY: {
            bool handled = false;
            const LRESULT result = OnNotify(reinterpret_cast<NMHDR*>(lParam), &handled);
            if (handled) return result;
            break;
        }
        case WM_HELP: {
            auto* help = reinterpret_cast<HELPINFO*>(lParam);
            if (help && m_hwndToolbar) {
                POINT pt;
                GetCursorPos(&pt);
                ScreenToClient(m_hwndToolbar, &pt);
                const int index = static_cast<int>(SendMessageW(m_hwndToolbar, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&pt)));
                if (index >= 0 && index < GetButtonCount()) {
                    HELPINFO copy = *help;
                    copy.iContextType = HELPINFO_MENUITEM;
                    copy.iCtrlId = GetCommandAt(index);
                    copy.hItemHandle = nullptr;
                    if (LRESULT answer = SendMessageW(GetParent(hwnd), WM_HELP, 0, reinterpret_cast<LPARAM>(&copy)))
                        return answer;
                }
            }
            break;
        }
        case WM_COMMAND:
            return SendMessageW(m_hwndTarget ? m_hwndTarget : GetParent(hwnd), WM_COMMAND, wParam,
                                reinterpret_cast<LPARAM>(hwnd));
        default:
            break;
    }
    return CHvWnd::WindowProc(hwnd, message, wParam, lParam);
}

// ---- The customisable form ----

std::vector<HvToolbarLayoutEntry> CHvToolBar::CurrentLayout() const {
    std::vector<HvToolbarLayoutEntry> layout;
    for (int i = 0; i < GetButtonCount(); ++i) {
        TBBUTTON b = {};
        SendMessageW(m_hwndToolbar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
        int index = 0;
        if (!IsSeparator(b))
            for (size_t c = 0; c < m_catalogue.size(); ++c)
                if (!IsSeparator(m_catalogue[c]) && m_catalogue[c].idCommand == b.idCommand) {
                    index = static_cast<int>(c);
                    break;
                }
        layout.push_back({index, 0});
    }
    return layout;
}

void CHvToolBar::SaveLayout() {
    CHvApp* app = App();
    if (!m_uSettingsRecord || !app || !app->GetSettings()) return;
    const std::vector<HvToolbarLayoutEntry> layout = CurrentLayout();
    bool isDefault = layout.size() == m_defaultLayout.size();
    for (size_t i = 0; isDefault && i < layout.size(); ++i) isDefault = layout[i].nIndex == m_defaultLayout[i].nIndex;
    if (layout.empty() || isDefault) {
        HvDeleteMetric(app->GetSettings(), m_uSettingsRecord, HVMETRIC_KIND_BINARY);
        return;
    }
    HvSetMetricBinary(app->GetSettings(), m_uSettingsRecord, layout.data(),
                      static_cast<int>(layout.size() * sizeof(HvToolbarLayoutEntry)));
}

HRESULT CHvToolBar::ApplyLayout(const HvToolbarLayoutEntry* layout, int count) {
    if (!m_hwndToolbar) return E_UNEXPECTED;
    while (GetButtonCount() > 0) SendMessageW(m_hwndToolbar, TB_DELETEBUTTON, 0, 0);
    std::vector<TBBUTTON> buttons;
    for (int i = 0; i < count; ++i)
        if (layout[i].nIndex >= 0 && layout[i].nIndex < static_cast<int>(m_catalogue.size()))
            buttons.push_back(m_catalogue[static_cast<size_t>(layout[i].nIndex)]);
    std::vector<TBBUTTON> cleared = buttons;
    for (TBBUTTON& b : cleared) b.iString = 0;
    if (!cleared.empty())
        SendMessageW(m_hwndToolbar, TB_ADDBUTTONSW, cleared.size(), reinterpret_cast<LPARAM>(cleared.data()));
    SetButtonTexts(buttons.data(), static_cast<int>(buttons.size()));
    return S_OK;
}

HRESULT CHvToolBar::CreateCustomisable(HWND parent, DWORD style, DWORD exStyle, int id, const TBBUTTON* catalogue,
                                       int catalogueCount, const HvToolbarLayoutEntry* layout, int layoutCount,
                                       HIMAGELIST normal, HIMAGELIST hot, HIMAGELIST disabled, UINT settingsRecord) {
    try {
        m_catalogue.assign(catalogue, catalogue + (catalogueCount > 0 ? catalogueCount : 0));
        m_defaultLayout.assign(layout, layout + (layoutCount > 0 ? layoutCount : 0));
    } catch (...) {
        m_catalogue.clear();
        m_defaultLayout.clear();
        return E_OUTOFMEMORY;
    }
    m_customisable = true;
    m_uSettingsRecord = settingsRecord;
    std::vector<HvToolbarLayoutEntry> chosen = m_defaultLayout;
    CHvApp* app = App();
    if (settingsRecord && app && app->GetSettings()) {
        if (app->GetStartupFlags() & HVAPP_SF_PREFSRESET)
            HvDeleteMetric(app->GetSettings(), settingsRecord, HVMETRIC_KIND_BINARY);
        HvToolbarLayoutEntry stored[kMaxLayoutBytes / sizeof(HvToolbarLayoutEntry)];
        const int bytes = HvGetMetricBinary(app->GetSettings(), settingsRecord, stored, sizeof stored);
        if (bytes >= 8 && bytes <= kMaxLayoutBytes)
            chosen.assign(stored, stored + bytes / static_cast<int>(sizeof(HvToolbarLayoutEntry)));
    }
    std::vector<TBBUTTON> buttons;
    for (const HvToolbarLayoutEntry& e : chosen)
        if (e.nIndex >= 0 && e.nIndex < static_cast<int>(m_catalogue.size()))
            buttons.push_back(m_catalogue[static_cast<size_t>(e.nIndex)]);
    return Create(parent, style | CCS_ADJUSTABLE | TBSTYLE_TRANSPARENT, exStyle, id, buttons.data(),
                  static_cast<int>(buttons.size()), normal, hot, disabled);
}

HRESULT CHvToolBar::CreateFromCommands(CHvCommandSet* set, HWND parent, DWORD style, DWORD exStyle, int id,
                                       const int* layout, int layoutCount, HIMAGELIST normal, HIMAGELIST hot,
                                       HIMAGELIST disabled, UINT settingsRecord) {
    if (!set) return E_POINTER;
    std::vector<TBBUTTON> catalogue;
    TBBUTTON separator = {};
    separator.fsStyle = BTNS_SEP;
    catalogue.push_back(separator);
    for (int i = 0; i < set->GetCommandCount(); ++i) {
        const HvCommandRow& row = set->GetEntry(i)->row;
        if ((row.dwFlags & HVCMD_F_NOTOOLBAR) || (row.nImage < 0 && !row.nLabelString)) continue;
        TBBUTTON b = {};
        b.iBitmap = row.nImage;
        b.idCommand = row.nId;
        b.fsState = TBSTATE_ENABLED;
        b.fsStyle = static_cast<BYTE>(row.bButtonStyle);
        b.iString = row.nLabelString;
        catalogue.push_back(b);
    }
    std::vector<HvToolbarLayoutEntry> entries;
    for (int i = 0; i < layoutCount; ++i) {
        const int command = layout[i];
        if (command == 0) {
            entries.push_back({0, 0});
            continue;
        }
        if (!set->IncludeCommand(command)) continue;
        for (size_t c = 1; c < catalogue.size(); ++c)
            if (catalogue[c].idCommand == command) {
                entries.push_back({static_cast<int>(c), 0});
                break;
            }
    }
    HRESULT hr = CreateCustomisable(parent, style, exStyle, id, catalogue.data(), static_cast<int>(catalogue.size()),
                                    entries.data(), static_cast<int>(entries.size()), normal, hot, disabled,
                                    settingsRecord);
    if (SUCCEEDED(hr)) RemoveExtraSeparators();
    return hr;
}

// ---- The command set's side ----

HRESULT CHvCommandSet::UpdateToolbar(CHvToolBar* toolbar, const HvCommandStateSeed* seed) {
    if (!toolbar) return E_POINTER;
    CHvCommandAppState* state = nullptr;
    HRESULT hr = MakeAppState(seed, HVCMD_MODE_MENU, nullptr, &state);
    if (FAILED(hr)) return hr;
    for (int i = 0; i < toolbar->GetButtonCount(); ++i) {
        const int command = toolbar->GetCommandAt(i);
        const int32_t s = QueryStateById(state, command, HVCMD_MODE_TOOLBAR);
        if (s < 0) continue;
        DWORD buttonState = toolbar->GetButtonState(command);
        if (s & HVCMDSTATE_ENABLED)
            buttonState |= TBSTATE_ENABLED;
        else
            buttonState &= ~static_cast<DWORD>(TBSTATE_ENABLED | TBSTATE_PRESSED);
        if (s & HVCMDSTATE_CHECKED)
            buttonState |= TBSTATE_CHECKED;
        else
            buttonState &= ~static_cast<DWORD>(TBSTATE_CHECKED);
        toolbar->SetButtonState(command, buttonState);
    }
    delete state;
    return S_OK;
}
