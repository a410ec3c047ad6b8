#include "rizu/divazaz/hvtooltipctl.h"

#include <commctrl.h>

HRESULT CHvToolTipCtl::Create(HWND owner, DWORD style) {
    return CreateEx(owner, style, (style & TTS_BALLOON) ? 0 : WS_EX_TRANSPARENT);
}

HRESULT CHvToolTipCtl::CreateEx(HWND owner, DWORD style, DWORD exStyle) {
    m_hwndTipOwner = owner;
    return CHvCtl::Create(TOOLTIPS_CLASSW, L"", style, exStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, owner, nullptr, nullptr);
}

void CHvToolTipCtl::RemoveAllTools() {
    if (!m_hWnd) return;
    for (;;) {
        TOOLINFOW tool = {};
        tool.cbSize = sizeof tool;
        if (!SendMessageW(m_hWnd, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool))) break;
        const LRESULT before = SendMessageW(m_hWnd, TTM_GETTOOLCOUNT, 0, 0);
        SendMessageW(m_hWnd, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        // A tool that will not go away would keep this loop running for ever.
        if (SendMessageW(m_hWnd, TTM_GETTOOLCOUNT, 0, 0) >= before) break;
    }
}

LRESULT CHvToolTipCtl::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            RemoveAllTools();
            break;
        case WM_PAINT:
            if (m_fOwnerDraw && m_hwndTipOwner) {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(hwnd, &ps);
                NMTTCUSTOMDRAW draw = {};
                draw.nmcd.hdr.hwndFrom = hwnd;
                draw.nmcd.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
                draw.nmcd.hdr.code = NM_CUSTOMDRAW;
                draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
                draw.nmcd.hdc = dc;
                GetClientRect(hwnd, &draw.nmcd.rc);
                draw.nmcd.uItemState = CDIS_DEFAULT;
                const LRESULT answer = SendMessageW(m_hwndTipOwner, WM_NOTIFY, draw.nmcd.hdr.idFrom,
                                                    reinterpret_cast<LPARAM>(&draw));
                EndPaint(hwnd, &ps);
                if (answer) return answer;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            break;
        case WM_MOUSEWHEEL:
        case WM_MOUSELEAVE:
            if (m_hwndTipOwner) return SendMessageW(m_hwndTipOwner, message, wParam, lParam);
            break;
        default:
            break;
    }
    return CHvCtl::WindowProc(hwnd, message, wParam, lParam);
}
