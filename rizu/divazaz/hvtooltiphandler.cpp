#include "rizu/divazaz/hvtooltiphandler.h"
#include "rizu/divazaz/hvexec.h"

#include "hvcore/hvlang.h"

#include <algorithm>

namespace {

const wchar_t* LanguageString(UINT id) {
    CHvApp* app = HvGetApp();
    const wchar_t* s = HvGetString(app ? app->GetLanguage() : nullptr, id);
    return s ? s : L"";
}

HRESULT LastError() {
    const DWORD e = GetLastError();
    return e ? HRESULT_FROM_WIN32(e & 0xFFFF) : E_FAIL;
}

} // namespace

CHvToolTipHandler::~CHvToolTipHandler() {
    Destroy();
}

HRESULT CHvToolTipHandler::GetToolText(UINT_PTR, CHvString& text, int* maxWidth) {
    text = L"Not Implemented";
    if (maxWidth) *maxWidth = -1;
    return S_OK;
}

HRESULT CHvToolTipHandler::GetToolTitle(UINT_PTR, CHvString& text) {
    text = L"Title Not Implemented";
    return S_OK;
}

HRESULT CHvToolTipHandler::Create(HWND owner, DWORD style) {
    m_hwndOwner = owner;
    m_dwStyle = style;
    m_hwndTip = CreateWindowExW(0, TOOLTIPS_CLASSW, L"", style | WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, HvGetAppInstance(), nullptr);
    return m_hwndTip ? S_OK : LastError();
}

TOOLINFOW CHvToolTipHandler::Tool(UINT_PTR id) const {
    TOOLINFOW tool = {};
    tool.cbSize = sizeof tool;
    tool.hwnd = m_hwndOwner;
    tool.uId = id;
    tool.hinst = HvGetAppInstance();
    return tool;
}

HRESULT CHvToolTipHandler::Add(TOOLINFOW& tool) {
    if (!m_hwndTip) return E_UNEXPECTED;
    return SendMessageW(m_hwndTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) ? S_OK : E_FAIL;
}

HRESULT CHvToolTipHandler::AddToolRect(const RECT& rect, UINT_PTR id, const wchar_t* text) {
    if (IsRectEmpty(&rect)) return E_INVALIDARG;
    RECT client = {};
    GetClientRect(m_hwndOwner, &client);
    if (rect.right - rect.left >= client.right || rect.bottom - rect.top >= client.bottom) return E_FAIL;
    TOOLINFOW tool = Tool(id);
    tool.uFlags = TTF_SUBCLASS | TTF_TRANSPARENT;
    tool.rect = rect;
    tool.lpszText = const_cast<wchar_t*>(text);
    return Add(tool);
}

HRESULT CHvToolTipHandler::AddToolRectString(const RECT& rect, UINT_PTR id, UINT stringId) {
    return AddToolRect(rect, id, LanguageString(stringId));
}

HRESULT CHvToolTipHandler::AddToolRectCallback(const RECT& rect, UINT_PTR id) {
    RECT client = {};
    GetClientRect(m_hwndOwner, &client);
    RECT r = rect;
    r.right = std::min<LONG>(r.right, r.left + client.right - 1);
    r.bottom = std::min<LONG>(r.bottom, r.top + client.bottom - 1);
    if (IsRectEmpty(&r)) return E_INVALIDARG;
    TOOLINFOW tool = Tool(id);
    tool.uFlags = TTF_SUBCLASS | TTF_TRANSPARENT;
    tool.rect = r;
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    return Add(tool);
}

HRESULT CHvToolTipHandler::AddTrackingTool(UINT_PTR id, BOOL absolute) {
    TOOLINFOW tool = Tool(id);
    tool.uFlags = TTF_TRACK | TTF_TRANSPARENT | (absolute ? TTF_ABSOLUTE : 0);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    return Add(tool);
}

HRESULT CHvToolTipHandler::AddToolForControl(HWND dialog, int controlId, UINT stringId) {
    HWND control = GetDlgItem(dialog, controlId);
    if (!control) return 0x8004E00A;
    RECT r;
    GetClientRect(control, &r);
    InflateRect(&r, -1, -1);
    if (IsRectEmpty(&r)) return S_OK;
    TOOLINFOW tool = Tool(static_cast<UINT_PTR>(controlId));
    tool.hwnd = control;
    tool.uFlags = TTF_SUBCLASS;
    tool.rect = r;
    tool.lpszText = const_cast<wchar_t*>(LanguageString(stringId));
    return Add(tool);
}

void CHvToolTipHandler::ShowTrackingTip(UINT_PTR id, POINT pt) {
    TOOLINFOW tool = Tool(id);
    SendMessageW(m_hwndTip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(m_hwndTip, TTM_TRACKPOSITION, 0, MAKELPARAM(pt.x, pt.y));
}

void CHvToolTipHandler::HideTrackingTip(UINT_PTR id) {
    TOOLINFOW tool = Tool(id);
    SendMessageW(m_hwndTip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

BOOL CHvToolTipHandler::IsToolShowing(UINT_PTR id) {
    TOOLINFOW tool = Tool(0);
    if (!m_hwndTip || !SendMessageW(m_hwndTip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) return FALSE;
    return id == 0 || tool.uId == id;
}

BOOL CHvToolTipHandler::HasTool(UINT_PTR id) {
    TOOLINFOW tool = Tool(id);
    return m_hwndTip && SendMessageW(m_hwndTip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CHvToolTipHandler::SetToolRect(const RECT& rect, UINT_PTR id) {
    TOOLINFOW tool = Tool(id);
    tool.rect = rect;
    SendMessageW(m_hwndTip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CHvToolTipHandler::SetToolText(UINT_PTR id, const wchar_t* text) {
    TOOLINFOW tool = Tool(id);
    tool.lpszText = const_cast<wchar_t*>(text);
    SendMessageW(m_hwndTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CHvToolTipHandler::RemoveTool(UINT_PTR id) {
    TOOLINFOW tool = Tool(id);
    SendMessageW(m_hwndTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CHvToolTipHandler::UpdateTip() {
    SendMessageW(m_hwndTip, TTM_UPDATE, 0, 0);
}

void CHvToolTipHandler::PopTip() {
    SendMessageW(m_hwndTip, TTM_POP, 0, 0);
}

void CHvToolTipHandler::SetDelays(int initial, int autoPop, int reshow) {
    SendMessageW(m_hwndTip, TTM_SETDELAYTIME, TTDT_INITIAL, initial);
    SendMessageW(m_hwndTip, TTM_SETDELAYTIME, TTDT_AUTOPOP, autoPop);
    SendMessageW(m_hwndTip, TTM_SETDELAYTIME, TTDT_RESHOW, reshow);
}

void CHvToolTipHandler::GetDelays(int* initial, int* autoPop, int* reshow) {
    if (initial) *initial = static_cast<int>(SendMessageW(m_hwndTip, TTM_GETDELAYTIME, TTDT_INITIAL, 0));
    if (autoPop) *autoPop = static_cast<int>(SendMessageW(m_hwndTip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0));
    if (reshow) *reshow = static_cast<int>(SendMessageW(m_hwndTip, TTM_GETDELAYTIME, TTDT_RESHOW, 0));
}

HRESULT CHvToolTipHandler::GetToolIds(CHvListEx<UINT_PTR>* ids) {
    if (!m_hwndTip || !ids) return E_FAIL;
    const int count = static_cast<int>(SendMessageW(m_hwndTip, TTM_GETTOOLCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        TOOLINFOW tool = Tool(0);
        if (!SendMessageW(m_hwndTip, TTM_ENUMTOOLSW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tool))) return E_FAIL;
        const HRESULT hr = ids->Append(tool.uId);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

BOOL CHvToolTipHandler::HandleNotify(HWND, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    if (message != WM_NOTIFY || !lParam) return FALSE;
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->hwndFrom != m_hwndTip) return FALSE;
    if (header->code == TTN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        int maxWidth = -1;
        GetToolText(header->idFrom, m_strText, &maxWidth);
        SendMessageW(m_hwndTip, TTM_SETMAXTIPWIDTH, 0, maxWidth);
        info->lpszText = const_cast<wchar_t*>(m_strText.GetString());
        if (m_dwStyle & 0x80) {
            CHvString title;
            GetToolTitle(header->idFrom, title);
            SendMessageW(m_hwndTip, TTM_SETTITLEW, reinterpret_cast<WPARAM>(GetToolTitleIcon(header->idFrom)),
                         reinterpret_cast<LPARAM>(title.GetString()));
        }
        if (result) *result = 0;
        return TRUE;
    }
    if (header->code == TTN_SHOW) {
        POINT pt;
        if (!GetToolPosition(header->idFrom, &pt)) {
            if (result) *result = 0;
            return TRUE;
        }
        RECT r;
        GetWindowRect(m_hwndTip, &r);
        OffsetRect(&r, pt.x - r.left, pt.y - r.top);
        SendMessageW(m_hwndTip, TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&r));
        SetWindowPos(m_hwndTip, nullptr, r.left, r.top, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOZORDER);
        if (result) *result = 1;
        return TRUE;
    }
    return FALSE;
}

void CHvToolTipHandler::RemoveAllTools() {
    if (!m_hwndTip) return;
    for (int guard = static_cast<int>(SendMessageW(m_hwndTip, TTM_GETTOOLCOUNT, 0, 0)); guard > 0; --guard) {
        TOOLINFOW tool = Tool(0);
        if (!SendMessageW(m_hwndTip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool))) break;
        SendMessageW(m_hwndTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void CHvToolTipHandler::Destroy() {
    RemoveAllTools();
    if (m_hwndTip && IsWindow(m_hwndTip)) DestroyWindow(m_hwndTip);
    m_hwndTip = nullptr;
    m_strText.Empty();
}
