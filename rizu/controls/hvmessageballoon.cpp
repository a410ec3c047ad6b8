#include "rizu/controls/hvmessageballoon.h"

#include <commctrl.h>

namespace {

TTTOOLINFOW Tool(HWND bound, const wchar_t* text) {
    TTTOOLINFOW info = {};
    info.cbSize = sizeof info;
    info.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
    info.hwnd = bound;
    info.uId = reinterpret_cast<UINT_PTR>(bound);
    info.lpszText = const_cast<wchar_t*>(text);
    return info;
}

} // namespace

HRESULT CHvMessageBalloon::Bind(HWND window) {
    if (!window) return E_INVALIDARG;
    Destroy();
    m_hwndTip =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!m_hwndTip) return HRESULT_FROM_WIN32(GetLastError());
    m_hwndBound = window;
    TTTOOLINFOW info = Tool(window, const_cast<wchar_t*>(L""));
    SendMessageW(m_hwndTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    SendMessageW(m_hwndTip, TTM_SETMAXTIPWIDTH, 0, 320);
    return S_OK;
}

HRESULT CHvMessageBalloon::Show(const wchar_t* text, POINT client) {
    if (!m_hwndTip) return E_UNEXPECTED;
    TTTOOLINFOW info = Tool(m_hwndBound, text ? text : L"");
    SendMessageW(m_hwndTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    ClientToScreen(m_hwndBound, &client);
    SendMessageW(m_hwndTip, TTM_TRACKPOSITION, 0, MAKELPARAM(client.x, client.y));
    SendMessageW(m_hwndTip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
    return S_OK;
}

void CHvMessageBalloon::Hide() {
    if (!m_hwndTip) return;
    TTTOOLINFOW info = Tool(m_hwndBound, nullptr);
    SendMessageW(m_hwndTip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
}

void CHvMessageBalloon::Destroy() {
    if (m_hwndTip) DestroyWindow(m_hwndTip);
    m_hwndTip = nullptr;
    m_hwndBound = nullptr;
}
